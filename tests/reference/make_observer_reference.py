#!/usr/bin/python3
"""Writes the table the observer and the sky it asks for are checked against:

    /usr/bin/python3 tests/reference/make_observer_reference.py \
        > tests/reference/observer_reference.csv

Run once; the tests read the committed table and never need this script or
its dependencies (Debian's python3-ephem 4.1 and python3-erfa 2.0).

Rising and setting seen by an observer (PyEphem, topocentric):
  * "convention": the instant the sun's or the moon's upper limb meets the
    observer's horizon as docs/sun.md defines it, on PyEphem's true
    elevation (pressure 0, use_center): the centre at -(34' s + semidiameter
    + 1.76' sqrt(height)) over a flat horizon, where s = (P / 1010)(283 /
    (273 + T)) scales the refraction (Meeus ch. 16); where the skyline h
    stands as high as the flat horizon lowered by the dip or higher, h - R(h) s -
    semidiameter, R Bennett's refraction (Meeus eq. 16.3) for an apparent
    elevation, taken at -1.7 degrees below that (where the formula peaks).
    The semidiameter is 16' for the sun, or PyEphem's own (its true value),
    and the moon's own.
  * "native": PyEphem's own refraction with the same pressure and
    temperature (1010 hPa and 10 C where none is given), its upper limb
    (alt + radius) on the higher of the skyline and -dip: what PyEphem's
    `horizon`, `pressure` and `temp` answer, which differs from the
    convention by PyEphem's refraction law below the horizon.
  Each is the first root after the row's instant within two days, by
  samples five minutes apart and bisection to 1 ms (searching.py).

Other rows:
  * refraction: PyEphem's refraction (the sun's elevation with pressure P and
    temperature T less that with pressure 0) and ERFA's (refco, dry air, 0.55
    micrometre, A tan z + B tan^3 z on the observed zenith distance, to 80
    degrees), degrees, at the true elevation given.
  * coordinates: ERFA's apparent geocentric right ascension and declination
    of the sun of date (IAU 2006/2000A, the equinox's origin), its distance
    (au) and the equation of time (minutes: its Greenwich hour angle GAST -
    RA plus 12 h, less UT), TT = UT + Espenak and Meeus' Delta T.
  * limb: Meeus eq. 48.5 on PyEphem's apparent geocentric places of the
    moon and the sun (the bright limb's position angle), and that less the
    topocentric parallactic angle (Meeus eq. 14.1), degrees.
  * transit: PyEphem's next_transit / next_antitransit of the moon (pressure
    0), with its true elevation there.
  * shadow: the afternoon instant the sun's centre stands at true elevation
    atan(1 / (ratio + cot(noon elevation))) (PyEphem, pressure 0, the noon by
    next_transit), or empty.
  * azimuth: the first instant within two days at which the body's azimuth
    (PyEphem, pressure 0) is the one asked for, or empty.
PyEphem's Delta T is its own; the moon's rows turn it into Espenak and
Meeus' as make_moon_reference.py does (the observer turned by the Earth's
rotation over the difference). All times are Unix seconds, UTC.

Rows:
  rise,<body>,<lat>,<lon>,<after>,<height>,<horizon>,<temp>,<pressure>,
      <true semidiameter 0|1>,<conv rising>,<conv setting>,<native rising>,
      <native setting>   (horizon: empty, a number, or az:el pairs by blanks)
  refraction,<lat>,<lon>,<time>,<true elevation>,<temp>,<pressure>,<ephem>,<erfa or empty>
  coordinates,<time>,<ra deg>,<dec deg>,<au>,<equation of time min>
  limb,<lat>,<lon>,<time>,<bright limb angle>,<zenith angle>
  transit,<lat>,<lon>,<after>,<lower 0|1>,<time>,<elevation>
  shadow,<lat>,<lon>,<zone>,<date>,<ratio>,<time or empty>
  azimuth,<body>,<lat>,<lon>,<after>,<azimuth>,<time or empty>
"""
import datetime
import math
import random
import sys

import ephem
import erfa

import erfa_sun
from make_moon_reference import (EPHEM_UNIX_EPOCH, SIDEREAL_DEGREES_PER_SECOND,
                                 parallactic_angle, with_ephem_delta_t)
from searching import bisect, day_start

STEP = 300.0
SPAN = 2 * 86400.0


def ephem_date(t):
    return t / 86400.0 + EPHEM_UNIX_EPOCH


def unix(d):
    return (float(d) - EPHEM_UNIX_EPOCH) * 86400.0


class Sky:
    """A body seen from a place, PyEphem's Delta T made Espenak and Meeus'
    for the moon (a shift fixed at the row's first instant)."""

    def __init__(self, body, lat, lon, t0, pressure=0.0, temp=10.0):
        self.body = ephem.Sun() if body == "sun" else ephem.Moon()
        self.shift = 0.0 if body == "sun" else with_ephem_delta_t(t0) - t0
        self.observer = ephem.Observer()
        self.observer.lat = str(lat)
        self.observer.lon = str(lon - self.shift * SIDEREAL_DEGREES_PER_SECOND)
        self.observer.elevation = 0
        self.observer.pressure = pressure
        self.observer.temp = temp

    def at(self, t):
        self.observer.date = ephem_date(t + self.shift)
        self.body.compute(self.observer)
        return self.body


def skyline_at(horizon, azimuth):
    """The skyline's elevation at `azimuth`, degrees: linear between the
    profile's points, wrapping at 360."""
    if horizon is None:
        return None
    if isinstance(horizon, float):
        return horizon
    points = sorted(horizon)
    if len(points) == 1:
        return points[0][1]
    extended = [(points[-1][0] - 360.0, points[-1][1])] + points + [
        (points[0][0] + 360.0, points[0][1])]
    a = azimuth % 360.0
    for (a0, e0), (a1, e1) in zip(extended, extended[1:]):
        if a0 <= a <= a1:
            return e0 if a1 == a0 else e0 + (e1 - e0) * (a - a0) / (a1 - a0)
    raise AssertionError(a)


def scale(temp, pressure):
    p = 1010.0 if pressure is None else pressure
    c = 10.0 if temp is None else temp
    return (p / 1010.0) * (283.0 / (273.0 + c))


def bennett(h):
    """Meeus eq. 16.3: the refraction at apparent elevation h, degrees."""
    h = max(h, -1.7)
    return 1.0 / math.tan(math.radians(h + 7.31 / (h + 4.4))) / 60.0


def first_roots(f, start):
    """The first rising and the first setting root of f in (start, start + SPAN]."""
    rising = setting = None
    t0, f0 = start, f(start)
    while t0 < start + SPAN and (rising is None or setting is None):
        t1 = t0 + STEP
        f1 = f(t1)
        if (f0 >= 0) != (f1 >= 0):
            root = bisect(f, t0, f0, t1, f1)
            if f1 >= 0 and rising is None:
                rising = root
            elif f1 < 0 and setting is None:
                setting = root
        t0, f0 = t1, f1
    return rising, setting


def rise_rows(out):
    profile = [(0.0, 2.0), (90.0, 6.0), (135.0, 1.0), (200.0, 4.0), (270.0, 9.0), (320.0, 3.0)]
    cases = [
        # body, lat, lon, day, height, horizon, temp, pressure, true semidiameter
        ("sun", 48.85, 2.35, "2026-06-21", 0.0, None, None, None, 0),
        ("sun", 48.85, 2.35, "2026-06-21", 0.0, None, None, None, 1),
        ("sun", 48.85, 2.35, "2026-12-21", 2.0, None, None, None, 0),
        ("sun", 39.74, -104.99, "2026-03-20", 30.0, None, None, None, 0),
        ("sun", -33.87, 151.21, "2026-09-01", 100.0, None, None, None, 1),
        ("sun", 27.99, 86.92, "2026-05-01", 3000.0, None, -20.0, 340.0, 0),
        ("sun", 64.15, -21.94, "2026-03-01", 0.0, None, -15.0, 1030.0, 0),
        ("sun", 1.29, 103.85, "2026-07-15", 0.0, None, 30.0, 1005.0, 0),
        ("sun", 35.68, 139.69, "2026-01-10", 0.0, None, None, 0.0, 0),
        ("sun", 46.0, 7.75, "2026-08-10", 2.0, 5.0, None, None, 0),
        ("sun", 46.0, 7.75, "2026-08-10", 0.0, 0.0, None, None, 0),
        ("sun", 46.0, 7.75, "2026-02-10", 10.0, profile, 0.0, 900.0, 0),
        ("sun", -41.3, 174.78, "2026-04-10", 50.0, [(45.0, -0.5)], None, None, 1),
        ("sun", 69.65, 18.96, "2026-02-01", 20.0, profile, None, None, 0),
        ("moon", 48.85, 2.35, "2026-06-21", 0.0, None, None, None, 0),
        ("moon", 39.74, -104.99, "2026-03-20", 30.0, None, None, None, 0),
        ("moon", -33.87, 151.21, "2026-09-01", 100.0, None, 25.0, 1000.0, 0),
        ("moon", 35.68, 139.69, "2026-01-10", 0.0, None, None, 0.0, 0),
        ("moon", 46.0, 7.75, "2026-08-10", 2.0, 5.0, None, None, 0),
        ("moon", 46.0, 7.75, "2026-02-10", 10.0, profile, 0.0, 900.0, 0),
        ("moon", 69.65, 18.96, "2026-02-01", 20.0, profile, None, None, 0),
    ]
    for body, lat, lon, day, height, horizon, temp, pressure, true_sd in cases:
        after = datetime.datetime.fromisoformat(day + "T00:00:00+00:00").timestamp()
        s = scale(temp, pressure)
        dip = 1.76 / 60.0 * math.sqrt(height)
        true_sky = Sky(body, lat, lon, after)

        def convention(t):
            b = true_sky.at(t)
            sd = math.degrees(b.radius) if (body == "moon" or true_sd) else 16.0 / 60.0
            h = skyline_at(horizon, math.degrees(b.az))
            if h is not None and h >= -dip:
                target = h - bennett(h) * s - sd
            else:
                target = -(34.0 / 60.0 * s + sd + dip)
            return math.degrees(b.alt) - target

        native_sky = Sky(body, lat, lon, after, 1010.0 if pressure is None else pressure,
                         10.0 if temp is None else temp)

        def native(t):
            b = native_sky.at(t)
            sd = math.degrees(b.radius) if (body == "moon" or true_sd) else 16.0 / 60.0
            h = skyline_at(horizon, math.degrees(b.az))
            seen = -dip if h is None else max(h, -dip)
            return math.degrees(b.alt) + sd - seen

        found = first_roots(convention, after) + first_roots(native, after)
        if horizon is None:
            text = ""
        elif isinstance(horizon, float):
            text = "%g" % horizon
        else:
            text = " ".join("%g:%g" % p for p in horizon)
        out.write("rise,%s,%.4f,%.4f,%d,%g,%s,%s,%s,%d,%s\n" % (
            body, lat, lon, after, height, text, "" if temp is None else "%g" % temp,
            "" if pressure is None else "%g" % pressure, true_sd,
            ",".join("" if t is None else "%.3f" % t for t in found)))


def refraction_rows(out):
    random.seed(34016)
    for _ in range(200):
        t = random.uniform(1577836800, 1893456000)  # 2020 .. 2030
        lat, lon = random.uniform(-60, 60), random.uniform(-180, 180)
        temp, pressure = random.choice([(10.0, 1010.0), (-20.0, 1040.0), (35.0, 990.0),
                                        (0.0, 700.0), (15.0, 1013.25)])
        true = Sky("sun", lat, lon, t).at(t)
        elevation = math.degrees(true.alt)
        if elevation < -1.0:
            continue
        seen = math.degrees(Sky("sun", lat, lon, t, pressure, temp).at(t).alt)
        refa, refb = erfa.refco(pressure, temp, 0.0, 0.55)
        z0 = math.radians(90.0 - elevation)
        text = ""
        if z0 < math.radians(80.0):
            z = z0
            for _ in range(20):  # the observed z with z + dz(z) = z0
                z = z0 - (refa * math.tan(z) + refb * math.tan(z)**3)
            text = "%.7f" % math.degrees(z0 - z)
        out.write("refraction,%.4f,%.4f,%.3f,%.6f,%g,%g,%.7f,%s\n" % (
            lat, lon, t, elevation, temp, pressure, seen - elevation, text))


def coordinates_rows(out):
    random.seed(34017)
    for _ in range(300):
        t = random.uniform(-5364662400, 7289654400)  # 1800 .. 2200
        ut1 = t / 86400.0
        tt = (t + erfa_sun.delta_t(t)) / 86400.0
        pvh, pvb = erfa_sun.earth(tt)
        astrom = erfa.apcg(erfa_sun.UNIX_EPOCH_JD, tt, pvb, pvh["p"])
        direction = erfa_sun.apparent_direction(t, astrom, pvh, pvb)
        # GCRS to the true equator and equinox of date.
        ra, dec = erfa.c2s(erfa.rxp(erfa.pnm06a(erfa_sun.UNIX_EPOCH_JD, tt), direction))
        distance = math.sqrt(sum(x * x for x in pvh["p"]))
        gast = erfa.gst06a(erfa_sun.UNIX_EPOCH_JD, ut1, erfa_sun.UNIX_EPOCH_JD, tt)
        hour_angle = math.degrees(gast - ra) / 15.0 + 12.0  # apparent solar time, hours
        ut = (t % 86400.0) / 3600.0
        eot = math.remainder(hour_angle - ut, 24.0) * 60.0
        out.write("coordinates,%.3f,%.7f,%.7f,%.9f,%.5f\n" % (
            t, math.degrees(ra) % 360.0, math.degrees(dec), distance, eot))


def limb_rows(out):
    random.seed(34018)
    for _ in range(300):
        t = random.uniform(946684800, 2082758400)  # 2000 .. 2036
        lat = random.choice([-1, 1]) * random.uniform(0, 70)
        lon = random.uniform(-180, 180)
        sky = Sky("moon", lat, lon, t)
        m = sky.at(t)
        sun = ephem.Sun(sky.observer)
        a0, d0, a, d = sun.g_ra, sun.g_dec, m.g_ra, m.g_dec
        chi = math.degrees(math.atan2(
            math.cos(d0) * math.sin(a0 - a),
            math.sin(d0) * math.cos(d) - math.cos(d0) * math.sin(d) * math.cos(a0 - a))) % 360.0
        q = parallactic_angle(math.radians(lat), m.ha, m.dec)
        zenith = -math.remainder(q - chi, 360.0)
        out.write("limb,%.4f,%.4f,%.3f,%.5f,%.5f\n" % (lat, lon, t, chi, zenith))


def transit_rows(out):
    random.seed(34019)
    for _ in range(60):
        t = random.uniform(946684800, 2082758400)
        lat, lon = random.uniform(-70, 70), random.uniform(-180, 180)
        lower = random.random() < 0.3
        sky = Sky("moon", lat, lon, t)
        sky.observer.date = ephem_date(t + sky.shift)
        find = sky.observer.next_antitransit if lower else sky.observer.next_transit
        found = unix(find(sky.body)) - sky.shift
        out.write("transit,%.4f,%.4f,%.3f,%d,%.3f,%.6f\n" % (
            lat, lon, t, lower, found, math.degrees(sky.at(found).alt)))


def shadow_rows(out):
    cases = [(21.42, 39.83, "Asia/Riyadh", "2026-03-20"), (21.42, 39.83, "Asia/Riyadh", "2026-06-21"),
             (51.51, -0.13, "Europe/London", "2026-12-21"), (51.51, -0.13, "Europe/London", "2026-06-21"),
             (-33.87, 151.21, "Australia/Sydney", "2026-07-01"), (59.91, 10.75, "Europe/Oslo", "2026-01-05"),
             (69.65, 18.96, "Europe/Oslo", "2026-12-15"), (1.29, 103.85, "Asia/Singapore", "2026-09-23"),
             (23.5, 0.0, "UTC", "2026-06-21")]
    for lat, lon, zone, text in cases:
        day = datetime.date.fromisoformat(text)
        start = day_start(zone, day)
        end = day_start(zone, day + datetime.timedelta(days=1))
        sky = Sky("sun", lat, lon, start)
        sky.observer.date = ephem_date(start)
        noon = unix(sky.observer.next_transit(sky.body))
        noon_elevation = math.degrees(sky.at(noon).alt)
        for ratio in (1.0, 2.0, 0.5):
            found = None
            if noon < end and noon_elevation > 0:
                cot = math.tan(math.radians(90.0 - noon_elevation))
                target = math.degrees(math.atan(1.0 / (ratio + cot)))
                f = lambda t: math.degrees(sky.at(t).alt) - target
                t0 = noon
                while t0 < end and found is None:
                    t1 = min(t0 + STEP, end)
                    if f(t0) >= 0 > f(t1):
                        found = bisect(f, t0, f(t0), t1, f(t1))
                    t0 = t1
            out.write("shadow,%.4f,%.4f,%s,%s,%g,%s\n" % (
                lat, lon, zone, text, ratio, "" if found is None else "%.3f" % found))


def azimuth_rows(out):
    cases = [("sun", 48.85, 2.35, "2026-06-21", 250.0), ("sun", 48.85, 2.35, "2026-12-21", 90.0),
             ("sun", -33.87, 151.21, "2026-03-05", 0.0), ("sun", 78.22, 15.65, "2026-06-01", 180.0),
             ("sun", 0.5, 30.0, "2026-06-21", 180.0), ("sun", 0.5, 30.0, "2026-06-21", 10.0),
             ("sun", 10.0, -70.0, "2026-06-21", 180.0), ("sun", -10.0, -70.0, "2026-12-21", 0.0),
             ("sun", 64.15, -21.94, "2026-09-01", 359.5), ("moon", 48.85, 2.35, "2026-06-21", 250.0),
             ("moon", -33.87, 151.21, "2026-03-05", 120.0), ("moon", 60.0, 10.0, "2026-01-01", 0.0),
             ("moon", 3.0, 30.0, "2026-01-07", 180.0)]
    for body, lat, lon, day, target in cases:
        after = datetime.datetime.fromisoformat(day + "T00:00:00+00:00").timestamp()
        sky = Sky(body, lat, lon, after)
        f = lambda t: math.remainder(math.degrees(sky.at(t).az) - target, 360.0)
        found = None
        t0, f0 = after, f(after)
        while t0 < after + SPAN and found is None:
            t1 = t0 + STEP / 5
            f1 = f(t1)
            # A crossing, not the wrap 180 degrees away.
            if (f0 >= 0) != (f1 >= 0) and abs(f0 - f1) < 90.0:
                found = bisect(f, t0, f0, t1, f1)
            t0, f0 = t1, f1
        out.write("azimuth,%s,%.4f,%.4f,%d,%g,%s\n" % (
            body, lat, lon, after, target, "" if found is None else "%.3f" % found))


def main():
    out = sys.stdout
    out.write("# Observer reference: PyEphem %s, ERFA %s (pyerfa %s); written by "
              "make_observer_reference.py\n" % (ephem.__version__, erfa.version.erfa_version,
                                               erfa.__version__))
    rise_rows(out)
    refraction_rows(out)
    coordinates_rows(out)
    limb_rows(out)
    transit_rows(out)
    shadow_rows(out)
    azimuth_rows(out)


if __name__ == "__main__":
    main()
