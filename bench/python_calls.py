#!/usr/bin/env python3
"""The Python package's single calls with default arguments, in microseconds,
each package in a process of its own, medians of interleaved rounds.

    python3 bench/python_calls.py build/python [OTHER_BUILD/python ...]
"""

import datetime as dt
import importlib.util
import json
import statistics
import subprocess
import sys
import time

PARIS = (48.8667, 2.3333)
ZONE = "Europe/Paris"


def cases(package):
    day = dt.date(2026, 6, 21)
    after = dt.datetime(2026, 6, 21, tzinfo=dt.timezone.utc)
    e = package.SUNRISE_ELEVATION
    return {
        "moon_position": lambda: package.moon_position(*PARIS, after),
        "sun_position": lambda: package.sun_position(*PARIS, after),
        "moon_illumination": lambda: package.moon_illumination(after),
        "next_sun_crossing": lambda: package.next_sun_crossing(*PARIS, after, e),
        "next_moon_crossing": lambda: package.next_moon_crossing(*PARIS, after),
        "sun_times": lambda: package.sun_times(*PARIS, day, ZONE, e),
        "sun_day": lambda: package.sun_day(*PARIS, day, ZONE),
        "moon_times": lambda: package.moon_times(*PARIS, day, ZONE),
    }


def here(folder, rounds):
    found = importlib.util.spec_from_file_location(
        "solvane", f"{folder}/solvane/__init__.py", submodule_search_locations=[f"{folder}/solvane"])
    package = importlib.util.module_from_spec(found)
    sys.modules["solvane"] = package
    found.loader.exec_module(package)
    runs = cases(package)
    samples = {name: [] for name in runs}
    for _ in range(rounds):
        for name, call in runs.items():
            calls = 2000
            start = time.perf_counter_ns()
            for _ in range(calls):
                call()
            samples[name].append((time.perf_counter_ns() - start) / 1000 / calls)
    return {name: statistics.median(values) for name, values in samples.items()}


def main():
    if sys.argv[1] == "--here":
        print(json.dumps(here(sys.argv[2], int(sys.argv[3]))))
        return
    folders = sys.argv[1:]
    results = {folder: {} for folder in folders}
    for _ in range(5):  # processes interleaved, each a median of its rounds
        for folder in folders:
            out = subprocess.run([sys.executable, __file__, "--here", folder, "9"], check=True,
                                 capture_output=True, text=True).stdout
            for name, value in json.loads(out).items():
                results[folder].setdefault(name, []).append(value)
    print(f"{'call':24}" + "".join(f"{folder[-30:]:>32}" for folder in folders))
    for name in results[folders[0]]:
        base = statistics.median(results[folders[0]][name])
        row = f"{name:24}"
        for folder in folders:
            value = statistics.median(results[folder][name])
            row += f"{value:22.3f} us {value / base - 1:+6.1%}"
        print(row)


if __name__ == "__main__":
    main()
