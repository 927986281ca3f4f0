#!/usr/bin/env bash
# The shared library exports its public interface and nothing else, and has
# no code that runs when it is loaded.
#
#   symbols.sh LIBRARY
set -euo pipefail
library=$1

exported=$(nm -D --defined-only "$library" | awk '{ print $3 }' | c++filt)
unexpected=$(grep -v -E '^(solvane::|SolvaneVersionString$|SolvaneVersionNumber$)' <<< "$exported" || true)
internal=$(grep -E 'cctz|Rules|platform|detail|sQV|\(anonymous namespace\)' <<< "$exported" || true)
if [[ -n "$unexpected$internal" ]]; then
  echo "unexpected exported symbols:" >&2
  echo "$unexpected$internal" >&2
  exit 1
fi
for symbol in SolvaneVersionString SolvaneVersionNumber 'solvane::sunriseDate(' \
              'solvane::ISO3166CountryCode' 'solvane::NSTimeZone::timeZoneWithName(' \
              'solvane::CLLocation::coordinate() const'; do
  grep -q -F "$symbol" <<< "$exported" || { echo "missing export: $symbol" >&2; exit 1; }
done
if nm "$library" | grep -q '_GLOBAL__sub_I_'; then
  echo "the library has a dynamic initializer" >&2
  exit 1
fi
echo "symbols: ok"
