#!/usr/bin/python3
"""Measures the people figures of the largest zones anew and compares them
with those zone-people.tab states.

    PYTHONPATH=build/python /usr/bin/python3 resources/generator/check_places.py \
        cities500.txt resources/zone-people.tab [ZONES]

The measurement shares nothing with the generator but the dump: each
place's zone is the library's canonical_time_zone_name of GeoNames' zone,
the sun is the library's own (solvane.sun_times at SUNRISE_ELEVATION, on
the 21st of each month of 2026 in the zone), the distance the haversine's.
For the ZONES most populous zones (30), prints the stated and the measured
p50, p90, zone.tab p90 and radius, and exits 1 when one differs by more
than 25 % and 3 min (or 25 % and 25 km for the radius).
"""
import datetime as dt
import math
import sys

import solvane

kEarthRadius = 6371.0088  # km


def weighted_quantile(samples, q):
    samples = sorted(samples)
    goal = q * sum(w for _, w in samples)
    acc = 0.0
    for value, w in samples:
        acc += w
        if acc >= goal:
            return value
    return samples[-1][0]


def events(lat, lon, zone):
    out = []
    for month in range(1, 13):
        times = solvane.sun_times(lat, lon, dt.date(2026, month, 21), zone,
                                  solvane.SUNRISE_ELEVATION)
        out.append((times.rising, times.setting))
    return out


def errors(point_events, place_events, people):
    out = []
    for (rise, set_), (their_rise, their_set) in zip(point_events, place_events):
        for a, b in ((rise, their_rise), (set_, their_set)):
            if a is not None and b is not None:
                out.append((abs((a - b).total_seconds()) / 60.0, people))
    return out


def distance(lat1, lon1, lat2, lon2):
    p1, p2 = math.radians(lat1), math.radians(lat2)
    a = (math.sin((p2 - p1) / 2) ** 2
         + math.cos(p1) * math.cos(p2) * math.sin(math.radians(lon2 - lon1) / 2) ** 2)
    return 2 * kEarthRadius * math.asin(min(1.0, math.sqrt(a)))


def main():
    cities, table = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 30
    stated = {}
    with open(table, encoding="utf-8") as f:
        for line in f:
            if not line.startswith("#"):
                fields = line.rstrip("\n").split("\t")
                stated[fields[0]] = [float(v) for v in fields[1:]]
    largest = sorted(stated, key=lambda z: -stated[z][2])[:count]
    wanted = set(largest)
    places = {z: [] for z in largest}
    canonical = {}
    with open(cities, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            # A city's section (PPLX) is its city's people, as the
            # generator counts them.
            if len(fields) < 19 or fields[7] == "PPLX":
                continue
            name = fields[17]
            if name not in canonical:
                canonical[name] = solvane.canonical_time_zone_name(name)
            zone = canonical[name]
            if zone in wanted:
                places[zone].append((float(fields[4]), float(fields[5]), int(fields[14] or 0)))

    failed = False
    print("| Zone | p50 stated / measured | p90 | zone.tab p90 | radius km |")
    print("|---|---|---|---|---|")
    for zone in largest:
        lat, lon, _, radius, p50, p90, tab_p90 = stated[zone]
        tab = solvane.zone_location(zone)
        mine = events(lat, lon, zone)
        at_tab = events(tab.latitude, tab.longitude, zone)
        samples, tab_samples, distances = [], [], []
        for plat, plon, people in places[zone]:
            theirs = events(plat, plon, zone)
            samples += errors(mine, theirs, people)
            tab_samples += errors(at_tab, theirs, people)
            distances.append((distance(lat, lon, plat, plon), people))
        measured = [weighted_quantile(samples, 0.5), weighted_quantile(samples, 0.9),
                    weighted_quantile(tab_samples, 0.9), weighted_quantile(distances, 0.9)]
        row = []
        for value, got, slack in zip([p50, p90, tab_p90, radius], measured, [3, 3, 3, 25]):
            bad = abs(value - got) > max(0.25 * abs(got), slack)
            failed |= bad
            row.append(f"{value:.1f} / {got:.1f}{' !' if bad else ''}")
        print(f"| {zone} | " + " | ".join(row) + " |")
        sys.stdout.flush()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
