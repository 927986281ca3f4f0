"""The Python package solvane: its answers against an independent ephemeris
and against the library's C interface, its datetimes, None and ValueError.

Reference instants are the test vectors every binding's tests read
(tests/vectors/vectors.csv, from PyEphem by make_vectors.py beside it).
The library's accuracy is tested in C++; the tolerance here only has to tell
the right event of the right day in the right zone from any other.
"""

import ast
import dataclasses
import ctypes
import dataclasses
import datetime as dt
import gc
import inspect
import math
import os
import pathlib
import re
import subprocess
import sys
import weakref
from zoneinfo import ZoneInfo

import pytest

import solvane

UTC = dt.timezone.utc
TOLERANCE = dt.timedelta(seconds=30)

TOKYO = (35.6544, 139.7447)
SYDNEY = (-33.8678, 151.2073)
NEW_YORK = (40.7142, -74.0064)
TROMSO = (69.6496, 18.956)
PARIS = (48.8667, 2.3333)


def utc(seconds):
    return dt.datetime.fromtimestamp(seconds, UTC)


def read_vectors():
    """The rows of vectors.csv by (kind, label): place, zone, when,
    elevation and values (None where the answer is none)."""
    rows = {}
    path = pathlib.Path(__file__).resolve().parents[1] / "vectors" / "vectors.csv"
    for line in path.read_text().splitlines():
        if not line or line.startswith("#"):
            continue
        kind, label, latitude, longitude, zone, when, elevation, values = line.split(",")
        rows[kind, label] = {
            "place": (float(latitude), float(longitude)) if latitude else None,
            "zone": zone,
            "when": when,
            # The table's -50' has six decimals: the package's own constant.
            "elevation": (solvane.SUNRISE_ELEVATION
                          if elevation and abs(float(elevation) + 50 / 60) < 1e-6
                          else float(elevation) if elevation else None),
            "values": [None if v == "-" else float(v.split(":")[0]) for v in values.split()],
            "tokens": values.split(),
        }
    return rows


VECTORS = read_vectors()


def vector(kind, label):
    return VECTORS[kind, label]["values"]


# (place, zone, day, elevation, rising, setting): PyEphem's crossings, as
# POSIX seconds, None where the day has none: Tokyo and Sydney, the day New
# York's clocks go forward (23 hours), polar night in Tromso (no sunrise,
# but civil twilight around noon) and polar day.
REFERENCE_DAYS = [
    (row["place"], row["zone"], dt.date.fromisoformat(row["when"]), row["elevation"],
     *row["values"])
    for (kind, _), row in VECTORS.items() if kind == "sun_times"
]


def assert_near(value, reference_seconds):
    if reference_seconds is None:
        assert value is None
    else:
        assert value is not None
        assert abs(value - utc(reference_seconds)) <= TOLERANCE, (value, utc(reference_seconds))


@pytest.mark.parametrize("place, zone, day, elevation, rising, setting", REFERENCE_DAYS)
def test_sun_times_match_the_ephemeris_in_the_days_zone(place, zone, day, elevation, rising,
                                                        setting):
    times = solvane.sun_times(*place, day, zone, elevation)
    assert_near(times.rising, rising)
    assert_near(times.setting, setting)
    for when in (times.rising, times.setting):
        if when is not None:
            assert when.tzinfo == ZoneInfo(zone)
            assert when.date() == day


def test_sun_day_in_the_zone_of_the_day():
    day = solvane.sun_day(*NEW_YORK, dt.date(2026, 3, 8), "America/New_York")
    zone = ZoneInfo("America/New_York")
    assert day.start == dt.datetime(2026, 3, 8, tzinfo=zone)
    assert day.end == dt.datetime(2026, 3, 9, tzinfo=zone)
    # Python subtracts datetimes of one tzinfo by their wall clocks.
    assert day.end.astimezone(UTC) - day.start.astimezone(UTC) == dt.timedelta(hours=23)
    assert day.start.tzinfo == zone and day.end.tzinfo == zone
    # Sunrise comes after the clocks went forward: daylight saving time.
    assert day.sunrise.rising.utcoffset() == dt.timedelta(hours=-4)
    assert_near(day.sunrise.rising, vector("sun_times", "new york")[0])
    assert_near(day.sunrise.setting, vector("sun_times", "new york")[1])
    assert day.sunrise.state is solvane.SunState.CROSSES
    # Each twilight wraps the one nearer the horizon.
    order = [day.astronomical_twilight, day.nautical_twilight, day.civil_twilight,
             day.blue_hour, day.sunrise, day.golden_hour]
    risings = [t.rising for t in order]
    settings = [t.setting for t in order]
    assert risings == sorted(risings)
    assert settings == sorted(settings, reverse=True)
    assert day.sunrise.rising < day.solar_noon < day.sunrise.setting
    assert day.solar_noon.tzinfo == zone
    # Noon in early March at 40.7 N: 90 - 40.7 - 4.6 (declination) degrees.
    assert day.noon_elevation == pytest.approx(44.6, abs=0.3)
    length = day.sunrise.setting - day.sunrise.rising
    assert abs(day.daylight - length) <= dt.timedelta(seconds=60)
    assert isinstance(day.daylight, dt.timedelta)


def test_polar_day_and_night():
    summer = solvane.sun_day(*TROMSO, dt.date(2026, 6, 21), "Europe/Oslo")
    assert summer.sunrise == solvane.SunTimes(None, None, solvane.SunState.ALWAYS_ABOVE)
    assert summer.civil_twilight.state is solvane.SunState.ALWAYS_ABOVE
    assert summer.daylight == dt.timedelta(hours=24)
    winter = solvane.sun_day(*TROMSO, dt.date(2026, 12, 21), "Europe/Oslo")
    assert winter.sunrise == solvane.SunTimes(None, None, solvane.SunState.ALWAYS_BELOW)
    assert winter.golden_hour.state is solvane.SunState.ALWAYS_BELOW
    assert winter.civil_twilight.state is solvane.SunState.CROSSES
    assert winter.daylight == dt.timedelta(0)
    # The sun still culminates, below the horizon.
    assert winter.solar_noon is not None and winter.noon_elevation < 0


def test_a_fixed_offset_and_a_zone_info_give_the_same_day():
    by_name = solvane.sun_day(*TOKYO, dt.date(2026, 6, 21), "Asia/Tokyo")
    by_offset = solvane.sun_day(*TOKYO, dt.date(2026, 6, 21), "Etc/GMT-9")
    by_info = solvane.sun_day(*TOKYO, dt.date(2026, 6, 21), ZoneInfo("Asia/Tokyo"))
    assert by_offset.sunrise.rising == by_name.sunrise.rising
    assert by_offset.sunrise.rising.tzinfo == ZoneInfo("Etc/GMT-9")
    assert by_info == by_name
    assert solvane.sun_day(0, 0, dt.date(2026, 3, 20), "UTC").start == dt.datetime(
        2026, 3, 20, tzinfo=ZoneInfo("UTC"))


def test_position_and_phase():
    noon = dt.datetime(2026, 3, 20, 12, tzinfo=UTC)
    position = solvane.sun_position(*PARIS, noon)
    assert isinstance(position, solvane.SunPosition)
    elevation, azimuth = vector("sun_position", "paris")
    assert position.elevation == pytest.approx(elevation, abs=0.01)
    assert position.azimuth == pytest.approx(azimuth, abs=0.01)
    # The same instant in another zone is the same instant.
    assert solvane.sun_position(*PARIS, noon.astimezone(ZoneInfo("Asia/Tokyo"))) == position
    assert solvane.sun_phase(*PARIS, noon) is solvane.SunPhase.DAY
    midnight = dt.datetime(2026, 6, 21, tzinfo=ZoneInfo("Asia/Tokyo"))
    assert solvane.sun_phase(*TOKYO, midnight) is solvane.SunPhase.NIGHT


def test_crossings_are_utc():
    after = dt.datetime(2026, 6, 21, 9, tzinfo=ZoneInfo("Asia/Tokyo"))
    sunset = solvane.next_sun_crossing(*TOKYO, after, solvane.SUNRISE_ELEVATION)
    assert isinstance(sunset, solvane.SunCrossing)
    assert sunset.direction is solvane.SunDirection.SETTING
    assert sunset.when.tzinfo is UTC
    tokyo_sunrise, tokyo_sunset = vector("sun_times", "tokyo")
    assert_near(sunset.when, tokyo_sunset)
    rising = solvane.next_sun_crossing(*TOKYO, after, solvane.SUNRISE_ELEVATION,
                                       solvane.SunDirection.RISING)
    assert rising.direction is solvane.SunDirection.RISING
    assert_near(rising.when, tokyo_sunrise + 86400)
    sunrise = solvane.previous_sun_crossing(*TOKYO, after, solvane.SUNRISE_ELEVATION)
    assert sunrise.direction is solvane.SunDirection.RISING
    assert_near(sunrise.when, tokyo_sunrise)
    # A scheduler's loop: searched from a crossing found, the next (or the
    # previous) one is the next (previous) day's, never the same again.
    later = solvane.next_sun_crossing(*TOKYO, sunset.when, solvane.SUNRISE_ELEVATION,
                                      solvane.SunDirection.SETTING)
    assert dt.timedelta(hours=23) < later.when - sunset.when < dt.timedelta(hours=25)
    earlier = solvane.previous_sun_crossing(*TOKYO, sunrise.when, solvane.SUNRISE_ELEVATION,
                                            solvane.SunDirection.RISING)
    assert dt.timedelta(hours=23) < sunrise.when - earlier.when < dt.timedelta(hours=25)


def test_absent_answers_are_none():
    after = dt.datetime(2026, 6, 21, tzinfo=UTC)
    assert solvane.next_sun_crossing(90, 0, after, 30.0) is None
    assert solvane.previous_sun_crossing(90, 0, after, 30.0) is None
    assert solvane.zone_location("UTC") is None
    assert solvane.zone_location("Etc/GMT+5") is None
    assert solvane.zone_location("Not/AZone") is None
    assert solvane.zone_location("asia/tokyo") is None
    assert solvane.canonical_time_zone_name("UTC") is None
    assert solvane.zone_country_code("UTC") is None
    assert solvane.zone_country_code("CET") is None
    assert solvane.country_name("ZZ") is None


# The tests' own zoneinfo folder (TZDIR), as the library reads it.
with open(os.path.join(os.environ.get("TZDIR") or "/usr/share/zoneinfo", "Asia/Tokyo"),
          "rb") as _tokyo_file:
    KEYLESS_TOKYO = ZoneInfo.from_file(_tokyo_file)
NAIVE = dt.datetime(2026, 6, 21, 12)
AWARE = dt.datetime(2026, 6, 21, 12, tzinfo=UTC)
DAY = dt.date(2026, 6, 21)


@pytest.mark.parametrize("call", [
    lambda: solvane.sun_position(*TOKYO, NAIVE),
    lambda: solvane.sun_phase(*TOKYO, NAIVE),
    lambda: solvane.next_sun_crossing(*TOKYO, NAIVE, 0.0),
    lambda: solvane.previous_sun_crossing(*TOKYO, NAIVE, 0.0),
    lambda: solvane.sunrise_date(*TOKYO, NAIVE),
    lambda: solvane.sun_day(*TOKYO, DAY, "Not/AZone"),
    lambda: solvane.sun_day(*TOKYO, DAY, "asia/tokyo"),
    lambda: solvane.sun_day(*TOKYO, DAY, "/etc/localtime"),
    lambda: solvane.sun_times(*TOKYO, DAY, "Not/AZone", 0.0),
    lambda: solvane.set_default_time_zone("Not/AZone"),
    lambda: solvane.sun_position(math.nan, 0, AWARE),
    lambda: solvane.sun_position(90.5, 0, AWARE),
    lambda: solvane.sun_position(0, math.inf, AWARE),
    lambda: solvane.sun_day(-91, 0, DAY, "UTC"),
    lambda: solvane.sun_times(0, 0, DAY, "UTC", math.nan),
    lambda: solvane.next_sun_crossing(0, 0, AWARE, math.nan),
    lambda: solvane.sun_position(0, 0, dt.datetime(1, 1, 1, tzinfo=UTC)),
    lambda: solvane.sun_day(0, 0, dt.date(9999, 1, 1), "UTC"),
    # A date the zone skipped: Samoa went from 29 to 31 December 2011.
    lambda: solvane.sun_day(-13.8333, -171.7667, dt.date(2011, 12, 30), "Pacific/Apia"),
    lambda: solvane.sun_times(-13.8333, -171.7667, dt.date(2011, 12, 30), "Pacific/Apia", 0.0),
    # A ZoneInfo made from a file has no key to name the zone by.
    lambda: solvane.sun_day(*TOKYO, DAY, KEYLESS_TOKYO),
    lambda: solvane.set_default_time_zone(KEYLESS_TOKYO),
    # Text that is not valid Unicode names no zone.
    lambda: solvane.sun_day(*TOKYO, DAY, "\udcff"),
])
def test_value_errors(call):
    with pytest.raises(ValueError):
        call()


@pytest.mark.parametrize("call", [
    lambda: solvane.sun_position(*TOKYO, DAY),
    lambda: solvane.sun_day(*TOKYO, AWARE, "Asia/Tokyo"),
    lambda: solvane.sun_day(*TOKYO, DAY, 9),
    lambda: solvane.next_sun_crossing(*TOKYO, AWARE, 0.0, "rising"),
])
def test_type_errors(call):
    with pytest.raises(TypeError):
        call()


def _numpy_instants():
    numpy = pytest.importorskip("numpy")
    return numpy.array(["2026-06-21T12:00:00"], dtype="datetime64[s]")


# A bad argument is named in the package's words, by the public function's
# argument and plain type names: never by the compiled module's signature
# (its own function names such as sun_positions_array, argN, Tuple[...]).
@pytest.mark.parametrize("call, error, message", [
    (lambda: solvane.sun_position("35", 139.7, AWARE), TypeError,
     "latitude must be a number, not str"),
    (lambda: solvane.sun_position(None, 139.7, AWARE), TypeError,
     "latitude must be a number, not NoneType"),
    (lambda: solvane.sun_phase(35.6, "139", AWARE), TypeError,
     "longitude must be a number, not str"),
    (lambda: solvane.next_sun_crossing(*TOKYO, AWARE, "-6"), TypeError,
     "elevation must be a number, not str"),
    (lambda: solvane.previous_sun_crossing([], 139.7, AWARE, 0.0), TypeError,
     "latitude must be a number, not list"),
    (lambda: solvane.sun_positions("35", 139.7, [AWARE]), TypeError,
     "latitude must be a number, not str"),
    (lambda: solvane.sun_positions("35", 139.7, _numpy_instants()), TypeError,
     "latitude must be a number, not str"),
    (lambda: solvane.sun_positions(35.6, None, _numpy_instants()), TypeError,
     "longitude must be a number, not NoneType"),
    (lambda: solvane.sun_crossings(*TOKYO, DAY, "Asia/Tokyo", "-6"), TypeError,
     "elevation must be a number, not str"),
    (lambda: solvane.sun_crossings("35", 139.7, DAY, "Asia/Tokyo", -6.0), TypeError,
     "latitude must be a number, not str"),
    (lambda: solvane.sunrise_date("35", 139.7, AWARE), TypeError,
     "latitude must be a number, not str"),
    (lambda: solvane.date_for_sun_event(*TOKYO, AWARE, "rise", 90.0), TypeError,
     "sun_event must be an int, not str"),
    (lambda: solvane.date_for_sun_event(*TOKYO, AWARE, 1.5, 90.0), TypeError,
     "sun_event must be an int, not float"),
    (lambda: solvane.date_for_sun_event(*TOKYO, AWARE, 1, "90"), TypeError,
     "zenith must be a number, not str"),
    (lambda: solvane.nearest_place("35", 139.7), TypeError, "latitude must be a number, not str"),
    (lambda: solvane.moon_position("35", 139.7, AWARE), TypeError,
     "latitude must be a number, not str"),
    (lambda: solvane.next_moon_crossing(35.6, b"139", AWARE), TypeError,
     "longitude must be a number, not bytes"),
    (lambda: solvane.seasons(2026.0), TypeError, "year must be an int, not float"),
    # Too large for a double: infinite, so out of range.
    (lambda: solvane.sun_position(10**400, 139.7, AWARE), ValueError,
     r"latitude must be a finite number of degrees in \[-90, 90\]"),
])
def test_bad_arguments_are_named_in_plain_words(call, error, message):
    with pytest.raises(error, match=f"^{message}$") as raised:
        call()
    text = str(raised.value)
    for internal in ("_array", "arg0", "Tuple[", "List[", "Optional[", "incompatible function"):
        assert internal not in text


def test_any_sun_event_but_zero_is_setting():
    setting = solvane.date_for_sun_event(*TOKYO, AWARE, 1, 90.0)
    assert solvane.date_for_sun_event(*TOKYO, AWARE, 2**40, 90.0) == setting
    assert solvane.date_for_sun_event(*TOKYO, AWARE, -1, 90.0) == setting
    assert solvane.date_for_sun_event(*TOKYO, AWARE, 0, 90.0) not in (setting, None)


@pytest.mark.parametrize("place, zone, day", [
    ((34.0522, -118.2437), "America/Los_Angeles", dt.date(2200, 12, 31)),
    ((59.9139, 10.7522), "Europe/Oslo", dt.date(1800, 1, 1)),
    ((0.0, 0.0), "UTC", dt.date(2200, 12, 31)),
    ((-13.8333, -171.7667), "Pacific/Apia", dt.date(2011, 12, 31)),
])
def test_first_and_last_dates_are_whole_days(place, zone, day):
    sun = solvane.sun_day(*place, day, zone)
    assert sun.end - sun.start == dt.timedelta(hours=24)
    assert sun.sunrise.rising is not None and sun.sunrise.setting is not None
    assert sun.daylight > dt.timedelta(hours=5)


def test_every_crossing_of_a_day():
    # Reykjavik sets twice on 29 June 2026.
    reykjavik = VECTORS["sun_crossings", "reykjavik"]
    crossings = solvane.sun_crossings(*reykjavik["place"],
                                      dt.date.fromisoformat(reykjavik["when"]),
                                      reykjavik["zone"], reykjavik["elevation"])
    assert [c.direction for c in crossings] == [solvane.SunDirection.SETTING,
                                                solvane.SunDirection.RISING,
                                                solvane.SunDirection.SETTING]
    assert [t[-1] for t in reykjavik["tokens"]] == ["s", "r", "s"]
    for found, reference in zip(crossings, reykjavik["values"]):
        assert abs(found.when.timestamp() - reference) < 10
    assert crossings[0].when.tzinfo is not None
    assert solvane.sun_crossings(78.2232, 15.6267, dt.date(2026, 6, 29), "Arctic/Longyearbyen",
                                 solvane.SUNRISE_ELEVATION) == []
    with pytest.raises(ValueError):
        solvane.sun_crossings(-13.8333, -171.7667, dt.date(2011, 12, 30), "Pacific/Apia", 0.0)


def test_text_that_is_not_unicode_names_nothing():
    assert solvane.zone_location("\udcff") is None
    assert solvane.canonical_time_zone_name("Asia/\udcff") is None
    assert solvane.zone_country_code("Asia/\udcff") is None
    assert solvane.country_name("\ud800") is None
    assert solvane.time_zones_for_country("\udcff") == []


@pytest.mark.parametrize("name, code", [("Asia/Tokyo", "JP"), ("US/Eastern", "US"),
                                        ("Iceland", "IS"), ("Europe/Zagreb", "HR")])
def test_zone_country_codes_as_zone_location_gives_them(name, code):
    assert solvane.zone_country_code(name) == code
    assert solvane.zone_location(name).country_code == code


def test_zone_locations_of_old_names():
    location = solvane.zone_location("US/Eastern")
    assert location.zone_name == "America/New_York"
    assert location.country_code == "US"
    assert location.country_codes == ["US"]
    assert location.country_name == "United States"
    assert location.iso6709 == "+404251-0740023"
    assert location.latitude == pytest.approx(40 + 42 / 60 + 51 / 3600, abs=1e-9)
    assert location.longitude == pytest.approx(-(74 + 0 / 60 + 23 / 3600), abs=1e-9)
    assert location.comment == "Eastern (most areas)"
    assert solvane.zone_location("Asia/Calcutta").zone_name == "Asia/Kolkata"
    assert solvane.zone_location("Europe/Kiev").country_code == "UA"
    assert solvane.zone_location("Europe/Zurich").country_codes == ["CH", "DE", "LI"]
    tokyo = solvane.zone_location("Asia/Tokyo")
    assert (tokyo.country_code, tokyo.country_name, tokyo.comment) == ("JP", "Japan", "")


def test_system_zone_name_is_the_systems_name():
    # A process of its own: the system's zone is determined once per process.
    for zone in ("US/Eastern", "Asia/Tokyo"):
        output = subprocess.run(
            [sys.executable, "-c", "import solvane; print(solvane.system_zone_name())"],
            env={**os.environ, "TZ": zone}, capture_output=True, text=True, check=True)
        assert output.stdout.strip() == zone


def test_system_zone_ignored_tz_tells_an_unreadable_tz_from_utc():
    probe = "import solvane; print(solvane.system_zone_name(), solvane.system_zone_ignored_tz())"
    for zone, answer in (("/etc/passwd", "UTC True"), ("Asia/Nowhere", "UTC True"),
                         ("UTC", "UTC False"), ("", "UTC False"), ("Asia/Tokyo", "Asia/Tokyo False")):
        output = subprocess.run([sys.executable, "-c", probe], env={**os.environ, "TZ": zone},
                                capture_output=True, text=True, check=True)
        assert output.stdout.strip() == answer, zone


@pytest.fixture
def default_zone():
    yield solvane.set_default_time_zone
    solvane.set_default_time_zone(None)


def test_almanac_functions_use_the_default_zone(default_zone):
    default_zone("Asia/Tokyo")
    assert solvane.default_time_zone_name() == "Asia/Tokyo"
    zone = ZoneInfo("Asia/Tokyo")
    noon = dt.datetime(2016, 6, 21, 12, tzinfo=zone)
    # The Almanac for Computers' method at 35 N 139 E, as the C++ tests have it.
    expected = {
        solvane.sunrise_date: "04:35:03",
        solvane.sunset_date: "18:56:33",
        solvane.dawn_date: "05:13:13",
        solvane.dusk_date: "18:18:23",
    }
    for function, clock in expected.items():
        event = function(35, 139, noon)
        assert event.tzinfo == zone
        assert event.date() == dt.date(2016, 6, 21)
        assert event.strftime("%H:%M:%S") == clock
    # Any aware instant of the same local day gives the same day's events.
    assert solvane.sunrise_date(35, 139, noon.astimezone(UTC)) == solvane.sunrise_date(
        35, 139, noon)
    civil_dusk = solvane.date_for_sun_event(35, 139, noon, 1, 96.0)
    assert civil_dusk > solvane.sunset_date(35, 139, noon)
    assert solvane.date_for_sun_event(35, 139, noon, 0, 90.0) == solvane.sunrise_date(
        35, 139, noon)
    # Absent: polar day; a number that is not finite.
    assert solvane.sunrise_date(78, 15, noon) is None
    assert solvane.sunrise_date(math.nan, 139, noon) is None
    default_zone(ZoneInfo("Europe/Paris"))
    assert solvane.sunrise_date(48.8667, 2.3333, noon).tzinfo == ZoneInfo("Europe/Paris")


def test_constants_and_enums():
    assert solvane.SUNRISE_ELEVATION == -50.0 / 60.0
    assert (solvane.CIVIL_TWILIGHT_ELEVATION, solvane.NAUTICAL_TWILIGHT_ELEVATION,
            solvane.ASTRONOMICAL_TWILIGHT_ELEVATION) == (-6.0, -12.0, -18.0)
    assert (solvane.GOLDEN_HOUR_ELEVATION, solvane.BLUE_HOUR_ELEVATION) == (6.0, -4.0)
    # The values are the C++ enumerators' and the C constants'.
    assert [(s.name, s.value) for s in solvane.SunState] == [
        ("CROSSES", 0), ("ALWAYS_ABOVE", 1), ("ALWAYS_BELOW", 2), ("NO_ANSWER", 3)]
    assert [(p.name, p.value) for p in solvane.SunPhase] == [
        ("DAY", 0), ("CIVIL_TWILIGHT", 1), ("NAUTICAL_TWILIGHT", 2),
        ("ASTRONOMICAL_TWILIGHT", 3), ("NIGHT", 4)]
    assert [(d.name, d.value) for d in solvane.SunDirection] == [("RISING", 0), ("SETTING", 1)]


# One mapping for each enum: Python's values are the C interface's constants
# (which solvane_c.cpp static_asserts against the C++ enumerators).
def test_enum_values_are_the_c_constants():
    header = (pathlib.Path(__file__).resolve().parents[2] / "include" / "solvane" /
              "solvane_c.h").read_text()
    constants = {name: int(value) for name, value in
                 re.findall(r"^\s*(SOLVANE_[A-Z_]+) = (-?\d+)", header, re.MULTILINE)}
    prefixes = [(solvane.HorizonState, "SOLVANE_SUN_", {}),
                (solvane.SunPhase, "SOLVANE_SUN_", {}),
                (solvane.Direction, "SOLVANE_SUN_", {}),
                (solvane.MoonPhase, "SOLVANE_MOON_PHASE_",
                 {"NEW_MOON": "NEW", "FULL_MOON": "FULL"}),
                (solvane.MoonQuarter, "SOLVANE_MOON_QUARTER_",
                 {"NEW_MOON": "NEW", "FIRST_QUARTER": "FIRST", "FULL_MOON": "FULL",
                  "LAST_QUARTER": "LAST"})]
    for enum_type, prefix, renamed in prefixes:
        for member in enum_type:
            name = prefix + renamed.get(member.name, member.name)
            assert constants[name] == member.value, (enum_type, member)
    assert solvane.__version__.count(".") == 2


def test_the_stub_declares_what_the_package_has():
    stub = pathlib.Path(solvane.__file__).with_name("__init__.pyi")
    tree = ast.parse(stub.read_text())
    functions = {node.name: [a.arg for a in node.args.args + node.args.kwonlyargs]
                 for node in tree.body if isinstance(node, ast.FunctionDef)}
    classes = {node.name for node in tree.body if isinstance(node, ast.ClassDef)}
    names = set(functions) | classes | {
        target.id for node in tree.body if isinstance(node, ast.AnnAssign)
        for target in [node.target]}
    assert set(solvane.__all__) <= names
    for name, parameters in functions.items():
        assert list(inspect.signature(getattr(solvane, name)).parameters) == parameters, name
    assert (pathlib.Path(solvane.__file__).with_name("py.typed")).exists()


# The same answers as the C interface gives, to the second.


class CSunTimes(ctypes.Structure):
    _fields_ = [("state", ctypes.c_int), ("has_rising", ctypes.c_int),
                ("has_setting", ctypes.c_int), ("rising", ctypes.c_int64),
                ("setting", ctypes.c_int64)]


@pytest.fixture(scope="module")
def c_library():
    path = os.environ.get("SOLVANE_LIBRARY")
    if not path:
        pytest.skip("no shared libsolvane to compare with (a static build)")
    library = ctypes.CDLL(path)
    library.solvane_sun_times_for_day.argtypes = [
        ctypes.c_double, ctypes.c_double, ctypes.c_int, ctypes.c_int, ctypes.c_int,
        ctypes.c_char_p, ctypes.c_double, ctypes.POINTER(CSunTimes)]
    library.solvane_sun_position.argtypes = [
        ctypes.c_double, ctypes.c_double, ctypes.c_double, ctypes.POINTER(ctypes.c_double),
        ctypes.POINTER(ctypes.c_double)]
    library.solvane_next_sun_crossing.argtypes = [
        ctypes.c_double, ctypes.c_double, ctypes.c_double, ctypes.c_double, ctypes.c_int,
        ctypes.POINTER(ctypes.c_double), ctypes.POINTER(ctypes.c_int)]
    library.solvane_zone_people.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
    library.solvane_find_places.argtypes = [ctypes.c_char_p, ctypes.c_void_p, ctypes.c_size_t,
                                            ctypes.POINTER(ctypes.c_size_t)]
    library.solvane_nearest_place.argtypes = [ctypes.c_double, ctypes.c_double, ctypes.c_void_p]
    return library


def whole_seconds(when):
    return (when - dt.datetime(1970, 1, 1, tzinfo=UTC)) // dt.timedelta(seconds=1)


@pytest.mark.parametrize("place, zone, day, elevation, rising, setting", REFERENCE_DAYS)
def test_sun_times_as_the_c_interface(c_library, place, zone, day, elevation, rising, setting):
    c = CSunTimes()
    assert c_library.solvane_sun_times_for_day(*place, day.year, day.month, day.day,
                                               zone.encode(), elevation, ctypes.byref(c)) == 0
    times = solvane.sun_times(*place, day, zone, elevation)
    assert times.state.value == c.state
    assert (times.rising is not None, times.setting is not None) == (bool(c.has_rising),
                                                                     bool(c.has_setting))
    if times.rising is not None:
        assert whole_seconds(times.rising) == c.rising
    if times.setting is not None:
        assert whole_seconds(times.setting) == c.setting


@pytest.mark.parametrize("place", [TOKYO, SYDNEY, NEW_YORK, TROMSO, PARIS])
def test_position_and_crossing_as_the_c_interface(c_library, place):
    when = dt.datetime(2026, 5, 17, 6, 30, tzinfo=UTC)
    elevation, azimuth = ctypes.c_double(), ctypes.c_double()
    assert c_library.solvane_sun_position(*place, when.timestamp(), ctypes.byref(elevation),
                                          ctypes.byref(azimuth)) == 0
    assert solvane.sun_position(*place, when) == (elevation.value, azimuth.value)
    crossing_time, direction = ctypes.c_double(), ctypes.c_int()
    assert c_library.solvane_next_sun_crossing(*place, when.timestamp(), -6.0, -1,
                                               ctypes.byref(crossing_time),
                                               ctypes.byref(direction)) == 0
    crossing = solvane.next_sun_crossing(*place, when, -6.0)
    assert crossing.direction.value == direction.value
    assert abs(crossing.when.timestamp() - crossing_time.value) < 2e-6


# The moon and the seasons: PyEphem's answers (the test vectors), the
# moon's upper limb on a horizon 34' down. Quarters and seasons are tested
# to a minute here (the C++ reference test measures them to seconds).

MOON_DAYS = [
    # (place, zone, day, rising, setting); on one the setting comes first.
    (row["place"], row["zone"], dt.date.fromisoformat(row["when"]), *row["values"])
    for (kind, _), row in VECTORS.items() if kind == "moon_times"
]


@pytest.mark.parametrize("place, zone, day, rising, setting", MOON_DAYS)
def test_moon_times_match_the_ephemeris(place, zone, day, rising, setting):
    times = solvane.moon_times(*place, day, zone)
    assert times.state is solvane.HorizonState.CROSSES
    assert_near(times.rising, rising)
    assert_near(times.setting, setting)
    assert times.rising.tzinfo == ZoneInfo(zone)
    # The searches from the day's start find the same instants, in UTC.
    start = dt.datetime(day.year, day.month, day.day, tzinfo=ZoneInfo(zone))
    found = solvane.next_moon_crossing(*place, start, solvane.Direction.RISING)
    assert found.direction is solvane.Direction.RISING
    assert abs(found.when - times.rising) < dt.timedelta(milliseconds=1)
    assert found.when.tzinfo == UTC
    back = solvane.previous_moon_crossing(*place, found.when + dt.timedelta(seconds=1))
    assert back.direction is found.direction
    assert abs(back.when - found.when) < dt.timedelta(milliseconds=1)


def test_moon_position_illumination_and_events():
    when = dt.datetime(2026, 3, 20, 12, tzinfo=UTC)
    position = solvane.moon_position(*PARIS, when)
    elevation, azimuth = vector("moon_position", "paris")
    assert abs(position.elevation - elevation) < 0.01
    assert abs(position.azimuth - azimuth) < 0.01
    assert 350000 < position.distance < 410000
    light = solvane.moon_illumination(when)
    assert abs(light.fraction - vector("moon_illumination", "new")[0]) < 0.0005
    assert light.phase is solvane.MoonPhase.NEW_MOON and light.waxing
    full = solvane.next_moon_quarter(when, solvane.MoonQuarter.FULL_MOON)
    assert full.quarter is solvane.MoonQuarter.FULL_MOON
    assert abs(full.when - utc(vector("next_moon_quarter", "full")[0])) <= dt.timedelta(minutes=1)
    new = solvane.previous_moon_quarter(when)
    assert new.quarter is solvane.MoonQuarter.NEW_MOON
    assert abs(new.when - utc(vector("previous_moon_quarter", "new")[0])) <= dt.timedelta(minutes=1)
    seasons = solvane.seasons(2026)
    for found, reference in zip(seasons, vector("seasons", "2026")):
        assert abs(found - utc(reference)) <= dt.timedelta(minutes=1)
        assert found.tzinfo == UTC


def test_the_sun_names_are_the_shared_kinds():
    assert solvane.SunDirection is solvane.Direction
    assert solvane.SunState is solvane.HorizonState
    crossing = solvane.next_sun_crossing(*TOKYO, AWARE, solvane.SUNRISE_ELEVATION,
                                         solvane.Direction.SETTING)
    assert crossing.direction is solvane.SunDirection.SETTING


def test_moon_absent_answers_and_bad_input():
    # Polar day of the moon is not polar day of the year: even at the pole
    # the moon rises and sets twice a month, so only bad input is refused.
    assert solvane.next_moon_crossing(90, 0, AWARE) is not None
    # The last quarters the supported years hold.
    assert solvane.next_moon_quarter(dt.datetime(2200, 12, 31, 12, tzinfo=UTC),
                                     solvane.MoonQuarter.NEW_MOON) is None
    for call in [
        lambda: solvane.moon_position(*TOKYO, NAIVE),
        lambda: solvane.moon_illumination(NAIVE),
        lambda: solvane.next_moon_quarter(NAIVE),
        lambda: solvane.next_moon_crossing(*TOKYO, NAIVE),
        lambda: solvane.moon_times(*TOKYO, DAY, "Not/AZone"),
        lambda: solvane.moon_position(math.nan, 0, AWARE),
        lambda: solvane.moon_times(-91, 0, DAY, "UTC"),
        # No answer: a day the zone skipped, a day before 1800.
        lambda: solvane.moon_times(-13.8333, -171.7667, dt.date(2011, 12, 30), "Pacific/Apia"),
        lambda: solvane.moon_times(*TOKYO, dt.date(1799, 12, 31), "Asia/Tokyo"),
        lambda: solvane.moon_illumination(dt.datetime(1, 1, 1, tzinfo=UTC)),
        lambda: solvane.seasons(1799),
        lambda: solvane.seasons(2201),
    ]:
        with pytest.raises(ValueError):
            call()
    for call in [
        lambda: solvane.next_moon_quarter(AWARE, 2),
        lambda: solvane.next_moon_crossing(*TOKYO, AWARE, "rising"),
        lambda: solvane.moon_times(*TOKYO, AWARE, "Asia/Tokyo"),
        lambda: solvane.seasons("2026"),
    ]:
        with pytest.raises(TypeError):
            call()


def test_sun_positions_are_sun_position_each():
    whens = [dt.datetime(2026, 3, 20, 12, tzinfo=UTC) + dt.timedelta(hours=7 * k, seconds=0.25 * k)
             for k in range(300)]
    whens.append(dt.datetime(2026, 6, 21, 15, tzinfo=ZoneInfo("Asia/Tokyo")))
    positions = solvane.sun_positions(*PARIS, whens)
    assert isinstance(positions, list)
    assert positions == [solvane.sun_position(*PARIS, when) for when in whens]
    assert solvane.sun_positions(*PARIS, iter(whens[:3])) == positions[:3]
    assert solvane.sun_positions(*PARIS, []) == []
    with pytest.raises(ValueError):
        solvane.sun_positions(*PARIS, [whens[0], NAIVE])
    with pytest.raises(ValueError):
        solvane.sun_positions(*PARIS, [dt.datetime(1799, 12, 31, tzinfo=UTC)])
    with pytest.raises(ValueError):
        solvane.sun_positions(91.0, 0.0, whens[:1])


def test_sun_positions_of_a_numpy_array():
    numpy = pytest.importorskip("numpy")
    whens = numpy.array(["2026-03-20T12:00:00", "NaT", "1700-01-01T00:00:00",
                         "2026-03-20T12:00:00.250000"], dtype="datetime64[us]")
    positions = solvane.sun_positions(*PARIS, whens)
    assert isinstance(positions, numpy.ndarray) and positions.shape == (4, 2)
    first = solvane.sun_position(*PARIS, dt.datetime(2026, 3, 20, 12, tzinfo=UTC))
    assert tuple(positions[0]) == tuple(first)
    assert numpy.isnan(positions[1]).all() and numpy.isnan(positions[2]).all()
    later = solvane.sun_position(*PARIS, dt.datetime(2026, 3, 20, 12, 0, 0, 250000, tzinfo=UTC))
    assert tuple(positions[3]) == tuple(later)
    # Other units of datetime64 are converted.
    assert tuple(solvane.sun_positions(*PARIS, whens[:1].astype("datetime64[s]"))[0]) == tuple(first)
    with pytest.raises(ValueError):
        solvane.sun_positions(*PARIS, numpy.array([1.0, 2.0]))


# NumPy instants in any unit, converted from their own unit: an instant the
# conversion to microseconds cannot hold is refused rather than wrapped
# (2**62 ms once gave the sun of 1970).
@pytest.mark.parametrize("value, unit", [
    (2**62, "ms"), (-2**62, "ms"), (2**62, "s"), (2**40, "M"), (2**40, "Y"), (2**50, "W"),
    (2**62, "10us"), (1, "generic"),
])
def test_sun_positions_refuse_numpy_instants_beyond_microseconds(value, unit):
    numpy = pytest.importorskip("numpy")
    dtype = "datetime64" if unit == "generic" else f"datetime64[{unit}]"
    whens = numpy.array([value], dtype="int64").view(dtype)
    with pytest.raises(ValueError):
        solvane.sun_positions(*PARIS, whens)


@pytest.mark.parametrize("text, unit, expected", [
    ("2026-03-20T12:00:00.250", "ms", dt.datetime(2026, 3, 20, 12, 0, 0, 250000, tzinfo=UTC)),
    # Below a microsecond, rounded toward the past as everywhere in the package.
    ("2026-03-20T12:00:00.000000999", "ns", dt.datetime(2026, 3, 20, 12, tzinfo=UTC)),
    ("1969-12-31T23:59:59.999999999", "ns",
     dt.datetime(1969, 12, 31, 23, 59, 59, 999999, tzinfo=UTC)),
    ("2026-03-20T12:00:00.250", "10ms", dt.datetime(2026, 3, 20, 12, 0, 0, 250000, tzinfo=UTC)),
    ("2026-03-20T12", "h", dt.datetime(2026, 3, 20, 12, tzinfo=UTC)),
    ("2026-03-20", "D", dt.datetime(2026, 3, 20, tzinfo=UTC)),
    ("2026-03", "M", dt.datetime(2026, 3, 1, tzinfo=UTC)),
    ("1801", "Y", dt.datetime(1801, 1, 1, tzinfo=UTC)),
    ("2026-03-19", "W", dt.datetime(2026, 3, 19, tzinfo=UTC)),  # weeks from a Thursday
])
def test_sun_positions_of_numpy_units(text, unit, expected):
    numpy = pytest.importorskip("numpy")
    whens = numpy.array([text], dtype=f"datetime64[{unit}]")
    assert tuple(solvane.sun_positions(*PARIS, whens)[0]) == tuple(
        solvane.sun_position(*PARIS, expected))
    swapped = whens.astype(whens.dtype.newbyteorder(">"))
    assert tuple(solvane.sun_positions(*PARIS, swapped)[0]) == tuple(
        solvane.sun_position(*PARIS, expected))


def test_sun_positions_keep_the_shape_of_a_numpy_array():
    numpy = pytest.importorskip("numpy")
    start = numpy.datetime64("2026-03-20T00:00:00", "s")
    grid = start + numpy.arange(6).reshape(2, 3) * numpy.timedelta64(4, "h")
    positions = solvane.sun_positions(*PARIS, grid)
    assert positions.shape == (2, 3, 2)
    flat = solvane.sun_positions(*PARIS, grid.ravel())
    assert (positions.reshape(6, 2) == flat).all()
    # Taken in the array's logical order, whatever its memory order.
    assert (solvane.sun_positions(*PARIS, grid.T) == positions.transpose(1, 0, 2)).all()
    single = solvane.sun_positions(*PARIS, numpy.array(start))
    assert single.shape == (2,) and (single == flat[0]).all()
    assert solvane.sun_positions(*PARIS, grid[:0]).shape == (0, 3, 2)
    assert numpy.isnan(solvane.sun_positions(*PARIS, numpy.array("NaT", "datetime64[s]"))).all()


class Year:
    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


def test_seasons_take_any_integral_year():
    numpy = pytest.importorskip("numpy")
    year = solvane.seasons(2026)
    assert solvane.seasons(numpy.int64(2026)) == year
    assert solvane.seasons(numpy.uint16(2026)) == year
    assert solvane.seasons(Year(2026)) == year
    # However large, a year outside the supported ones is a bad value.
    for bad in (2**40, -2**70, 10**30, Year(2**64), numpy.int64(-2**63)):
        with pytest.raises(ValueError, match="1800-2200"):
            solvane.seasons(bad)
    for not_a_year in (True, 2026.0, "2026", numpy.float64(2026), None):
        with pytest.raises(TypeError):
            solvane.seasons(not_a_year)


# The records of a local day, made in C, are the package's own types, their
# datetimes those of astimezone on the same instant: the same fields, the
# same fold in a repeated hour, the same tzinfo object.
def test_local_days_are_the_records_astimezone_gives():
    zone = ZoneInfo("America/New_York")
    # New York's clocks go back at 02:00 on 1 November 2026: at 95 W solar
    # midnight falls in the repeated hour, the second time round.
    day = solvane.sun_day(40.7, -95.0, dt.date(2026, 11, 1), zone)
    assert type(day) is solvane.SunDay and type(day.sunrise) is solvane.SunTimes
    assert day.solar_midnight.fold == 1
    assert day.solar_midnight.utcoffset() == dt.timedelta(hours=-5)
    instants = [day.start, day.end, day.solar_noon, day.solar_midnight] + [
        when for times in (day.sunrise, day.civil_twilight, day.nautical_twilight,
                           day.astronomical_twilight, day.golden_hour, day.blue_hour)
        for when in times[:2]]
    for when in instants:
        again = when.astimezone(UTC).astimezone(zone)
        assert (when.replace(tzinfo=None), when.fold) == (again.replace(tzinfo=None), again.fold)
        assert when.tzinfo is zone
    with pytest.raises(dataclasses.FrozenInstanceError):
        day.noon_elevation = 0.0
    assert hash(day) == hash(solvane.sun_day(40.7, -95.0, dt.date(2026, 11, 1), zone))
    # A ZoneInfo made without the cache is the tzinfo given back.
    private = ZoneInfo.no_cache("Asia/Tokyo")
    times = solvane.sun_times(*TOKYO, DAY, private, 0.0)
    assert type(times) is solvane.SunTimes and times.rising.tzinfo is private
    moon = solvane.moon_times(*TOKYO, DAY, private)
    assert type(moon) is solvane.MoonTimes and moon.state is solvane.HorizonState.CROSSES
    assert moon.setting.tzinfo is private


# A zone met once by name keeps its ZoneInfo for the process, however many
# zones are in use: ZoneInfo's own cache keeps only 8 strongly, and
# ZoneInfo(name) of a zone it dropped reads the file again.
def test_a_zone_met_once_keeps_its_zone_info():
    others = ["Europe/Paris", "Asia/Tokyo", "America/New_York", "Australia/Sydney",
              "Africa/Cairo", "America/Sao_Paulo", "Asia/Kolkata", "Europe/London",
              "America/Los_Angeles", "Asia/Shanghai", "Africa/Johannesburg", "Pacific/Auckland"]

    def tzinfo(name):
        return solvane.sun_times(*PARIS, DAY, name, 0.0).rising.tzinfo

    kept = weakref.ref(tzinfo("Asia/Kathmandu"))
    for name in others:
        tzinfo(name)
    gc.collect()
    assert kept() is not None
    assert tzinfo("Asia/Kathmandu") is kept()
    assert solvane.sun_day(*PARIS, DAY, "Asia/Kathmandu").start.tzinfo is kept()
    assert ZoneInfo("Asia/Kathmandu") is kept()


# Calls of a few microseconds keep the GIL: handing it to another thread and
# taking it back cost more than the call (docs/performance.md); only reading
# a file and positions in bulk release it. With a switch
# interval of 1000 s no thread waiting for the GIL gets it unless a call
# releases it, so a waiting thread that never ran shows that none did.
GIL_PROBE = r"""
import datetime as dt, sys, threading
import solvane
day, after = dt.date(2026, 6, 21), dt.datetime(2026, 6, 21, tzinfo=dt.timezone.utc)
calls = [
    lambda: solvane.sun_day(35.65, 139.74, day, "Asia/Tokyo"),
    lambda: solvane.sun_times(35.65, 139.74, day, "Asia/Tokyo", -6.0),
    lambda: solvane.moon_times(35.65, 139.74, day, "Asia/Tokyo"),
    lambda: solvane.sun_crossings(35.65, 139.74, day, "Asia/Tokyo", -6.0),
    lambda: solvane.next_sun_crossing(35.65, 139.74, after, -6.0),
    lambda: solvane.next_moon_crossing(35.65, 139.74, after),
    lambda: solvane.next_moon_quarter(after),
    lambda: solvane.seasons(2026),
    lambda: solvane.sunrise_date(35.65, 139.74, after),
    lambda: solvane.sun_positions(35.65, 139.74, [after] * 100),
    # Answers the library keeps: asked again, they read no file.
    lambda: solvane.zone_location("Asia/Tokyo"),
    lambda: solvane.canonical_time_zone_name("Japan"),
    lambda: solvane.time_zones_for_country("JP"),
    lambda: solvane.zone_people("Asia/Tokyo"),
    lambda: solvane.find_places("Tokyo", 3),
    lambda: solvane.nearest_place(35.65, 139.74),
]
for call in calls:
    call()  # the zone and the answers met once, as a program meets them
sys.setswitchinterval(1000.0)
go, ran = threading.Event(), threading.Event()
waiter = threading.Thread(target=lambda: (go.wait(), ran.set()))
waiter.start()
go.set()  # the waiter now waits for the GIL
for _ in range(200):
    for call in calls:
        call()
released = ran.is_set()
waiter.join()
print("released" if released else "kept")
"""


def test_short_calls_keep_the_gil():
    output = subprocess.run([sys.executable, "-c", GIL_PROBE], capture_output=True, text=True,
                            check=True, timeout=120)
    assert output.stdout.strip() == "kept"


# The namespace is the API: every public name is in __all__ and the stub.
def test_the_namespace_holds_only_the_api():
    public = {name for name in vars(solvane) if not name.startswith("_")}
    assert public == set(solvane.__all__)
    for name in ("List", "Optional", "Union", "NamedTuple", "sys", "dataclasses", "enum",
                 "annotations", "ZoneInfo", "ZoneInfoNotFoundError"):
        assert not hasattr(solvane, name), name


# Where a zone's people are, and places by name.


def test_zone_people_has_exactly_its_figures():
    people = solvane.zone_people("Asia/Calcutta")
    assert [f.name for f in dataclasses.fields(people)] == [
        "latitude", "longitude", "population", "radius_km_p90", "sun_error_minutes_p50",
        "sun_error_minutes_p90", "zone_tab_sun_error_minutes_p90"]
    assert people == solvane.zone_people("Asia/Kolkata")
    assert people.population > 300_000_000
    assert people.sun_error_minutes_p90 < people.zone_tab_sun_error_minutes_p90
    for name in ["UTC", "Not/AZone", "", "\udcff", "Antarctica/Troll"]:
        assert solvane.zone_people(name) is None, name
    # A name that is not a str is a TypeError, as for find_places.
    for bad in [None, b"Asia/Tokyo", 5]:
        with pytest.raises(TypeError):
            solvane.zone_people(bad)
    assert solvane.place_data_fault() is None and solvane.place_data_fault(False) is None


def test_coordinate_from_string():
    # The answers are the library's (bindings/surface.json's shared cases hold
    # every binding to them); here, what Python adds: a record with named
    # fields, ValueError for text that is no coordinate, TypeError for no str.
    reading = solvane.coordinate_from_string("+404251-0740023")
    assert reading == solvane.CoordinateReading(40 + 42 / 60 + 51 / 3600, -(74 + 23 / 3600),
                                                0.5 / 3600)
    assert solvane.coordinate_from_string(" 48.85 , 2.35 ").rounding_degrees == pytest.approx(0.005)
    for text in ["", "91,0", "48.8566", "\udcff", "48.8\u00a0,2.3", "\uff14\uff18,2", "1," * 200]:
        with pytest.raises(ValueError, match="not a coordinate"):
            solvane.coordinate_from_string(text)
    for bad in [None, b"48.85,2.35", (48.85, 2.35)]:
        with pytest.raises(TypeError):
            solvane.coordinate_from_string(bad)


@pytest.mark.parametrize("text, name, country", [
    ("zurich", "Zürich", "CH"), ("Urumqi", "Ürümqi", "CN"), ("Sao Paulo", "São Paulo", "BR"),
    ("Perth", "Perth", "AU"), ("Perth, GB", "Perth", "GB"),
    ("Zu\u0308rich", "Zürich", "CH"), ("Sa\u0303o Paulo", "São Paulo", "BR"),
    ("New Century, KS", "New Century, KS", "US")])
def test_find_places_by_name(text, name, country):
    first = solvane.find_places(text)[0]
    assert (first.name, first.country_code) == (name, country)


def test_places_bad_input():
    for text in ["", "   ", "x" * 10_000, "\udcff", "Paris, France"]:
        assert solvane.find_places(text) == [], text
    assert solvane.find_places("Paris", 0) == []
    assert len(solvane.find_places("Paris", 3)) == 3
    with pytest.raises(ValueError):
        solvane.find_places("Paris", -1)
    with pytest.raises(TypeError):
        solvane.find_places(b"Paris")
    for limit in [2.0, "2", True, None]:
        with pytest.raises(TypeError):
            solvane.find_places("Paris", limit)
    for latitude, longitude in [(math.nan, 0), (91, 0), (0, math.inf)]:
        with pytest.raises(ValueError):
            solvane.nearest_place(latitude, longitude)
    assert solvane.nearest_place(48.8566, 2.3522 + 360).name == "Paris"
    # Any integral limit (operator.index), NumPy's too.
    numpy = pytest.importorskip("numpy")
    assert solvane.find_places("Paris", numpy.int64(3)) == solvane.find_places("Paris", 3)
    assert len(solvane.find_places("Paris", numpy.uint8(2))) == 2


class CZonePeople(ctypes.Structure):
    _fields_ = [("latitude", ctypes.c_double), ("longitude", ctypes.c_double),
                ("population", ctypes.c_uint64), ("radius_km_p90", ctypes.c_double),
                ("sun_error_minutes_p50", ctypes.c_double),
                ("sun_error_minutes_p90", ctypes.c_double),
                ("zone_tab_sun_error_minutes_p90", ctypes.c_double)]


class CPlace(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char * 256), ("country_code", ctypes.c_char * 4),
                ("division_code", ctypes.c_char * 24), ("latitude", ctypes.c_double),
                ("longitude", ctypes.c_double), ("zone_name", ctypes.c_char * 64),
                ("population", ctypes.c_uint64)]


def c_place(c):
    return solvane.Place(c.name.decode(), c.country_code.decode(), c.division_code.decode(),
                         c.latitude, c.longitude, c.zone_name.decode(), c.population)


@pytest.mark.parametrize("text", ["perth", "sao paulo", "York, US", ""])
def test_places_as_the_c_interface(c_library, text):
    people = CZonePeople()
    assert c_library.solvane_zone_people(b"US/Eastern", ctypes.byref(people)) == 0
    assert solvane.zone_people("US/Eastern") == solvane.ZonePeople(
        *[getattr(people, name) for name, _ in CZonePeople._fields_])
    found = (CPlace * 5)()
    count = ctypes.c_size_t()
    assert c_library.solvane_find_places(text.encode(), found, ctypes.c_size_t(5),
                                         ctypes.byref(count)) == 0
    assert [c_place(c) for c in found[:count.value]] == solvane.find_places(text, 5)
    nearest = CPlace()
    assert c_library.solvane_nearest_place(ctypes.c_double(-33.9), ctypes.c_double(18.4),
                                           ctypes.byref(nearest)) == 0
    assert c_place(nearest) == solvane.nearest_place(-33.9, 18.4)


# The observer: the keyword arguments' defaults are the calls without them,
# to the microsecond; bad input is a ValueError; the new questions answer
# with datetimes or None.
def test_the_observer_and_the_sky_it_asks_for():
    day = dt.date(2026, 6, 21)
    paris = (48.8566, 2.3522)
    assert (solvane.sun_times(*paris, day, "Europe/Paris")
            == solvane.sun_times(*paris, day, "Europe/Paris", solvane.SUNRISE_ELEVATION)
            == solvane.sun_times(*paris, day, "Europe/Paris", height=0.0, horizon=None))
    plain = solvane.sun_times(*paris, day, "Europe/Paris")
    house = solvane.sun_times(*paris, day, "Europe/Paris", height=2.0)
    assert 10 < (house.setting - plain.setting).total_seconds() < 20
    behind = solvane.sun_times(*paris, day, "Europe/Paris", horizon=[(0, 3), (180, 3)])
    assert behind == solvane.sun_times(*paris, day, "Europe/Paris", horizon=3.0)
    assert solvane.sun_day(*paris, day, "Europe/Paris", height=2.0).sunrise == house
    for bad in ({"height": -1.0}, {"height": math.nan}, {"horizon": []},
                {"horizon": [(0.0, math.nan)]}, {"horizon": [(0.0, 91.0)]},
                {"temperature": -300.0}, {"pressure": -1.0}):
        with pytest.raises(ValueError):
            solvane.sun_times(*paris, day, "Europe/Paris", **bad)
        with pytest.raises(ValueError):
            solvane.moon_times(*paris, day, "Europe/Paris", **bad)
    when = dt.datetime(2026, 6, 21, 20, tzinfo=dt.timezone.utc)
    true = solvane.sun_position(*paris, when)
    assert solvane.sun_position(*paris, when, apparent=True).elevation > true.elevation
    assert solvane.sun_position(*paris, when, apparent=True, pressure=0) == true
    moon = solvane.moon_position(*paris, when)
    elevation, azimuth, distance, parallactic = moon  # still four fields
    assert -180 < moon.bright_limb_zenith_angle <= 180
    assert 0 <= solvane.moon_illumination(when).bright_limb_angle < 360
    assert solvane.next_sun_azimuth(10.0, -70.0, when, 180.0) is None
    found = solvane.next_sun_azimuth(*paris, when, 250.0)
    assert found.tzinfo is not None and found > when
    assert solvane.previous_sun_azimuth(*paris, found + dt.timedelta(seconds=1), 250.0)
    transit = solvane.next_moon_transit(*paris, when)
    assert isinstance(transit, solvane.MoonTransit) and transit.when > when
    apsis = solvane.next_moon_apsis(when)
    assert 356000 < apsis.distance_km < 407000 and isinstance(apsis.perigee, bool)
    coordinates = solvane.sun_coordinates(when)
    assert abs(coordinates.declination - 23.44) < 0.01
    asr = solvane.sun_shadow_time(21.42, 39.83, day, "Asia/Riyadh", 1.0)
    assert asr.utcoffset() == dt.timedelta(hours=3)
    assert solvane.sun_shadow_time(69.65, 18.96, dt.date(2026, 12, 15), "Europe/Oslo",
                                   1.0) is None
    with pytest.raises(ValueError):
        solvane.sun_shadow_time(*paris, day, "Europe/Paris", 0.0)


def test_moon_phase_of_day_names_one_day_for_each_quarter():
    """moon_phase_of_day against the table of PyEphem's quarters that the C++
    and JavaScript tests read too (tests/reference/moon_phase_days.csv)."""
    path = pathlib.Path(__file__).resolve().parents[1] / "reference" / "moon_phase_days.csv"
    rows = [line.split(",") for line in path.read_text().splitlines()
            if line and not line.startswith(("#", "zone,"))]
    assert len(rows) == 92
    for zone, day, phase, _ in rows:
        got = solvane.moon_phase_of_day(dt.date.fromisoformat(day), ZoneInfo(zone))
        assert got == solvane.MoonPhase[phase.upper()], (zone, day)
    with pytest.raises(ValueError):
        solvane.moon_phase_of_day(dt.date(2011, 12, 30), "Pacific/Apia")
    with pytest.raises(ValueError):
        solvane.moon_phase_of_day(dt.date(2201, 1, 1), "Europe/Paris")


def test_nearest_places_begin_with_the_nearest():
    nearest = solvane.nearest_place(45.76, 4.84)
    places = solvane.nearest_places(45.76, 4.84, 4)
    assert len(places) == 4 and places[0] == nearest
    assert solvane.nearest_places(45.76, 4.84, 0) == []
    with pytest.raises(ValueError):
        solvane.nearest_places(45.76, 4.84, -1)
