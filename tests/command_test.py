"""Runs the solvane command as a user would and checks what it prints
against the sun API's own answers (printed by the sun_answers program).

    python3 command_test.py PATH_TO_SOLVANE PATH_TO_SUN_ANSWERS PATH_TO_SOLVANE_1

Every run sets TZ and gives its instants and dates explicitly, except the
waits, which wait on the real clock for a crossing a few seconds ahead, or
on a clock set by libfaketime (its library preloaded, an offset from the
real clock) to a moment before an event.
"""
import datetime
import glob
import json
import math
import os
import re
import shutil
import signal
import socket
import stat
import subprocess
import tempfile
import threading
import sys
import time
import unittest

if len(sys.argv) < 4:
    sys.exit(__doc__)
PROGRAM, SUN_ANSWERS, MANUAL = sys.argv[1:4]
del sys.argv[1:4]
# No config file of the user's: the tests of it name their own.
os.environ["SOLVANE_CONFIG"] = ""

# Events as the command names them, with the sun API's elevation and direction.
CROSSINGS = {
    "astronomical-dawn": (-18.0, "rising"),
    "nautical-dawn": (-12.0, "rising"),
    "civil-dawn": (-6.0, "rising"),
    "sunrise": (-50.0 / 60.0, "rising"),
    "golden-hour-end": (6.0, "rising"),
    "golden-hour-start": (6.0, "setting"),
    "sunset": (-50.0 / 60.0, "setting"),
    "civil-dusk": (-6.0, "setting"),
    "nautical-dusk": (-12.0, "setting"),
    "astronomical-dusk": (-18.0, "setting"),
}
TOKYO = (35.654444, 139.744722)
PARIS = (48.866667, 2.333333)
LONGYEARBYEN = (78.0, 16.0)


# The subcommands that place a zone: the tests below compare their answers
# with the sun at zone.tab's places, so run places them there
# (--zone-tab-point); People tests the default, the zone's people's point.
PLACING = {"day", "now", "next", "wait", "run", "is", "geolocation", "calendar", "chart", "watch",
           "state"}


def zone_tab_point(arguments):
    if arguments and arguments[0] in PLACING and not any(
            a == "--at" or a.startswith("--at=") for a in arguments):
        return [arguments[0], "--zone-tab-point", *arguments[1:]]
    return list(arguments)


def run(*arguments, tz="UTC", timeout=60, people=False):
    environment = dict(os.environ, TZ=tz)
    arguments = list(arguments) if people else zone_tab_point(arguments)
    return subprocess.run([PROGRAM, *arguments], capture_output=True, text=True,
                          env=environment, timeout=timeout)


def answers(*arguments):
    result = subprocess.run([SUN_ANSWERS, *map(str, arguments)], capture_output=True,
                            text=True, check=True)
    return result.stdout


def unix(text):
    return datetime.datetime.fromisoformat(text).timestamp()


def rfc3339(seconds, offset_text):
    """`seconds` floored, in the offset "+09:00"."""
    sign = -1 if offset_text[0] == "-" else 1
    hours, minutes = map(int, offset_text[1:].split(":"))
    zone = datetime.timezone(sign * datetime.timedelta(hours=hours, minutes=minutes))
    return datetime.datetime.fromtimestamp(math.floor(seconds), zone).isoformat()


def api_next(place, after, elevation, direction):
    (line,) = answers("next", place[0], place[1], after, elevation, direction).split("\n")[:1]
    value = line.split()[1]
    return None if value == "none" else float(value)


def api_day(place, zone, date):
    day = {}
    for line in answers("day", place[0], place[1], zone, date).splitlines():
        name, value = line.split()
        day[name] = None if value == "none" else float(value)
    return day


SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FAKETIME = next(iter(sorted(glob.glob("/usr/lib/*/faketime/libfaketime.so.1"))), None)
PARIS_AT = ["--zone", "Europe/Paris", "--at", f"{PARIS[0]},{PARIS[1]}"]
SUNRISE = -50.0 / 60.0


def faked_clock(at, offset_file=None):
    """The environment of a process whose clock (and its hooks') reads `at`
    (Unix seconds) now and goes on at the real pace. With `offset_file`, the
    offset from the real clock is read from that file at every reading, so
    that a hook may move the clock on."""
    offset = f"{at - time.time():+.6f}"
    environment = dict(os.environ, LD_PRELOAD=FAKETIME)
    # In the sanitizer builds the preloaded library comes before ASan's
    # runtime, which ASan refuses unless told that this is meant.
    environment["ASAN_OPTIONS"] = ":".join(
        filter(None, [os.environ.get("ASAN_OPTIONS", ""), "verify_asan_link_order=0"]))
    if offset_file:
        with open(offset_file, "w", encoding="utf-8") as file:
            file.write(offset)
        environment.update(FAKETIME_TIMESTAMP_FILE=offset_file, FAKETIME_NO_CACHE="1")
    else:
        environment["FAKETIME"] = offset
    return environment


def paris_sunset_after(seconds):
    return api_next(PARIS, seconds, SUNRISE, "setting")


def write_script(path, text):
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)
    os.chmod(path, 0o755)


def wait_for_file(path, timeout=10):
    end = time.time() + timeout
    while not (os.path.exists(path) and os.path.getsize(path) > 0):
        if time.time() > end:
            raise AssertionError(f"{path} was never written")
        time.sleep(0.02)
    time.sleep(0.05)


def process_gone(pid):
    """Whether `pid` ended (a zombie not yet reaped counts as ended)."""
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8") as file:
            return file.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True


def snake_case_keys(value):
    if isinstance(value, dict):
        return all(re.fullmatch(r"[a-z0-9_]+", key) and snake_case_keys(item)
                   for key, item in value.items())
    if isinstance(value, list):
        return all(snake_case_keys(item) for item in value)
    return True


class Day(unittest.TestCase):
    # Dates in the past, so that no "now" line appears. The times agree with
    # PyEphem's to the second (floored).
    def test_listed_zone_on_a_fixed_date(self):
        result = run("day", "--zone", "Asia/Tokyo", "--date", "2025-12-22")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, """\
Asia/Tokyo
  country     JP, Japan
  countries   JP, AU
  location    35.6544\u00b0 N 139.7447\u00b0 E (+353916+1394441)
  date        2025-12-22 (UTC+09:00)
  astronomical dawn  05:15:37 +0900  sun 18\u00b0 below the horizon
  nautical dawn      05:46:45 +0900  sun 12\u00b0 below the horizon
  civil dawn         06:18:44 +0900  sun 6\u00b0 below the horizon
  sunrise            06:47:12 +0900  upper edge on the horizon
  golden hour ends   07:26:43 +0900  sun 6\u00b0 above the horizon
  moonrise           08:34:41 +0900  the moon's upper edge on the horizon
  solar noon         11:39:30 +0900  sun 30.91\u00b0 high
  golden hour begins 15:52:18 +0900  sun 6\u00b0 above the horizon
  sunset             16:31:48 +0900  upper edge on the horizon
  civil dusk         17:00:16 +0900  sun 6\u00b0 below the horizon
  nautical dusk      17:32:15 +0900  sun 12\u00b0 below the horizon
  astronomical dusk  18:03:24 +0900  sun 18\u00b0 below the horizon
  moonset            18:17:36 +0900  the moon's upper edge on the horizon
  day length         9 h 44 min
  moon               waxing-crescent, 4% lit at noon
""")

    def test_no_subcommand_is_day_in_the_system_zone(self):
        plain = run("--date", "2026-12-22", tz="Europe/Paris")
        self.assertEqual(plain.returncode, 0, plain.stderr)
        self.assertTrue(plain.stdout.startswith("Europe/Paris\n  country     FR, France\n"))
        self.assertEqual(plain.stdout, run("day", "--date", "2026-12-22", tz="Europe/Paris",
                                           people=True).stdout)
        link = run("--date", "2026-12-22", tz="US/Eastern")
        self.assertTrue(link.stdout.startswith(
            "America/New_York (US/Eastern)\n  country     US, United States\n"), link.stdout)

    def test_old_names_and_links_resolve(self):
        for zone, title, country in [
            ("US/Eastern", "America/New_York (US/Eastern)", "US, United States"),
            ("Iceland", "Atlantic/Reykjavik (Iceland)", "IS, Iceland"),
            ("Asia/Calcutta", "Asia/Kolkata (Asia/Calcutta)", "IN, India"),
            ("Europe/Kiev", "Europe/Kyiv (Europe/Kiev)", "UA, Ukraine"),
        ]:
            with self.subTest(zone=zone):
                result = run("day", "--zone", zone, "--date", "2025-12-22")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(result.stdout.startswith(f"{title}\n  country     {country}\n"),
                                result.stdout)
        eastern = run("day", "--zone", "US/Eastern", "--date", "2025-12-22").stdout
        self.assertIn("  location    40.7142\u00b0 N 74.0064\u00b0 W (+404251-0740023)\n", eastern)
        self.assertIn("  sunrise            07:17:11 -0500", eastern)

    def test_several_zones_and_every_country(self):
        result = run("day", "--zone", "Europe/Zurich", "--zone", "Asia/Kolkata",
                     "--date", "2025-12-22")
        self.assertEqual(result.returncode, 0, result.stderr)
        zurich, kolkata = result.stdout.split("\n\n")
        self.assertTrue(zurich.startswith(
            "Europe/Zurich\n  country     CH, Switzerland\n  countries   CH, DE, LI\n"), zurich)
        self.assertTrue(kolkata.startswith("Asia/Kolkata\n"), kolkata)
        self.assertNotIn("countries", kolkata)

    def test_a_place_given_with_at(self):
        result = run("day", "--zone", "Asia/Tokyo", "--at", "+4852+00220", "--date", "2025-12-22")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("  location    48.8667\u00b0 N 2.3333\u00b0 E (--at +4852+00220)\n",
                      result.stdout)
        # Paris's sunrise, 08:41 local there, in Tokyo's clock.
        day = api_day(PARIS, "Asia/Tokyo", "2025-12-22")
        sunrise = rfc3339(day["sunrise.rising"], "+09:00")[11:19]
        self.assertIn(f"  sunrise            {sunrise} +0900", result.stdout)

    def test_polar_night_and_day_in_words(self):
        night = run("day", "--zone", "Arctic/Longyearbyen", "--date", "2025-12-22").stdout
        self.assertIn("  sunrise, sunset: none, polar night, the sun stays down\n", night)
        self.assertIn("  civil dawn, civil dusk: none, the sun stays more than 6\u00b0 below "
                      "the horizon\n", night)
        self.assertIn("  nautical dawn      10:41:37 +0100", night)
        self.assertIn("  day length         0 h 00 min\n", night)
        day = run("day", "--zone", "Arctic/Longyearbyen", "--date", "2025-06-21").stdout
        self.assertIn("  sunrise, sunset: none, polar day, the sun stays up\n", day)
        self.assertIn("  day length         24 h 00 min\n", day)
        # Longyearbyen, 18 April 2025: the sun rises at 01:50 and does not
        # set again until August.
        edge = run("day", "--zone", "Arctic/Longyearbyen", "--date", "2025-04-18").stdout
        self.assertIn("  sunrise            01:50:13 +0200  upper edge on the horizon\n", edge)
        self.assertIn("  sunset: none in this day\n", edge)

    def test_json_equals_the_sun_api(self):
        cases = [("Asia/Tokyo", TOKYO, "2025-12-22", "+09:00"),
                 ("Arctic/Longyearbyen", LONGYEARBYEN, "2025-12-22", "+01:00"),
                 ("Arctic/Longyearbyen", LONGYEARBYEN, "2025-04-18", "+02:00"),
                 # Change days: 23 and 25 hours.
                 ("Europe/Paris", PARIS, "2026-03-29", None),
                 ("Europe/Paris", PARIS, "2026-10-25", None)]
        for zone, place, date, offset in cases:
            with self.subTest(zone=zone, date=date):
                result = run("day", "--json", "--zone", zone, "--date", date)
                self.assertEqual(result.returncode, 0, result.stderr)
                (day,) = json.loads(result.stdout)
                self.assertTrue(snake_case_keys(day))
                api = api_day(place, zone, date)
                for key in ("astronomical_twilight", "nautical_twilight", "civil_twilight",
                            "sunrise", "golden_hour", "blue_hour"):
                    for direction in ("rising", "setting"):
                        expected = api[f"{key}.{direction}"]
                        got = day[key][direction]
                        if expected is None:
                            self.assertIsNone(got, (key, direction))
                        else:
                            self.assertEqual(unix(got), math.floor(expected), (key, direction))
                            if offset:
                                self.assertTrue(got.endswith(offset), got)
                for key in ("solar_noon", "solar_midnight", "day_start", "day_end"):
                    self.assertEqual(unix(day[key]), math.floor(api[key]), key)
                self.assertEqual(day["daylight_seconds"], api["daylight_seconds"])
                self.assertEqual(day["date"], date)
                self.assertIsNone(day["now"])
                times = [unix(event["time"]) for event in day["events"]]
                self.assertEqual(times, sorted(times))
        paris = json.loads(run("day", "--json", "--zone", "Europe/Paris",
                               "--date", "2026-03-29").stdout)[0]
        self.assertEqual(paris["day_start"], "2026-03-29T00:00:00+01:00")
        self.assertEqual(paris["day_end"], "2026-03-30T00:00:00+02:00")
        self.assertTrue(paris["sunrise"]["rising"].endswith("+02:00"))

    def test_json_names_the_zone_and_place(self):
        (tokyo,) = json.loads(run("day", "--json", "--zone", "Asia/Tokyo",
                                  "--date", "2025-12-22").stdout)
        self.assertEqual(tokyo["zone"], "Asia/Tokyo")
        self.assertEqual(tokyo["listed_zone"], "Asia/Tokyo")
        self.assertEqual(tokyo["country"], "JP")
        self.assertEqual(tokyo["country_name"], "Japan")
        self.assertEqual(tokyo["countries"], ["JP", "AU"])
        self.assertEqual(tokyo["location"]["text"], "+353916+1394441")
        self.assertEqual(tokyo["location"]["source"], "zone_tab")
        self.assertAlmostEqual(tokyo["location"]["latitude"], 35.654444, places=5)
        self.assertEqual(tokyo["utc_offset"], "+09:00")
        self.assertEqual(tokyo["sunrise"], {"rising": "2025-12-22T06:47:12+09:00",
                                            "setting": "2025-12-22T16:31:48+09:00",
                                            "state": "crosses"})
        self.assertAlmostEqual(tokyo["noon_elevation"], 30.91, places=2)
        (svalbard,) = json.loads(run("day", "--json", "--zone", "Arctic/Longyearbyen",
                                     "--date", "2025-12-22").stdout)
        self.assertEqual(svalbard["sunrise"],
                         {"rising": None, "setting": None, "state": "always_below"})
        (iceland,) = json.loads(run("day", "--json", "--zone", "Iceland",
                                    "--date", "2026-12-22").stdout)
        self.assertEqual(iceland["zone"], "Iceland")
        self.assertEqual(iceland["listed_zone"], "Atlantic/Reykjavik")

    def test_today_tells_the_sun_now(self):
        # The day asked for is today in the zone: a "now" line, whatever the time.
        for _ in range(2):  # once more if the run crossed midnight
            today = datetime.datetime.now(datetime.timezone.utc).date().isoformat()
            result = run("day", "--zone", "UTC", "--at", "51.5,0", "--date", today)
            if "\n  now " in result.stdout:
                break
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(
            result.stdout,
            r"\n  now                \d\d:\d\d:\d\d \+0000  sun -?\d+\.\d\d\u00b0 high, "
            r"azimuth \d+\.\d\u00b0, (day|civil-twilight|nautical-twilight|"
            r"astronomical-twilight|night); next (sunrise|sunset|civil-dawn|civil-dusk) "
            r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+00:00\n")


class Next(unittest.TestCase):
    AFTER = "2026-06-10T12:00:00+02:00"

    def test_every_event_equals_the_sun_api(self):
        after = unix(self.AFTER)
        for event, (elevation, direction) in CROSSINGS.items():
            for spelling in (event, event.replace("-", "_")):
                with self.subTest(event=spelling):
                    result = run("next", spelling, "--zone", "Europe/Paris", "--after", self.AFTER)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    expected = api_next(PARIS, after, elevation, direction)
                    if expected is None:  # no astronomical night in Paris in June
                        self.fail(f"{event}: the sun API has none")
                    self.assertEqual(result.stdout, rfc3339(expected, "+02:00") + "\n")
        # The transits, as sunDay gives them.
        for event, key in (("solar-noon", "solar_noon"), ("solar-midnight", "solar_midnight")):
            with self.subTest(event=event):
                result = run("next", event, "--zone", "Europe/Paris", "--after", self.AFTER)
                day = api_day(PARIS, "Europe/Paris", "2026-06-10")
                if day[key] <= after:
                    day = api_day(PARIS, "Europe/Paris", "2026-06-11")
                self.assertEqual(result.stdout, rfc3339(day[key], "+02:00") + "\n")

    def test_moon_and_season_events_match_the_ephemeris(self):
        # PyEphem (horizon -0:34, upper limb, pressure 0; its own quarter and
        # season searches), after 2025-12-22T00:00:00+09:00 in Tokyo. Quarters
        # and seasons differ from it by ephem's other Delta T, a few seconds.
        expected = {"moonrise": 1766360081.2, "moonset": 1766395056.9,
                    "first-quarter": 1766862588.3, "full-moon": 1767434570.6,
                    "last-quarter": 1768060100.7, "new-moon": 1768765914.5,
                    "march-equinox": 1774017953.4, "june-solstice": 1782030271.4,
                    "september-equinox": 1790121909.4, "december-solstice": 1766329371.2}
        for event, reference in expected.items():
            with self.subTest(event=event):
                result = run("next", event, "--zone", "Asia/Tokyo", "--after",
                             "2025-12-22T00:00:00+09:00", "--format", "epoch")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertLess(abs(float(result.stdout) - reference), 30.0, result.stdout)
        day = json.loads(run("day", "--json", "--zone", "Asia/Tokyo",
                             "--date", "2025-12-22").stdout)[0]
        self.assertEqual(unix(day["moonrise"]), math.floor(expected["moonrise"]))
        self.assertLess(abs(unix(day["moonset"]) - expected["moonset"]), 1.5)
        self.assertEqual((day["moon_state"], day["moon_phase"]), ("crosses", "waxing-crescent"))
        self.assertLess(abs(day["moon_fraction"] - 0.0405), 0.001)

    def test_json_and_epoch(self):
        result = run("next", "sunset", "--zone", "Asia/Tokyo", "--after", "2025-12-22T00:00:00Z",
                     "--json")
        self.assertEqual(result.returncode, 0, result.stderr)
        answer = json.loads(result.stdout)
        self.assertTrue(snake_case_keys(answer))
        expected = api_next(TOKYO, unix("2025-12-22T00:00:00+00:00"), -50 / 60, "setting")
        self.assertEqual(answer["time"], rfc3339(expected, "+09:00"))
        self.assertEqual(answer["event_time"], answer["time"])
        self.assertEqual(answer["epoch"], math.floor(expected))
        self.assertEqual(answer["event"], "sunset")
        self.assertEqual(answer["zone"], "Asia/Tokyo")
        self.assertEqual(answer["after"], "2025-12-22T09:00:00+09:00")
        epoch = run("next", "sunset", "--zone", "Asia/Tokyo", "--after", "2025-12-22T00:00:00Z",
                    "--format", "epoch")
        self.assertEqual(epoch.stdout, f"{math.floor(expected)}\n")
        # Unix seconds are taken back as an instant.
        again = run("next", "sunset", "--zone", "Asia/Tokyo", "--after",
                    f"@{math.floor(expected) + 1}", "--format", "epoch")
        self.assertGreater(int(again.stdout), math.floor(expected) + 86000)

    def test_offsets_and_the_next_day(self):
        after = unix(self.AFTER)
        sunset = api_next(PARIS, after, -50 / 60, "setting")
        for offset, seconds in (("+01:00", 3600), ("-00:30", -1800), ("00:00:15", 15)):
            with self.subTest(offset=offset):
                result = run("next", "sunset", "--zone", "Europe/Paris", "--after", self.AFTER,
                             "--offset", offset, "--json")
                answer = json.loads(result.stdout)
                self.assertEqual(answer["event_time"], rfc3339(sunset, "+02:00"))
                self.assertEqual(answer["time"], rfc3339(sunset + seconds, "+02:00"))
                self.assertEqual(answer["offset_seconds"], seconds)
        # An hour before sunset, asked 30 minutes before it: the next day's.
        half_hour_before = rfc3339(sunset - 1800, "+02:00")
        result = run("next", "sunset", "--zone", "Europe/Paris", "--after", half_hour_before,
                     "--offset=-01:00", "--json")
        answer = json.loads(result.stdout)
        tomorrow = api_next(PARIS, sunset, -50 / 60, "setting")
        self.assertEqual(answer["event_time"], rfc3339(tomorrow, "+02:00"))
        self.assertEqual(answer["time"], rfc3339(tomorrow - 3600, "+02:00"))

    def test_local_time_window(self):
        # Paris, June: sunrise near 05:46 and sunset near 21:55 local time.
        early = run("next", "sunrise", "--zone", "Europe/Paris", "--after", self.AFTER,
                    "--not-before", "07:00")
        self.assertEqual(early.stdout, "2026-06-11T07:00:00+02:00\n")
        late = run("next", "sunset", "--zone", "Europe/Paris", "--after", self.AFTER,
                   "--not-after", "21:00")
        self.assertEqual(late.stdout, "2026-06-10T21:00:00+02:00\n")
        # Already past today's 21:00: tomorrow's.
        past = run("next", "sunset", "--zone", "Europe/Paris", "--after",
                   "2026-06-10T21:30:00+02:00", "--not-after", "21:00")
        self.assertEqual(past.stdout, "2026-06-11T21:00:00+02:00\n")
        inside = run("next", "sunset", "--zone", "Europe/Paris", "--after", self.AFTER,
                     "--not-before", "07:00", "--not-after", "23:00")
        expected = api_next(PARIS, unix(self.AFTER), -50 / 60, "setting")
        self.assertEqual(inside.stdout, rfc3339(expected, "+02:00") + "\n")

    def test_polar_day_and_night_go_on_to_the_next_occurrence(self):
        for event, after, direction in (("sunrise", "2025-12-22T12:00:00+01:00", "rising"),
                                        ("sunset", "2025-06-21T12:00:00+02:00", "setting")):
            with self.subTest(event=event):
                result = run("next", event, "--zone", "Arctic/Longyearbyen", "--after", after,
                             "--json")
                self.assertEqual(result.returncode, 0, result.stderr)
                expected = api_next(LONGYEARBYEN, unix(after), -50 / 60, direction)
                answer = json.loads(result.stdout)
                self.assertEqual(unix(answer["time"]), math.floor(expected))
                self.assertGreater(math.floor(expected) - unix(after), 40 * 86400)
        # An elevation never reached there: none within 400 days.
        never = run("next", "--elevation", "40", "--rising", "--zone", "Arctic/Longyearbyen",
                    "--after", "2025-06-21T12:00:00Z")
        self.assertEqual(never.returncode, 1)
        self.assertEqual(never.stdout, "")
        self.assertIn("no elevation 40 rising", never.stderr)
        self.assertIn("within 400 days", never.stderr)
        never_json = run("next", "--elevation", "40", "--rising", "--zone",
                         "Arctic/Longyearbyen", "--after", "2025-06-21T12:00:00Z", "--json")
        self.assertEqual(never_json.returncode, 1)
        self.assertIsNone(json.loads(never_json.stdout)["time"])

    def test_across_a_clock_change(self):
        # New York, 1 November 2026: clocks go back at 02:00.
        after = "2026-10-31T20:00:00-04:00"
        result = run("next", "sunrise", "--zone", "America/New_York", "--after", after)
        expected = api_next((40.714167, -74.006389), unix(after), -50 / 60, "rising")
        self.assertEqual(result.stdout, rfc3339(expected, "-05:00") + "\n")
        self.assertTrue(result.stdout.startswith("2026-11-01T06:"), result.stdout)

    def test_elevation_crossings(self):
        after = unix(self.AFTER)
        for direction in ("rising", "setting"):
            result = run("next", "--elevation", "-3.5", f"--{direction}", "--zone", "Europe/Paris",
                         "--after", self.AFTER)
            expected = api_next(PARIS, after, -3.5, direction)
            self.assertEqual(result.stdout, rfc3339(expected, "+02:00") + "\n")


class Observer(unittest.TestCase):
    """--height, --horizon, --temperature, --pressure and --apparent: the
    observer's sunset later from a height, earlier behind a skyline (a
    number or a file, PVGIS's among them), bad values exit 2 naming the
    option."""

    AFTER = "2026-06-21T12:00:00Z"

    def sunset(self, *options):
        result = run("next", "sunset", "--at", LYON, "--zone", "Europe/Paris", "--after",
                     self.AFTER, "--format", "epoch", *options)
        self.assertEqual(result.returncode, 0, result.stderr)
        return float(result.stdout)

    def test_height_horizon_and_air_move_the_sunset(self):
        plain = self.sunset()
        self.assertEqual(plain, self.sunset("--height", "0"))
        self.assertTrue(10 < self.sunset("--height", "2") - plain < 20)
        self.assertTrue(8 * 60 < self.sunset("--height", "1600") - plain < 12 * 60)
        self.assertLess(self.sunset("--horizon", "3"), plain - 20 * 60)
        self.assertLess(self.sunset("--pressure", "0"), plain)
        with tempfile.TemporaryDirectory() as folder:
            plain_csv = os.path.join(folder, "skyline.csv")
            with open(plain_csv, "w", encoding="utf-8") as f:
                f.write("azimuth,elevation\n0,3\n180,3\n")
            self.assertEqual(self.sunset("--horizon", plain_csv), self.sunset("--horizon", "3"))
            # PVGIS: azimuths from the south through the west.
            pvgis = os.path.join(folder, "pvgis.csv")
            with open(pvgis, "w", encoding="utf-8") as f:
                f.write("Latitude (decimal degrees):\t45.748\n\nA\tH_hor\n-180.0\t0.0\n"
                        "90.0\t5.0\n180.0\t0.0\n")
            self.assertLess(self.sunset("--horizon", pvgis), plain - 20 * 60)  # the west at 5

    def test_bad_values_exit_2_naming_the_option(self):
        for option, value in (("--height", "-1"), ("--height", "nan"), ("--horizon", "91"),
                              ("--horizon", "/nonexistent/skyline.csv"),
                              ("--temperature", "-300"), ("--pressure", "-5")):
            with self.subTest(option=option, value=value):
                result = run("next", "sunset", "--at", LYON, option, value)
                self.assertEqual(result.returncode, 2)
                self.assertIn(option, result.stderr)

    def test_azimuth(self):
        result = run("next", "--azimuth", "270", "--at", "48.8566,2.3522", "--zone", "UTC",
                     "--after", self.AFTER.replace("12:00", "00:00"), "--format", "epoch")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(int(result.stdout), 1782059005)  # examples/expected/c_observer.txt
        never = run("next", "--azimuth", "180", "--at", "10,-70", "--zone", "UTC", "--after",
                    self.AFTER)
        self.assertEqual(never.returncode, 1)
        self.assertIn("within 2 days", never.stderr)
        for bad in (("--azimuth", "west"), ("--azimuth", "90", "sunset"),
                    ("--azimuth", "90", "--elevation", "3", "--rising")):
            with self.subTest(bad=bad):
                self.assertEqual(run("next", *bad, "--at", LYON).returncode, 2)

    def test_apparent_elevation(self):
        args = ("now", "--at", LYON, "--zone", "Europe/Paris", "--time", "2026-06-21T19:30:00Z",
                "--json")
        true = json.loads(run(*args).stdout)["elevation"]
        seen = json.loads(run(*args, "--apparent").stdout)["elevation"]
        self.assertTrue(0.3 < seen - true < 0.7, (true, seen))  # near the horizon


class Now(unittest.TestCase):
    def test_json_equals_the_sun_api(self):
        time_text = "2026-06-21T12:00:00+02:00"
        result = run("now", "--zone", "Europe/Paris", "--time", time_text, "--json")
        self.assertEqual(result.returncode, 0, result.stderr)
        now = json.loads(result.stdout)
        self.assertTrue(snake_case_keys(now))
        elevation, azimuth, phase = answers("position", *PARIS, unix(time_text)).split()
        self.assertAlmostEqual(now["elevation"], float(elevation), places=4)
        self.assertAlmostEqual(now["azimuth"], float(azimuth), places=4)
        self.assertEqual(now["phase"], phase)
        self.assertEqual(now["time"], time_text)
        for event, (elevation, direction) in CROSSINGS.items():
            expected = api_next(PARIS, unix(time_text), elevation, direction)
            got = now["next"][event.replace("-", "_")]
            self.assertEqual(unix(got), math.floor(expected), event)
        self.assertIn("solar_noon", now["next"])

    def test_text_in_time_order(self):
        result = run("now", "--zone", "Arctic/Longyearbyen", "--time", "2025-12-22T12:00:00Z")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("phase              nautical-twilight\n", result.stdout)
        times = re.findall(r"^\S+ +(\d{4}-\S+)$", result.stdout, re.M)
        self.assertEqual(times[0], "2025-12-22T13:00:00+01:00")
        self.assertEqual(times[1:], sorted(times[1:], key=unix))


class Is(unittest.TestCase):
    def test_exit_codes(self):
        # Paris in June has no astronomical night: the sun stays above -18
        # degrees; in December it has.
        cases = [
            ("2026-06-21T14:00:00+02:00", {"day", "light"}),
            ("2026-06-21T22:20:00+02:00", {"civil-twilight", "light"}),
            ("2026-06-21T23:00:00+02:00", {"nautical-twilight", "dark"}),
            ("2026-06-22T01:30:00+02:00", {"astronomical-twilight", "dark"}),
            ("2026-12-21T01:30:00+01:00", {"night", "dark"}),
        ]
        phases = ["day", "night", "civil-twilight", "nautical-twilight", "astronomical-twilight",
                  "light", "dark"]
        for instant, true in cases:
            _, _, api_phase = answers("position", *PARIS, unix(instant)).split()
            self.assertIn(api_phase, true, instant)
            for phase in phases:
                with self.subTest(instant=instant, phase=phase):
                    result = run("is", phase, "--zone", "Europe/Paris", "--time", instant)
                    self.assertEqual(result.returncode, 0 if phase in true else 1, result.stderr)
                    self.assertEqual(result.stdout, "")
        underscore = run("is", "civil_twilight", "--zone", "Europe/Paris", "--time",
                         "2026-06-21T22:20:00+02:00")
        self.assertEqual(underscore.returncode, 0)

    def test_json(self):
        result = run("is", "dark", "--zone", "Europe/Paris", "--time",
                     "2026-06-21T14:00:00+02:00", "--json")
        self.assertEqual(result.returncode, 1)
        answer = json.loads(result.stdout)
        self.assertEqual((answer["asked"], answer["answer"], answer["phase"]),
                         ("dark", False, "day"))

    def test_polar_day_and_night(self):
        self.assertEqual(run("is", "day", "--zone", "Arctic/Longyearbyen", "--time",
                             "2025-06-21T00:00:00+02:00").returncode, 0)
        self.assertEqual(run("is", "light", "--zone", "Arctic/Longyearbyen", "--time",
                             "2025-12-22T12:00:00+01:00").returncode, 1)


class Zone(unittest.TestCase):
    def test_text(self):
        result = run("zone", "Europe/Zurich", "US/Eastern")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, """\
Europe/Zurich
  canonical   Europe/Zurich
  country     CH, Switzerland
  countries   CH, Switzerland; DE, Germany; LI, Liechtenstein
  location    47.3833\u00b0 N 8.5333\u00b0 E (+4723+00832)
  people      46.7881\u00b0 N 7.9218\u00b0 E, 6490113 people, 90 % within 134 km
  sun error   3 min for half of them, 6 min for 90 % (8 min from the zone table's place)

US/Eastern
  canonical   America/New_York
  country     US, United States
  countries   US, United States
  location    40.7142\u00b0 N 74.0064\u00b0 W (+404251-0740023)
  comment     Eastern (most areas)
  people      39.1354\u00b0 N 78.3242\u00b0 W, 111646269 people, 90 % within 1221 km
  sun error   16 min for half of them, 30 min for 90 % (42 min from the zone table's place)
""")
        system = run("zone", tz="Asia/Calcutta")
        self.assertTrue(system.stdout.startswith("Asia/Calcutta\n  canonical   Asia/Kolkata\n"))

    def test_json(self):
        result = run("zone", "--json", "Iceland", "UTC")
        self.assertEqual(result.returncode, 0, result.stderr)
        iceland, utc = json.loads(result.stdout)
        self.assertEqual(iceland["canonical"], "Atlantic/Reykjavik")
        self.assertEqual(iceland["country"], "IS")
        self.assertEqual(iceland["countries"], [{"code": "IS", "name": "Iceland"}])
        self.assertEqual(iceland["location"]["iso6709"], "+6409-02151")
        self.assertIsNone(iceland["comment"])
        self.assertEqual(utc, {"name": "UTC", "config": None, "canonical": None, "country": None,
                               "country_name": None, "countries": [], "location": None,
                               "comment": None, "people": None})


class Geolocation(unittest.TestCase):
    def values(self, text):
        """The file read as geoclue's static source reads it: numbers, '#' comments."""
        lines = [line.split("#")[0].strip() for line in text.splitlines()]
        return [float(line) for line in lines if line]

    def test_format(self):
        result = run("geolocation", tz="Europe/Paris")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stdout.startswith("#"))
        self.assertIn("Europe/Paris", result.stdout.splitlines()[0])
        latitude, longitude, altitude, accuracy = self.values(result.stdout)
        self.assertAlmostEqual(latitude, 48 + 52 / 60, places=5)
        self.assertAlmostEqual(longitude, 2 + 20 / 60, places=5)
        self.assertEqual(altitude, 0)
        self.assertEqual(accuracy, 300000)
        for line in result.stdout.splitlines()[1:]:
            self.assertRegex(line, r"^-?\d+(\.\d+)?  # ")
        west = self.values(run("geolocation", "--zone", "America/New_York").stdout)
        self.assertAlmostEqual(west[1], -(74 + 23 / 3600), places=5)
        # A place given: as accurate as its last digit (0.005 degree, 556 m).
        given = self.values(run("geolocation", "--at", "-33.92,18.42").stdout)
        self.assertEqual(given, [-33.92, 18.42, 0, 556])
        answer = json.loads(run("geolocation", "--json", "--zone", "Asia/Tokyo").stdout)
        self.assertEqual(answer["accuracy_radius"], 300000)
        self.assertAlmostEqual(answer["latitude"], 35.654444, places=5)

    def test_formats_agree(self):
        # Every format gives the same place; --json is --format json.
        for zone in ("Europe/Paris", "America/Sao_Paulo", "Asia/Tokyo", "America/New_York"):
            with self.subTest(zone=zone):
                latitude, longitude, _, _ = self.values(run("geolocation", "--zone", zone).stdout)
                for name in ("gammastep", "redshift"):
                    result = run("geolocation", "--format", name, "--zone", zone)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(result.stdout, f"{latitude:.6f}:{longitude:.6f}\n")
                self.assertEqual(run("geolocation", "--format", "geoclue", "--zone", zone).stdout,
                                 run("geolocation", "--zone", zone).stdout)
                self.assertEqual(run("geolocation", "--format", "json", "--zone", zone).stdout,
                                 run("geolocation", "--json", "--zone", zone).stdout)
        for arguments, message in ((["--format", "png"], '--format: unknown format "png"'),
                                   (["--json", "--format", "redshift"], "--json: conflicts")):
            result = run("geolocation", "--zone", "Europe/Paris", *arguments)
            self.assertEqual(result.returncode, 2)
            self.assertIn(message, result.stderr)

    def test_gammastep_and_redshift_read_their_format(self):
        # The programs themselves, in print mode (-p: no display needed), with
        # a home of their own so that no configuration file of the user's is
        # read. Each names the place in hundredths of a degree.
        import shutil
        import tempfile
        programs = [name for name in ("gammastep", "redshift") if shutil.which(name)]
        if not programs:
            self.skipTest("neither gammastep nor redshift is installed")
        cases = {"America/Sao_Paulo": "23.53 S, 46.62 W", "Asia/Tokyo": "35.65 N, 139.74 E"}
        with tempfile.TemporaryDirectory() as home:
            environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home)
            for program in programs:
                for zone, location in cases.items():
                    with self.subTest(program=program, zone=zone):
                        place = run("geolocation", "--format", program, "--zone", zone).stdout
                        result = subprocess.run([program, "-l", place.strip(), "-p"],
                                                capture_output=True, text=True, timeout=30,
                                                env=environment)
                        self.assertEqual(result.returncode, 0, result.stderr)
                        self.assertIn(f"Location: {location}", result.stdout + result.stderr)

    def test_a_zone_without_a_place(self):
        result = run("geolocation", tz="UTC")
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stdout, "")
        self.assertIn("--at", result.stderr)


class People(unittest.TestCase):
    """Without --at a zone is placed at its people's point and says so; --at
    takes a place's name; places finds them; zone and geolocation tell the
    people's figures."""

    def zone_json(self, name):
        result = run("zone", name, "--json")
        self.assertEqual(result.returncode, 0, result.stderr)
        return json.loads(result.stdout)[0]

    def test_the_default_point_is_the_peoples_and_says_so(self):
        people = self.zone_json("Asia/Shanghai")["people"]
        self.assertEqual(list(people), [
            "latitude", "longitude", "population", "radius_km_p90", "sun_error_minutes_p50",
            "sun_error_minutes_p90", "zone_tab_sun_error_minutes_p90"])
        self.assertLess(people["sun_error_minutes_p90"], people["zone_tab_sun_error_minutes_p90"])
        day = run("day", "--zone", "Asia/Shanghai", "--date", "2026-06-21", people=True)
        self.assertEqual(day.returncode, 0, day.stderr)
        self.assertIn(f"(the people of Asia/Shanghai: the sun within "
                      f"{people['sun_error_minutes_p90']:.0f} min for 90 % of them; give --at "
                      "for your own place)", day.stdout)
        # The same sun as at that coordinate.
        at = run("day", "--zone", "Asia/Shanghai", "--date", "2026-06-21",
                 "--at", f"{people['latitude']},{people['longitude']}")
        self.assertEqual(day.stdout.splitlines()[3:], at.stdout.splitlines()[3:])
        for extra, source in [([], "zone_people"), (["--zone-tab-point"], "zone_tab"),
                              (["--at", "Lyon"], "at_place"), (["--at", "45,5"], "at")]:
            with self.subTest(source=source):
                result = run("day", "--zone", "Europe/Paris", "--json", *extra, people=True)
                self.assertEqual(json.loads(result.stdout)[0]["location"]["source"], source)
        # Antarctica/Troll has no people in the data: zone.tab's place.
        self.assertIsNone(self.zone_json("Antarctica/Troll")["people"])
        troll = run("day", "--zone", "Antarctica/Troll", "--json", people=True)
        self.assertEqual(json.loads(troll.stdout)[0]["location"]["source"], "zone_tab")
        self.assertIsNone(self.zone_json("UTC")["people"])
        text = run("zone", "Asia/Calcutta").stdout
        self.assertRegex(text, r"\n  people      [0-9.]+\u00b0 N [0-9.]+\u00b0 E, [0-9]+ people, "
                               r"90 % within [0-9]+ km\n")

    def test_at_takes_a_place_name(self):
        for at, zone, location in [
                ("Lyon", "Europe/Paris", "45.7485\u00b0 N 4.8467\u00b0 E (--at Lyon, FR 84)"),
                ("Perth, GB", "Europe/London", "(--at Perth, GB SCT)"),
                ("perth", "Australia/Perth", "(--at Perth, AU 08)"),
                ("sao paulo", "America/Sao_Paulo", "(--at S\u00e3o Paulo, BR 27)")]:
            with self.subTest(at=at):
                result = run("day", "--at", at, "--date", "2026-06-21")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(result.stdout.startswith(zone + "\n"), result.stdout)
                self.assertIn(location, result.stdout)
        # --zone keeps its zone.
        tokyo = run("day", "--at", "Lyon", "--zone", "Asia/Tokyo", "--date", "2026-06-21")
        self.assertTrue(tokyo.stdout.startswith("Asia/Tokyo\n"), tokyo.stdout)

    def test_places(self):
        result = run("places", "perth", "--limit", "2")
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = [line.split("\t") for line in result.stdout.splitlines()]
        self.assertEqual([(l[0], l[1], l[4]) for l in lines],
                         [("Perth", "AU", "Australia/Perth"), ("Perth", "GB", "Europe/London")])
        found = json.loads(run("places", "Perth, GB", "--json").stdout)
        self.assertEqual(list(found[0]), ["name", "country", "division", "latitude", "longitude",
                                          "zone", "population"])
        self.assertEqual({p["country"] for p in found}, {"GB"})
        near = json.loads(run("places", "--near", "-33.87,151.21", "--json").stdout)
        self.assertEqual(len(near), 1)
        self.assertEqual(near[0]["zone"], "Australia/Sydney")
        self.assertEqual(run("places", "Xyzzyville").returncode, 1)

    def test_names_as_people_type_them(self):
        # Accents as combining marks find what composed ones find, in places
        # and in --at; a comma whose tail finds no place of a country is part
        # of the name; a city's sections are the city's.
        for composed, decomposed in [("Z\u00fcrich", "Zu\u0308rich"),
                                     ("S\u00e3o Paulo", "Sa\u0303o Paulo")]:
            with self.subTest(text=composed):
                first = run("places", composed, "--limit", "1")
                second = run("places", decomposed, "--limit", "1")
                self.assertEqual(second.returncode, 0, second.stderr)
                self.assertEqual(first.stdout, second.stdout)
                day = run("day", "--at", decomposed, "--date", "2026-06-21")
                self.assertEqual(day.returncode, 0, day.stderr)
                self.assertIn(f"(--at {composed},", day.stdout)
        century = run("places", "New Century, KS")
        self.assertEqual(century.returncode, 0, century.stderr)
        self.assertTrue(century.stdout.startswith("New Century, KS\tUS\tKS\t"), century.stdout)
        lyon = run("places", "Lyon", "--limit", "20").stdout.splitlines()
        self.assertEqual([l for l in lyon if l.startswith("Lyon\t")], lyon[:1])
        self.assertFalse([l for l in lyon if l.startswith("Lyon 0")], lyon)
        near = run("places", "--near", "45.76,4.84").stdout
        self.assertTrue(near.startswith("Lyon\tFR\t"), near)

    def test_geolocation_radius(self):
        people = self.zone_json("Asia/Tokyo")["people"]
        for extra, radius in [([], math.ceil(people["radius_km_p90"] * 1000)),
                              (["--zone-tab-point"], 300000), (["--at", "35.6,139.7"], 5560)]:
            with self.subTest(extra=extra):
                result = run("geolocation", "--zone", "Asia/Tokyo", "--json", *extra, people=True)
                self.assertEqual(json.loads(result.stdout)["accuracy_radius"], radius)
        lyon = json.loads(run("geolocation", "--at", "Lyon", "--json").stdout)
        self.assertEqual((lyon["zone"], lyon["source"]), ("Europe/Paris", "at_place"))
        self.assertGreater(lyon["accuracy_radius"], 1000)
        self.assertLess(lyon["accuracy_radius"], 20000)


class Errors(unittest.TestCase):
    def test_bad_input_names_the_argument(self):
        cases = [
            (["next", "sunset", "--zone", "Not/AZone"], '--zone: unknown time zone "Not/AZone"'),
            (["next", "sunset", "--zone", "../../etc/passwd"], "--zone: unknown time zone"),
            (["day", "--zone", "Mars/Olympus"], "--zone: unknown time zone"),
            (["zone", "Not/AZone"], 'NAME: unknown time zone "Not/AZone"'),
            (["next", "sunset", "--at", "91,0"], '--at: not a coordinate: "91,0"'),
            (["next", "sunset", "--at", "+4860+00220"], "--at: not a coordinate"),
            (["now", "--at", "Xyzzyville"], '--at: no place named "Xyzzyville"'),
            (["day", "--at", "Lyon", "--zone-tab-point"], "--zone-tab-point: conflicts with --at"),
            (["places"], "TEXT: missing"),
            (["places", "Lyon", "--limit", "0"], "--limit: not a number of places"),
            (["places", "--near", "91,0"], "--near: not a coordinate"),
            (["day", "--date", "2026-02-30"], '--date: not a date: "2026-02-30"'),
            (["day", "--date", "22.12.2026"], "--date: not a date"),
            (["day", "--date"], "--date: needs a value"),
            (["next", "sunset", "--after", "yesterday"], '--after: not an instant: "yesterday"'),
            (["next", "sunset", "--after", "2026-12-24T18:00:00"], "--after: not an instant"),
            (["next", "sunset", "--offset", "1d"], '--offset: not an offset: "1d"'),
            (["next", "sunset", "--offset", "25h"], '--offset: not an offset: "25h"'),
            (["next", "sunset", "--offset", "+01:60"], "--offset: not an offset"),
            (["wait", "sunset", "--offset", "25:00"], "--offset: not an offset"),
            (["next", "moonbeam"], 'EVENT: unknown event "moonbeam"'),
            (["next"], "EVENT: missing"),
            (["wait", "sunrise", "--grace", "soon"], '--grace: not a duration: "soon"'),
            (["wait", "sunrise", "--not-before", "7"], '--not-before: not a local time: "7"'),
            (["next", "sunrise", "--not-before", "09:00", "--not-after", "08:00"],
             "--not-before: later than --not-after"),
            (["next", "--elevation", "high", "--rising"], '--elevation: not an elevation'),
            (["next", "--elevation", "5"], "--elevation: needs one of --rising and --setting"),
            (["next", "sunrise", "--rising"], "--rising: goes with --elevation only"),
            (["next", "sunset", "--format", "unix"], '--format: unknown format "unix"'),
            (["is", "dusk"], 'PHASE: unknown phase "dusk"'),
            (["is"], "PHASE: missing"),
            (["frobnicate"], "frobnicate: unknown subcommand"),
            (["day", "--frobnicate"], "--frobnicate: unknown option"),
            (["next", "sunset", "--zone", "UTC"], "--zone: the zone UTC has no place"),
            (["next", "sunset", "--zone", "Etc/GMT+5"], "give the place with --at LAT,LON"),
            (["day", "--zone", "UTC"], "--zone: the zone UTC has no place"),
            (["now", "--time", "noon"], '--time: not an instant: "noon"'),
            (["next", "sunset", "sunrise"], "sunrise: unexpected argument"),
        ]
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                result = run(*arguments, tz="Europe/Paris")
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertIn(message, result.stderr)
                self.assertTrue(result.stderr.startswith("solvane: "), result.stderr)


class Durations(unittest.TestCase):
    def test_every_duration_option_takes_the_same_forms(self):
        after = "2026-06-10T12:00:00+02:00"
        def offset(text):
            result = run("next", "sunset", "--zone", "Europe/Paris", "--after", after,
                         "--offset", text, "--json")
            self.assertEqual(result.returncode, 0, result.stderr)
            return json.loads(result.stdout)["offset_seconds"]
        for text, seconds in (("1h", 3600), ("+01:00", 3600), ("-30m", -1800), ("90s", 90),
                              ("90", 90), ("-00:00:15", -15)):
            with self.subTest(offset=text):
                self.assertEqual(offset(text), seconds)
        # --grace takes the same, without a sign; it is checked before waiting.
        for bad in ("-5m", "+00:05", "5 m", "1d"):
            with self.subTest(grace=bad):
                result = run("wait", "sunset", "--zone", "Europe/Paris", "--grace", bad)
                self.assertEqual(result.returncode, 2)
                self.assertIn("--grace: not a duration", result.stderr)


class SupportedRange(unittest.TestCase):
    """Instants and days outside 1800 to 2200, and a day the zone skipped:
    exit 2 naming the option and why, never an answer for another date."""

    def test_outside_the_supported_range_is_refused(self):
        instants = "1800-01-01T00:00:00Z to 2200-12-31T23:59:59Z"
        days = "1800-01-01 to 2200-12-31"
        cases = [
            (["next", "sunset", "--after", "1000-06-01T00:00:00Z"], "--after", instants),
            (["next", "sunset", "--after", "2500-01-01T00:00:00Z"], "--after", instants),
            (["next", "sunset", "--after", "1799-12-31T23:59:59Z"], "--after", instants),
            (["next", "sunset", "--after", "2201-01-01T00:00:00Z"], "--after", instants),
            (["next", "sunset", "--after", "@-9223372036854775808"], "--after", instants),
            (["next", "sunset", "--after", "@9223372036854775807"], "--after", instants),
            (["next", "sunset", "--after", "@99999999999999999999"], "--after", instants),
            (["is", "day", "--time", "9999-12-31T23:59:59Z"], "--time", instants),
            (["is", "night", "--time", "1700-01-01T12:00:00Z"], "--time", instants),
            (["now", "--time", "1799-06-01T12:00:00Z"], "--time", instants),
            (["day", "--date", "2201-01-01", "--json"], "--date", days),
            (["day", "--date", "1799-12-31"], "--date", days),
            (["chart", "--date", "0001-01-01"], "--date", days),
            (["chart", "--today", "2201-01-01"], "--today", days),
            (["calendar", "--from", "1799-12-31"], "--from", days),
            (["calendar", "--year", "2201"], "--year", "1800 to 2200"),
        ]
        for arguments, option, span in cases:
            with self.subTest(arguments=arguments):
                result = run(*arguments, "--zone", "Europe/Paris")
                self.assertEqual(result.returncode, 2, result.stdout)
                self.assertEqual(result.stdout, "")
                self.assertTrue(result.stderr.startswith(f"solvane: {option}: "), result.stderr)
                self.assertIn(span, result.stderr)

    def test_the_ends_of_the_range_are_answered(self):
        first = run("next", "sunrise", "--zone", "Europe/Paris", "--after",
                    "1800-01-01T00:00:00Z")
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertTrue(first.stdout.startswith("1800-01-01T"), first.stdout)
        last = run("day", "--zone", "Europe/Paris", "--date", "2200-12-31", "--json")
        self.assertEqual(last.returncode, 0, last.stderr)
        self.assertTrue(json.loads(last.stdout)[0]["sunrise"]["rising"].startswith("2200-12-31"))

    def test_none_at_the_end_of_the_range_names_the_end(self):
        # A search cut short by the end of 2200 says so, whatever its own
        # span (400 days for the sun's crossings, 60 for the moon's, none of
        # its own for the phases and seasons).
        end = "before the end of the supported years (2200-12-31T23:59:59Z)"
        for event, after in (("new-moon", "2200-12-25T00:00:00Z"),
                             ("march-equinox", "2200-06-01T00:00:00Z"),
                             ("sunrise", "2200-12-31T12:00:00Z"),
                             ("moonrise", "2200-12-31T23:00:00Z"),
                             ("solar-noon", "2200-12-31T13:00:00Z")):
            with self.subTest(event=event):
                result = run("next", event, "--zone", "UTC", "--at", "0,0", "--after", after)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertEqual(result.stdout, "")
                self.assertEqual(result.stderr,
                                 f"solvane: no {event} at 0.0000\u00b0 N 0.0000\u00b0 E {end}\n")
        now = run("now", "--zone", "UTC", "--at", "0,0", "--time", "2200-12-31T12:00:00Z")
        self.assertEqual(now.returncode, 0, now.stderr)
        self.assertRegex(now.stdout, r"\nnew-moon +none " + re.escape(end) + "\n")

    def test_the_first_and_last_instants_have_the_sun(self):
        # In Tokyo both ends fall in the morning: the sun is up. The last
        # nanoseconds of 2200, whose seconds a double rounds onto the
        # excluded 2201, are answered as the second before them.
        ends = [("1800-01-01T00:00:00Z", -5364662400), ("1800-01-01T00:00:00.000001Z", -5364662400),
                ("2200-12-31T23:59:59Z", 7289654399), ("2200-12-31T23:59:59.999999Z", 7289654399),
                ("2200-12-31T23:59:59.9999996Z", 7289654399),
                ("2200-12-31T23:59:59.999999999Z", 7289654399)]
        for time_text, second in ends:
            with self.subTest(time=time_text):
                result = run("now", "--zone", "Asia/Tokyo", "--time", time_text, "--json")
                self.assertEqual(result.returncode, 0, result.stderr)
                now = json.loads(result.stdout)
                elevation, azimuth, phase = answers("position", *TOKYO, second).split()
                self.assertAlmostEqual(now["elevation"], float(elevation), delta=0.005)
                self.assertAlmostEqual(now["azimuth"], float(azimuth), delta=0.005)
                self.assertEqual((now["phase"], phase), ("day", "day"))
                text = run("now", "--zone", "Asia/Tokyo", "--time", time_text)
                self.assertNotIn("nan", text.stdout)
                self.assertEqual(run("is", "day", "--zone", "Asia/Tokyo", "--time",
                                     time_text).returncode, 0)
                self.assertEqual(run("is", "dark", "--zone", "Asia/Tokyo", "--time",
                                     time_text).returncode, 1)

    def test_a_day_the_zone_skipped(self):
        # Samoa moved across the date line: 29 December 2011 was followed by
        # the 31st.
        for arguments in (["day", "--date", "2011-12-30"], ["day", "--date", "2011-12-30",
                                                            "--json"],
                          ["chart", "--date", "2011-12-30"]):
            with self.subTest(arguments=arguments):
                result = run(*arguments, "--zone", "Pacific/Apia")
                self.assertEqual(result.returncode, 2, result.stdout)
                self.assertEqual(result.stdout, "")
                self.assertIn("--date: 2011-12-30 is no day in Pacific/Apia", result.stderr)
        # The days around it are answered; it has no row.
        rows = run("calendar", "--zone", "Pacific/Apia", "--from", "2011-12-29", "--days", "3",
                   "--format", "csv")
        self.assertEqual(rows.returncode, 0, rows.stderr)
        dates = [line.split(",")[:2] for line in rows.stdout.splitlines()[1:]]
        self.assertEqual(dates, [["2011-12-29", "rises_and_sets"],
                                 ["2011-12-31", "rises_and_sets"]])
        days = json.loads(run("calendar", "--zone", "Pacific/Apia", "--from", "2011-12-29",
                              "--days", "3", "--json").stdout)["days"]
        self.assertEqual([day["date"] for day in days], ["2011-12-29", "2011-12-31"])


class Chaining(unittest.TestCase):
    """An answer fed back as --after gives the next occurrence."""

    def chain(self, *arguments, after, form):
        answers = []
        for _ in range(3):
            extra = ["--format", "epoch"] if form == "epoch" else []
            result = run("next", *arguments, "--zone", "Europe/Paris", "--after", after, *extra)
            self.assertEqual(result.returncode, 0, result.stderr)
            printed = result.stdout.strip()
            answers.append(int(printed) if form == "epoch" else unix(printed))
            after = f"@{printed}" if form == "epoch" else printed
        return answers

    def test_feeding_an_answer_back_advances(self):
        cases = [(["sunset"], 86400), (["solar-noon"], 86400), (["sunrise", "--offset", "-1h"], 86400),
                 (["sunrise", "--not-before", "07:00"], 86400), (["full-moon"], 29 * 86400),
                 (["--elevation", "10", "--rising"], 86400)]
        for arguments, period in cases:
            for form in ("rfc3339", "epoch"):
                with self.subTest(arguments=arguments, form=form):
                    answers = self.chain(*arguments, after="2026-06-10T12:00:00+02:00",
                                         form=form)
                    for earlier, later in zip(answers, answers[1:]):
                        self.assertGreater(later - earlier, period * 0.9, answers)

    def test_after_means_after_the_whole_second(self):
        # Sunset's printed second, and a fraction into it: both give the next day's.
        today = run("next", "sunset", "--zone", "Europe/Paris", "--after",
                    "2026-06-10T12:00:00+02:00").stdout.strip()
        tomorrow = run("next", "sunset", "--zone", "Europe/Paris", "--after",
                       "2026-06-11T12:00:00+02:00").stdout
        for after in (today, today.replace("+02:00", ".999+02:00")):
            with self.subTest(after=after):
                self.assertEqual(run("next", "sunset", "--zone", "Europe/Paris", "--after",
                                     after).stdout, tomorrow)
        # The second before is still before it.
        before = rfc3339(unix(today) - 1, "+02:00")
        self.assertEqual(run("next", "sunset", "--zone", "Europe/Paris", "--after",
                             before).stdout.strip(), today)


class Messages(unittest.TestCase):
    def test_control_characters_in_input_are_escaped(self):
        cases = [
            (["next", "\x1b[31mred"], 'EVENT: unknown event "\\x1b[31mred"'),
            (["day", "--zone", "Europe/\x1b]0;title\x07"],
             '--zone: unknown time zone "Europe/\\x1b]0;title\\x07"'),
            (["next", "sunset", "--at", "1,\r2"], '--at: not a coordinate: "1,\\r2"'),
            (["day", "--date", "2026\u009b1m"], '--date: not a date: "2026\\xc2\\x9b1m"'),
            (["day", "--date", "caf\xe9".encode("latin-1").decode("utf-8", "surrogateescape")],
             '--date: not a date: "caf\\xe9"'),
            (["day", "--\x1bx"], "--\\x1bx: unknown option"),
            (["frob\x1b"], "frob\\x1b: unknown subcommand"),
            (["is", "d\"a\\y"], 'PHASE: unknown phase "d\\"a\\\\y"'),
            # Other UTF-8 stays as it is.
            (["is", "d\u00e9j\u00e0"], 'PHASE: unknown phase "d\u00e9j\u00e0"'),
        ]
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                result = subprocess.run([PROGRAM, *arguments], capture_output=True,
                                        env=dict(os.environ, TZ="Europe/Paris"), timeout=60)
                self.assertEqual(result.returncode, 2)
                stderr = result.stderr.decode("utf-8")
                self.assertIn(message, stderr)
                self.assertNotRegex(stderr.replace("\n", ""), r"[\x00-\x1f\x7f-\x9f]")


class BrokenTZ(unittest.TestCase):
    def truncated_zone(self, folder):
        zoneinfo = os.environ.get("TZDIR") or "/usr/share/zoneinfo"
        with open(os.path.join(zoneinfo, "Europe", "Paris"), "rb") as whole:
            head = whole.read(60)
        path = os.path.join(folder, "Paris-truncated")
        with open(path, "wb") as part:
            part.write(head)
        return path

    def test_an_unreadable_tz_is_said_and_exit_2_without_a_place(self):
        with tempfile.TemporaryDirectory() as folder:
            for tz in ("/etc/passwd", self.truncated_zone(folder), "Not/AZone"):
                for arguments in (["next", "sunset"], ["day"], ["zone"], ["geolocation"]):
                    with self.subTest(tz=tz, arguments=arguments):
                        result = run(*arguments, tz=tz)
                        self.assertEqual(result.returncode, 2, result.stdout)
                        self.assertEqual(result.stdout, "")
                        self.assertIn(f'TZ: cannot read the zone "{tz}"', result.stderr)
                        self.assertNotIn("zone UTC has no place", result.stderr)
                # With a place given: answered in UTC, and said.
                given = run("next", "sunset", "--at", "48.85,2.35", "--after",
                            "2026-06-10T12:00:00Z", tz=tz)
                self.assertEqual(given.returncode, 0, given.stderr)
                self.assertTrue(given.stdout.endswith("+00:00\n"), given.stdout)
                self.assertIn(f'TZ: cannot read the zone "{tz}"', given.stderr)
                # --zone needs no TZ.
                named = run("next", "sunset", "--zone", "Europe/Paris", tz=tz)
                self.assertEqual((named.returncode, named.stderr), (0, ""))

    def test_tz_that_says_utc_or_a_path_into_the_zoneinfo_folder_is_read(self):
        zoneinfo = os.environ.get("TZDIR") or "/usr/share/zoneinfo"
        for tz in ("", ":", "UTC", ":UTC", os.path.join(zoneinfo, "UTC")):
            with self.subTest(tz=tz):
                result = run("next", "sunset", tz=tz)
                self.assertEqual(result.returncode, 2)
                # The cause is the zone, not an --at that was never given.
                self.assertIn("solvane: the system's zone is UTC, which has no place",
                              result.stderr)
                self.assertNotIn("--at:", result.stderr)
                self.assertNotIn("TZ:", result.stderr)
        paris = run("zone", tz=os.path.join(zoneinfo, "Europe", "Paris"))
        self.assertEqual(paris.returncode, 0, paris.stderr)


class OutputFile(unittest.TestCase):
    """--output writes what it is pointed at by what that is, and destroys
    nothing it did not create."""

    ARGUMENTS = ("calendar", "--zone", "Europe/Oslo", "--from", "2026-03-28", "--days", "2",
                 "--format", "csv")

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.expected = subprocess.run([PROGRAM, *zone_tab_point(self.ARGUMENTS)],
                                       capture_output=True,
                                       env=dict(os.environ, TZ="UTC"), check=True).stdout

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def write(self, target, **options):
        result = subprocess.run([PROGRAM, *zone_tab_point(self.ARGUMENTS), "--output", target],
                                env=dict(os.environ, TZ="UTC"), timeout=60,
                                **({"capture_output": True} | options))
        result.stderr = result.stderr.decode("utf-8") if result.stderr else ""
        return result

    def assertHolds(self, path):
        with open(path, "rb") as file:
            self.assertEqual(file.read(), self.expected)

    def test_a_new_file_and_a_regular_one_replaced_keeping_its_mode(self):
        new = self.path("new.csv")
        self.assertEqual(self.write(new).returncode, 0)
        self.assertHolds(new)
        # A file its owner may not write only root's `>` writes (below, the
        # refusal for others).
        for mode in (0o400, 0o640, 0o604) if os.geteuid() == 0 else (0o640, 0o604):
            with self.subTest(mode=oct(mode)):
                existing = self.path(f"existing-{mode:o}.csv")
                with open(existing, "w", encoding="utf-8") as file:
                    file.write("old\n")
                os.chmod(existing, mode)
                before = os.stat(existing)
                result = self.write(existing)
                self.assertEqual(result.returncode, 0, result.stderr)
                after = os.stat(existing)
                self.assertEqual(stat.S_IMODE(after.st_mode), mode)
                self.assertEqual((after.st_uid, after.st_gid), (before.st_uid, before.st_gid))
                self.assertHolds(existing)
        self.assertEqual(sorted(os.listdir(self.folder.name)),
                         (["existing-400.csv"] if os.geteuid() == 0 else []) +
                         ["existing-604.csv", "existing-640.csv", "new.csv"])

    def test_a_symbolic_link_is_written_through(self):
        target = self.path("target.csv")
        with open(target, "w", encoding="utf-8") as file:
            file.write("old\n")
        os.symlink("target.csv", self.path("link.csv"))
        os.symlink("link.csv", self.path("link-to-link.csv"))
        os.symlink("missing.csv", self.path("dangling.csv"))
        for link in ("link.csv", "link-to-link.csv", "dangling.csv"):
            with self.subTest(link=link):
                self.assertEqual(self.write(self.path(link)).returncode, 0)
                self.assertTrue(os.path.islink(self.path(link)))
        for written in ("target.csv", "missing.csv"):
            self.assertHolds(self.path(written))

    def test_a_fifo_is_written_into(self):
        fifo = self.path("fifo")
        os.mkfifo(fifo)
        received = []

        def read():
            with open(fifo, "rb") as reading:
                received.append(reading.read())

        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        result = self.write(fifo)
        reader.join(timeout=30)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(received, [self.expected])
        self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))
        self.assertEqual(os.listdir(self.folder.name), ["fifo"])

    def test_the_processs_own_descriptors(self):
        for target in ("/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"):
            with self.subTest(target=target):
                result = self.write(target)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, self.expected)
        # Standard output redirected to a file: written there, the file kept.
        with open(self.path("redirected.csv"), "w", encoding="utf-8") as file:
            result = self.write("/dev/stdout", stdout=file, stderr=subprocess.PIPE,
                                capture_output=False)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertHolds(self.path("redirected.csv"))
        # A descriptor that is not open.
        closed = self.write("/dev/fd/9")
        self.assertEqual(closed.returncode, 2)
        self.assertIn('--output: cannot write "/dev/fd/9"', closed.stderr)

    @unittest.skipUnless(os.geteuid() == 0, "making a device node needs root")
    def test_a_character_device_is_written_into(self):
        device = self.path("null")
        os.mknod(device, 0o666 | stat.S_IFCHR, os.makedev(1, 3))  # as /dev/null
        result = self.write(device)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(stat.S_ISCHR(os.lstat(device).st_mode))
        full = self.path("full")
        os.mknod(full, 0o666 | stat.S_IFCHR, os.makedev(1, 7))  # as /dev/full
        result = self.write(full)
        self.assertEqual(result.returncode, 2)
        self.assertIn("No space left on device", result.stderr)
        self.assertTrue(stat.S_ISCHR(os.lstat(full).st_mode))
        self.assertEqual(sorted(os.listdir(self.folder.name)), ["full", "null"])

    def test_a_directory_or_a_socket_is_refused(self):
        os.mkdir(self.path("folder"))
        server = socket.socket(socket.AF_UNIX)
        self.addCleanup(server.close)
        server.bind(self.path("socket"))
        for target, why in (("folder", "is a directory"), ("socket", "is neither a file")):
            with self.subTest(target=target):
                result = self.write(self.path(target))
                self.assertEqual(result.returncode, 2)
                self.assertIn(f"--output: \"{self.path(target)}\" {why}", result.stderr)
        self.assertTrue(os.path.isdir(self.path("folder")))
        self.assertEqual(os.listdir(self.path("folder")), [])
        self.assertTrue(stat.S_ISSOCK(os.lstat(self.path("socket")).st_mode))
        self.assertEqual(sorted(os.listdir(self.folder.name)), ["folder", "socket"])

    # The user the next tests write as: when they run as root (as in CI),
    # nobody, whom no file or folder lets through by privilege; else the
    # user running them.
    AS_USER = (["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"]
               if os.geteuid() == 0 else [])
    USER = (65534, 65534) if os.geteuid() == 0 else (os.geteuid(), os.getegid())

    def need_the_user(self):
        """Skips unless the user may run the command (the build tree may lie
        in a folder only root may enter, such as /root)."""
        if self.AS_USER and subprocess.run([*self.AS_USER, PROGRAM, "--version"],
                                           capture_output=True).returncode != 0:
            self.skipTest(f"nobody (uid 65534) cannot run {PROGRAM}")

    def user_write(self, target):
        result = subprocess.run([*self.AS_USER, PROGRAM, *zone_tab_point(self.ARGUMENTS),
                                 "--output", target], env=dict(os.environ, TZ="UTC"),
                                capture_output=True, timeout=60)
        result.stderr = result.stderr.decode("utf-8")
        return result

    def shell_may_write(self, path):
        """Whether the user's shell would open `path` to write: `>>`, which
        asks what `>` asks and changes nothing."""
        return subprocess.run([*self.AS_USER, "sh", "-c", ': >> "$1"', "sh", path],
                              capture_output=True).returncode == 0

    def made(self, path, mode, owner=None, content=b"old\n"):
        os.chmod(self.folder.name, 0o755)  # that the user may reach the files
        if content is None:
            os.mkdir(path)
        else:
            with open(path, "wb") as file:
                file.write(content)
        if os.geteuid() == 0:
            os.chown(path, *(owner or self.USER))
        os.chmod(path, mode)
        return path

    def test_what_the_shells_redirection_refuses_is_refused(self):
        self.need_the_user()
        folder = self.made(self.path("users"), 0o755, content=None)
        cases = [("read-only", self.made(os.path.join(folder, "read-only.csv"), 0o444))]
        if os.geteuid() == 0:
            # Root's file in a folder the user may write: replacing it would
            # give it to the user.
            cases.append(("another user's", self.made(os.path.join(folder, "roots.csv"), 0o644,
                                                      owner=(0, 0))))
        for what, path in cases:
            with self.subTest(file=what):
                before = os.stat(path)
                self.assertFalse(self.shell_may_write(path))
                result = self.user_write(path)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(f'--output: cannot write "{path}": Permission denied', result.stderr)
                after = os.stat(path)
                self.assertEqual((after.st_ino, after.st_uid, after.st_mode),
                                 (before.st_ino, before.st_uid, before.st_mode))
                with open(path, "rb") as file:
                    self.assertEqual(file.read(), b"old\n")
        self.assertEqual(sorted(os.listdir(folder)), sorted(os.path.basename(p) for _, p in cases))

    @unittest.skipUnless(os.geteuid() == 0, "another user's file needs root to make")
    def test_another_users_writable_file_in_a_sticky_folder_is_written_in_place(self):
        self.need_the_user()
        # /tmp's kind of folder: only a file's owner may replace it, but its
        # mode lets the user write into it, as `>` does.
        folder = self.made(self.path("sticky"), 0o1777, owner=(0, 0), content=None)
        path = self.made(os.path.join(folder, "shared.csv"), 0o666, owner=(0, 0))
        inode = os.stat(path).st_ino
        self.assertTrue(self.shell_may_write(path))
        result = self.user_write(path)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("written in place", result.stderr)
        self.assertHolds(path)
        self.assertEqual((os.stat(path).st_ino, os.stat(path).st_uid), (inode, 0))
        self.assertEqual(os.listdir(folder), ["shared.csv"])

    def test_a_writable_file_in_a_read_only_folder_is_written_in_place(self):
        self.need_the_user()
        folder = self.made(self.path("read-only"), 0o755, content=None)
        path = self.made(os.path.join(folder, "sun.csv"), 0o644)
        os.link(path, os.path.join(folder, "link.csv"))
        os.chmod(folder, 0o555)
        self.addCleanup(os.chmod, folder, 0o755)
        inode = os.stat(path).st_ino
        self.assertTrue(self.shell_may_write(path))
        result = self.user_write(path)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(result.stderr,
                         f'solvane: --output: "{path}" is in a folder that takes no new file '
                         "(Permission denied): written in place, not replaced\n")
        self.assertHolds(path)
        self.assertEqual(os.stat(path).st_ino, inode)
        self.assertHolds(os.path.join(folder, "link.csv"))  # in place: one file, both names
        # A new file there: refused, as by `>`.
        new = os.path.join(folder, "new.csv")
        result = self.user_write(new)
        self.assertEqual(result.returncode, 2)
        self.assertIn(f'--output: cannot create "{new}": Permission denied', result.stderr)
        self.assertEqual(sorted(os.listdir(folder)), ["link.csv", "sun.csv"])

    def test_a_replaced_file_leaves_its_other_hard_links_as_they_were(self):
        path = self.path("sun.csv")
        with open(path, "w", encoding="utf-8") as file:
            file.write("old\n")
        os.link(path, self.path("copy.csv"))
        result = self.write(path)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertHolds(path)
        with open(self.path("copy.csv"), "rb") as file:
            self.assertEqual(file.read(), b"old\n")
        self.assertEqual((os.stat(path).st_nlink, os.stat(self.path("copy.csv")).st_nlink), (1, 1))

    def test_names_up_to_the_longest_a_folder_takes(self):
        for length in (249, 255):
            for existing in (False, True):
                with self.subTest(length=length, existing=existing):
                    path = self.path("s" * (length - 4) + ".csv")
                    if existing:
                        with open(path, "w", encoding="utf-8") as file:
                            file.write("old\n")
                    result = self.write(path)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertHolds(path)
                    self.assertEqual(os.listdir(self.folder.name), [os.path.basename(path)])
                    os.unlink(path)
        result = self.write(self.path("s" * 256))
        self.assertEqual(result.returncode, 2)
        self.assertIn("File name too long", result.stderr)

    def test_a_signal_while_writing_removes_the_temporary(self):
        # A century of every event: long enough to be caught while it writes.
        arguments = ["calendar", "--zone", "Europe/Oslo", "--from", "1850-01-01", "--days", "36600",
                     "--events", "all", "--alarm", "15"]
        for signal_number in (signal.SIGTERM, signal.SIGINT):
            for existing in (False, True):
                with self.subTest(signal=signal_number.name, existing=existing):
                    path = self.path("sun.ics")
                    if existing:
                        with open(path, "w", encoding="utf-8") as file:
                            file.write("old\n")
                    process = subprocess.Popen([PROGRAM, *zone_tab_point(arguments), "--output",
                                                path], env=dict(os.environ, TZ="UTC"),
                                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                    deadline = time.monotonic() + 60
                    while (process.poll() is None and time.monotonic() < deadline and
                           set(os.listdir(self.folder.name)) <= {"sun.ics"}):
                        time.sleep(0.0005)
                    seen = process.poll() is None
                    process.send_signal(signal_number)
                    _, error = process.communicate(timeout=60)
                    self.assertTrue(seen, "no temporary while it wrote")
                    self.assertEqual(process.returncode, -signal_number, error)
                    self.assertEqual(os.listdir(self.folder.name), ["sun.ics"] if existing else [])
                    if existing:
                        with open(path, "rb") as file:
                            self.assertEqual(file.read(), b"old\n")
                        os.unlink(path)

    def test_png_is_refused_by_calendar_as_by_chart(self):
        for subcommand in ("calendar", "chart"):
            with self.subTest(subcommand=subcommand):
                result = run(subcommand, "--zone", "Europe/Oslo", "--output",
                             self.path("picture.PNG"))
                self.assertEqual(result.returncode, 2)
                self.assertIn("--output: solvane writes", result.stderr)
                self.assertEqual(os.listdir(self.folder.name), [])


class HelpAndManual(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The manual page as man-db renders it, wide enough that no option is
        # broken across lines; its warnings too.
        environment = dict(os.environ, MANWIDTH="200", MANPAGER="cat", PAGER="cat",
                           MAN_KEEP_FORMATTING="")
        rendered = subprocess.run(["man", "--warnings", "-l", MANUAL], capture_output=True,
                                  text=True, env=environment, timeout=60)
        cls.render_errors = rendered.stderr
        cls.manual = subprocess.run(["col", "-b"], input=rendered.stdout, capture_output=True,
                                    text=True, check=True).stdout

    def test_the_manual_renders_without_warnings(self):
        self.assertEqual(self.render_errors, "")
        self.assertIn("SOLVANE(1)", self.manual)
        self.assertIn("EXIT STATUS", self.manual)

    def test_generate_writes_each_document_and_refuses_another_name(self):
        # The tree's files are held to this output byte for byte by the test
        # command.generated_files; here, the command's side of it.
        for kind, start in (("man", ".TH SOLVANE 1 "), ("bash", "# bash completion for solvane(1)"),
                            ("markdown", "| Command | What it does |")):
            with self.subTest(kind=kind):
                result = run("--generate", kind)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(result.stdout.startswith(start), result.stdout[:80])
        result = run("--generate", "zsh")
        self.assertEqual(result.returncode, 2)
        self.assertIn("solvane: zsh: not a document (man, bash, markdown)", result.stderr)

    def test_version(self):
        result = run("--version")
        self.assertEqual(result.returncode, 0)
        self.assertRegex(result.stdout, r"^solvane \d+\.\d+\.\d+\n$")
        # The manual page's title line names the same version.
        with open(MANUAL, encoding="utf-8") as manual:
            title = manual.readline()
        version = result.stdout.split()[1]
        self.assertIn(f'"Solvane {version}"', title)

    def test_every_subcommand_has_help_that_the_manual_agrees_with(self):
        overall = run("--help")
        self.assertEqual(overall.returncode, 0)
        subcommands = re.findall(r"^  ([a-z]+)  +", overall.stdout.split("global options:")[0],
                                 re.M)
        self.assertIn("geolocation", subcommands)
        for subcommand in subcommands:
            with self.subTest(subcommand=subcommand):
                # Each subcommand has a heading of its own in SUBCOMMANDS.
                self.assertRegex(self.manual, rf"\n   {subcommand}\n")
                result = run(subcommand, "--help")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(result.stdout.startswith(f"usage: solvane {subcommand}"))
                for option, value in re.findall(r"^  (--[a-z-]+) ?(\S*)", result.stdout, re.M):
                    # Named in the manual with the same placeholder.
                    self.assertRegex(self.manual, rf"{re.escape(option)}\b", subcommand)
                    if value:
                        self.assertIn(f"{option} {value}", self.manual, subcommand)
        for option in re.findall(r"^  (--[a-z-]+)", overall.stdout, re.M):
            self.assertIn(option, self.manual)
        for event in list(CROSSINGS) + ["solar-noon", "solar-midnight"]:
            self.assertRegex(self.manual, rf"\b{event}\b", event)
        for phase in ("day", "night", "civil-twilight", "nautical-twilight",
                      "astronomical-twilight", "light", "dark"):
            self.assertRegex(self.manual, rf"\b{phase}\b", phase)


def option_rules():
    """{subcommand: {option: (placeholder, choices)}} from the command's
    own rules, the global options under "*"."""
    result = run("--option-rules")
    assert result.returncode == 0, result.stderr
    rules = {}
    for line in result.stdout.splitlines():
        subcommand, option, placeholder, choices = line.split("\t")
        rules.setdefault(subcommand, {})[option] = (placeholder, choices.split())
    return rules


def manual_sections():
    """The manual page's source as {heading: lines}: each .SH by its name,
    each subcommand's .SS by the subcommand's."""
    sections, heading = {}, None
    with open(MANUAL, encoding="utf-8") as manual:
        for line in manual.read().splitlines():
            if line.startswith((".SH ", ".SS ")):
                heading = line[4:].strip().strip('"')
                sections[heading] = []
            elif heading:
                sections[heading].append(line)
    return sections


def roff_options(lines):
    """The options a stretch of roff names (\-\-name, also before a font's
    escape: \-\-name\fR)."""
    return set(re.findall(r"\\-\\-([a-z](?:[a-z]|\\-)*)", "\n".join(lines)))


def listed_options(lines):
    """The options a section lists as entries: the line after each .TP or
    .TQ, when it is an option."""
    listed = set()
    for before, line in zip(lines, lines[1:]):
        match = re.match(r"\.BI? \\-\\-([a-z][a-z\\-]*)", line)
        if before in (".TP", ".TQ") and match:
            listed.add(match.group(1))
    return {"--" + name.replace("\\-", "-") for name in listed}


class ManualAgainstTheRules(unittest.TestCase):
    """The manual page is written from the option rules (solvane --generate
    man); these hold what is written to the rules the command parses with,
    so that no option is missing from it and none it lists is gone."""

    @classmethod
    def setUpClass(cls):
        cls.rules = option_rules()
        cls.sections = manual_sections()

    def test_the_synopsis_shows_each_subcommands_options(self):
        synopsis = "\n".join(self.sections["SYNOPSIS"])
        blocks = re.split(r"^\.br$", synopsis, flags=re.M)
        for subcommand, options in self.rules.items():
            if subcommand == "*":
                continue
            with self.subTest(subcommand=subcommand):
                (block,) = [b for b in blocks if re.search(rf"^\.B solvane {subcommand}$", b, re.M)]
                named = {"--" + name.replace("\\-", "-") for name in roff_options([block])}
                self.assertEqual(named, set(options))

    def test_each_option_has_an_entry_where_its_subcommand_is_told(self):
        # A subcommand's section lists its options; one it shares with
        # another (wait's --offset is next's) may be listed there instead.
        for subcommand, options in self.rules.items():
            if subcommand == "*":
                self.assertEqual(listed_options(self.sections["OPTIONS"]) - {"--version"},
                                 set(options))
                continue
            listed = listed_options(self.sections[subcommand])
            with self.subTest(subcommand=subcommand):
                self.assertEqual(listed - set(options), set(), "listed but not taken")
                for option, rule in options.items():
                    if option in listed:
                        continue
                    sharing = [other for other, its in self.rules.items()
                               if other not in ("*", subcommand) and its.get(option) == rule
                               and option in listed_options(self.sections[other])]
                    self.assertTrue(sharing, f"{option} has no entry")


class Completion(unittest.TestCase):
    SCRIPT = r"""
source /usr/share/bash-completion/bash_completion
source "$COMPLETION"
COMP_WORDS=("$@"); COMP_CWORD=$(( $# - 1 )); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
_solvane solvane "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"
printf '%s\n' "${COMPREPLY[@]}"
"""

    def complete(self, *words):
        environment = dict(os.environ, TZ="UTC",
                           COMPLETION=os.path.join(os.path.dirname(MANUAL),
                                                   "solvane.bash-completion"),
                           PATH=os.path.dirname(os.path.abspath(PROGRAM)) + os.pathsep
                           + os.environ.get("PATH", ""))
        result = subprocess.run(["bash", "-c", self.SCRIPT, "complete", "solvane", *words],
                                capture_output=True, text=True, env=environment, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        return set(result.stdout.split())

    def test_from_the_commands_own_help(self):
        self.assertEqual(self.complete(""),
                         {"day", "now", "next", "wait", "run", "watch", "state", "is", "zone",
                          "places", "geolocation", "calendar", "chart"})
        self.assertEqual(self.complete("next", "su"), {"sunrise", "sunset"})
        self.assertEqual(self.complete("wait", "solar"), {"solar-noon", "solar-midnight"})
        self.assertEqual(self.complete("is", "d"), {"day", "dark"})
        self.assertEqual(self.complete("wait", "--r"), {"--rising", "--run-missed"})
        self.assertEqual(self.complete("next", "sunset", "--format", ""), {"epoch", "rfc3339"})
        self.assertIn("Europe/Paris", self.complete("--zone", "Europe/P"))
        self.assertIn("--version", self.complete("--"))
        # run: its EVENT, and after "--" a command line of its own.
        self.assertEqual(self.complete("run", "sunr"), {"sunrise"})
        self.assertIn("true", self.complete("run", "sunset", "--", "tru"))
        self.assertEqual(self.complete("run", "sunset", "--", "--zo"), set())
        # watch: the events of --light and --dark, and its COMMAND after "--".
        self.assertEqual(self.complete("watch", "--light", "civil-d"),
                         {"civil-dawn", "civil-dusk"})
        self.assertEqual(self.complete("state", "--dark", "suns"), {"sunset"})
        self.assertIn("true", self.complete("watch", "--", "tru"))
        self.assertEqual(self.complete("watch", "--elevation", "3", "--", "--co"), set())

    def test_calendar_takes_the_suns_events_and_its_formats(self):
        # A comma-separated list: the item after the last comma, among every
        # event next takes (the moon's and the seasons' too).
        self.assertEqual(self.complete("calendar", "--events", "sunrise,su"),
                         {"sunrise,sunrise", "sunrise,sunset"})
        self.assertEqual(self.complete("calendar", "--events", "mo"), {"moonrise", "moonset"})
        self.assertEqual(self.complete("calendar", "--format", ""), {"ics", "csv", "json"})

    def test_every_option_that_takes_a_value_completes_its_value(self):
        # From the rules, so that a new option is completed as one: its
        # choices when it has some, never the subcommand's operands.
        special = {"--zone", "--events", "--output", "--light", "--dark"}
        for subcommand, options in option_rules().items():
            for option, (placeholder, choices) in options.items():
                if not placeholder or option in special:
                    continue
                words = [] if subcommand == "*" else [subcommand]
                with self.subTest(subcommand=subcommand, option=option):
                    self.assertEqual(self.complete(*words, option, ""), set(choices))


class Wait(unittest.TestCase):
    def test_waits_until_a_crossing_a_few_seconds_ahead(self):
        # A place on the equator where the sun is some 30 degrees up in the
        # morning (local solar time about 08:00), so that it rises fast:
        # the elevation it will have in 4 seconds is crossed then.
        start = time.time()
        utc_hours = datetime.datetime.fromtimestamp(start, datetime.timezone.utc).hour
        longitude = ((8 - utc_hours) * 15 + 180) % 360 - 180
        elevation = float(answers("position", 0, longitude, start + 4).split()[0])
        crossing = api_next((0, longitude), start, elevation, "rising")
        self.assertLess(abs(crossing - (start + 4)), 0.5)
        result = run("wait", "--elevation", repr(elevation), "--rising",
                     "--at", f"0,{longitude}", "--json", timeout=30)
        ended = time.time()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertLess(abs(ended - crossing), 1.0, (ended, crossing))
        self.assertGreaterEqual(ended, crossing)
        answer = json.loads(result.stdout)
        self.assertEqual(unix(answer["time"]), math.floor(crossing))
        self.assertFalse(answer["missed"])

    def test_run_runs_the_command_at_a_crossing_a_few_seconds_ahead(self):
        # As the wait above; the command's environment holds the event.
        import tempfile
        start = time.time()
        utc_hours = datetime.datetime.fromtimestamp(start, datetime.timezone.utc).hour
        longitude = ((8 - utc_hours) * 15 + 180) % 360 - 180
        elevation = float(answers("position", 0, longitude, start + 4).split()[0])
        crossing = api_next((0, longitude), start, elevation, "rising")
        with tempfile.TemporaryDirectory() as folder:
            seen = os.path.join(folder, "seen")
            result = run("run", "--elevation", repr(elevation), "--rising", "--count", "1",
                         "--at", f"0,{longitude}", "--", "sh", "-c",
                         'echo "$SOLVANE_EVENT $SOLVANE_TIME $SOLVANE_LATE_SECONDS" > "$0"',
                         seen, timeout=30)
            ended = time.time()
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual((result.stdout, result.stderr), ("", ""))
            self.assertGreaterEqual(ended, crossing)
            with open(seen, encoding="utf-8") as file:
                event, instant, late = file.read().split()
        self.assertEqual(event, "elevation")
        self.assertEqual(unix(instant), math.floor(crossing))
        self.assertEqual(late, "0")

    def test_run_refuses_what_can_never_work(self):
        # Exit 2, which the installed unit does not restart on.
        cases = [
            (["run", "sunset", "--zone", "Europe/Paris"], "COMMAND: missing"),
            (["run", "sunset", "--zone", "Europe/Paris", "--", "no-such-program-here"],
             'COMMAND: not an executable file, nor found on PATH: "no-such-program-here"'),
            (["run", "sunset", "--zone", "UTC", "--", "true"], "--zone: the zone UTC has no place"),
            (["run", "sunset", "sunrise", "--zone", "Europe/Paris", "--", "true"],
             "sunrise: unexpected argument"),
            (["run", "--zone", "Europe/Paris", "--", "true"], "EVENT: missing"),
            (["run", "sunset", "--count", "0", "--", "true"], '--count: not a number'),
            (["run", "sunset", "--json", "--", "true"], "--json: run prints nothing"),
        ]
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                result = run(*arguments, tz="Europe/Paris")
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(message, result.stderr)

    def test_a_signal_ends_it_at_once(self):
        environment = dict(os.environ, TZ="Europe/Paris")
        for signal_name in ("SIGINT", "SIGTERM"):
            with self.subTest(signal=signal_name):
                process = subprocess.Popen([PROGRAM, "wait", "solar-midnight"], env=environment,
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                time.sleep(0.3)
                number = getattr(__import__("signal"), signal_name)
                process.send_signal(number)
                stdout, _ = process.communicate(timeout=5)
                self.assertEqual(process.returncode, -number)
                self.assertEqual(stdout, b"")


@unittest.skipUnless(FAKETIME, "libfaketime is not installed")
class RunAndWaitFaults(unittest.TestCase):
    """wait and run on a clock libfaketime sets a moment before a Paris
    sunset, so that they wake within seconds."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        # The first sunset a day from now, as the clock will read it.
        self.sunset = paris_sunset_after(datetime.datetime(2026, 12, 22, 12, tzinfo=datetime.timezone.utc).timestamp())

    def start(self, *arguments, before=1.5, offset_file=None):
        # The place's options before the subcommand's: COMMAND ends the line.
        return subprocess.Popen([PROGRAM, *PARIS_AT, *arguments], text=True,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                env=dict(faked_clock(self.sunset - before, offset_file),
                                         TZ="Europe/Paris"))

    def test_a_grace_of_zero_and_the_lateness_to_the_millisecond(self):
        seen = os.path.join(self.folder, "seen")
        waits = self.start("wait", "sunset", "--grace", "0")
        runs = self.start("run", "sunset", "--grace", "0", "--count", "1", "--", "sh", "-c",
                          'echo "$SOLVANE_LATE_SECONDS" > "$0"', seen)
        # Stopped across the sunset, as by a suspend: woken 2 s late.
        stopped = self.start("wait", "sunset", "--grace", "1")
        time.sleep(0.5)
        stopped.send_signal(signal.SIGSTOP)
        time.sleep(3.5)
        stopped.send_signal(signal.SIGCONT)
        (waited, waits_told), (_, runs_told), (_, message) = (
            process.communicate(timeout=20) for process in (waits, runs, stopped))
        self.assertEqual(waits.returncode, 0, waits_told)
        self.assertEqual(unix(waited.strip()), math.floor(self.sunset))
        self.assertEqual(runs.returncode, 0, runs_told)
        with open(seen, encoding="utf-8") as file:
            self.assertEqual(file.read(), "0\n")
        self.assertEqual(stopped.returncode, 3)
        self.assertRegex(message, r"^solvane: missed sunset at 2026-12-22T16:56:\d\d\+01:00: woke "
                                  r"[234]\.\d{3} s late, more than the grace of 1 s")

    def test_every_occurrence_that_passes_while_the_command_runs(self):
        # The command's first run moves the clock on by 3 days and an hour:
        # the three sunsets it passed are each told as missed, or run with
        # --run-missed, in order; the status says so.
        sunsets = [self.sunset + 0.0]
        for _ in range(3):
            sunsets.append(paris_sunset_after(sunsets[-1] + 60))
        for run_missed in (False, True):
            with self.subTest(run_missed=run_missed):
                offsets = os.path.join(self.folder, f"offset-{run_missed}")
                seen = os.path.join(self.folder, f"seen-{run_missed}")
                hook = ('echo "$SOLVANE_TIME $SOLVANE_LATE_SECONDS" >> "$0"; '
                        'if [ ! -e "$0.moved" ]; then touch "$0.moved"; '
                        'echo "$(( $(cut -d. -f1 "$1") + 262800 ))" > "$1"; fi')
                process = self.start("run", "sunset", "--count", "4",
                                     *(["--run-missed"] if run_missed else []),
                                     "--", "sh", "-c", hook, seen, offsets, offset_file=offsets)
                _, stderr = process.communicate(timeout=30)
                with open(seen, encoding="utf-8") as file:
                    ran = [line.split() for line in file.read().splitlines()]
                if run_missed:
                    self.assertEqual(process.returncode, 0, stderr)
                    self.assertEqual([unix(when) for when, _ in ran],
                                     [math.floor(t) for t in sunsets])
                    # Each as late as the clock, 3 days and an hour on, ran past it.
                    for (_, late), sunset in zip(ran, sunsets):
                        moved = 0 if sunset == sunsets[0] else 262800
                        self.assertLess(abs(int(late) - (sunsets[0] + moved - sunset)), 10, ran)
                    self.assertEqual(stderr, "")
                else:
                    self.assertEqual(process.returncode, 3, stderr)
                    self.assertEqual([unix(when) for when, _ in ran], [math.floor(sunsets[0])])
                    missed = re.findall(r"^solvane: missed sunset at (\S+): woke \d+\.\d{3} s late",
                                        stderr, re.M)
                    self.assertEqual([unix(when) for when in missed],
                                     [math.floor(t) for t in sunsets[1:]], stderr)

    def test_count_status_when_the_command_fails(self):
        # A script without "#!" runs as sh runs it: its own status, 7.
        script = os.path.join(self.folder, "script")
        write_script(script, "exit 7\n")
        process = self.start("run", "sunset", "--count", "1", "--", script)
        _, stderr = process.communicate(timeout=20)
        self.assertEqual(process.returncode, 4, stderr)
        self.assertRegex(stderr, r"^solvane: the command for sunset at \S+ exited 7\n$")

    def test_a_clock_outside_the_supported_range_is_said(self):
        in2201 = datetime.datetime(2201, 1, 2, tzinfo=datetime.timezone.utc).timestamp()
        for arguments in (["wait", "sunset"], ["run", "sunset", "--", "true"], ["watch"],
                          ["state"]):
            with self.subTest(arguments=arguments):
                result = subprocess.run([PROGRAM, *PARIS_AT, *arguments], capture_output=True,
                                        text=True, env=faked_clock(in2201), timeout=20)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn("the clock reads an instant outside those solvane answers for, "
                              "1800-01-01T00:00:00Z to 2200-12-31T23:59:59Z", result.stderr)


class LightAndDark(unittest.TestCase):
    """solvane watch and solvane state, their hooks real /bin/sh scripts."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def hooks(self, config, state):
        folder = os.path.join(config, "solvane", "hooks", f"{state}.d")
        os.makedirs(folder, exist_ok=True)
        return folder

    @unittest.skipUnless(FAKETIME, "libfaketime is not installed")
    def test_the_state_at_start_runs_the_command_then_the_folders_hooks(self):
        evening = datetime.datetime(2026, 12, 22, 16, 30, tzinfo=datetime.timezone.utc).timestamp()
        sunset = paris_sunset_after(evening - 6 * 3600)
        sunrise = api_next(PARIS, evening, SUNRISE, "rising")
        log = os.path.join(self.folder, "log")
        record = f'echo "$0 $SOLVANE_STATE $SOLVANE_SINCE $SOLVANE_UNTIL $SOLVANE_LATE_SECONDS" >> {log}\n'
        home = os.path.join(self.folder, "home")
        # ~/.config when XDG_CONFIG_HOME is unset or not absolute, else it.
        for name, config, variables in (
                ("XDG_CONFIG_HOME", os.path.join(self.folder, "config"),
                 {"XDG_CONFIG_HOME": os.path.join(self.folder, "config")}),
                ("HOME", os.path.join(home, ".config"), {"XDG_CONFIG_HOME": "relative", "HOME": home})):
            with self.subTest(folder=name):
                dark = self.hooks(config, "dark")
                write_script(os.path.join(dark, "20-fails"), "#!/bin/sh\n" + record + "exit 3\n")
                write_script(os.path.join(dark, "10-no-interpreter-line"), record)
                write_script(os.path.join(dark, ".hidden"), "#!/bin/sh\n" + record)
                with open(os.path.join(dark, "30-not-executable"), "w", encoding="utf-8") as file:
                    file.write("#!/bin/sh\n" + record)
                write_script(os.path.join(self.hooks(config, "light"), "10"), "#!/bin/sh\n" + record)
                environment = dict(faked_clock(evening), TZ="Europe/Paris", **variables)
                result = subprocess.run([PROGRAM, "watch", "--count", "1", *PARIS_AT, "--", "sh", "-c",
                                         record, "command"], capture_output=True, text=True,
                                        env=environment, timeout=20)
                self.assertEqual(result.returncode, 4, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertRegex(result.stderr, r"^solvane: dark since \S+: the hook "
                                 + re.escape(os.path.join(dark, "20-fails")) + r" exited 3\n$")
                with open(log, encoding="utf-8") as file:
                    lines = [line.split() for line in file.read().splitlines()]
                os.remove(log)
                self.assertEqual([line[0] for line in lines],
                                 ["command", os.path.join(dark, "10-no-interpreter-line"),
                                  os.path.join(dark, "20-fails")])
                for _, state, since, until, late in lines:
                    self.assertEqual(state, "dark")
                    self.assertEqual(unix(since), math.floor(sunset))
                    self.assertEqual(unix(until), math.floor(sunrise))
                    self.assertLess(abs(int(late) - (evening - sunset)), 5)
        # state tells the same, at that instant.
        answer = json.loads(run("state", *PARIS_AT, "--time", "2026-12-22T17:30:00+01:00",
                                "--json").stdout)
        self.assertEqual((answer["state"], unix(answer["since"]), unix(answer["until"])),
                         ("dark", math.floor(sunset), math.floor(sunrise)))

    def test_a_change_a_few_seconds_ahead_and_one_found_on_waking(self):
        # As Wait's tests: a place on the equator with the sun some 30
        # degrees up and rising, light above the elevation it will have in
        # 5 seconds: dark at start, light at the crossing. One watch is
        # stopped across the crossing, as by a suspend, and finds it on
        # waking.
        start = time.time()
        utc_hours = datetime.datetime.fromtimestamp(start, datetime.timezone.utc).hour
        longitude = ((8 - utc_hours) * 15 + 180) % 360 - 180
        elevation = float(answers("position", 0, longitude, start + 5).split()[0])
        crossing = api_next((0, longitude), start, elevation, "rising")
        processes = {}
        for name in ("on time", "stopped"):
            log = os.path.join(self.folder, name)
            processes[name] = (log, subprocess.Popen(
                [PROGRAM, "watch", "--elevation", repr(elevation), "--count", "2", "--at",
                 f"0,{longitude}", "--zone", "UTC", "--", "sh", "-c",
                 'echo "$SOLVANE_STATE $SOLVANE_SINCE $SOLVANE_LATE_SECONDS" >> "$0"', log],
                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                env=dict(os.environ, XDG_CONFIG_HOME=self.folder)))
        log, stopped = processes["stopped"]
        wait_for_file(log)
        stopped.send_signal(signal.SIGSTOP)
        time.sleep(max(0, crossing + 2.5 - time.time()))
        stopped.send_signal(signal.SIGCONT)
        for name, (log, process) in processes.items():
            with self.subTest(watch=name):
                _, stderr = process.communicate(timeout=30)
                ended = time.time()
                self.assertEqual(process.returncode, 0, stderr)
                with open(log, encoding="utf-8") as file:
                    (first, *_), (state, since, late) = [line.split() for line in file]
                self.assertEqual(first, "dark")
                self.assertEqual((state, unix(since)), ("light", math.floor(crossing)))
                self.assertGreaterEqual(ended, crossing)
                if name == "on time":
                    self.assertEqual(late, "0")
                else:
                    self.assertGreaterEqual(int(late), 2)

    def test_a_signal_while_a_hook_runs_reaches_the_hook(self):
        # The hook, in a process group of its own, gets the signal solvane
        # got; solvane waits for it to end, or kills it after 5 seconds,
        # and ends by the signal. None of the hook's processes is left.
        cases = [("watch", "SIGTERM", "trap"), ("watch", "SIGINT", "trap"),
                 ("run", "SIGTERM", "trap"), ("watch", "SIGTERM", "ignore")]
        outcomes = {}

        def one(case):
            subcommand, signal_name, handling = case
            folder = os.path.join(self.folder, "-".join(case))
            os.makedirs(folder)
            pid_file, got = os.path.join(folder, "pid"), os.path.join(folder, "got")
            number = getattr(signal, signal_name)
            trap = (f"trap 'echo {signal_name[3:]} > {got}; exit 0' {signal_name[3:]}"
                    if handling == "trap" else f"trap '' {signal_name[3:]}")
            hook = f"{trap}; echo $$ > {pid_file}; while :; do sleep 0.1; done"
            # watch's hook runs at once; run's at a solar noon a second ahead.
            arguments = ["--elevation", "-90"] if subcommand == "watch" else ["solar-noon"]
            environment = dict(os.environ, XDG_CONFIG_HOME=folder)
            if subcommand == "run":
                if not FAKETIME:
                    return
                noon = api_day(PARIS, "Europe/Paris", "2026-12-22")["solar_noon"]
                environment = dict(faked_clock(noon - 1), XDG_CONFIG_HOME=folder)
            process = subprocess.Popen([PROGRAM, subcommand, *arguments, *PARIS_AT, "--", "sh",
                                        "-c", hook], env=environment, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            wait_for_file(pid_file)
            with open(pid_file, encoding="utf-8") as file:
                pid = int(file.read())
            sent = time.time()
            process.send_signal(number)
            process.wait(timeout=20)
            took = time.time() - sent
            gone = process_gone(pid)
            if not gone:
                os.kill(pid, signal.SIGKILL)  # this test's own orphan
            told = None
            if os.path.exists(got):
                with open(got, encoding="utf-8") as file:
                    told = file.read()
            outcomes[case] = (process.returncode, -number, took, gone, told)

        def recorded(case):
            try:
                one(case)
            except Exception as error:  # told below, in the test's own thread
                outcomes[case] = error

        threads = [threading.Thread(target=recorded, args=(case,)) for case in cases]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        for case in cases:
            if case[0] == "run" and not FAKETIME:
                continue
            with self.subTest(case=case):
                self.assertIn(case, outcomes)
                if isinstance(outcomes[case], Exception):
                    raise outcomes[case]
                status, expected, took, gone, got = outcomes[case]
                self.assertEqual(status, expected)
                self.assertTrue(gone, "the hook outlived solvane")
                if case[2] == "trap":
                    self.assertEqual(got, case[1][3:] + "\n")
                    self.assertLess(took, 3)
                else:
                    self.assertGreaterEqual(took, 5)
                    self.assertLess(took, 8)

    def test_a_jitter_moves_the_changes_as_it_moves_next(self):
        jitter = ["--jitter", "30m", *PARIS_AT]
        answer = json.loads(run("state", "--time", "2026-12-22T18:00:00+01:00", "--json",
                                *jitter).stdout)
        since = run("next", "sunset", "--after", "2026-12-22T12:00:00+01:00", *jitter).stdout
        until = run("next", "sunrise", "--after", "2026-12-22T18:00:00+01:00", *jitter).stdout
        self.assertEqual((answer["state"], answer["since"], answer["until"]),
                         ("dark", since.strip(), until.strip()))
        plain = json.loads(run("state", "--time", "2026-12-22T18:00:00+01:00", "--json",
                               *PARIS_AT).stdout)
        self.assertNotEqual(plain["since"], answer["since"])
        self.assertLessEqual(abs(unix(plain["since"]) - unix(answer["since"])), 1800)

    def test_state_and_watch_refuse_what_can_never_work(self):
        cases = [
            (["state", "--light", "dusk"], '--light: unknown event "dusk"'),
            (["state", "--light", "sunset"], "--light: the same event as --dark"),
            (["state", "--elevation", "3", "--dark", "civil-dusk"],
             "--dark: goes with --elevation"),
            (["state", "--elevation", "91"], '--elevation: not an elevation: "91"'),
            (["watch", "sunset"], "sunset: unexpected argument (COMMAND goes after --)"),
            (["watch", "--"], "COMMAND: missing after --"),
            (["watch", "--", "no-such-program-here"], "COMMAND: not an executable file"),
            (["watch", "--count", "0"], "--count: not a number of runs"),
            (["watch", "--json"], "--json: watch prints nothing"),
            (["watch", "--zone", "UTC"], "the zone UTC has no place"),
        ]
        for arguments, message in cases:
            with self.subTest(arguments=arguments):
                result = run(*arguments, tz="Europe/Paris")
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(message, result.stderr)

    @unittest.skipUnless(FAKETIME, "libfaketime is not installed")
    def test_the_dark_mode_pages_hooks_with_stub_commands(self):
        # The hooks of docs/dark-mode.md in both folders, each desktop
        # command a stub on PATH that logs how it was called.
        home = os.path.join(self.folder, "home")
        config = os.path.join(home, ".config")
        stubs = os.path.join(self.folder, "stubs")
        os.makedirs(stubs)
        log = os.path.join(self.folder, "log")
        for command in ("gsettings", "plasma-apply-colorscheme", "gammastep"):
            write_script(os.path.join(stubs, command), f'#!/bin/sh\necho "${{0##*/}} $*" >> {log}\n')
        examples = os.path.join(SOURCE_DIR, "examples", "dark-mode")
        for state in ("light", "dark"):
            for hook in sorted(os.listdir(examples)):
                shutil.copy(os.path.join(examples, hook), self.hooks(config, state))
        alacritty = os.path.join(config, "alacritty")
        os.makedirs(alacritty)
        expected = {
            "light": ["gammastep -x",
                      "gsettings set org.gnome.desktop.interface color-scheme default",
                      "plasma-apply-colorscheme BreezeLight"],
            "dark": ["gammastep -P -O 4000",
                     "gsettings set org.gnome.desktop.interface color-scheme prefer-dark",
                     "plasma-apply-colorscheme BreezeDark"],
        }
        for state, hour in (("light", 11), ("dark", 18)):
            with self.subTest(state=state):
                at = datetime.datetime(2026, 12, 22, hour, tzinfo=datetime.timezone.utc).timestamp()
                environment = dict(faked_clock(at), HOME=home, TZ="Europe/Paris",
                                   PATH=stubs + os.pathsep + os.environ["PATH"])
                environment.pop("XDG_CONFIG_HOME", None)
                result = subprocess.run([PROGRAM, "watch", "--count", "1", *PARIS_AT],
                                        capture_output=True, text=True, env=environment,
                                        timeout=20)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                with open(log, encoding="utf-8") as file:
                    self.assertEqual(file.read().splitlines(), expected[state])
                os.remove(log)
                self.assertEqual(os.readlink(os.path.join(alacritty, "colors.toml")),
                                 f"{state}.toml")


REFERENCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reference")
LYON = "45.7485,4.8467"


def run_with_config(text, *arguments, **options):
    """`arguments` run with a config file holding `text`; its path too."""
    folder = tempfile.mkdtemp()
    path = os.path.join(folder, "config")
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)
    environment = dict(os.environ, TZ=options.pop("tz", "UTC"), SOLVANE_CONFIG=path)
    result = subprocess.run([PROGRAM, *arguments], capture_output=True, text=True,
                            env=environment, timeout=60)
    return result, path


class ConfigFile(unittest.TestCase):
    AFTER = ("--after", "2026-06-28T00:00:00Z")

    def test_the_file_gives_the_place_and_the_command_line_overrides_it(self):
        # A place's name with a blank and a comma, which SOLVANE_OPTIONS
        # cannot carry; comments and blank lines between.
        text = "# my place\n\n  --at=Perth, AU  \n--offset=+01:00\n"
        given, _ = run_with_config(text, "next", "sunset", *self.AFTER, "--json")
        self.assertEqual(given.returncode, 0, given.stderr)
        same = run("next", "sunset", *self.AFTER, "--json", "--at", "Perth, AU", "--offset",
                   "+01:00")
        answer = json.loads(given.stdout)
        self.assertEqual(answer, json.loads(same.stdout))
        self.assertEqual(answer["zone"], "Australia/Perth")
        cases = [
            # An option of the command line's replaces the file's.
            (["--offset", "-00:10"], ["--at", "Perth, AU", "--offset", "-00:10"]),
            # A place given replaces the file's place whole: Tokyo is not
            # placed at Perth.
            (["--zone", "Asia/Tokyo"], ["--zone", "Asia/Tokyo", "--offset", "+01:00"]),
            (["--at", LYON], ["--at", LYON, "--offset", "+01:00"]),
            (["--zone-tab-point"], ["--zone-tab-point", "--offset", "+01:00"]),
        ]
        for line, alone in cases:
            with self.subTest(line=line):
                result, _ = run_with_config(text, "next", "sunset", *self.AFTER, *line,
                                            tz="Europe/Paris")
                expected = subprocess.run([PROGRAM, "next", "sunset", *self.AFTER, *alone],
                                          capture_output=True, text=True,
                                          env=dict(os.environ, TZ="Europe/Paris"))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, expected.stdout)

    def test_the_files_height_and_skyline_go_with_its_place(self):
        text = "--at=Perth, AU\n--height=500\n--horizon=2\n"
        cases = [
            ([], ["--at", "Perth, AU", "--height", "500", "--horizon", "2"]),
            (["--at", LYON], ["--at", LYON]),
            (["--at", LYON, "--height", "20"], ["--at", LYON, "--height", "20"]),
        ]
        for line, alone in cases:
            with self.subTest(line=line):
                result, _ = run_with_config(text, "next", "sunset", *self.AFTER, *line)
                expected = run("next", "sunset", *self.AFTER, *alone)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(expected.returncode, 0, expected.stderr)
                self.assertEqual(result.stdout, expected.stdout)

    def test_an_option_another_subcommand_takes_is_left_to_it(self):
        # --offset is next's: day, which takes none, runs as without it.
        text = "--at\nPerth, AU\n--offset=+01:00\n"
        day, path = run_with_config(text, "day", "--date", "2026-06-28", "--json")
        self.assertEqual(day.returncode, 0, day.stderr)
        (answer,) = json.loads(day.stdout)
        self.assertEqual(answer["location"]["source"], "config_at_place")
        text_day, path = run_with_config(text, "day", "--date", "2026-06-28")
        # The option's line (its value is on the next).
        self.assertIn("(in %s:1)" % path, text_day.stdout)
        geolocation, path = run_with_config(text, "geolocation")
        self.assertIn("named with --at (in %s:1)" % path, geolocation.stdout)
        zone, _ = run_with_config("--zone=Asia/Tokyo\n", "zone", "--json")
        self.assertTrue(json.loads(zone.stdout)[0]["config"].endswith("config:1"))
        operand, _ = run_with_config("--zone=Asia/Tokyo\n", "zone", "Europe/Paris", "--json")
        self.assertEqual([z["name"] for z in json.loads(operand.stdout)], ["Europe/Paris"])
        # An option applies to every subcommand that takes it: --format to
        # next's, geolocation's and calendar's alike.
        epoch, _ = run_with_config(text + "--format=epoch\n", "next", "sunset", *self.AFTER)
        self.assertRegex(epoch.stdout, r"^\d+\n$")
        refused, path = run_with_config(text + "--format=epoch\n", "geolocation")
        self.assertEqual(refused.returncode, 2)
        self.assertIn("%s:4: --format: unknown format" % path, refused.stderr)

    def test_a_bad_line_is_told_by_file_line_and_option(self):
        cases = [
            ("--at=Lyon\n\n--frobnicate\n", 3, "--frobnicate: unknown option"),
            ("Perth, AU\n", 1, "Perth, AU: not an option"),
            ("--json=yes\n", 1, "--json: takes no value"),
            ("# a place\n--at\n", 2, "--at: needs a value"),
            ("--at=Lyon\n--at=Paris\n", 2, "--at: given more than once"),
            ("--help\n", 1, "--help: not for a config file"),
            ("--output=sun.ics\n", 1, "--output: not for a config file"),
            # A value the subcommand refuses is told by its line too.
            ("# zone\n--zone=Nowhere/City\n", 2, "--zone: unknown time zone"),
            ("--offset=soon\n", 1, "--offset: not an offset"),
        ]
        for text, line, message in cases:
            with self.subTest(text=text):
                result, path = run_with_config(text, "next", "sunset", tz="Europe/Paris")
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn("solvane: %s:%d: %s" % (path, line, message), result.stderr)
                self.assertEqual(result.stdout, "")

    def test_which_file_is_read(self):
        folder = tempfile.mkdtemp()
        os.makedirs(os.path.join(folder, "solvane"))
        with open(os.path.join(folder, "solvane", "config"), "w", encoding="utf-8") as file:
            file.write("--at=Perth, AU\n")
        base = {k: v for k, v in os.environ.items() if k != "SOLVANE_CONFIG"}

        def zone_of(**environment):
            result = subprocess.run([PROGRAM, "next", "sunset", "--json", *self.AFTER],
                                    capture_output=True, text=True,
                                    env=dict(base, TZ="Europe/Paris", **environment))
            return result.returncode, json.loads(result.stdout)["zone"] if result.stdout else ""

        self.assertEqual(zone_of(XDG_CONFIG_HOME=folder), (0, "Australia/Perth"))
        self.assertEqual(zone_of(HOME=folder, XDG_CONFIG_HOME=""), (0, "Europe/Paris"))
        os.rename(os.path.join(folder, "solvane"), os.path.join(folder, ".config"))
        os.rename(os.path.join(folder, ".config"), os.path.join(folder, "solvane"))
        self.assertEqual(zone_of(XDG_CONFIG_HOME=folder, SOLVANE_CONFIG=""),
                         (0, "Europe/Paris"))
        # No default file is no error; a file named that is not there is.
        self.assertEqual(zone_of(XDG_CONFIG_HOME=os.path.join(folder, "none")),
                         (0, "Europe/Paris"))
        missing = os.path.join(folder, "missing")
        result = subprocess.run([PROGRAM, "next", "sunset"], capture_output=True, text=True,
                                env=dict(base, TZ="Europe/Paris", SOLVANE_CONFIG=missing))
        self.assertEqual(result.returncode, 2)
        self.assertIn("SOLVANE_CONFIG: cannot read", result.stderr)


def quarter_reference():
    """PyEphem's quarter instants in June and July 2026, by the name next
    takes: from tests/reference/moon_phase_days.csv."""
    quarters = {}
    with open(os.path.join(REFERENCE, "moon_phase_days.csv"), encoding="utf-8") as file:
        for line in file:
            if line.startswith(("#", "zone,")):
                continue
            zone, day, phase, when = line.strip().split(",")
            if zone == "Europe/Paris" and when and day >= "2026-06-16":
                quarters.setdefault(phase.replace("_", "-"), float(when))
    return quarters


class NewEvents(unittest.TestCase):
    AFTER = "2026-06-16T00:00:00Z"

    def test_next_answers_every_event_the_library_answers(self):
        # One table: the event, and its instant from an independent source
        # (PyEphem's quarters and seasons, the sun API for the blue hour).
        start = unix(self.AFTER)
        lyon = (45.7485, 4.8467)
        expected = {name: (when, 60) for name, when in quarter_reference().items()}
        expected["june-solstice"] = (1782030271.36, 60)  # tests/vectors/vectors.csv
        expected["blue-hour-end"] = (api_next(lyon, start, -4.0, "rising"), 1)
        expected["blue-hour-start"] = (api_next(lyon, start, -4.0, "setting"), 1)
        for event, (when, tolerance) in expected.items():
            with self.subTest(event=event):
                result = run("next", event, "--at", LYON, "--zone", "Europe/Paris",
                             "--after", self.AFTER, "--format", "epoch")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertLess(abs(int(result.stdout) - when), tolerance)

    def test_is_golden_hour_blue_hour_and_moon_up_turn_at_their_events(self):
        # One second either side of each crossing: the phase before and after.
        cases = [
            ("blue-hour-end", "blue-hour", "golden-hour"),
            ("blue-hour-start", "golden-hour", "blue-hour"),
            ("golden-hour-start", None, "golden-hour"),
            ("golden-hour-end", "golden-hour", None),
            ("moonrise", None, "moon-up"),
            ("moonset", "moon-up", None),
        ]
        for event, before, after in cases:
            with self.subTest(event=event):
                when = int(run("next", event, "--at", LYON, "--after", self.AFTER,
                               "--format", "epoch").stdout)
                for instant, phase in ((when - 1, before), (when + 2, after)):
                    for asked in ("golden-hour", "blue-hour", "moon-up"):
                        if asked.startswith("moon") != event.startswith("moon"):
                            continue
                        result = run("is", asked, "--at", LYON, "--time", f"@{instant}")
                        self.assertEqual(result.returncode, 0 if asked == phase else 1,
                                         (asked, instant, result.stderr))

    def test_now_gives_the_daylight_and_the_moon(self):
        place = (45.7485, 4.8467)
        start = unix("2026-06-30T21:00:00+02:00")
        for minutes in range(0, 91, 15):
            when = start + 60 * minutes
            elevation = float(answers("position", *place, when).split()[0])
            for transition, (low, high) in ((None, (-6.0, 3.0)), ("-4,6", (-4.0, 6.0))):
                with self.subTest(minutes=minutes, transition=transition):
                    extra = ["--transition", transition] if transition else []
                    result = run("now", "--at", LYON, "--time", f"@{when:.0f}", "--format",
                                 "daylight", *extra)
                    expected = min(1.0, max(0.0, (elevation - low) / (high - low)))
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertRegex(result.stdout, r"^[01]\.\d{4}\n$")
                    self.assertAlmostEqual(float(result.stdout), expected, delta=6e-5)
        answer = json.loads(run("now", "--at", LYON, "--time", "2026-06-30T03:00:00+02:00",
                                "--json").stdout)
        self.assertEqual(answer["daylight"], 0)
        self.assertEqual(set(answer["moon"]), {"elevation", "azimuth", "fraction", "phase"})
        self.assertGreater(answer["moon"]["fraction"], 0.99)
        for arguments in (["--transition", "3,-6"], ["--transition", "-6"],
                          ["--format", "daylight", "--json"], ["--format", "epoch"]):
            with self.subTest(arguments=arguments):
                self.assertEqual(run("now", "--at", LYON, *arguments).returncode, 2)


class DayMoonPhase(unittest.TestCase):
    def test_only_the_day_of_the_quarters_instant_carries_its_name(self):
        # Lyon's June 2026 against PyEphem's quarters: the full moon of
        # 2026-06-30 01:56 local time names that day alone, not the four
        # days whose noon moon is in the full octant.
        with open(os.path.join(REFERENCE, "moon_phase_days.csv"), encoding="utf-8") as file:
            rows = [line.strip().split(",") for line in file
                    if line.startswith("Europe/Paris,2026-06")]
        self.assertEqual(len(rows), 30)
        for _, day, phase, _ in rows:
            with self.subTest(day=day):
                result = run("day", "--zone", "Europe/Paris", "--at", LYON, "--date", day,
                             "--json")
                (answer,) = json.loads(result.stdout)
                self.assertEqual(answer["moon_phase"], phase.replace("_", "-"))
        full = [day for _, day, phase, _ in rows if phase == "full_moon"]
        self.assertEqual(full, ["2026-06-30"])
        text = run("day", "--zone", "Europe/Paris", "--at", LYON, "--date", "2026-06-29")
        self.assertIn("waxing-gibbous, 100% lit at noon", text.stdout)
        chart = run("chart", "--zone", "Europe/Paris", "--at", LYON, "--date", "2026-06-30")
        self.assertIn(">Moon: full moon</text>", chart.stdout)

    def test_a_noon_before_the_supported_years_has_no_lit_fraction(self):
        # 1800-01-01 at Apia, 12 h 33 min east of UTC: its noon is in 1799,
        # where the moon has no answer; neither text nor JSON prints nan.
        result = run("day", "--zone", "Pacific/Apia", "--date", "1800-01-01")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn("nan", result.stdout)
        self.assertIn("its lit fraction unknown (noon outside the supported years)", result.stdout)
        (answer,) = json.loads(run("day", "--zone", "Pacific/Apia", "--date", "1800-01-01",
                                   "--json").stdout)
        self.assertIsNone(answer["moon_fraction"])


class Jitter(unittest.TestCase):
    def calendar(self, *arguments):
        result = run("calendar", "--at", LYON, "--zone", "Europe/Paris", "--from", "2026-01-01",
                     "--days", "200", "--events", "sunset,full-moon", "--json", *arguments)
        self.assertEqual(result.returncode, 0, result.stderr)
        return {day["date"]: day for day in json.loads(result.stdout)["days"]}

    def test_within_its_bound_spread_over_it_and_the_same_in_every_run(self):
        plain, moved = self.calendar(), self.calendar("--jitter", "10m")
        self.assertEqual(moved, self.calendar("--jitter", "00:10:00"))
        shifts = [unix(moved[day]["sunset"]) - unix(plain[day]["sunset"]) for day in plain]
        self.assertLessEqual(max(map(abs, shifts)), 600)
        self.assertGreater(max(shifts), 400)
        self.assertLess(min(shifts), -400)
        self.assertGreater(len(set(shifts)), 150)  # a new amount each day
        moons = [day for day in moved if moved[day]["full_moon"]]
        self.assertEqual(moons, [day for day in plain if plain[day]["full_moon"]])
        # next gives the calendar's instant for the same event, day and place.
        for day in ("2026-01-15", "2026-03-29", "2026-06-21"):
            with self.subTest(day=day):
                result = run("next", "sunset", "--at", LYON, "--zone", "Europe/Paris",
                             "--after", f"{day}T12:00:00+00:00", "--jitter", "10m", "--json")
                answer = json.loads(result.stdout)
                self.assertEqual(answer["time"], moved[day]["sunset"])
                self.assertEqual(unix(answer["time"]) - unix(answer["event_time"]),
                                 answer["jitter_seconds"])
        self.assertEqual(run("next", "sunset", "--jitter", "13h").returncode, 2)

    def test_run_acts_at_the_instant_next_gives(self):
        # A crossing about eight seconds ahead (as Wait's), moved by up to 3 s.
        start = time.time()
        utc_hours = datetime.datetime.fromtimestamp(start, datetime.timezone.utc).hour
        longitude = ((8 - utc_hours) * 15 + 180) % 360 - 180
        elevation = float(answers("position", 0, longitude, start + 8).split()[0])
        schedule = ["--elevation", repr(elevation), "--rising", "--at", f"0,{longitude}",
                    "--jitter", "3"]
        planned = json.loads(run("next", *schedule, "--json").stdout)
        self.assertLessEqual(abs(planned["jitter_seconds"]), 3)
        with tempfile.TemporaryDirectory() as folder:
            seen = os.path.join(folder, "seen")
            result = run("run", *schedule, "--count", "1", "--", "sh", "-c",
                         'echo "$SOLVANE_TIME" > "$0"', seen, timeout=30)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(seen, encoding="utf-8") as file:
                self.assertEqual(unix(file.read().strip()), unix(planned["time"]))


class NewUserFaults(unittest.TestCase):
    def test_places_near_lists_the_nearest_and_a_search_that_finds_nothing_says_so(self):
        three = run("places", "--near", LYON, "--limit", "3")
        one = run("places", "--near", LYON)
        self.assertEqual(three.returncode, 0, three.stderr)
        lines = three.stdout.splitlines()
        self.assertEqual(len(lines), 3)
        self.assertEqual(one.stdout.splitlines(), lines[:1])
        self.assertTrue(all(line.split("\t")[4] == "Europe/Paris" for line in lines))
        nothing = run("places", "Xyzzyqwv")
        self.assertEqual((nothing.returncode, nothing.stdout), (1, ""))
        self.assertIn('no place named "Xyzzyqwv"', nothing.stderr)

    def test_geolocation_output_keeps_the_file_when_the_command_fails(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "geolocation")
            with open(path, "w", encoding="utf-8") as file:
                file.write("old\n")
            failed = run("geolocation", "--zone", "UTC", "--output", path)
            self.assertEqual(failed.returncode, 2)
            with open(path, encoding="utf-8") as file:
                self.assertEqual(file.read(), "old\n")
            written = run("geolocation", "--at", LYON, "--output", path)
            self.assertEqual((written.returncode, written.stdout), (0, ""))
            with open(path, encoding="utf-8") as file:
                self.assertEqual(file.read(), run("geolocation", "--at", LYON).stdout)


if __name__ == "__main__":
    unittest.main()
