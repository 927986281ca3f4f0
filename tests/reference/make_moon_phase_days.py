#!/usr/bin/python3
"""Writes moon_phase_days.csv, the moon's phase of each local day that the
tests of moonPhaseOfDay read (C++, Python and JavaScript), from PyEphem
(Debian's python3-ephem, 4.1), independent of Solvane:

    /usr/bin/python3 tests/reference/make_moon_phase_days.py > tests/reference/moon_phase_days.csv

Run once; the tests read the committed table. The quarters are ephem's own
searches (next_new_moon, next_first_quarter_moon, next_full_moon,
next_last_quarter_moon, on the apparent geocentric longitudes), the local
days Python's zoneinfo over the system's tz database. A day is the quarter's
phase when the quarter's instant falls in [local midnight, next local
midnight), otherwise the phase between the quarter before and the next.
ephem's quarters and Solvane's differ by some tens of seconds (their TT - UT
and lunar theories): the script refuses a span with a quarter within two
minutes of a local midnight, where the two could name different days.

Rows: zone,date,phase (MoonPhase's names in snake_case), and for a quarter's
day its instant as ephem gives it (Unix seconds, UTC), else empty.
"""
import datetime as dt
import sys
from zoneinfo import ZoneInfo

import ephem

SPANS = [
    # Lyon's days around the full moon of 2026-06-30 01:56 local time.
    ("Europe/Paris", dt.date(2026, 6, 1), dt.date(2026, 7, 31)),
    # The southern summer, on the other side of the date line's offsets.
    ("Pacific/Auckland", dt.date(2026, 12, 1), dt.date(2026, 12, 31)),
]
QUARTERS = [
    ("new_moon", ephem.next_new_moon),
    ("first_quarter", ephem.next_first_quarter_moon),
    ("full_moon", ephem.next_full_moon),
    ("last_quarter", ephem.next_last_quarter_moon),
]
AFTER = {"new_moon": "waxing_crescent", "first_quarter": "waxing_gibbous",
         "full_moon": "waning_gibbous", "last_quarter": "waning_crescent"}
MARGIN = 120  # seconds


def unix(date):
    return (ephem.Date(date).datetime().replace(tzinfo=dt.timezone.utc)).timestamp()


def quarters(start, end):
    found = []
    for name, search in QUARTERS:
        when = ephem.Date(start - dt.timedelta(days=40))
        while True:
            when = search(when)
            seconds = unix(when)
            if seconds > end.timestamp() + 40 * 86400:
                break
            found.append((seconds, name))
    return sorted(found)


def main():
    out = sys.stdout
    out.write("# The moon's phase of local days: PyEphem %s quarters, written by "
              "make_moon_phase_days.py\n" % ephem.__version__)
    out.write("zone,date,phase,quarter_time\n")
    for zone_name, first, last in SPANS:
        zone = ZoneInfo(zone_name)
        start = dt.datetime.combine(first, dt.time(), zone)
        end = dt.datetime.combine(last + dt.timedelta(days=1), dt.time(), zone)
        events = quarters(start.astimezone(dt.timezone.utc).replace(tzinfo=None),
                          end)
        day = first
        while day <= last:
            begin = dt.datetime.combine(day, dt.time(), zone).timestamp()
            finish = dt.datetime.combine(day + dt.timedelta(days=1), dt.time(), zone).timestamp()
            for seconds, _ in events:
                if min(abs(seconds - begin), abs(seconds - finish)) < MARGIN:
                    sys.exit("a quarter within %d s of a midnight of %s %s" % (MARGIN, zone_name, day))
            inside = [(s, n) for s, n in events if begin <= s < finish]
            if inside:
                seconds, phase = inside[0]
                out.write("%s,%s,%s,%.0f\n" % (zone_name, day.isoformat(), phase, seconds))
            else:
                before = [n for s, n in events if s < begin]
                out.write("%s,%s,%s,\n" % (zone_name, day.isoformat(), AFTER[before[-1]]))
            day += dt.timedelta(days=1)


if __name__ == "__main__":
    main()
