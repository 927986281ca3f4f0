#!/usr/bin/env bash
# Builds tests/c_api/consumer.c as a C99 program against libsolvane as
# installed, found through pkg-config, warnings as errors, and runs it from /
# in a zone of its own.
#
#   run.sh SOURCE_DIR BUILD_DIR WORK_DIR PREFIX
#
# PREFIX is where to install: a folder of WORK_DIR for a shared library, the
# configured install prefix for a static one, which finds its data only there.
set -euo pipefail

source_dir=$1
build_dir=$2
work=$3
prefix=$4

rm -rf "$work"
mkdir -p "$work"
cmake --install "$build_dir" --prefix "$prefix" > "$work/install.log"

pc_dir=$(dirname "$(find "$prefix" -name solvane.pc | head -n 1)")
export PKG_CONFIG_PATH="$pc_dir"
lib_dir=$(pkg-config --variable=libdir solvane)
version=$(pkg-config --modversion solvane)
# --static: a static libsolvane brings its private libraries, the C++
# runtime among them; for the shared one it adds nothing.
# shellcheck disable=SC2046
"${CC:-cc}" -std=c99 -Wall -Wextra -pedantic -Werror \
  -DSOLVANE_EXPECTED_VERSION="\"$version\"" \
  -o "$work/consumer" "$source_dir/tests/c_api/consumer.c" \
  $(pkg-config --static --cflags --libs solvane) -lm -Wl,-rpath,"$lib_dir"

(cd / && TZ=Asia/Tokyo "$work/consumer" "$source_dir/tests/vectors/vectors.csv")
