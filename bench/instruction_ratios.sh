#!/bin/sh
# Instructions per call of the sun API against the almanac floor, in one run
# of bench/sunrise_instructions.cpp under callgrind (docs/performance.md):
#
#   bench/instruction_ratios.sh BUILD_DIR
#
# BUILD_DIR is a build with -DSOLVANE_BUILD_BENCHMARKS=ON. Prints the build
# the program measured, then each loop's instructions per call and its ratio
# to sunriseFloor's.
set -eu
build=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out" \
  "$build/bench/solvane_sunrise_instructions" 2>/dev/null | head -n 1
callgrind_annotate --inclusive=yes "$out" 2>/dev/null | python3 -c '
import re, sys
# The calls each loop makes (bench/sunrise_instructions.cpp).
calls = {"sunriseLibrary": 100000, "sunriseFloor": 100000, "countSunPosition": 100000,
         "countSunPhase": 100000, "countNextSunCrossing": 20000, "countSunTimes": 20000,
         "countSunDay": 5000, "countSunPositions": 1000000, "countCountryCode": 100000}
per_call = {}
for line in sys.stdin:
    m = re.match(r"\s*([\d,]+)\s.*?\b(\w+)\(", line)
    if m and m.group(2) in calls and m.group(2) not in per_call:
        per_call[m.group(2)] = int(m.group(1).replace(",", "")) / calls[m.group(2)]
floor = per_call["sunriseFloor"]
for name in calls:
    if name in per_call:
        print(f"{name:22s} {per_call[name]:10.1f} {per_call[name] / floor:7.3f}x")
'
