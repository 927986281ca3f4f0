#!/usr/bin/python3
"""Writes the tables the sun API is checked against, one for each of two
independent ephemerides:

    /usr/bin/python3 tests/reference/make_sun_reference.py > tests/reference/sun_reference.csv
    /usr/bin/python3 tests/reference/make_sun_reference.py --source erfa \
        > tests/reference/sun_reference_erfa.csv

Run once; the tests read the committed tables and never need this script or
its dependencies.

PyEphem (Debian's python3-ephem, 4.1): its libastro computes the sun from
the full VSOP87 theory with its own Delta T: topocentric, at sea level, with
pressure 0 so that no refraction is applied.

ERFA (Debian's python3-erfa; ERFA is the IAU's SOFA library under another
name): the Earth's barycentric and heliocentric place from epv00, the sun's
direction from the observer corrected for light time, then the IAU 2006/2000A
chain of the "apco" path (CIP X, Y and s from xys06a, the Earth rotation
angle era00, aberration by ab, the bias-precession-nutation matrix, atioq to
the observed place) at sea level on the WGS84 ellipsoid, with the refraction
constants zero. ERFA is given both time scales: UT1 is the Unix time itself
(the library takes Unix time as UT), TT is UT1 plus Espenak and Meeus'
Delta T (make_moon_reference.py), the polynomials the library uses, so that
the table measures the ephemeris and not a choice of Delta T. Its table also
holds days and instants of 1800-2200, the library's whole span, and the
seasons: the instants the sun's apparent geocentric longitude of date
(ERFA's ecliptic of date by eqec06 plus the nutation in longitude of nut06a)
is 0, 90, 180 and 270 degrees, found by bisection to 1 ms.
Crossings are found here by a plain search of ephem's elevation (samples five
minutes apart, each extremum located by golden-section search, each root by
bisection to 1 ms), not by ephem's rise/set routine, whose hour-angle
iteration near polar day can pick the crossing of another day; where both
exist they are checked to agree within a second. Local days come from
Python's zoneinfo over the system's tz database, each start found as the
first second whose local date is the day.

Rows (all times in Unix seconds, UTC):
  position,<latitude>,<longitude>,<time>,<elevation deg>,<azimuth deg>
  crossings,<place>,<latitude>,<longitude>,<zone>,<date>,<elevation asked>,
      <day start>,<day end>,<state>,<day's highest elevation>,<lowest>,
      then pairs <time>:<r|s>:<elevation rate, deg/s> separated by blanks
  noon,<place>,<latitude>,<longitude>,<zone>,<date>,<time or empty>,<elevation or empty>
  daylight,<place>,<latitude>,<longitude>,<zone>,<date>,<seconds>
  season,<year>,<0..3>,<time>   (ERFA only: March equinox .. December solstice)
"""
import argparse
import datetime
import math
import random
import sys

import ephem

from searching import bisect, day_start, golden

EPHEM_UNIX_EPOCH = 25567.5  # ephem's day count at 1970-01-01T00:00:00Z
SUNRISE = -50.0 / 60.0
ELEVATIONS = [SUNRISE, -6.0, -12.0, -18.0, 6.0, -4.0]

PLACES = [
    # name, latitude, longitude, zone
    ("Quito", -0.1807, -78.4678, "America/Guayaquil"),
    ("Singapore", 1.3521, 103.8198, "Asia/Singapore"),
    ("Kiritimati", 1.8721, -157.4278, "Pacific/Kiritimati"),
    ("Apia", -13.8333, -171.7667, "Pacific/Apia"),
    ("Honolulu", 21.3069, -157.8583, "Pacific/Honolulu"),
    ("Sydney", -33.8688, 151.2093, "Australia/Sydney"),
    ("Auckland", -36.8485, 174.7633, "Pacific/Auckland"),
    ("Buenos Aires", -34.6037, -58.3816, "America/Argentina/Buenos_Aires"),
    ("Cape Town", -33.9249, 18.4241, "Africa/Johannesburg"),
    ("Tokyo", 35.6762, 139.6503, "Asia/Tokyo"),
    ("Denver", 39.7392, -104.9903, "America/Denver"),
    ("New York", 40.7128, -74.0060, "America/New_York"),
    ("Paris", 48.8566, 2.3522, "Europe/Paris"),
    ("Ushuaia", -54.8019, -68.3030, "America/Argentina/Ushuaia"),
    ("Oslo", 59.9139, 10.7522, "Europe/Oslo"),
    ("Anchorage", 61.2181, -149.9003, "America/Anchorage"),
    ("Reykjavik", 64.1466, -21.9426, "Atlantic/Reykjavik"),
    ("Fairbanks", 64.8378, -147.7164, "America/Anchorage"),
    ("Arctic Circle", 65.9, 24.0, "Europe/Helsinki"),
    ("Murmansk", 68.9585, 33.0827, "Europe/Moscow"),
    ("Tromso", 69.6492, 18.9553, "Europe/Oslo"),
    ("Utqiagvik", 71.2906, -156.7886, "America/Anchorage"),
    ("Longyearbyen", 78.2232, 15.6267, "Arctic/Longyearbyen"),
    ("McMurdo", -77.8419, 166.6863, "Antarctica/McMurdo"),
    ("Alert", 82.5018, -62.3481, "America/Toronto"),
    ("Near the pole", 89.5, 0.0, "UTC"),
]

# Days every place gets besides the random ones: both offset changes of
# Europe/Oslo and America/New_York in 2026, and the edge of Tromso's polar
# day in May 2026.
FIXED_DAYS = {
    "Oslo": ["2026-03-29", "2026-10-25"],
    "New York": ["2026-03-08", "2026-11-01"],
    "Tromso": ["2026-03-29", "2026-10-25"] + [f"2026-05-{d:02d}" for d in range(14, 21)]
    + [f"2026-07-{d:02d}" for d in range(24, 31)] + ["2026-11-26", "2026-11-27", "2027-01-15"],
    "Kiritimati": ["2026-06-21", "2026-12-21"],
}

observer = ephem.Observer()
observer.pressure = 0
observer.elevation = 0
sun = ephem.Sun()


def ephem_elevation(t):
    observer.date = t / 86400.0 + EPHEM_UNIX_EPOCH
    sun.compute(observer)
    return math.degrees(sun.alt)


def ephem_azimuth(t):
    observer.date = t / 86400.0 + EPHEM_UNIX_EPOCH
    sun.compute(observer)
    return math.degrees(sun.az)


def ephem_transit(start, end):
    """The first upper transit in [start, end), from ephem."""
    observer.date = start / 86400.0 + EPHEM_UNIX_EPOCH
    t = (observer.next_transit(sun) - EPHEM_UNIX_EPOCH) * 86400.0
    return t if t < end else None


# The source the searches below ask; main() sets these for ERFA.
elevation, azimuth, transit = ephem_elevation, ephem_azimuth, ephem_transit


def profile(start, end):
    """Nodes (t, elevation) over [start - 10 min, end + 10 min] with the
    extrema inserted, so that the elevation is monotone between nodes."""
    step = 300.0
    n = int(math.ceil((end - start) / step))
    step = (end - start) / n
    ts = [start + (i - 2) * step for i in range(n + 5)]
    fs = [elevation(t) for t in ts]
    nodes = [(ts[0], fs[0])]
    extremes = []
    for i in range(1, len(ts) - 1):
        before, after = fs[i] - fs[i - 1], fs[i + 1] - fs[i]
        if (before > 0 and after <= 0) or (before < 0 and after >= 0):
            t, v = golden(elevation, ts[i - 1], ts[i + 1], before > 0)
            nodes.extend(sorted([(ts[i], fs[i]), (t, v)]))
            if start <= t < end:
                extremes.append(v)
        else:
            nodes.append((ts[i], fs[i]))
    nodes.append((ts[-1], fs[-1]))
    inside = [v for t, v in nodes if start <= t < end]
    return nodes, max(inside + extremes), min(inside + extremes)


def crossings(nodes, target, start, end):
    found = []
    f = lambda t: elevation(t) - target
    for (t0, f0), (t1, f1) in zip(nodes, nodes[1:]):
        g0, g1 = f0 - target, f1 - target
        if (g0 >= 0) == (g1 >= 0):
            continue
        root = bisect(f, t0, g0, t1, g1)
        if start <= root < end:
            rate = (elevation(root + 30) - elevation(root - 30)) / 60.0
            found.append((root, g1 >= 0, abs(rate)))
    return found


def check_with_ephem_riset(lat, lon, start, target, found):
    """ephem's own rise/set from the day's start, where it has one in the day."""
    observer.lat, observer.lon = str(lat), str(lon)
    observer.horizon = str(target)
    observer.date = start / 86400.0 + EPHEM_UNIX_EPOCH
    for rising, method in ((True, observer.next_rising), (False, observer.next_setting)):
        try:
            t = (method(sun, use_center=True) - EPHEM_UNIX_EPOCH) * 86400.0
        except (ephem.AlwaysUpError, ephem.NeverUpError):
            continue
        mine = [c[0] for c in found if c[1] == rising]
        if mine and abs(mine[0] - t) > 1.0 and t < found[-1][0]:
            sys.stderr.write(f"ephem rise/set disagrees at {lat} {lon} {start}: "
                             f"{t} against {mine[0]}\n")
    observer.horizon = "0"


def set_place(lat, lon):
    observer.lat, observer.lon = str(lat), str(lon)
    if source_is_erfa:
        import erfa_sun
        erfa_sun.place = (lat, lon)


source_is_erfa = False


def main():
    global elevation, azimuth, transit, source_is_erfa
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--source", choices=("ephem", "erfa"), default="ephem")
    source = parser.parse_args().source
    random.seed(20260512)
    out = sys.stdout
    if source == "erfa":
        import erfa
        import erfa_sun
        source_is_erfa = True
        elevation, azimuth, transit = erfa_sun.elevation, erfa_sun.azimuth, erfa_sun.transit
        out.write("# Sun reference: ERFA %s (pyerfa %s), IAU 2006/2000A, refraction 0, topocentric, "
                  "sea level, Espenak-Meeus Delta T; written by make_sun_reference.py --source erfa\n"
                  % (erfa.version.erfa_version, erfa.__version__))
    else:
        out.write("# Sun reference: PyEphem %s, pressure 0, topocentric, sea level; "
                  "written by make_sun_reference.py\n" % ephem.__version__)
    # ERFA's table reaches over the library's whole span as well.
    spans = [(946684800, 2556143999, 3000)]  # 2000-01-01 .. 2050-12-31
    day_spans = [((2000, 1, 1), (2050, 12, 31), 1.0)]
    if source == "erfa":
        spans.append((-5364662400, 7289654399, 1000))  # 1800-01-01 .. 2200-12-31
        day_spans.append(((1800, 1, 1), (2200, 12, 31), 0.34))
    for first, last, count in spans:
        for _ in range(count):
            t = random.uniform(first, last)
            lat = random.uniform(-89.9, 89.9) if random.random() < 0.2 else random.uniform(-66, 66)
            lon = random.uniform(-180, 180)
            set_place(lat, lon)
            out.write("position,%.6f,%.6f,%.3f,%.6f,%.6f\n" % (lat, lon, t, elevation(t),
                                                               azimuth(t)))

    for name, lat, lon, zone in PLACES:
        days = set(FIXED_DAYS.get(name, []))
        for (first, last, share) in day_spans:
            count = round((60 if abs(lat) > 66 else 30) * share) + len(days)
            while len(days) < count:
                ordinal = random.randint(datetime.date(*first).toordinal(),
                                         datetime.date(*last).toordinal())
                days.add(datetime.date.fromordinal(ordinal).isoformat())
        for text in sorted(days):
            day = datetime.date.fromisoformat(text)
            start = day_start(zone, day)
            end = day_start(zone, day + datetime.timedelta(days=1))
            set_place(lat, lon)
            nodes, highest, lowest = profile(start, end)
            for target in ELEVATIONS:
                found = crossings(nodes, target, start, end)
                if found:
                    state = "crosses"
                else:
                    state = "above" if elevation(start) >= target else "below"
                if found and abs(lat) <= 66 and not source_is_erfa:
                    check_with_ephem_riset(lat, lon, start, target, found)
                    observer.lat, observer.lon = str(lat), str(lon)
                pairs = " ".join("%.3f:%s:%.6f" % (t, "r" if r else "s", rate)
                                 for t, r, rate in found)
                out.write("crossings,%s,%.6f,%.6f,%s,%s,%.6f,%d,%d,%s,%.6f,%.6f,%s\n" % (
                    name, lat, lon, zone, text, target, start, end, state, highest, lowest, pairs))
                if target == SUNRISE:
                    above = elevation(start) >= target
                    since, light = start, 0.0
                    for t, rising, _ in found:
                        if rising:
                            since, above = t, True
                        else:
                            light += t - since if above else 0.0
                            above = False
                    if above:
                        light += end - since
                    out.write("daylight,%s,%.6f,%.6f,%s,%s,%.3f\n" % (name, lat, lon, zone, text,
                                                                       light))
            noon = transit(start, end)
            set_place(lat, lon)
            out.write("noon,%s,%.6f,%.6f,%s,%s,%s,%s\n" % (
                name, lat, lon, zone, text, "" if noon is None else "%.3f" % noon,
                "" if noon is None else "%.6f" % elevation(noon)))

    if source_is_erfa:
        import erfa_sun
        for year in range(1800, 2201, 5):
            for k, t in enumerate(erfa_sun.seasons(year)):
                out.write("season,%d,%d,%.3f\n" % (year, k, t))


if __name__ == "__main__":
    main()
