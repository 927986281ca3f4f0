#!/usr/bin/env bash
# The shared library exports its public interface and nothing else, and has
# no code that runs when it is loaded.
#
#   symbols.sh LIBRARY
set -euo pipefail
library=$1

exported=$(nm -D --defined-only "$library" | awk '{ print $3 }' | c++filt)
unexpected=$(grep -v -E '^(solvane::|SolvaneVersionString$|SolvaneVersionNumber$|solvane_[a-z0-9_]+$)' \
  <<< "$exported" || true)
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
# The C interface, by exact name: a C caller resolves nothing else.
for symbol in solvane_version solvane_system_zone_name solvane_zone_location_for_name \
              solvane_country_name solvane_sun_position solvane_sun_positions solvane_sun_phase_at \
              solvane_sun_times_for_day solvane_next_sun_crossing solvane_previous_sun_crossing \
              solvane_moon_position solvane_moon_illumination solvane_next_moon_quarter \
              solvane_previous_moon_quarter solvane_next_moon_crossing \
              solvane_previous_moon_crossing solvane_moon_times_for_day solvane_seasons \
              solvane_sun_crossings_for_day solvane_status_message solvane_zone_people \
              solvane_find_places solvane_nearest_place solvane_zone_iso6709 solvane_zone_country_code \
              solvane_coordinate_from_string solvane_system_zone_ignored_tz; do
  grep -q -x -F "$symbol" <<< "$exported" || { echo "missing export: $symbol" >&2; exit 1; }
done
if nm "$library" | grep -q '_GLOBAL__sub_I_'; then
  echo "the library has a dynamic initializer" >&2
  exit 1
fi
echo "symbols: ok"
