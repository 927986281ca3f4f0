#!/usr/bin/env bash
# The Debian packages as a user gets them: built with dpkg-buildpackage from a
# clean copy of the tree, checked by lintian, installed with apt, used from /
# (C++ through pkg-config and find_package, C, Python with the system's
# interpreter, the solvane command), compared with the bundled-data build, and purged
# without a file left behind. Run as root on a Debian 12 machine; the
# packages are purged again at the end, pass or fail.
#
#   run.sh SOURCE_DIR WORK_DIR [JOBS]
set -euo pipefail

source_dir=$(realpath "$1")
work=$(realpath -m "$2")
jobs=${3:-4}
packages=(libsolvane1 libsolvane-data libsolvane-dev python3-solvane solvane)
export DEBIAN_FRONTEND=noninteractive

installed() { dpkg-query -W -f='${db:Status-Status}' "$1" 2> /dev/null | grep -qx installed; }
for package in "${packages[@]}" solvane-build-deps; do
  if installed "$package"; then
    echo "$package is installed already: this stage would purge it" >&2
    exit 1
  fi
done
cleanup() {
  local present=()
  for package in "${packages[@]}" solvane-build-deps; do
    if dpkg-query -W "$package" > /dev/null 2>&1; then present+=("$package"); fi
  done
  if ((${#present[@]})); then apt-get purge -y "${present[@]}" > /dev/null; fi
}
trap cleanup EXIT

rm -rf "$work"
mkdir -p "$work/src"
git -C "$source_dir" archive HEAD | tar -x -C "$work/src"
cd "$work/src"

version=$(sed -n 's/^project(Solvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
package_version=$(dpkg-parsechangelog -S Version)
if [[ "$package_version" != "$version" ]]; then
  echo "debian/changelog is at $package_version, CMakeLists.txt at $version" >&2
  exit 1
fi

echo "-- build dependencies"
(cd "$work" && mk-build-deps -i -r -t 'apt-get -y --no-install-recommends' "$work/src/debian/control") \
  > "$work/build-deps.log" 2>&1

echo "-- dpkg-buildpackage"
DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b > "$work/build.log" 2>&1 || {
  tail -n 60 "$work/build.log" >&2
  exit 1
}

echo "-- lintian"
lintian --allow-root --info --display-level '>=pedantic' --fail-on error,warning \
  "$work/solvane_${version}_$(dpkg --print-architecture).changes" | tee "$work/lintian.log"
echo "lintian: no errors, no warnings"

echo "-- the symbols file is the ABI check"
# dpkg-gensymbols at -c4, as debian/rules runs it: an exported symbol the
# file does not list fails the build...
cp debian/libsolvane1.symbols "$work/symbols"
grep -v 'solvane::sunsetDate' "$work/symbols" > debian/libsolvane1.symbols
if debian/rules override_dh_makeshlibs > "$work/abi.log" 2>&1; then
  echo "a symbol the symbols file does not list did not fail dh_makeshlibs" >&2
  exit 1
fi
# ...and so does one that disappeared, once it was released (dpkg-gensymbols
# lets a symbol go that only the version being built brought).
cp "$work/symbols" debian/libsolvane1.symbols
echo ' (c++)"solvane::goneForTheCheck()@Base" 1.0.0' >> debian/libsolvane1.symbols
next=$(awk -F. '{ print $1 "." $2 "." $3 + 1 }' <<< "$version")
if dpkg-gensymbols -c4 -v"$next" -plibsolvane1 -Pdebian/libsolvane1 -O"$work/next.symbols" \
  >> "$work/abi.log" 2>&1; then
  echo "a released symbol that disappeared did not fail dpkg-gensymbols -c4" >&2
  exit 1
fi
cp "$work/symbols" debian/libsolvane1.symbols
debian/rules override_dh_makeshlibs > "$work/abi.log" 2>&1
echo "symbols: a new and a lost symbol each fail, the real ones pass"

echo "-- install"
debs=()
for package in "${packages[@]}"; do debs+=("$(echo "$work/${package}_${version}_"*.deb)"); done
# What of the packages' contents is on the machine before they are.
for deb in "${debs[@]}"; do dpkg-deb --fsys-tarfile "$deb" | tar -t; done |
  sed 's|^\./|/|; s|/$||' | sort -u | while read -r path; do
    if [[ -n "$path" && ( -e "$path" || -L "$path" ) ]]; then echo "$path"; fi
  done > "$work/present-before.txt"
apt-get install -y --no-install-recommends "${debs[@]}" > "$work/install.log"

check() {
  local what=$1 expected=$2 output
  shift 2
  output=$(cd / && "$@")
  if [[ "$output" != "$expected" ]]; then
    echo "$what: unexpected output:" >&2
    echo "$output" >&2
    exit 1
  fi
  echo "$what: ok"
}
expected=$(printf '@(#)PROGRAM:Solvane  PROJECT:Solvane-%s\nJP +353916+1394441' "${version%%.*}")

cmake -S "$source_dir/tests/package/consumer" -B "$work/find_package" \
  -DSOLVANE_VERSION="$version" > "$work/find_package.log"
cmake --build "$work/find_package" >> "$work/find_package.log"
check "C++, find_package" "$expected" "$work/find_package/consumer"

# shellcheck disable=SC2046
c++ -std=c++20 -o "$work/pkg-config-consumer" "$source_dir/tests/package/consumer/main.cpp" \
  $(pkg-config --cflags --libs solvane)
check "C++, pkg-config" "$expected" "$work/pkg-config-consumer"

# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -pedantic -Werror -DSOLVANE_EXPECTED_VERSION="\"$version\"" \
  -o "$work/c-consumer" "$source_dir/tests/c_api/consumer.c" $(pkg-config --cflags --libs solvane) -lm
(cd / && TZ=Asia/Tokyo "$work/c-consumer" "$source_dir/tests/vectors/vectors.csv")
for program in "$work/find_package/consumer" "$work/pkg-config-consumer" "$work/c-consumer"; do
  if readelf -d "$program" | grep -q -E 'RPATH|RUNPATH'; then
    echo "$program: linked with a library search path" >&2
    exit 1
  fi
done

(cd / && env -u PYTHONPATH -u PYTHONHOME /usr/bin/python3 -c '
import solvane
assert solvane.__file__ == "/usr/lib/python3/dist-packages/solvane/__init__.py", solvane.__file__
place = solvane.zone_location("Asia/Tokyo")
assert place.country_code == "JP", place
assert solvane.country_name("JP") == "Japan"
assert solvane.canonical_time_zone_name("Japan") == "Asia/Tokyo"
print("Python, /usr/bin/python3: ok")
')

# The data the command and the comparison below read: the system's zone
# files with the tables this tree carries.
zoneinfo="$work/zoneinfo"
mkdir -p "$zoneinfo"
for entry in /usr/share/zoneinfo/*; do ln -s "$entry" "$zoneinfo/"; done
for table in zone.tab zone1970.tab iso3166.tab; do
  rm "$zoneinfo/$table"
  cp "$source_dir/resources/$table" "$zoneinfo/"
done

zone_expected='Asia/Tokyo
  canonical   Asia/Tokyo
  country     JP, Japan
  countries   JP, Japan; AU, Australia
  location    35.6544° N 139.7447° E (+353916+1394441)
  people      33.9175° N 135.7378° E, 109364822 people, 90 % within 668 km
  sun error   12 min for half of them, 22 min for 90 % (32 min from the zone table'"'"'s place)'
TZDIR="$zoneinfo" check "solvane zone Asia/Tokyo" "$zone_expected" solvane zone Asia/Tokyo
# Its manual page renders without a warning and bash loads its completion
# on demand, as for any installed command.
(cd / && MANWIDTH=80 man --warnings solvane 2>&1 > /dev/null) | (! grep .)
bash -c 'source /usr/share/bash-completion/bash_completion &&
  __load_completion solvane && complete -p solvane' > /dev/null
# Its systemd user units run /usr/bin/solvane and systemd accepts them.
unit=/usr/lib/systemd/user/solvane-hooks@.service
light_dark_unit=/usr/lib/systemd/user/solvane-light-dark.service
grep -q -F "ExecStart=/usr/bin/solvane run %i " "$unit"
grep -q -x -F "ExecStart=/usr/bin/solvane watch" "$light_dark_unit"
mkdir -p "$work/units" "$work/runtime"
chmod 700 "$work/runtime"
cp "$unit" "$work/units/solvane-hooks@sunset.service"
cp "$light_dark_unit" "$work/units/"
XDG_RUNTIME_DIR="$work/runtime" systemd-analyze --user verify "$work/units/solvane-hooks@sunset.service" \
  "$work/units/solvane-light-dark.service"
echo "command: manual page, completion and systemd units: ok"

echo "-- the system's tz tables give the bundled build's answers"
cmake -S "$source_dir" -B "$work/bundled" -DSOLVANE_BUILD_TESTS=OFF -DSOLVANE_BUILD_EXAMPLES=OFF \
  -DSOLVANE_BUILD_PYTHON=OFF > "$work/bundled.log"
cmake --build "$work/bundled" -j "$jobs" >> "$work/bundled.log"
bundled_lib=$(dirname "$(find "$work/bundled" -name libsolvane.so.1 | head -n 1)")
# shellcheck disable=SC2046
c++ -std=c++20 -o "$work/answers-packaged" "$source_dir/tests/debian/zone_answers.cpp" \
  $(pkg-config --cflags --libs solvane)
c++ -std=c++20 -o "$work/answers-bundled" "$source_dir/tests/debian/zone_answers.cpp" \
  -I"$source_dir/include" -L"$bundled_lib" -lsolvane -Wl,-rpath,"$bundled_lib"
answers() { (cd / && "$@" "$source_dir/resources/zone.tab" "$source_dir/resources/backward"); }
answers "$work/answers-bundled" > "$work/answers-bundled.txt"
TZDIR="$zoneinfo" answers "$work/answers-packaged" > "$work/answers-packaged.txt"
diff -u "$work/answers-bundled.txt" "$work/answers-packaged.txt"
# Every zone.tab zone has a country and a place (a link may have none: CET).
unanswered=$(grep -v '^link ' "$work/answers-bundled.txt" | grep -E ' nil|no-zone-file' || true)
if [[ -n "$unanswered" ]]; then
  echo "zone.tab zones without an answer:" >&2
  echo "$unanswered" >&2
  exit 1
fi
echo "same tables: $(grep -c -v '^link' "$work/answers-bundled.txt") zones and" \
  "$(grep -c '^link' "$work/answers-bundled.txt") links answer alike"
# The system's own tables, when they are of the release this tree carries.
system_release=$(sed -n '1s/^# version //p' /usr/share/zoneinfo/tzdata.zi)
bundled_release=$(tr '\n' ' ' < "$source_dir/resources/README.tzdata" |
  sed -n 's/.*iso3166\.tab come from tz database release \([0-9]*[a-z]\);.*/\1/p')
if [[ "$system_release" == "$bundled_release" ]]; then
  answers "$work/answers-packaged" > "$work/answers-system.txt"
  diff -u "$work/answers-bundled.txt" "$work/answers-system.txt"
  echo "system tzdata $system_release: the same answers"
else
  echo "system tzdata $system_release is not the release of resources/: not compared"
fi

echo "-- purge"
dpkg -L "${packages[@]}" | grep -v -x "/\." | sort -u > "$work/package-files.txt"
apt-get purge -y "${packages[@]}" > "$work/purge.log"
left=$(while read -r path; do
  if [[ -e "$path" || -L "$path" ]] && ! grep -qxF "$path" "$work/present-before.txt"; then
    echo "$path"
  fi
done < "$work/package-files.txt")
if [[ -n "$left" ]]; then
  echo "left behind after purge:" >&2
  echo "$left" >&2
  exit 1
fi
echo "purge: nothing of the packages left"
echo "debian packages: ok"
