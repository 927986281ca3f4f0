#!/usr/bin/env python3
"""Checks the direction of every #include in the tree against the layers
that docs/architecture.md states, and prints each one that goes against it.

The rules, from the bottom up:

- public headers (include/solvane/) include only the standard library and
  each other;
- the host layer (src/os/) includes only itself and the public headers;
- the time layer (src/time/) adds cctz;
- the astronomy and zone layers (src/astro/, src/zones/) include the time
  layer only through its seam (SEAM below) and not each other; no header
  they include brings in cctz, even through another, and their sources
  never name the zones' rules (TimeZoneRules, rulesOf) or cctz;
- a public header belongs to the layer whose source implements it (the
  source of its name below src/: CLLocation.h, src/time/CLLocation.cpp),
  and a layer, or a public header of that layer, includes only the public
  headers of the layers it may use (IMPLEMENTED_USES below): the astronomy
  and the zones use the time and the host layers' types, never each
  other's, and the time and host layers use nothing above them;
- the bindings, the npm module's glue and the command see only the public
  headers and their own files;
- the npm package's build reads its data from the data folder (resources/),
  never from tests/.

    check_layers.py SOURCE_DIR     exit 0 when every include keeps the rules
"""
import pathlib
import re
import sys

# The time layer's headers that the layers above it may include.
SEAM = {"time/ZoneOffsets.h", "time/Calendar.h", "time/ZoneInfo.h"}

# Names of the time layer's own that the layers above never write.
TIME_LAYER_NAMES = re.compile(r"\b(TimeZoneRules|rulesOf|cctz)\b")
# Comments, which may speak of them (a string holding "//" is rare enough here).
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.DOTALL)

# Layer of a file (by its path below the source folder), and which layers
# its quoted includes may name; "public" is include/solvane/.
# The third field of each: the folder that the file's own includes are
# relative to, where it is not the file's own folder.
LAYERS = [
    ("include/solvane/", "public", {"public"}),
    ("src/os/", "os", {"os", "public"}),
    ("src/time/", "time", {"time", "os", "public", "cctz"}),
    ("src/astro/", "astro", {"astro", "seam", "os", "public"}),
    ("src/zones/", "zones", {"zones", "seam", "os", "public"}),
    ("src/", "frame", {"public"}),
    ("bindings/", "binding", {"own", "public"}),
    ("js/src/", "binding", {"own", "public"}),
    ("tools/", "command", {"own", "public"}),
]

# The layers whose public headers a layer may include: its own, and those
# below it. A public header that no source implements (Instant.h,
# Horizon.h, Observer.h: types and inline functions only) belongs to none,
# and anything may include it.
IMPLEMENTED_USES = {
    "os": {"os"},
    "time": {"time", "os"},
    "astro": {"astro", "time", "os"},
    "zones": {"zones", "time", "os"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
SOURCES = ("*.h", "*.cpp", "*.inc", "*.c")
# The C library's headers that solvane_c.h may include.
C_HEADERS = {"stddef.h", "stdint.h", "stdbool.h"}
# Components whose quoted includes name their own files from their top
# folder (their include directory).
OWN_ROOTS = ("tools/solvane", "bindings/python", "bindings/c", "js/src")


def layer_of_include(name, delimiter, including):
    """The layer an include names, as the including file sees it."""
    if name.startswith("cctz/"):
        return "cctz"
    if name.startswith("solvane/"):
        return "public"
    if delimiter == "<":
        return "system"
    top = name.split("/", 1)[0]
    if name in SEAM:
        return "seam"
    if top in ("os", "time", "astro", "zones") and "/" in name:
        return top
    # A name relative to the including file's folder or its component's.
    if (including.parent / name).exists():
        return "own"
    for root in OWN_ROOTS:
        top_folder = ROOT / root
        if top_folder in including.parents and (top_folder / name).exists():
            return "own"
    return "unknown"


def reaches_cctz(header, seen):
    """Whether the quoted header below src/ includes cctz, itself or through
    another of the library's headers."""
    if header in seen:
        return False
    seen.add(header)
    path = ROOT / "src" / header
    if not path.is_file():
        return False
    for delimiter, name in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
        if name.startswith("cctz/"):
            return True
        if delimiter == '"' and reaches_cctz(name, seen):
            return True
    return False


ROOT = pathlib.Path(".")


def implementing_layers(root):
    """The layer of each public header that a source below src/ implements:
    "solvane/CLLocation.h" -> "time" for src/time/CLLocation.cpp. Only the
    layers of IMPLEMENTED_USES count (the frame's version file, which the
    layers never include, does not)."""
    layers = {}
    for header in sorted((root / "include" / "solvane").glob("*.h")):
        for layer in IMPLEMENTED_USES:
            if (root / "src" / layer / (header.stem + ".cpp")).is_file():
                layers["solvane/" + header.name] = layer
    return layers


def main(source_dir):
    global ROOT
    root = ROOT = pathlib.Path(source_dir).resolve()
    faults = []
    implemented = implementing_layers(root)
    for prefix, layer, allowed in LAYERS:
        folder = root / prefix
        if not folder.is_dir():
            continue
        for pattern in SOURCES:
            for path in sorted(folder.rglob(pattern)):
                relative = path.relative_to(root).as_posix()
                # A file of a more specific layer is checked there.
                if any(relative.startswith(p) and len(p) > len(prefix) for p, _, _ in LAYERS):
                    continue
                text = path.read_text(encoding="utf-8", errors="replace")
                for match in INCLUDE.finditer(text):
                    delimiter, name = match.groups()
                    target = layer_of_include(name, delimiter, path)
                    # A public header of a layer this one may not use.
                    user = implemented.get("solvane/" + path.name, "") if layer == "public" else layer
                    if target == "public" and user in IMPLEMENTED_USES:
                        owner = implemented.get(name)
                        if owner is not None and owner not in IMPLEMENTED_USES[user]:
                            line = text.count("\n", 0, match.start()) + 1
                            faults.append(f"{relative}:{line}: {user} includes {name}, which {owner} implements")
                    if target == "system":
                        # Public headers: the standard library only.
                        if layer == "public" and not (re.fullmatch(r"[a-z_]+", name) or name in C_HEADERS):
                            faults.append(f"{relative}: <{name}> is not a standard header")
                        continue
                    if target == "seam" and "seam" in allowed:
                        if reaches_cctz(name, set()):
                            faults.append(f"{relative}: {name} brings in cctz")
                        continue
                    if target == "seam":
                        target = "time"
                    if target == "own" and layer in ("public", "os", "time", "astro", "zones"):
                        target = layer
                    if target not in allowed:
                        line = text.count("\n", 0, match.start()) + 1
                        faults.append(f"{relative}:{line}: {layer} includes {name} ({target})")
                if layer in ("astro", "zones"):
                    code = COMMENT.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)
                    for match in TIME_LAYER_NAMES.finditer(code):
                        line = code.count("\n", 0, match.start()) + 1
                        faults.append(f"{relative}:{line}: {layer} names {match.group(1)}")
    # The package's build files: a path into tests/ (a "tests" step of a
    # path, as CMake, node and Python write them).
    for name in ("js/CMakeLists.txt", "js/build.mjs", "js/embedded_files.py", "js/sun_table_form.py"):
        path = root / name
        if not path.is_file():
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            if re.search(r"""[/"'(]tests[/"']""", line):
                faults.append(f"{name}:{number}: the npm build reads from tests/")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
