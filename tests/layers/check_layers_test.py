#!/usr/bin/env python3
"""check_layers.py on small trees: each case a tree of a few files, and
whether the checker lets it through or names the include against the
direction of the layers (as the source folder it is given)."""
import contextlib
import io
import pathlib
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_layers  # noqa: E402

# A time-layer record and a zone-layer query, each implemented in its layer.
BASE = {
    "include/solvane/Record.h": "#include <chrono>\n",
    "src/time/Record.cpp": '#include "solvane/Record.h"\n',
    "include/solvane/Query.h": '#include "solvane/Record.h"\n',
    "src/zones/Query.cpp": '#include "solvane/Query.h"\n',
    "include/solvane/Value.h": "#include <cstdint>\n",
}

# (what the case shows, files added to BASE, the fault printed or None)
CASES = [
    ("a layer uses the public header of a layer below it", {
        "src/astro/Body.cpp": '#include "solvane/Record.h"\n',
    }, None),
    ("a header-only public header is anyone's", {
        "src/os/Host.cpp": '#include "solvane/Value.h"\n',
    }, None),
    ("astro includes a public header that zones implements", {
        "src/astro/Body.cpp": '#include "solvane/Query.h"\n',
    }, "src/astro/Body.cpp:1: astro includes solvane/Query.h, which zones implements"),
    ("the time layer includes a public header that zones implements", {
        "src/time/Clock.cpp": '#include <chrono>\n#include "solvane/Query.h"\n',
    }, "src/time/Clock.cpp:2: time includes solvane/Query.h, which zones implements"),
    ("a public header of the time layer includes one of the zones", {
        "include/solvane/Record.h": '#include "solvane/Query.h"\n',
    }, "include/solvane/Record.h:1: time includes solvane/Query.h, which zones implements"),
    ("astro includes a zones header by its path", {
        "src/zones/Table.h": "\n",
        "src/astro/Body.cpp": '#include "zones/Table.h"\n',
    }, "src/astro/Body.cpp:1: astro includes zones/Table.h (zones)"),
]


def run(files):
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for name, text in {**BASE, **files}.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            status = check_layers.main(str(root))
        return status, printed.getvalue().splitlines()


def main():
    failures = 0
    for what, files, fault in CASES:
        status, lines = run(files)
        expected = ([fault], 1) if fault else ([], 0)
        if (lines, status) != expected:
            failures += 1
            print(f"{what}: printed {lines}, exit {status}; expected {expected[0]}, exit {expected[1]}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
