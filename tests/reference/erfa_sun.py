"""The sun from ERFA (Debian's python3-erfa), for make_sun_reference.py.

The place is the module's `place` (latitude, longitude in degrees), which the
table's writer sets before it asks for a place's elevations. Each instant is
Unix seconds, taken as UT1; TT is UT1 plus Espenak and Meeus' Delta T.
"""
import math
import warnings

import numpy as np

import erfa

# epv00 is fitted to 1900-2100 and says so for every instant beyond; the
# table's years 1800-2200 take its series as they are there (its error grows
# to about a tenth of an arcsecond at the ends, far below what is measured).
warnings.filterwarnings("ignore", message=".*date outsidethe range 1900-2100.*")

from make_moon_reference import delta_t_espenak_meeus
from searching import bisect

UNIX_EPOCH_JD = 2440587.5  # Julian date of 1970-01-01T00:00:00
SPEED_OF_LIGHT = erfa.DC  # au per day
SECONDS_PER_JULIAN_YEAR = 365.25 * 86400.0

place = (0.0, 0.0)


def delta_t(t):
    return delta_t_espenak_meeus(1970.0 + t / SECONDS_PER_JULIAN_YEAR)


def earth(tt):
    """The Earth's heliocentric and barycentric position and velocity (au, au/day)."""
    return erfa.epv00(UNIX_EPOCH_JD, tt)


def apparent_direction(t, astrom, pvh, pvb):
    """The sun's direction from the observer of `astrom`: BCRS, corrected for
    light time and then for aberration (ab), as a unit vector."""
    sun_position = pvb["p"] - pvh["p"]
    sun_velocity = pvb["v"] - pvh["v"]
    p = sun_position - astrom["eb"]
    light_time = np.linalg.norm(p) / SPEED_OF_LIGHT
    p = p - sun_velocity * light_time
    return erfa.ab(p / np.linalg.norm(p), astrom["v"], astrom["em"], astrom["bm1"])


def observed(t):
    """Elevation (degrees), azimuth (degrees east of north) and hour angle
    (radians) of the sun's centre seen from `place` at Unix time t."""
    lat, lon = place
    ut1 = t / 86400.0
    tt = (t + delta_t(t)) / 86400.0
    pvh, pvb = earth(tt)
    x, y, s = erfa.xys06a(UNIX_EPOCH_JD, tt)
    theta = erfa.era00(UNIX_EPOCH_JD, ut1)
    sp = erfa.sp00(UNIX_EPOCH_JD, tt)
    astrom = erfa.apco(UNIX_EPOCH_JD, tt, pvb, pvh["p"], x, y, s, theta, math.radians(lon),
                       math.radians(lat), 0.0, 0.0, 0.0, sp, 0.0, 0.0)
    ri, di = erfa.c2s(erfa.rxp(astrom["bpn"], apparent_direction(t, astrom, pvh, pvb)))
    azimuth, zenith_distance, hour_angle, _, _ = erfa.atioq(ri, di, astrom)
    return 90.0 - math.degrees(zenith_distance), math.degrees(azimuth) % 360.0, hour_angle


def elevation(t):
    return observed(t)[0]


def azimuth(t):
    return observed(t)[1]


def wrapped_hour_angle(t):
    return math.remainder(observed(t)[2], 2.0 * math.pi)


def transit(start, end):
    """The first upper transit in [start, end): the hour angle's rise through 0."""
    step = 1800.0
    t0, h0 = start, wrapped_hour_angle(start)
    while t0 < end:
        t1 = t0 + step
        h1 = wrapped_hour_angle(t1)
        if h0 < 0.0 <= h1 and h1 - h0 < 1.0:
            root = bisect(wrapped_hour_angle, t0, h0, t1, h1)
            return root if start <= root < end else None
        t0, h0 = t1, h1
    return None


def apparent_longitude(t):
    """The sun's apparent geocentric longitude of date (radians), at the TT
    instant t (Unix seconds on the TT scale)."""
    tt = t / 86400.0
    pvh, pvb = earth(tt)
    astrom = erfa.apcg(UNIX_EPOCH_JD, tt, pvb, pvh["p"])
    ra, dec = erfa.c2s(apparent_direction(t, astrom, pvh, pvb))
    longitude, _ = erfa.eqec06(UNIX_EPOCH_JD, tt, ra, dec)
    dpsi, _ = erfa.nut06a(UNIX_EPOCH_JD, tt)
    return longitude + dpsi


def seasons(year):
    """The March equinox, June solstice, September equinox and December
    solstice of `year` as Unix seconds (UT, with Espenak and Meeus' Delta T)."""
    found = []
    for k in range(4):
        target = k * math.pi / 2.0
        f = lambda tt: math.remainder(apparent_longitude(tt) - target, 2.0 * math.pi)
        # Meeus' mean dates (table 27.A, rounded) start a bracket of 10 days.
        month, day = ((3, 20), (6, 21), (9, 22), (12, 21))[k]
        import datetime
        guess = datetime.datetime(year, month, day, tzinfo=datetime.timezone.utc).timestamp()
        a, b = guess - 5 * 86400.0, guess + 5 * 86400.0
        tt = bisect(f, a, f(a), b, f(b))
        found.append(tt - delta_t(tt))
    return found
