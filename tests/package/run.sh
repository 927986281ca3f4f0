#!/usr/bin/env bash
# Builds small programs against libsolvane as its users would: installed and
# found with find_package and with pkg-config, and through add_subdirectory.
# Each is run from / and must print the version and the Asia/Tokyo record.
#
#   run.sh SOURCE_DIR BUILD_DIR WORK_DIR VERSION
#
# VERSION is the project's version (major.minor.patch) from CMakeLists.txt.
set -euo pipefail

source_dir=$1
build_dir=$2
work=$3
version=$4
major=${version%%.*}
generator=${SOLVANE_GENERATOR:-Unix Makefiles}

rm -rf "$work"
mkdir -p "$work"
prefix="$work/prefix"

expected=$(printf '@(#)PROGRAM:Solvane  PROJECT:Solvane-%s\nJP +353916+1394441' "$major")

check() {
  local what=$1 program=$2 output
  output=$(cd / && "$program")
  if [[ "$output" != "$expected" ]]; then
    echo "$what: unexpected output:" >&2
    echo "$output" >&2
    exit 1
  fi
  echo "$what: ok"
}

# A static library finds its zone.tab only where it was configured to be
# installed, never in the build tree it came from, also while that still
# holds one.
static_check() {
  local what=$1 program=$2 configured zone_tab
  grep -q '^BUILD_SHARED_LIBS:BOOL=OFF' "$build_dir/CMakeCache.txt" || return 0
  configured=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build_dir/CMakeCache.txt")
  zone_tab=$(find "$prefix" -path '*/solvane/zone.tab' | head -n 1)
  if [[ "$configured" == "$prefix" ]]; then mv "$zone_tab" "$zone_tab.hidden"; fi
  if (cd / && "$program" > /dev/null); then
    echo "$what: a static library installed away from its zone.tab still found one" >&2
    exit 1
  fi
  if [[ "$configured" == "$prefix" ]]; then mv "$zone_tab.hidden" "$zone_tab"; fi
  echo "$what: static, no zone.tab where installed: none found"
}
static_configured_elsewhere() {
  grep -q '^BUILD_SHARED_LIBS:BOOL=OFF' "$build_dir/CMakeCache.txt" &&
    ! grep -qx "CMAKE_INSTALL_PREFIX:PATH=$prefix" "$build_dir/CMakeCache.txt"
}
check_installed() {
  static_check "$@"
  if static_configured_elsewhere; then return 0; fi
  check "$@"
}

cmake --install "$build_dir" --prefix "$prefix" > "$work/install.log"

cmake -S "$source_dir/tests/package/consumer" -B "$work/find_package" -G "$generator" \
  -DCMAKE_PREFIX_PATH="$prefix" -DSOLVANE_VERSION="$version" > "$work/find_package.log"
cmake --build "$work/find_package" >> "$work/find_package.log"
check_installed find_package "$work/find_package/consumer"

pc_dir=$(dirname "$(find "$prefix" -name solvane.pc | head -n 1)")
lib_dir=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --variable=libdir solvane)
pc_version=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --modversion solvane)
if [[ "$pc_version" != "$version" ]]; then
  echo "pkg-config: version $pc_version, not $version" >&2
  exit 1
fi
# shellcheck disable=SC2046
# shellcheck disable=SC2086
${CXX:-c++} ${CXXFLAGS:-} -std=c++20 -o "$work/pkg-config-consumer" "$source_dir/tests/package/consumer/main.cpp" \
  $(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs solvane) -Wl,-rpath,"$lib_dir"
check_installed pkg-config "$work/pkg-config-consumer"

cmake -S "$source_dir/tests/package/subdirectory" -B "$work/subdirectory" -G "$generator" \
  -DSOLVANE_SOURCE_DIR="$source_dir" -DSOLVANE_BUILD_TESTS=OFF -DSOLVANE_BUILD_EXAMPLES=OFF \
  -DSOLVANE_VENDORED_CCTZ="${SOLVANE_VENDORED_CCTZ:-OFF}" \
  > "$work/subdirectory.log"
cmake --build "$work/subdirectory" -j 4 >> "$work/subdirectory.log"
check add_subdirectory "$work/subdirectory/consumer"

# A parent project installs none of Solvane's files unless it sets SOLVANE_INSTALL.
cmake --install "$work/subdirectory" --prefix "$work/subdirectory-prefix" \
  > "$work/subdirectory-install.log"
installed=$(find "$work/subdirectory-prefix" -type f 2> /dev/null || true)
if [[ -n "$installed" ]]; then
  echo "add_subdirectory: installed Solvane's files:" >&2
  echo "$installed" >&2
  exit 1
fi
echo "add_subdirectory install: nothing installed, ok"
