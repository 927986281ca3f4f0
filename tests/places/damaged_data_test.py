"""Damaged place tables, as a user's installation may hold them: each is
reported as such by the C API, the Python package and the command, never
taken for "no such place" or answered from the wrong record.

    SOLVANE_LIBRARY=build/lib/libsolvane.so.1 SOLVANE_RESOURCE_DIR_FROM_LIB=../share/solvane \
    SOLVANE_COMMAND=build/bin/solvane [PYTHONPATH=build/python] [SOLVANE_SANITIZED=1] \
    python3 -m pytest damaged_data_test.py

Each case copies the library into a folder of its own with a copy of its
data beside it (lib/ and share/solvane/, as installed), damages a table
there, and runs the command, a C caller (ctypes) and the Python package in
processes that load that copy (LD_LIBRARY_PATH). The damage is the kind a
disk, an editor or a partial upgrade leaves: a zone's line deleted, a NaN
or 999 latitude (in zone-people.tab's text, and in a record of
places.bin), a table missing, unreadable, far too large, cut short, not
UTF-8.
"""
import json
import os
import itertools
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile

import pytest

LIBRARY = pathlib.Path(os.environ["SOLVANE_LIBRARY"])
FROM_LIB = os.environ["SOLVANE_RESOURCE_DIR_FROM_LIB"]
COMMAND = os.environ["SOLVANE_COMMAND"]
RESOURCES = (LIBRARY.parent / FROM_LIB).resolve()
# The package's folder, when the package is built; and whether a plain
# interpreter may load the library (not in a sanitized build).
PYTHON_PATH = os.environ.get("PYTHONPATH", "")
LOADABLE = os.environ.get("SOLVANE_SANITIZED", "") in ("", "0", "OFF", "FALSE")


def delete_dubai(folder):
    table = folder / "zone-people.tab"
    lines = table.read_text(encoding="utf-8").splitlines(keepends=True)
    table.write_text("".join(l for l in lines if not l.startswith("Asia/Dubai\t")),
                     encoding="utf-8")


def latitude_of_paris(value):
    def damage(folder):
        table = folder / "zone-people.tab"
        lines = table.read_text(encoding="utf-8").splitlines(keepends=True)
        for i, line in enumerate(lines):
            if line.startswith("Europe/Paris\t"):
                fields = line.split("\t")
                fields[1] = value
                lines[i] = "\t".join(fields)
        table.write_text("".join(lines), encoding="utf-8")
    return damage


def latitude_of_lyon(folder):
    # Lyon's record in places.bin (its layout: resources/generator/places.py's
    # write_index) given a latitude of 999 degrees.
    index = bytearray((folder / "places.bin").read_bytes())
    header = struct.unpack_from("<16I", index, 8)
    count, records, strings = header[1], header[6], header[12]
    for i in range(count):
        at, size = struct.unpack_from("<IB", index, records + 24 * i)
        if index[strings + at:strings + at + size] == b"Lyon":
            struct.pack_into("<i", index, records + 24 * i + 12, 99900000)
            break
    (folder / "places.bin").write_bytes(bytes(index))


def cut_short(folder):
    index = (folder / "places.bin").read_bytes()
    (folder / "places.bin").write_bytes(index[:len(index) // 2])


def missing(name):
    return lambda folder: (folder / name).unlink()


def unreadable(name):
    # A folder where the file should be: unreadable as a file even to root,
    # whom a mode of 000 does not stop.
    def damage(folder):
        (folder / name).unlink()
        (folder / name).mkdir()
    return damage


def oversized(folder):
    # Sparse: 32 MiB of file, no disk.
    with open(folder / "places.bin", "r+b") as f:
        f.truncate(32 << 20)


def not_utf8(name):
    def damage(folder):
        with open(folder / name, "ab") as f:
            f.write(b"Caf\xe9\t\t45\t4\tFR\t84\tEurope/Paris\t1\n")
    return damage


# (damage, the table named, the kind, the reason's words)
CASES = {
    "dubai_deleted": (delete_dubai, "zone-people.tab", "damaged", "records where it says"),
    "nan_latitude": (latitude_of_paris("nan"), "zone-people.tab", "damaged", "latitude \"nan\""),
    "latitude_999": (latitude_of_paris("999"), "zone-people.tab", "damaged", "latitude \"999\""),
    "people_missing": (missing("zone-people.tab"), "zone-people.tab", "missing", "not found"),
    "people_not_utf8": (not_utf8("zone-people.tab"), "zone-people.tab", "not_utf8", "UTF-8"),
    "place_latitude_999": (latitude_of_lyon, "places.bin", "damaged", "off the Earth"),
    "places_cut_short": (cut_short, "places.bin", "damaged", "where the header says"),
    "places_missing": (missing("places.bin"), "places.bin", "missing", "not found"),
    "places_unreadable": (unreadable("places.bin"), "places.bin", "unreadable", ""),
    "places_oversized": (oversized, "places.bin", "too_large", "larger than"),
}


@pytest.fixture(params=sorted(CASES))
def damaged(request):
    damage, table, kind, words = CASES[request.param]
    with tempfile.TemporaryDirectory() as root:
        # As deep below the copy's root as the data is above the library
        # (lib/x86_64-linux-gnu/ and ../../share/solvane in a Debian build),
        # so that the data's copy lands inside the root.
        ups = len(list(itertools.takewhile(lambda part: part == "..",
                                           pathlib.PurePath(FROM_LIB).parts)))
        lib = pathlib.Path(root, "lib", *["arch"] * max(ups - 1, 0))
        lib.mkdir(parents=True)
        shutil.copy(LIBRARY, lib / "libsolvane.so.1")
        folder = pathlib.Path(os.path.normpath(lib / FROM_LIB))
        assert pathlib.Path(root) in folder.parents, folder
        shutil.copytree(RESOURCES, folder)
        damage(folder)
        yield {"lib": lib, "table": str(folder / table), "kind": kind, "words": words}


def environment(case):
    return dict(os.environ, LD_LIBRARY_PATH=str(case["lib"]), TZ="Europe/Paris",
                PYTHONPATH=PYTHON_PATH)


def command(case, *arguments):
    return subprocess.run([COMMAND, *arguments], capture_output=True, text=True,
                          env=environment(case), timeout=60)


def test_the_command_exits_2_naming_the_table(damaged):
    people_damaged = damaged["table"].endswith("/zone-people.tab")
    # Places by name and by position read both tables (places.bin where a
    # lookup meets it: Lyon's record is where its damage is).
    failing = [
        ["places", "Lyon"],
        ["places", "--near", "45.76,4.84"],
        ["next", "sunset", "--at", "Lyon"],
        ["day", "--at", "Lyon", "--date", "2026-06-21"],
    ]
    # The zone's people: the point every placing subcommand takes without --at.
    by_people = [
        ["day", "--date", "2026-06-21"],
        ["geolocation", "--format", "gammastep"],
        ["is", "day", "--time", "2026-06-21T12:00:00+02:00"],
        ["zone", "Europe/Paris"],
    ]
    for arguments in failing + (by_people if people_damaged else []):
        result = command(damaged, *arguments)
        assert result.returncode == 2, (arguments, result.stdout, result.stderr)
        assert result.stdout == "", arguments
        assert damaged["table"] in result.stderr, (arguments, result.stderr)
        assert damaged["words"] in result.stderr, (arguments, result.stderr)
    # What reads no damaged table still answers: --at a coordinate,
    # --zone-tab-point zone.tab's point, and with places.tab alone damaged,
    # the zone's people.
    answering = [["next", "sunset", "--at", "45.76,4.84"],
                 ["day", "--zone-tab-point", "--date", "2026-06-21"],
                 ["is", "day", "--time", "2026-06-21T12:00:00+02:00", "--zone-tab-point"]]
    for arguments in answering + ([] if people_damaged else by_people):
        result = command(damaged, *arguments)
        assert result.returncode == 0, (arguments, result.stderr)
    if not people_damaged:
        result = command(damaged, "zone", "Europe/Paris", "--json")
        assert json.loads(result.stdout)[0]["people"]["population"] > 0


C_CALLER = r"""
import ctypes, json, sys
lib = ctypes.CDLL("libsolvane.so.1")
lib.solvane_status_message.restype = ctypes.c_char_p
class Place(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char * 256), ("country_code", ctypes.c_char * 4),
                ("division_code", ctypes.c_char * 24), ("latitude", ctypes.c_double),
                ("longitude", ctypes.c_double), ("zone_name", ctypes.c_char * 64),
                ("population", ctypes.c_uint64)]
people = (ctypes.c_double * 8)()
places = (Place * 3)()
count = ctypes.c_size_t(99)
kind = ctypes.c_int(99)
text = ctypes.create_string_buffer(4096)
out = {
    "people": lib.solvane_zone_people(b"Europe/Paris", people),
    "find": lib.solvane_find_places(b"Lyon", places, ctypes.c_size_t(3), ctypes.byref(count)),
    "count": count.value,
    "nearest": lib.solvane_nearest_place(ctypes.c_double(45.76), ctypes.c_double(4.84), places),
    "fault_people": lib.solvane_place_data_fault(0, ctypes.byref(kind), text, 4096),
    "fault_people_text": text.value.decode(),
    "fault_places": lib.solvane_place_data_fault(1, ctypes.byref(kind), text, 4096),
    "kind": kind.value,
    "fault_places_text": text.value.decode(),
}
print(json.dumps(out))
"""

KINDS = ["missing", "unreadable", "too_large", "not_utf8", "damaged"]
SOLVANE_OK, SOLVANE_NOT_FOUND, SOLVANE_DATA_UNREADABLE = 0, 1, 7


@pytest.mark.skipif(not LOADABLE, reason="a sanitized library loads in no plain interpreter")
def test_the_c_api_returns_its_own_status(damaged):
    result = subprocess.run([sys.executable, "-c", C_CALLER], capture_output=True, text=True,
                            env=environment(damaged), timeout=60, check=True)
    out = json.loads(result.stdout)
    people_only = damaged["table"].endswith("/zone-people.tab")
    assert out["find"] == SOLVANE_DATA_UNREADABLE and out["count"] == 0
    assert out["nearest"] == SOLVANE_DATA_UNREADABLE
    assert out["fault_places"] == SOLVANE_DATA_UNREADABLE
    assert KINDS[out["kind"]] == damaged["kind"]
    assert out["fault_places_text"].startswith(damaged["table"])
    assert damaged["words"] in out["fault_places_text"]
    if people_only:
        assert out["people"] == SOLVANE_DATA_UNREADABLE
        assert out["fault_people"] == SOLVANE_DATA_UNREADABLE
    else:
        assert out["people"] == SOLVANE_OK
        assert (out["fault_people"], out["fault_people_text"]) == (SOLVANE_OK, "")


PYTHON_CALLER = r"""
import json, solvane
out = {}
for name, call in [("people", lambda: solvane.zone_people("Europe/Paris")),
                   ("find", lambda: solvane.find_places("Lyon")),
                   ("nearest", lambda: solvane.nearest_place(45.76, 4.84))]:
    try:
        call()
        out[name] = None
    except solvane.PlaceDataError as error:
        out[name] = [error.kind, error.path, error.line, error.reason, str(error)]
print(json.dumps(out))
"""


@pytest.mark.skipif(not PYTHON_PATH or not LOADABLE, reason="the Python package is not built")
def test_python_raises_place_data_error(damaged):
    result = subprocess.run([sys.executable, "-c", PYTHON_CALLER], capture_output=True,
                            text=True, env=environment(damaged), timeout=60, check=True)
    out = json.loads(result.stdout)
    people_only = damaged["table"].endswith("/zone-people.tab")
    for name in ["find", "nearest"] + (["people"] if people_only else []):
        kind, path, _, reason, text = out[name]
        assert (kind, path) == (damaged["kind"], damaged["table"]), name
        assert damaged["words"] in reason and damaged["table"] in text, name
    if not people_only:
        assert out["people"] is None
