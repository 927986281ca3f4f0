#!/usr/bin/env bash
# Refreshes the tz database files that Solvane carries from a newer release,
# and records in README.tzdata which release each came from.
#
#   resources/refresh.sh TZDIR [BACKWARD [BACKWARD_RELEASE]]
#
# TZDIR is either a tz database source folder (a tzdata*.tar.gz unpacked: it
# holds zone.tab, zone1970.tab, iso3166.tab, backward, version and LICENSE)
# or an installed zoneinfo folder such as /usr/share/zoneinfo, whose release
# is the "# version" line of its tzdata.zi. An installed folder has no
# "backward" file (its links are compiled in, without the "#=" comments the
# library follows), so give one: BACKWARD, with its release read from a
# "version" file beside it or given as BACKWARD_RELEASE. The tz LICENSE is
# taken from TZDIR, else from beside BACKWARD, else the carried one stays.
#
# Examples:
#   resources/refresh.sh ~/src/tzdata-2027a
#   resources/refresh.sh /usr/share/zoneinfo ~/src/tzdata-2027a/backward
#   resources/refresh.sh /usr/share/zoneinfo path/to/backward 2026c
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
usage() {
  echo "usage: $0 TZDIR [BACKWARD [BACKWARD_RELEASE]]" >&2
  exit 2
}
[[ $# -ge 1 && $# -le 3 ]] || usage
tzdir=$1

release_of_folder() {
  local folder=$1
  if [[ -f "$folder/version" ]]; then
    head -n 1 "$folder/version"
  elif [[ -f "$folder/tzdata.zi" ]]; then
    sed -n '1s/^# version //p' "$folder/tzdata.zi"
  fi
}

tables_release=$(release_of_folder "$tzdir")
[[ -n "$tables_release" ]] || { echo "$tzdir: no version file and no tzdata.zi" >&2; exit 1; }

backward=${2:-$tzdir/backward}
[[ -f "$backward" ]] || { echo "no backward file: give one after $tzdir" >&2; exit 1; }
backward_release=${3:-$(release_of_folder "$(dirname "$backward")")}
[[ -n "$backward_release" ]] || {
  echo "$backward: its release is unknown: give it after the file" >&2
  exit 1
}

license=""
for candidate in "$tzdir/LICENSE" "$(dirname "$backward")/LICENSE"; do
  if [[ -f "$candidate" ]]; then
    license=$candidate
    break
  fi
done

# The library rejects a table that is not UTF-8 text as a whole: check
# before carrying one.
for file in "$tzdir/zone.tab" "$tzdir/zone1970.tab" "$tzdir/iso3166.tab" "$backward"; do
  [[ -f "$file" ]] || { echo "missing: $file" >&2; exit 1; }
  iconv -f UTF-8 -t UTF-8 "$file" > /dev/null || { echo "not UTF-8: $file" >&2; exit 1; }
  grep -q -v '^#' "$file" || { echo "no data lines: $file" >&2; exit 1; }
done

cp "$tzdir/zone.tab" "$tzdir/zone1970.tab" "$tzdir/iso3166.tab" "$here/"
# The zone rules, where TZDIR has them (an installed folder, a tzdata
# release); otherwise the carried ones stay, of the release their first
# line names. tests/zoneinfo/leapseconds goes with them.
if [[ -f "$tzdir/tzdata.zi" ]]; then
  cp "$tzdir/tzdata.zi" "$here/tzdata.zi"
  chmod 644 "$here/tzdata.zi"
fi
zones_release=$(sed -n '1s/^# version //p' "$here/tzdata.zi")
cp "$backward" "$here/backward"
[[ -z "$license" ]] || cp "$license" "$here/LICENSE.tzdata"
chmod 644 "$here/zone.tab" "$here/zone1970.tab" "$here/iso3166.tab" "$here/backward" \
  "$here/LICENSE.tzdata"

if [[ "$tables_release" == "$backward_release" ]]; then
  origin="All four come from tz database release $tables_release."
else
  origin="zone.tab, zone1970.tab and iso3166.tab come from tz database release
$tables_release; backward comes from release $backward_release."
fi
cat > "$here/README.tzdata" <<EOF
Files of the tz database (https://www.iana.org/time-zones), carried as
Solvane's resources and installed to share/solvane/:

- zone.tab: zones with their country and principal place
- zone1970.tab: zones with every country they cover
- iso3166.tab: the names of the countries
- backward: links from old and merged zone names to current ones

and one that is not installed, since the library never reads it:

- tzdata.zi: every zone, rule and link of a release, in the compact form
  the release's "make tzdata.zi" writes; the tests' zoneinfo folder and the
  npm package's zones are compiled from it

$origin tzdata.zi comes from release $zones_release.

They are in the public domain: see LICENSE.tzdata. Refresh them with
resources/refresh.sh (see its first lines).
EOF
echo "tables: $tables_release, backward: $backward_release"
