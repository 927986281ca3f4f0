#!/usr/bin/env bash
# The command as a process reads each file it needs once: the zone's file,
# zone.tab and the other tables, whichever way the zone is named (TZ as a
# name or a path, --zone, --at a place), for one zone or several. Counted by strace (skipped, exit 77, without it).
#
#   command_files_once.sh SOLVANE ZONEINFO
set -euo pipefail
solvane=$1
zoneinfo=$(cd "$2" && pwd)
command -v strace > /dev/null || { echo "strace is not installed" >&2; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

check() {
  local tz=$1
  shift
  # (A sanitized build's leak checker cannot run under ptrace.)
  TZ=$tz TZDIR=$zoneinfo ASAN_OPTIONS=detect_leaks=0 \
    strace -f -qq -e trace=open,openat -o "$work/trace" "$solvane" "$@" > /dev/null
  # The files opened, shared libraries and the kernel's own files (which a
  # sanitizer's runtime reads) aside, each with the times it was.
  local repeated
  repeated=$(sed -n 's/.*open[a-z]*(.*"\([^"]*\)".*= [0-9][0-9]*$/\1/p' "$work/trace" |
    grep -v -e '\.so[.0-9]*$' -e '^/proc/' -e '^/sys/' | sort | uniq -c | awk '$1 > 1')
  if [[ -n "$repeated" ]]; then
    echo "TZ=$tz solvane $*: files opened more than once:" >&2
    echo "$repeated" >&2
    exit 1
  fi
  echo "TZ=$tz solvane $*: each file once"
}

check Europe/Paris next sunset --after 2026-12-22T00:00:00Z
check "$zoneinfo/Asia/Tokyo" next sunset --after 2026-12-22T00:00:00Z
check UTC next sunrise --zone America/New_York --after 2026-12-22T00:00:00Z
check Europe/Paris is dark --time 2026-12-22T18:00:00+01:00
# day: a place's zone from places.bin, a zone by a link's name, several zones.
check Europe/Paris day --at Lyon --date 2026-06-21
check UTC day --zone US/Eastern --date 2026-06-21
check Europe/Paris day --date 2026-06-21 --zone Asia/Tokyo --zone Europe/Zurich
