#!/usr/bin/env python3
"""Holds every binding to the surface written once in bindings/surface.json:
the enums, the status codes, the constants, the input domains and the
coordinate reader's cases of the C++ API, as C, Python, JavaScript and the
command give them.

    check_surface.py SOURCE_DIR [--years FIRST-LAST] [--c-library LIBSOLVANE]
                     [--python] [--js]

Always read: the C++ public headers, solvane_c.h, the Python stub, index.js,
index.d.ts, the module's glue and the command's names. --c-library asks the
domains and the coordinates of the C functions through ctypes; --python
imports the package solvane (PYTHONPATH) and asks it; --js loads js/index.js with node (after
`node build.mjs`; the years are then those it was built for). The years a native
build answers come from --years (1800-2200 by default).

Prints each disagreement and exits 1 when there is any. Standard library only.
"""

import argparse
import ast
import ctypes
import datetime
import json
import math
import pathlib
import re
import subprocess
import sys

problems = []


def fail(where, text):
    problems.append(f"{where}: {text}")


def expect(where, what, got, wanted):
    if got != wanted:
        fail(where, f"{what}: {got!r}, the table says {wanted!r}")


def snake(name):
    """"alwaysAbove" -> "ALWAYS_ABOVE"."""
    return re.sub(r"(?<!^)([A-Z])", r"_\1", name).upper()


def kebab(name):
    """"waxingCrescent" -> "waxing-crescent"."""
    return re.sub(r"(?<!^)([A-Z])", r"-\1", name).lower()


def number(text):
    """A constant's expression of digits, dots, signs, / and parentheses."""
    if not re.fullmatch(r"[-+0-9.eE/() ]+", text):
        raise ValueError(f"not a plain number: {text}")
    return float(eval(text, {"__builtins__": {}}))  # noqa: S307 (digits only)


# ---- The sources, read as text -------------------------------------------------------------


def cpp_enums(source):
    """enum class NAME { a = 0, ... } of the C++ public headers."""
    found = {}
    for header in (source / "include" / "solvane").glob("*.h"):
        for match in re.finditer(r"enum class (\w+)\s*\{([^}]*)\}", header.read_text()):
            body = re.sub(r"//[^\n]*", "", match[2])
            found[match[1]] = [(m[1], int(m[2])) for m in re.finditer(r"(\w+)\s*=\s*(-?\d+)", body)]
    return found


def unlisted_enums(source, table):
    """The C++ API's enums the table does not list: Python and JavaScript
    still name them as C++ does, wherever they have them."""
    listed = {enum["cpp"] for enum in table["enums"]}
    return [{"cpp": name, "python": name, "js": name, "unlisted": True,
             "members": [[cpp, None] for cpp, _ in members]}
            for name, members in cpp_enums(source).items()
            if name not in listed and [v for _, v in members] == list(range(len(members)))]


def check_cpp(source, table):
    enums = cpp_enums(source)
    for enum in table["enums"]:
        wanted = [(cpp, value) for value, (cpp, _) in enumerate(enum["members"])]
        expect("C++ " + enum["header"], enum["cpp"], enums.get(enum["cpp"]), wanted)
    text = (source / "include" / "solvane" / "Sun.h").read_text()
    for name, value in table["constants"]:
        match = re.search(rf"inline constexpr double k{name} = ([^;]+);", text)
        expect("C++ Sun.h", "k" + name, match and number(match[1]), value)


def check_c_header(source, table):
    text = (source / "include" / "solvane" / "solvane_c.h").read_text()
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.DOTALL)
    enums = {}
    for match in re.finditer(r"typedef enum (\w+)\s*\{([^}]*)\}\s*(\w+);", text):
        enums[match[1]] = {m[1]: int(m[2]) for m in re.finditer(r"(\w+)\s*=\s*(-?\d+)", match[2])}
    where = "C solvane_c.h"
    for enum in table["enums"]:
        wanted = {c: value for value, (_, c) in enumerate(enum["members"])}
        if "cAny" in enum:
            wanted[enum["cAny"][0]] = enum["cAny"][1]
        expect(where, enum["c"], enums.get(enum["c"]), wanted)
    # Statuses are only ever appended: one the table does not list yet may
    # follow its last.
    statuses = enums.get("solvane_status", {})
    listed = {status["c"]: value for value, status in enumerate(table["status"])}
    expect(where, "solvane_status", {name: statuses.get(name) for name in listed}, listed)
    later = sorted(value for name, value in statuses.items() if name not in listed)
    expect(where, "the statuses after the table's", later,
           list(range(len(listed), len(listed) + len(later))))
    for name, value in table["constants"]:
        macro = "SOLVANE_" + snake(name)
        match = re.search(rf"#define {macro} (.+)", text)
        expect(where, macro, match and number(match[1]), value)


def check_python_stub(source, table):
    where = "Python __init__.pyi"
    tree = ast.parse((source / "bindings" / "python" / "solvane" / "__init__.pyi").read_text())
    classes = {node.name: node for node in tree.body if isinstance(node, ast.ClassDef)}
    declared = {node.target.id: ast.unparse(node.annotation) for node in tree.body
                if isinstance(node, ast.AnnAssign) and isinstance(node.target, ast.Name)}
    for enum in table["enums"] + table["unlisted"]:
        node = classes.get(enum["python"])
        if node is None and enum.get("unlisted"):
            continue
        members = None
        if node is not None:
            members = [(item.targets[0].id, ast.literal_eval(item.value)) for item in node.body
                       if isinstance(item, ast.Assign)]
        expect(where, enum["python"], members,
               [(snake(cpp), value) for value, (cpp, _) in enumerate(enum["members"])])
    for name, _ in table["constants"]:
        expect(where, snake(name), declared.get(snake(name)), "float")


def js_array(text, name):
    match = re.search(rf"const {name} = \[([^\]]*)\];", text)
    return match and re.findall(r'"([^"]*)"', match[1])


def check_js_sources(source, table):
    js = source / "js"
    index = (js / "index.js").read_text()
    types = (js / "index.d.ts").read_text()
    for enum in table["enums"] + table["unlisted"]:
        names = [cpp for cpp, _ in enum["members"]]
        match = re.search(rf"export type {enum['js']} =([^;]*);", types)
        if enum.get("unlisted"):
            if match:
                expect("JavaScript index.d.ts", enum["js"], re.findall(r'"([^"]*)"', match[1]),
                       names)
            continue
        expect("JavaScript index.js", enum["jsArray"], js_array(index, enum["jsArray"]), names)
        expect("JavaScript index.d.ts", enum["js"], match and re.findall(r'"([^"]*)"', match[1]),
               names)
    match = re.search(r"const (OK = [^;]*);", index)
    statuses = dict((name, int(value)) for name, value in
                    re.findall(r"(\w+) = (\d+)", match[1])) if match else None
    expect("JavaScript index.js", "the statuses", statuses,
           {status["js"]: value for value, status in enumerate(table["status"]) if "js" in status})
    for name, value in table["constants"]:
        match = re.search(rf"export const {snake(name)} = ([^;]+);", index)
        expect("JavaScript index.js", snake(name), match and number(match[1]), value)
        if f"export declare const {snake(name)}: number;" not in types:
            fail("JavaScript index.d.ts", f"{snake(name)} is not declared")
    # The glue answers solvane_status itself: an enum of its own could
    # number them otherwise.
    glue = re.sub(r"//[^\n]*", "", (js / "src" / "solvane_js.cpp").read_text())
    if re.search(r"\benum\b", glue):
        fail("JavaScript solvane_js.cpp", "an enum of its own: answer solvane_status's values")


def check_command(source, table):
    """The command's names of an enum: each array of them its sources hold
    (found by its first two names)."""
    sources = "\n".join(path.read_text() for path in (source / "tools" / "solvane").rglob("*.cpp"))
    arrays = [re.findall(r'"([^"]*)"', match[1]) for match in
              re.finditer(r"\[\]\s*=\s*\{([^}]*)\}", sources)]
    for enum in table["enums"]:
        if not enum.get("command"):
            continue
        names = [kebab(cpp) for cpp, _ in enum["members"]]
        found = [array for array in arrays if array[:2] == names[:2]]
        if not found:
            fail("the command", f"no array of {enum['cpp']}'s names {names[:2]}...")
        for array in found:
            expect("the command", f"{enum['cpp']}'s names", array, names)


# ---- The domains, asked of each binding ----------------------------------------------------

DEFAULTS = {"latitude": 35.0, "longitude": 139.0, "day": "2026-06-21",
            "elevation": -0.8333333333333334}


def value(probe, key, first, last):
    """A probe's argument, its FIRST and LAST made the build's years."""
    raw = probe.get(key, DEFAULTS.get(key))
    if isinstance(raw, str) and key in ("latitude", "longitude", "elevation"):
        return float(raw)
    if isinstance(raw, str):
        def year(match):
            base = first if match[1] == "FIRST" else last
            return f"{base + int(match[2] or 0):04d}"
        return re.sub(r"(FIRST|LAST)([-+]1(?=-))?", year, raw)
    return raw


def probes(table, first, last):
    """(probe, latitude, longitude, day or None, when or None, elevation)."""
    for probe in table["domains"]:
        yield (probe, *(value(probe, key, first, last) for key in
                        ("latitude", "longitude")),
               None if "when" in probe else value(probe, "day", first, last),
               value(probe, "when", first, last) if "when" in probe else None,
               value(probe, "elevation", first, last))


def judge(binding, probe, got):
    wanted = probe["expect"]
    if got != wanted:
        asked = {key: item for key, item in probe.items() if key != "expect"}
        fail(binding, f"{asked}: {got}, the table says {wanted}")


def instant_seconds(when):
    return datetime.datetime.fromisoformat(when.replace("Z", "+00:00")).timestamp()


class SunTimes(ctypes.Structure):
    _fields_ = [("state", ctypes.c_int), ("has_rising", ctypes.c_int),
                ("has_setting", ctypes.c_int), ("rising", ctypes.c_int64),
                ("setting", ctypes.c_int64)]


def check_c_domains(library, table, first, last):
    c = ctypes.CDLL(library)
    c.solvane_sun_times_for_day.argtypes = [ctypes.c_double, ctypes.c_double, ctypes.c_int,
                                            ctypes.c_int, ctypes.c_int, ctypes.c_char_p,
                                            ctypes.c_double, ctypes.POINTER(SunTimes)]
    c.solvane_sun_position.argtypes = [ctypes.c_double] * 3 + [ctypes.POINTER(ctypes.c_double)] * 2
    status = {status["c"]: value for value, status in enumerate(table["status"])}
    states = [cpp for cpp, _ in table["enums"][0]["members"]]
    for probe, latitude, longitude, day, when, elevation in probes(table, first, last):
        if when is not None:
            elevation_out, azimuth = ctypes.c_double(), ctypes.c_double()
            code = c.solvane_sun_position(latitude, longitude, instant_seconds(when),
                                          ctypes.byref(elevation_out), ctypes.byref(azimuth))
        else:
            out = SunTimes()
            y, m, d = (int(part) for part in day.split("-"))
            code = c.solvane_sun_times_for_day(latitude, longitude, y, m, d, b"UTC", elevation,
                                               ctypes.byref(out))
        got = {status["SOLVANE_INVALID_ARGUMENT"]: "invalid",
               status["SOLVANE_OUT_OF_RANGE"]: "outOfRange"}.get(code, f"status {code}")
        if code == status["SOLVANE_OK"]:
            got = "ok" if when is not None else states[out.state]
        judge("C", probe, got)


def check_python(table, first, last):
    import solvane

    where = "Python solvane"
    for enum in table["enums"] + table["unlisted"]:
        kind = getattr(solvane, enum["python"], None)
        if kind is None and enum.get("unlisted"):
            continue
        members = kind and [(member.name, member.value) for member in kind]
        expect(where, enum["python"], members,
               [(snake(cpp), value) for value, (cpp, _) in enumerate(enum["members"])])
    for name, wanted in table["constants"]:
        expect(where, snake(name), getattr(solvane, snake(name), None), wanted)
    for probe, latitude, longitude, day, when, elevation in probes(table, first, last):
        try:
            if when is not None:
                moment = datetime.datetime.fromisoformat(when.replace("Z", "+00:00"))
                solvane.sun_position(latitude, longitude, moment)
                got = "ok"
            else:
                # A date that does not exist: Python's date refuses it.
                date = datetime.date.fromisoformat(day)
                times = solvane.sun_times(latitude, longitude, date, "UTC", elevation)
                got = {member: cpp for member, (cpp, _) in
                       zip(solvane.HorizonState, table["enums"][0]["members"])}[times.state]
        except ValueError:
            # Python tells bad values from unsupported years by the message only.
            got = probe["expect"] if probe["expect"] in ("invalid", "outOfRange") else "ValueError"
        judge("Python", probe, got)


# ---- The coordinate reader's cases, asked of each binding ---------------------------------


def coordinate_cases(table):
    """(case, text, expected): the text with its {C*N} runs written out, and
    [latitude, longitude, rounding] as numbers or "invalid"."""
    for case in table["coordinates"]:
        text = re.sub(r"\{(.)\*(\d+)\}", lambda m: m[1] * int(m[2]), case["text"])
        expected = case["expect"]
        yield case, text, expected if expected == "invalid" else [number(x) for x in expected]


def judge_coordinate(binding, case, got, expected):
    """The coordinate to the bit; the rounding, a power of ten or a fraction
    of a minute the reader computes, to 1e-12 of itself."""
    if expected == "invalid" or not isinstance(got, list):
        if got != expected:
            fail(binding, f"coordinate {case['text']!r}: {got}, the table says {expected}")
        return
    if got[:2] != expected[:2] or not math.isclose(got[2], expected[2], rel_tol=1e-12):
        fail(binding, f"coordinate {case['text']!r}: {got}, the table says {expected}")


class CoordinateReading(ctypes.Structure):
    _fields_ = [("latitude", ctypes.c_double), ("longitude", ctypes.c_double),
                ("rounding_degrees", ctypes.c_double)]


def check_c_coordinates(library, table):
    c = ctypes.CDLL(library)
    c.solvane_coordinate_from_string.argtypes = [ctypes.c_char_p,
                                                 ctypes.POINTER(CoordinateReading)]
    status = {status["c"]: value for value, status in enumerate(table["status"])}
    for case, text, expected in coordinate_cases(table):
        out = CoordinateReading()
        code = c.solvane_coordinate_from_string(text.encode(), ctypes.byref(out))
        got = ([out.latitude, out.longitude, out.rounding_degrees]
               if code == status["SOLVANE_OK"] else
               "invalid" if code == status["SOLVANE_INVALID_ARGUMENT"] else f"status {code}")
        judge_coordinate("C", case, got, expected)


def check_python_coordinates(table):
    import solvane

    for case, text, expected in coordinate_cases(table):
        try:
            reading = solvane.coordinate_from_string(text)
            got = [reading.latitude, reading.longitude, reading.rounding_degrees]
        except ValueError:
            got = "invalid"
        judge_coordinate("Python", case, got, expected)


JS_PROBE = r"""
import * as api from "./index.js";
const [table, first, last] = JSON.parse(process.argv[1]);
const solvane = await api.load();
const answers = { constants: {}, probes: [], coordinates: [] };
for (const [name] of table.constants) answers.constants[name] = api[name];
for (const text of table.coordinates) {
  try {
    const reading = solvane.coordinateFromString(text);
    answers.coordinates.push([reading.latitude, reading.longitude, reading.roundingDegrees]);
  } catch (error) {
    answers.coordinates.push(error instanceof RangeError ? "invalid" : String(error));
  }
}
// JSON has no NaN or infinities: they come as the strings Number() reads.
for (const probe of table.probes) {
  const [latitude, longitude, day, when, elevation] = probe.map(
    (x, i) => ([0, 1, 4].includes(i) && typeof x === "string" ? Number(x) : x));
  try {
    if (when !== null) {
      solvane.sunPosition(latitude, longitude, new Date(when));
      answers.probes.push("ok");
    } else {
      answers.probes.push(solvane.sunTimes(latitude, longitude, day, "UTC", elevation).state);
    }
  } catch (error) {
    answers.probes.push(!(error instanceof RangeError) ? String(error)
      : /outside the years/.test(error.message) ? "outOfRange" : "invalid");
  }
}
console.log(JSON.stringify(answers));
"""


def check_js(source, table):
    js = source / "js"
    # The years the package was built for, as build.mjs records them.
    carried = (js / "THIRD_PARTY.md").read_text()
    first, last = map(int, re.search(r"built for the years (\d+)-(\d+)", carried).groups())
    cases = list(probes(table, first, last))
    coordinates = list(coordinate_cases(table))
    def portable(x):
        return x if not isinstance(x, float) or math.isfinite(x) else str(x)
    argument = json.dumps([
        {"constants": [[snake(name)] for name, _ in table["constants"]],
         "probes": [[portable(x) for x in case[1:]] for case in cases],
         "coordinates": [text for _, text, _ in coordinates]}, first, last])
    result = subprocess.run(["node", "--input-type=module", "-e", JS_PROBE, argument], cwd=js,
                            capture_output=True, text=True, check=False)
    if result.returncode != 0:
        fail("JavaScript", f"node failed: {result.stderr.strip()}")
        return
    answers = json.loads(result.stdout)
    for name, wanted in table["constants"]:
        expect("JavaScript", snake(name), answers["constants"].get(snake(name)), wanted)
    for case, got in zip(cases, answers["probes"]):
        judge("JavaScript", case[0], got)
    for (case, _, expected), got in zip(coordinates, answers["coordinates"]):
        judge_coordinate("JavaScript", case, got, expected)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("source", type=pathlib.Path)
    parser.add_argument("--years", default="1800-2200")
    parser.add_argument("--c-library")
    parser.add_argument("--python", action="store_true")
    parser.add_argument("--js", action="store_true")
    options = parser.parse_args()
    table = json.loads((options.source / "bindings" / "surface.json").read_text())
    first, last = map(int, options.years.split("-"))
    table["unlisted"] = unlisted_enums(options.source, table)

    check_cpp(options.source, table)
    check_c_header(options.source, table)
    check_python_stub(options.source, table)
    check_js_sources(options.source, table)
    check_command(options.source, table)
    if options.c_library:
        check_c_domains(options.c_library, table, first, last)
        check_c_coordinates(options.c_library, table)
    if options.python:
        check_python(table, first, last)
        check_python_coordinates(table)
    if options.js:
        check_js(options.source, table)

    for problem in problems:
        print(problem)
    print(f"{len(problems)} disagreement(s) with bindings/surface.json" if problems
          else "every binding agrees with bindings/surface.json")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
