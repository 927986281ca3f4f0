#!/usr/bin/env python3
"""The files of the tree that the solvane command writes from its option
rules (solvane --generate KIND): the manual page, the bash completion and
the tables of docs/command.md, between its "generated" markers.

    generated_files.py PROGRAM SOURCE_DIR --check   exit 1 when one differs
    generated_files.py PROGRAM SOURCE_DIR --write   write them again

The build installs the files as the tree holds them and never writes them;
the test command.generated_files runs --check, and the build target
solvane_generated_files runs --write (docs/building.md)."""
import difflib
import os
import subprocess
import sys

BEGIN = "<!-- generated: solvane --generate markdown"
END = "<!-- /generated -->"

# (kind, file below the source folder, whether the output is spliced in
# between the markers)
FILES = [
    ("man", "tools/solvane/solvane.1", False),
    ("bash", "tools/solvane/solvane.bash-completion", False),
    ("markdown", "docs/command.md", True),
]


def generated(program, kind):
    # No zone, config file or locale of the machine's: the files are the
    # same on every machine.
    environment = dict(os.environ, TZ="UTC", SOLVANE_CONFIG="", LC_ALL="C.UTF-8")
    result = subprocess.run([program, "--generate", kind], capture_output=True, env=environment,
                            check=False, timeout=60)
    if result.returncode != 0:
        sys.exit(f"solvane --generate {kind}: exit {result.returncode}: "
                 + result.stderr.decode("utf-8", "replace"))
    return result.stdout


def spliced(held, text, name):
    begin = held.find(BEGIN.encode())
    end = held.find(END.encode())
    if begin < 0 or end < begin:
        sys.exit(f"{name}: no '{BEGIN} ...' and '{END}' lines")
    begin = held.index(b"\n", begin) + 1
    return held[:begin] + text + held[end:]


def main():
    if len(sys.argv) != 4 or sys.argv[3] not in ("--check", "--write"):
        sys.exit(__doc__)
    program, source, mode = sys.argv[1:]
    stale = []
    for kind, name, splice in FILES:
        path = os.path.join(source, name)
        with open(path, "rb") as file:
            held = file.read()
        text = generated(program, kind)
        wanted = spliced(held, text, name) if splice else text
        if wanted == held:
            continue
        if mode == "--write":
            with open(path, "wb") as file:
                file.write(wanted)
            print(f"wrote {name}")
            continue
        stale.append(name)
        diff = difflib.unified_diff(held.decode("utf-8", "replace").splitlines(True),
                                    wanted.decode("utf-8", "replace").splitlines(True),
                                    f"{name} (in the tree)", f"{name} (from the rules)")
        sys.stdout.writelines(list(diff)[:60])
    if stale:
        print(f"\n{', '.join(stale)}: not as the option rules write them now. Write them again "
              "with\n  cmake --build BUILD --target solvane_generated_files\nand commit them "
              "(docs/building.md).")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
