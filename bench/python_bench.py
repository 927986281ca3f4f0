#!/usr/bin/env python3
"""What the Python package costs, in wall time, against its peers in the
same process, and what threads do to it.

    PYTHONPATH=build/python python3 bench/python_bench.py [--before DIR]

Peers: astral's Location.sun() (Debian's python3-astral) for sun_day, and
PyEphem's next_rising and next_setting (python3-ephem) for sun_times and
moon_times, over the same local days of Paris; each figure the median of
interleaved rounds, the ratios from the medians. Threads: the same calls
made N times on one thread and N times shared by four, and the time the
four took over the one's: about 1 where a call keeps the GIL (the threads
take turns), far above 1 where short calls release it and take it back,
below 1 where long ones let the threads run at once.

--before DIR loads another build's package (DIR holds its solvane/ folder)
beside this one, as solvane_before, and measures both in the same run.

Zones: sun_times by zone name over one zone and over 12 in turn (more than
ZoneInfo's cache keeps), each package in a process of its own.

--loop CALL makes CALL (sun_day, sun_times, sun_times_12_zones or moon_times)
once for each day
and nothing else, for callgrind: the difference of its count and that of
--loop none, over the 365 days, is one call's instructions, the
interpreter's included.
"""

import argparse
import datetime as dt
import importlib.util
import platform
import json
import statistics
import subprocess
import sys
import threading
import time

import solvane

PARIS = (48.8667, 2.3333)
ZONE = "Europe/Paris"
# More zones than ZoneInfo's own cache keeps strongly (8), taken in turn by
# sun_times_12_zones: the cost of a program that uses many zones.
ZONES = ["Europe/Paris", "Asia/Tokyo", "America/New_York", "Australia/Sydney", "Africa/Cairo",
         "America/Sao_Paulo", "Asia/Kolkata", "Europe/London", "America/Los_Angeles",
         "Asia/Shanghai", "Africa/Johannesburg", "Pacific/Auckland"]
# The days of 2026 in Paris, each measured once a round.
DAYS = [dt.date(2026, 1, 1) + dt.timedelta(days=k) for k in range(365)]

# Targets: Python call / peer, as docs/performance.md states them.
TARGETS = {"sun_day / astral": 0.2, "sun_times / PyEphem": 0.02, "moon_times / PyEphem": 0.01}
# Microseconds a call of sun_times_12_zones.
ZONES_TARGET_US = 1.5


def load_package(name, folder):
    found = importlib.util.spec_from_file_location(
        name, f"{folder}/solvane/__init__.py", submodule_search_locations=[f"{folder}/solvane"])
    module = importlib.util.module_from_spec(found)
    sys.modules[name] = module
    found.loader.exec_module(module)
    return module


def per_call_us(function, calls):
    start = time.perf_counter_ns()
    function()
    return (time.perf_counter_ns() - start) / 1000 / calls


def peer_cases():
    import astral
    import ephem

    location = astral.Location(("Paris", "France", *PARIS, ZONE, 0))
    observer = ephem.Observer()
    observer.lat, observer.lon = str(PARIS[0]), str(PARIS[1])
    # Sunrise and moonrise as the package has them: the upper limb 34' below
    # the horizon, no refraction model of its own.
    observer.pressure = 0
    observer.horizon = "-0:34"
    sun, moon = ephem.Sun(), ephem.Moon()
    paris = solvane.zone_location(ZONE)
    assert paris is not None
    midnights = [solvane.sun_day(*PARIS, day, ZONE).start for day in DAYS]

    def astral_days():
        for day in DAYS:
            location.sun(date=day, local=True)

    def ephem_pair(body):
        def run():
            for midnight in midnights:
                observer.date = ephem.Date(midnight.astimezone(dt.timezone.utc))
                observer.next_rising(body)
                observer.date = ephem.Date(midnight.astimezone(dt.timezone.utc))
                observer.next_setting(body)
        return run

    return {"astral Location.sun()": astral_days,
            "PyEphem sun rising+setting": ephem_pair(sun),
            "PyEphem moon rising+setting": ephem_pair(moon)}


def package_cases(package, label):
    elevation = package.SUNRISE_ELEVATION

    def sun_day():
        for day in DAYS:
            package.sun_day(*PARIS, day, ZONE)

    def sun_times():
        for day in DAYS:
            package.sun_times(*PARIS, day, ZONE, elevation)

    def moon_times():
        for day in DAYS:
            package.moon_times(*PARIS, day, ZONE)

    return {f"{label} sun_day": sun_day, f"{label} sun_times": sun_times,
            f"{label} moon_times": moon_times}


def zone_cases(package, label):
    """sun_times by zone name over one zone and over the 12 of ZONES in turn."""
    elevation = package.SUNRISE_ELEVATION

    def one_zone():
        for day in DAYS:
            package.sun_times(*PARIS, day, ZONE, elevation)

    def twelve_zones():
        for k, day in enumerate(DAYS):
            package.sun_times(*PARIS, day, ZONES[k % len(ZONES)], elevation)

    return {f"{label} sun_times, 1 zone": one_zone,
            f"{label} sun_times_12_zones": twelve_zones}


def medians(cases, rounds):
    for run in cases.values():
        run()  # zones loaded, caches filled
    samples = {name: [] for name in cases}
    for _ in range(rounds):
        for name, run in cases.items():
            samples[name].append(per_call_us(run, len(DAYS)))
    return {name: statistics.median(values) for name, values in samples.items()}


def peers(packages, rounds):
    cases = peer_cases()
    for package, label in packages:
        cases.update(package_cases(package, label))
    median = medians(cases, rounds)
    print(f"peers, Paris, the {len(DAYS)} days of 2026, medians of {rounds} interleaved rounds")
    for name, value in median.items():
        print(f"  {name:40} {value:10.2f} us a call")
    for _, label in packages:
        for call, peer in (("sun_day", "astral Location.sun()"),
                           ("sun_times", "PyEphem sun rising+setting"),
                           ("moon_times", "PyEphem moon rising+setting")):
            ratio = median[f"{label} {call}"] / median[peer]
            key = f"{call} / {peer.split()[0]}"
            target = TARGETS[key]
            verdict = "met" if ratio <= target else "MISSED"
            print(f"  {label + ' ' + key:40} {ratio:10.4f}   target <= {target}  {verdict}")


def zones(folders, rounds):
    """Each package's zone cases in a process of its own: ZoneInfo's cache is
    the process's, and a package that keeps its ZoneInfos would keep them
    for the other too."""
    print(f"zones: sun_times by zone name, Paris, the {len(DAYS)} days of 2026 over 1 zone and "
          f"over {len(ZONES)} in turn, each package in a process of its own, medians of {rounds}"
          " interleaved rounds")
    for folder, label in folders:
        command = [sys.executable, __file__, "--only", "zones-here", "--rounds", str(rounds)]
        if folder:
            command += ["--package", folder]
        result = subprocess.run(command, check=True, capture_output=True, text=True)
        median = json.loads(result.stdout)
        one, twelve = median["here sun_times, 1 zone"], median["here sun_times_12_zones"]
        verdict = "met" if twelve <= ZONES_TARGET_US else "MISSED"
        print(f"  {label + ' sun_times, 1 zone':40} {one:10.2f} us a call")
        print(f"  {label + ' sun_times_12_zones':40} {twelve:10.2f} us a call, "
              f"{twelve / one:.2f} x one zone's   target <= {ZONES_TARGET_US} us  {verdict}")


def thread_cases(package):
    day = dt.date(2026, 6, 21)
    after = dt.datetime(2026, 6, 21, tzinfo=dt.timezone.utc)
    few = [after + dt.timedelta(minutes=k) for k in range(100)]
    cases = {
        "sun_position": (lambda: package.sun_position(*PARIS, after), 20000),
        "sun_times": (lambda: package.sun_times(*PARIS, day, ZONE, -6.0), 20000),
        "sun_day": (lambda: package.sun_day(*PARIS, day, ZONE), 4000),
        "moon_times": (lambda: package.moon_times(*PARIS, day, ZONE), 2000),
        "next_moon_crossing": (lambda: package.next_moon_crossing(*PARIS, after), 2000),
        "zone_location (a table query)": (lambda: package.zone_location(ZONE), 20000),
        "find_places": (lambda: package.find_places("Paris", 5), 4000),
        "sun_positions, 100 instants": (lambda: package.sun_positions(*PARIS, few), 400),
    }
    numpy = sys.modules.get("numpy")
    if numpy is not None:
        many = numpy.datetime64("2026-01-01T00:00:00", "s") + numpy.arange(100000)
        cases["sun_positions, 100,000 in NumPy"] = (
            lambda: package.sun_positions(*PARIS, many), 40)
    return cases


def threaded(call, calls, threads):
    share = calls // threads
    start_line = threading.Barrier(threads + 1)

    def work():
        start_line.wait()
        for _ in range(share):
            call()

    workers = [threading.Thread(target=work) for _ in range(threads)]
    for worker in workers:
        worker.start()
    start_line.wait()
    start = time.perf_counter_ns()
    for worker in workers:
        worker.join()
    return time.perf_counter_ns() - start


def threads(packages, count, rounds):
    print(f"threads: N calls on 1 thread and on {count}, wall time of {count} over 1,"
          f" medians of {rounds} rounds")
    for package, label in packages:
        for name, (call, calls) in thread_cases(package).items():
            call()
            ratios = [threaded(call, calls, count) / threaded(call, calls, 1)
                      for _ in range(rounds)]
            one = threaded(call, calls, 1) / calls / 1000
            print(f"  {label + ' ' + name:52} {one:10.2f} us a call  "
                  f"{statistics.median(ratios):6.2f} x on {count} threads")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--before", metavar="DIR",
                        help="another build's python folder, measured beside this one")
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--threads", type=int, default=4)
    parser.add_argument("--only", choices=["peers", "zones", "threads", "zones-here"])
    parser.add_argument("--package", metavar="DIR", help=argparse.SUPPRESS)
    parser.add_argument("--loop",
                        choices=["none", "sun_day", "sun_times", "sun_times_12_zones",
                                 "moon_times"])
    options = parser.parse_args()
    if options.only == "zones-here":
        package = load_package("solvane_here", options.package) if options.package else solvane
        print(json.dumps(medians(zone_cases(package, "here"), options.rounds)))
        return
    if options.loop:
        cases = package_cases(solvane, "solvane")
        cases.update(zone_cases(solvane, "solvane"))
        for run in cases.values():
            run()  # zones loaded, caches filled: the same work before either loop
        if options.loop != "none":
            cases[f"solvane {options.loop}"]()
        return
    try:
        import numpy  # noqa: F401  (the bulk case of the threads)
    except ImportError:
        pass
    packages = []
    if options.before:
        packages.append((load_package("solvane_before", options.before), "before"))
    packages.append((solvane, "after" if options.before else "solvane"))
    print(f"Python {platform.python_version()}; " + "; ".join(
        f"{label}: solvane {package.__version__} from {package.__file__}"
        for package, label in packages))
    if options.only in (None, "peers"):
        peers(packages, options.rounds)
    if options.only in (None, "zones"):
        zones(([(options.before, "before")] if options.before else [])
              + [(None, "after" if options.before else "solvane")], options.rounds)
    if options.only in (None, "threads"):
        threads(packages, options.threads, max(3, options.rounds // 3))


if __name__ == "__main__":
    main()
