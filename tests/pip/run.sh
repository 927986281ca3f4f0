#!/usr/bin/env bash
# The pip packages: `python3 -m build --no-isolation` offline writes the
# sdist and the wheel; each installs with pip, without an index, into a
# fresh virtual environment, which imports solvane from itself and runs the
# Python examples against their expected output.
#
#   tests/pip/run.sh SOURCE_DIR WORK_DIR
# Uses Debian's python3 (python3-build python3-venv python3-setuptools
# python3-wheel python3-pybind11 python3-dev). Then checks what the
# installed compiled files need (ldd), and runs the examples again with the
# system's libcctz.so.2 hidden.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
work=$2
python=${SOLVANE_PYTHON:-/usr/bin/python3}
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

# From a copy of the committed tree, so that nothing of a build folder or
# of the worktree's other files goes into the sdist.
git -C "$source_dir" archive --format=tar HEAD | (mkdir "$work/source" && tar -x -C "$work/source")
(cd "$work/source" && "$python" -m build --no-isolation --outdir "$work/dist" . > "$work/build.log" 2>&1) ||
  { tail -n 40 "$work/build.log" >&2; exit 1; }
version=$(sed -n 's/^project(Solvane VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
sdist="$work/dist/solvane-$version.tar.gz"
wheel=$(ls "$work"/dist/solvane-"$version"-*.whl)
[[ -f "$sdist" && -f "$wheel" ]]

run_examples() {
  local venv=$1
  local where
  # Imported from the environment, not from a system install or the tree.
  where=$(cd / && "$venv/bin/python" -c 'import solvane; print(solvane.__file__)')
  case "$where" in
    "$venv"/*) ;;
    *) echo "solvane imported from $where, not from $venv" >&2; exit 1 ;;
  esac
  for example in "$source_dir"/examples/python/*.py; do
    name=$(basename "$example" .py)
    (cd / && TZ=UTC "$venv/bin/python" "$example") > "$work/$name.out" 2> "$work/$name.err"
    if [[ -s "$work/$name.err" ]] || ! cmp -s "$work/$name.out" "$source_dir/examples/expected/python_$name.txt"; then
      echo "$name.py in $venv:" >&2
      cat "$work/$name.err" >&2
      diff "$source_dir/examples/expected/python_$name.txt" "$work/$name.out" >&2 || true
      exit 1
    fi
    echo "$(basename "$venv") $name.py: ok"
  done
}

"$python" -m venv "$work/wheel-venv"
"$work/wheel-venv/bin/pip" install --no-index --quiet "$wheel"
run_examples "$work/wheel-venv"

# Building the sdist needs setuptools and wheel, Debian's: the environment
# sees the system's packages, and imports solvane from itself all the same.
"$python" -m venv --system-site-packages "$work/sdist-venv"
"$work/sdist-venv/bin/pip" install --no-index --no-build-isolation --quiet "$sdist"
run_examples "$work/sdist-venv"

# The wheel carries cctz inside its library: its compiled files need nothing
# beyond the C and C++ runtimes (and the module its own library, from the
# package), and it runs on a machine without libcctz2.
check_needs() {
  local venv=$1
  local file line name where bad=0
  while IFS= read -r -d '' file; do
    while IFS= read -r line; do
      name=${line%% *}
      where=$(sed -n 's/.*=> \([^ ]*\) .*/\1/p' <<< "$line")
      case "$name" in
        linux-vdso.so.1 | libc.so.6 | libm.so.6 | libstdc++.so.6 | libgcc_s.so.1 | \
          /lib64/ld-linux-x86-64.so.2 | ld-linux-x86-64.so.2) ;;
        libsolvane.so.1)
          [[ "$where" == "$venv"/* ]] || { echo "$file: libsolvane.so.1 from $where" >&2; bad=1; } ;;
        *) echo "$file needs $line" >&2; bad=1 ;;
      esac
    done < <(ldd "$file" | sed 's/^[[:space:]]*//')
  done < <(find "$venv" -path '*/solvane/*' -name '*.so*' -type f -print0)
  [[ $bad == 0 ]] || exit 1
  echo "$(basename "$venv"): needs only the C and C++ runtimes"
}
check_needs "$work/wheel-venv"
check_needs "$work/sdist-venv"

# The examples again, with the system's libcctz.so.2 hidden in a private
# mount namespace (root and a kernel that allow `unshare -m`; a machine
# without libcctz2 needs no hiding).
cctz=$(ldconfig -p | sed -n 's/^[[:space:]]*libcctz\.so\.2 .*=> //p' | head -n 1)
if [[ -z "$cctz" ]]; then
  echo "libcctz.so.2 is not installed: the examples above ran without it"
elif unshare -m true 2> /dev/null; then
  cctz=$(readlink -f "$cctz")
  for venv in "$work/wheel-venv" "$work/sdist-venv"; do
    for example in "$source_dir"/examples/python/*.py; do
      name=$(basename "$example" .py)
      # The loader finds /dev/null's empty file where the library was.
      status=0
      (cd / && TZ=UTC unshare -m -- sh -c 'mount --bind /dev/null "$1" && shift && exec "$@"' \
        sh "$cctz" "$venv/bin/python" "$example") > "$work/$name.out" 2> "$work/$name.err" ||
        status=$?
      if [[ $status != 0 || -s "$work/$name.err" ]] ||
        ! cmp -s "$work/$name.out" "$source_dir/examples/expected/python_$name.txt"; then
        echo "$name.py in $venv, libcctz.so.2 hidden:" >&2
        cat "$work/$name.err" >&2
        exit 1
      fi
      echo "$(basename "$venv") $name.py without libcctz.so.2: ok"
    done
  done
elif [[ -n "${SOLVANE_REQUIRE_UNSHARE:-}" ]]; then
  echo "\`unshare -m\` is not allowed here: cannot hide $cctz" >&2
  exit 1
else
  echo "skipped: hiding $cctz needs root and \`unshare -m\` (ldd's check above stands)"
fi
echo "pip packages: ok"
