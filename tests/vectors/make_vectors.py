#!/usr/bin/python3
"""Writes vectors.csv, the test vectors every language's tests read (the C++
tests/vectors_test.cpp, the C tests/c_api/consumer.c, the Python
tests/python/test_solvane.py, the JavaScript js/test/vectors.test.mjs), from PyEphem (Debian's python3-ephem), an
ephemeris independent of Solvane:

    /usr/bin/python3 tests/vectors/make_vectors.py > tests/vectors/vectors.csv

Run once by hand; the tests read the committed file and never import ephem.
Elevations are of the sun's centre without refraction (pressure 0), as
Solvane's are; ephem's positions are topocentric. The moon rises and sets
with its upper limb on a horizon 34' down (ephem's default limb); quarters
and seasons are ephem's own searches, whose instants depend on TT - UT, on
which ephem and Solvane differ by some 5 s in 2026. The vectors tell that the
right event of the right day in the right zone comes through an interface;
the library's accuracy is measured against the tables of tests/reference/.

Rows: kind,label,latitude,longitude,zone,when,elevation,values
  when is a date (YYYY-MM-DD), Unix seconds or a year, as the kind asks;
  values are separated by blanks, "-" where the answer is none:
  sun_times          rising setting of the local day
  sun_position       elevation azimuth (degrees) at the instant
  sun_crossings      every crossing of the local day, <time>:<r|s>
  next_sun_crossing  the first crossing after the instant in the direction
                     the label names (rising, setting)
  previous_sun_crossing  the last crossing before the instant, likewise
  moon_times         rising setting of the local day
  moon_position      elevation azimuth (degrees) at the instant
  moon_illumination  lit fraction at the instant
  next_moon_quarter  the first full moon (label full) after the instant
  previous_moon_quarter  the last quarter of any kind (label new: a new moon)
  seasons            March equinox, June solstice, September equinox,
                     December solstice of the year
"""
import datetime as dt
import math
import sys
from zoneinfo import ZoneInfo

import ephem

UTC = dt.timezone.utc
SUNRISE = -50.0 / 60.0


def observer(latitude, longitude, when, horizon_degrees=0.0):
    o = ephem.Observer()
    o.lat, o.lon = str(latitude), str(longitude)
    o.elevation = 0
    o.pressure = 0
    o.horizon = str(horizon_degrees)
    o.date = ephem.Date(when.astimezone(UTC).replace(tzinfo=None))
    return o


def unix(d):
    return ephem.Date(d).datetime().replace(tzinfo=UTC).timestamp()


def crossing(latitude, longitude, after, elevation, rising):
    o = observer(latitude, longitude, after, elevation)
    try:
        d = (o.next_rising if rising else o.next_setting)(ephem.Sun(), use_center=True)
    except (ephem.AlwaysUpError, ephem.NeverUpError):
        return None
    return unix(d)


def previous_crossing(latitude, longitude, before, elevation, rising):
    o = observer(latitude, longitude, before, elevation)
    d = (o.previous_rising if rising else o.previous_setting)(ephem.Sun(), use_center=True)
    return unix(d)


def day_bounds(zone, date):
    start = dt.datetime(date.year, date.month, date.day, tzinfo=ZoneInfo(zone))
    end = dt.datetime.combine(date + dt.timedelta(days=1), dt.time(), tzinfo=ZoneInfo(zone))
    return start, end


def text(value, digits=2):
    return "-" if value is None else f"{value:.{digits}f}"


def row(kind, label, place, zone, when, elevation, values):
    latitude, longitude = place if place else ("", "")
    sys.stdout.write(",".join(str(f) for f in (
        kind, label, latitude, longitude, zone, when,
        "" if elevation is None else f"{elevation:.6f}", " ".join(values))) + "\n")


def sun_times(label, place, zone, date, elevation):
    start, end = day_bounds(zone, date)
    found = []
    for rising in (True, False):
        t = crossing(*place, start, elevation, rising)
        found.append(t if t is not None and t < end.timestamp() else None)
    row("sun_times", label, place, zone, date.isoformat(), elevation, [text(t) for t in found])


def sun_position(label, place, when):
    sun = ephem.Sun(observer(*place, when))
    row("sun_position", label, place, "", int(when.timestamp()), None,
        [f"{math.degrees(sun.alt):.4f}", f"{math.degrees(sun.az):.4f}"])


def sun_crossings(label, place, zone, date, elevation):
    """Every crossing of the day, by ephem's rise and set searched on from
    each one found."""
    start, end = day_bounds(zone, date)
    found, t = [], start
    while True:
        events = [(crossing(*place, t, elevation, r), r) for r in (True, False)]
        events = [(when, r) for when, r in events if when is not None and when < end.timestamp()]
        if not events:
            break
        when, rising = min(events)
        found.append(f"{when:.2f}:{'r' if rising else 's'}")
        t = dt.datetime.fromtimestamp(when + 60, UTC)
    row("sun_crossings", label, place, zone, date.isoformat(), elevation, found)


def moon_times(label, place, zone, date):
    start, end = day_bounds(zone, date)
    found = []
    for rising in (True, False):
        o = observer(*place, start)
        o.horizon = "-0:34"
        t = unix((o.next_rising if rising else o.next_setting)(ephem.Moon()))
        found.append(t if t < end.timestamp() else None)
    row("moon_times", label, place, zone, date.isoformat(), None, [text(t) for t in found])


TOKYO = (35.6544, 139.7447)
SYDNEY = (-33.8678, 151.2073)
NEW_YORK = (40.7142, -74.0064)
TROMSO = (69.6496, 18.956)
PARIS = (48.8667, 2.3333)
REYKJAVIK = (64.1466, -21.9426)

sys.stdout.write("# Test vectors: PyEphem %s, pressure 0, topocentric, sea level; "
                 "written by make_vectors.py\n" % ephem.__version__)
sun_times("tokyo", TOKYO, "Asia/Tokyo", dt.date(2026, 6, 21), SUNRISE)
sun_times("tokyo civil", TOKYO, "Asia/Tokyo", dt.date(2026, 6, 21), -6.0)
sun_times("sydney", SYDNEY, "Australia/Sydney", dt.date(2026, 12, 21), SUNRISE)
# The day New York's clocks go forward: 23 hours.
sun_times("new york", NEW_YORK, "America/New_York", dt.date(2026, 3, 8), SUNRISE)
# Polar night in Tromso: no sunrise, but civil twilight around noon; then
# polar day.
sun_times("tromso civil winter", TROMSO, "Europe/Oslo", dt.date(2026, 12, 21), -6.0)
sun_times("tromso winter", TROMSO, "Europe/Oslo", dt.date(2026, 12, 21), SUNRISE)
sun_times("tromso summer", TROMSO, "Europe/Oslo", dt.date(2026, 6, 21), SUNRISE)
noon = dt.datetime(2026, 3, 20, 12, 0, tzinfo=UTC)
sun_position("paris", PARIS, noon)
# Reykjavik sets twice on 29 June 2026.
sun_crossings("reykjavik", REYKJAVIK, "Atlantic/Reykjavik", dt.date(2026, 6, 29), SUNRISE)
midnight = dt.datetime(2026, 6, 21, tzinfo=UTC)
row("next_sun_crossing", "setting", TOKYO, "", int(midnight.timestamp()), SUNRISE,
    [text(crossing(*TOKYO, midnight, SUNRISE, False))])
row("previous_sun_crossing", "rising", TOKYO, "", int(midnight.timestamp()), SUNRISE,
    [text(previous_crossing(*TOKYO, midnight, SUNRISE, True))])
moon_times("tokyo", TOKYO, "Asia/Tokyo", dt.date(2026, 6, 21))
# The setting comes before the rising on this day.
moon_times("tokyo setting first", TOKYO, "Asia/Tokyo", dt.date(2026, 6, 25))
moon = ephem.Moon(observer(*PARIS, noon))
row("moon_position", "paris", PARIS, "", int(noon.timestamp()), None,
    [f"{math.degrees(moon.alt):.4f}", f"{math.degrees(moon.az):.4f}"])
d = ephem.Date(noon.replace(tzinfo=None))
row("moon_illumination", "new", None, "", int(noon.timestamp()), None,
    [f"{ephem.Moon(d).phase / 100:.5f}"])
row("next_moon_quarter", "full", None, "", int(noon.timestamp()), None,
    [text(unix(ephem.next_full_moon(d)))])
row("previous_moon_quarter", "new", None, "", int(noon.timestamp()), None,
    [text(unix(ephem.previous_new_moon(d)))])
row("seasons", "2026", None, "", 2026, None, [text(unix(f("2026/1/1"))) for f in (
    ephem.next_vernal_equinox, ephem.next_summer_solstice, ephem.next_autumnal_equinox,
    ephem.next_winter_solstice)])
