#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks the command as a user
# finds it there: the program, its manual page, its bash completion, its
# systemd user units (naming the prefix's program, passing systemd-analyze
# verify where systemd is installed, the hook loop of solvane-hooks@ run), and the installed
# program answering (from /, finding the installed library).
#
#   command_installed.sh BUILD_DIR WORK_DIR
set -euo pipefail

build_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
prefix="$work/prefix"
cmake --install "$build_dir" --prefix "$prefix" > "$work/install.log"

# The folders GNUInstallDirs gives on Debian, as the install rules name them.
unit="lib/systemd/user/solvane-hooks@.service"
light_dark_unit="lib/systemd/user/solvane-light-dark.service"
for file in bin/solvane share/man/man1/solvane.1 share/bash-completion/completions/solvane "$unit" \
  "$light_dark_unit"; do
  if [[ ! -f "$prefix/$file" ]]; then
    echo "not installed: $file" >&2
    find "$prefix" -type f >&2
    exit 1
  fi
done
[[ -x "$prefix/bin/solvane" ]] || { echo "bin/solvane is not executable" >&2; exit 1; }

# A build without an install RUNPATH (configured for /usr, or with
# CMAKE_SKIP_INSTALL_RPATH as Debian's packages are) finds the prefix's
# library through the loader's path.
library_path=
if ! readelf -d "$prefix/bin/solvane" | grep -q -E 'RUNPATH|RPATH'; then
  library_path=$(dirname "$(find "$prefix" -name 'libsolvane.so.1' | head -n 1)")
fi
answer=$(cd / && LD_LIBRARY_PATH="$library_path" TZ=UTC "$prefix/bin/solvane" next sunset \
  --zone Asia/Tokyo --zone-tab-point --after 2025-12-22T00:00:00Z)
if [[ "$answer" != "2025-12-22T16:31:48+09:00" ]]; then
  echo "installed solvane answered: $answer" >&2
  exit 1
fi
# The installed manual page renders, and the completion loads.
MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/solvane.1" 2>&1 > /dev/null | (! grep .)
bash -c "source /usr/share/bash-completion/bash_completion && source '$prefix/share/bash-completion/completions/solvane' && complete -p solvane" > /dev/null

# The unit runs the solvane of this prefix, and systemd accepts it as
# installed (an instance of the template, its manual page found).
if ! grep -q -F "ExecStart=$prefix/bin/solvane run %i " "$prefix/$unit"; then
  echo "the unit does not run $prefix/bin/solvane:" >&2
  grep ExecStart "$prefix/$unit" >&2
  exit 1
fi
if ! grep -q -x -F "ExecStart=$prefix/bin/solvane watch" "$prefix/$light_dark_unit"; then
  echo "the light and dark unit does not run $prefix/bin/solvane:" >&2
  grep ExecStart "$prefix/$light_dark_unit" >&2
  exit 1
fi
if command -v systemd-analyze > /dev/null; then
  mkdir -p "$work/units" "$work/runtime"
  chmod 700 "$work/runtime"
  cp "$prefix/$unit" "$work/units/solvane-hooks@sunset.service"
  cp "$prefix/$light_dark_unit" "$work/units/"
  XDG_RUNTIME_DIR="$work/runtime" MANPATH="$prefix/share/man" \
    systemd-analyze --user verify "$work/units/solvane-hooks@sunset.service" \
    "$work/units/solvane-light-dark.service"
else
  echo "systemd-analyze not installed: the unit is not verified"
fi
# Its hook loop as systemd runs it ($$ is $): every executable file of the
# folder in name order, a failing one not stopping the others, and its
# status the loop's.
hooks="$work/hooks/sunset.d"
mkdir -p "$hooks"
printf '#!/bin/sh\necho "a $SOLVANE_EVENT"\nexit 4\n' > "$hooks/a-fails"
printf '#!/bin/sh\necho "b $SOLVANE_EVENT"\n' > "$hooks/b.sh"
printf '#!/bin/sh\necho "not executable"\n' > "$hooks/c-readme"
chmod 755 "$hooks/a-fails" "$hooks/b.sh"
loop=$(sed -n "s/^ExecStart=.* -c '\(.*\)'\$/\1/p" "$prefix/$unit" | sed 's/\$\$/$/g')
status=0
ran=$(SOLVANE_HOOKS="$hooks" SOLVANE_EVENT=sunset /bin/sh -c "$loop") || status=$?
if [[ "$ran" != $'a sunset\nb sunset' || $status != 4 ]]; then
  echo "the unit's hook loop ran: $ran (status $status)" >&2
  exit 1
fi
echo "installed: ok"
