"""Runs solvane-today as a user would and matches its output.

    python3 example_test.py PATH_TO_SOLVANE_TODAY
"""
import json
import os
import subprocess
import sys
import unittest

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "solvane-today"


def run(*arguments, tz="UTC"):
    environment = dict(os.environ, TZ=tz)
    return subprocess.run([PROGRAM, *arguments], capture_output=True, text=True,
                          env=environment, timeout=60)


class TextOutput(unittest.TestCase):
    # Dates in the past, so that no "now" line appears: the day is never
    # today. The times agree with PyEphem's to the second (floored).
    def test_listed_zone_on_a_fixed_date(self):
        result = run("Asia/Tokyo", "--date", "2025-12-22")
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
  solar noon         11:39:30 +0900  sun 30.91\u00b0 high
  golden hour begins 15:52:18 +0900  sun 6\u00b0 above the horizon
  sunset             16:31:49 +0900  upper edge on the horizon
  civil dusk         17:00:16 +0900  sun 6\u00b0 below the horizon
  nautical dusk      17:32:16 +0900  sun 12\u00b0 below the horizon
  astronomical dusk  18:03:24 +0900  sun 18\u00b0 below the horizon
  day length         9 h 44 min
  almanac            sunrise 06:51:40, sunset 16:26:56, dawn (7\u00b0 up) 07:32:30, dusk (7\u00b0 up) 15:46:07

""")

    def test_each_zone_is_its_own_day(self):
        result = run("America/New_York", "Europe/Paris", "--date", "2025-07-01")
        self.assertEqual(result.returncode, 0, result.stderr)
        blocks = result.stdout.split("\n\n")
        self.assertIn("America/New_York\n  country     US", blocks[0])
        self.assertIn("(UTC-04:00)", blocks[0])
        self.assertIn("  sunrise            05:28:46 -0400", blocks[0])
        self.assertIn("almanac            sunrise 05:33:33,", blocks[0])
        self.assertIn("Europe/Paris\n  country     FR", blocks[1])
        self.assertIn("  sunset             21:57:36 +0200", blocks[1])
        self.assertIn("sunset 21:51:23,", blocks[1])

    def test_a_day_that_is_today_tells_the_sun_now(self):
        result = run("Europe/Paris")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(
            result.stdout,
            r"\n  now                \d\d:\d\d:\d\d [+-]\d{4}  sun -?\d+\.\d\d\u00b0 high, "
            r"azimuth \d+\.\d\u00b0, (day|civil twilight|nautical twilight|"
            r"astronomical twilight|night); next (sunrise|sunset|civil dawn|civil dusk) "
            r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d\n")

    def test_old_names_and_links_resolve(self):
        result = run("US/Eastern", "--date", "2026-12-22")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stdout.startswith(
            "America/New_York (US/Eastern)\n"
            "  country     US, United States\n"
            "  location    40.7142\u00b0 N 74.0064\u00b0 W (+404251-0740023)\n"),
            result.stdout)
        self.assertIn("  sunrise            07:17:04 -0500", result.stdout)
        for zone, title, country in [
            ("Iceland", "Atlantic/Reykjavik (Iceland)", "IS, Iceland"),
            ("Asia/Calcutta", "Asia/Kolkata (Asia/Calcutta)", "IN, India"),
            ("Europe/Kiev", "Europe/Kyiv (Europe/Kiev)", "UA, Ukraine"),
        ]:
            with self.subTest(zone=zone):
                result = run(zone, "--date", "2026-12-22")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertTrue(result.stdout.startswith(f"{title}\n  country     {country}\n"),
                                result.stdout)
                self.assertIn("  sunset             ", result.stdout)

    def test_every_country_of_a_zone(self):
        result = run("Europe/Zurich", "--date", "2026-12-22")
        self.assertTrue(result.stdout.startswith(
            "Europe/Zurich\n  country     CH, Switzerland\n  countries   CH, DE, LI\n"),
            result.stdout)
        single = run("Asia/Kolkata", "--date", "2026-12-22")
        self.assertNotIn("countries", single.stdout)

    def test_unlisted_zones(self):
        for zone in ("UTC", "Etc/GMT-9", "Factory", "CET"):
            with self.subTest(zone=zone):
                result = run(zone, "--date", "2026-12-22")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(f"  country     none: {zone} is not listed in the zone table\n",
                              result.stdout)
                self.assertIn("  location    none\n", result.stdout)
                self.assertIn("  sun         none: no location for this zone\n", result.stdout)

    def test_days_without_a_crossing_are_told_in_words(self):
        night = run("Arctic/Longyearbyen", "--date", "2025-12-22")
        self.assertIn("  sunrise, sunset: none, polar night, the sun stays down\n", night.stdout)
        self.assertIn("  civil dawn, civil dusk: none, the sun stays more than 6\u00b0 below "
                      "the horizon\n", night.stdout)
        self.assertIn("  nautical dawn      10:41:36 +0100", night.stdout)
        self.assertIn("  day length         0 h 00 min\n", night.stdout)
        self.assertIn("sunrise none, sunset none,", night.stdout)
        day = run("Arctic/Longyearbyen", "--date", "2025-06-21")
        self.assertIn("  sunrise, sunset: none, polar day, the sun stays up\n", day.stdout)
        self.assertIn("  civil dawn, civil dusk: none, the sun does not reach 6\u00b0 below "
                      "the horizon: no night\n", day.stdout)
        self.assertIn("  day length         24 h 00 min\n", day.stdout)
        self.assertNotIn("zenith", day.stdout)

    def test_a_polar_edge_day_with_one_crossing(self):
        # Longyearbyen, 18 April 2025: the sun rises at 01:50 and does not set
        # again until August.
        result = run("Arctic/Longyearbyen", "--date", "2025-04-18")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("  sunrise            01:50:12 +0200  upper edge on the horizon\n",
                      result.stdout)
        self.assertIn("  sunset: none in this day\n", result.stdout)

    def test_system_zone_when_none_is_given(self):
        result = run("--date", "2026-12-22", tz="Europe/Paris")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stdout.startswith("Europe/Paris\n  country     FR, France\n"))

    def test_system_zone_named_by_a_link(self):
        result = run("--date", "2026-12-22", tz="US/Eastern")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stdout.startswith(
            "America/New_York (US/Eastern)\n  country     US, United States\n"), result.stdout)

    def test_errors(self):
        for arguments, message in [
            (["Not/AZone"], 'unknown time zone "Not/AZone"'),
            (["../../etc/passwd"], 'unknown time zone "../../etc/passwd"'),
            (["Asia/Tokyo", "--date", "2026-02-30"], 'not a date: "2026-02-30"'),
            (["--date", "22.12.2026"], 'not a date: "22.12.2026"'),
            (["--date"], "--date needs a date"),
            (["--frobnicate"], "unknown option --frobnicate"),
        ]:
            with self.subTest(arguments=arguments):
                result = run(*arguments)
                self.assertNotEqual(result.returncode, 0)
                self.assertEqual(result.stdout, "")
                self.assertIn(message, result.stderr)
                self.assertIn("usage: solvane-today", result.stderr)

    def test_help(self):
        result = run("--help")
        self.assertEqual(result.returncode, 0)
        self.assertIn("usage: solvane-today [ZONE ...] [--date YYYY-MM-DD] [--json]",
                      result.stdout)


class JsonOutput(unittest.TestCase):
    def test_a_link_keeps_its_name(self):
        result = run("--json", "Iceland", "--date", "2026-12-22")
        self.assertEqual(result.returncode, 0, result.stderr)
        (iceland,) = json.loads(result.stdout)
        self.assertEqual(iceland["zone"], "Iceland")
        self.assertEqual(iceland["listedZone"], "Atlantic/Reykjavik")
        self.assertEqual(iceland["country"], "IS")
        self.assertEqual(iceland["location"]["iso6709"], "+6409-02151")

    def test_parses_back(self):
        result = run("--json", "Asia/Tokyo", "UTC", "Arctic/Longyearbyen",
                     "--date", "2025-12-22")
        self.assertEqual(result.returncode, 0, result.stderr)
        tokyo, utc, svalbard = json.loads(result.stdout)
        self.assertEqual(tokyo["zone"], "Asia/Tokyo")
        self.assertEqual(tokyo["listedZone"], "Asia/Tokyo")
        self.assertEqual(tokyo["country"], "JP")
        self.assertEqual(tokyo["countryName"], "Japan")
        self.assertEqual(tokyo["countries"], ["JP", "AU"])
        self.assertEqual(tokyo["location"]["iso6709"], "+353916+1394441")
        self.assertAlmostEqual(tokyo["location"]["latitude"], 35.654444, places=5)
        self.assertEqual(tokyo["date"], "2025-12-22")
        self.assertEqual(tokyo["utcOffset"], "+09:00")
        sun = tokyo["sun"]
        self.assertEqual(sun["dayStart"], "2025-12-22T00:00:00+09:00")
        self.assertEqual(sun["dayEnd"], "2025-12-23T00:00:00+09:00")
        self.assertEqual(sun["sunrise"], {"rising": "2025-12-22T06:47:12+09:00",
                                          "setting": "2025-12-22T16:31:49+09:00",
                                          "state": "crosses"})
        self.assertEqual(sun["civilTwilight"]["rising"], "2025-12-22T06:18:44+09:00")
        self.assertEqual(sun["solarNoon"], "2025-12-22T11:39:30+09:00")
        self.assertAlmostEqual(sun["noonElevation"], 30.91, places=2)
        self.assertEqual(sun["daylightSeconds"] // 60, 9 * 60 + 44)
        self.assertIsNone(tokyo["now"])
        self.assertEqual(tokyo["almanac"]["sunriseDate"], "2025-12-22T06:51:40+09:00")
        self.assertEqual(tokyo["almanac"]["sunsetDate"], "2025-12-22T16:26:56+09:00")
        self.assertEqual(utc["listedZone"], None)
        self.assertEqual(utc["country"], None)
        self.assertEqual(utc["countries"], [])
        self.assertEqual(utc["location"], None)
        self.assertEqual(utc["sun"], None)
        self.assertEqual(utc["almanac"], None)
        self.assertEqual(svalbard["sun"]["sunrise"],
                         {"rising": None, "setting": None, "state": "alwaysBelow"})
        self.assertEqual(svalbard["sun"]["nauticalTwilight"]["state"], "crosses")
        self.assertEqual(svalbard["sun"]["daylightSeconds"], 0)
        self.assertEqual(set(svalbard["almanac"].values()), {None})

    def test_now_when_the_day_is_today(self):
        result = run("--json", "Europe/Paris")
        self.assertEqual(result.returncode, 0, result.stderr)
        (paris,) = json.loads(result.stdout)
        now = paris["now"]
        self.assertTrue(-90 <= now["elevation"] <= 90)
        self.assertTrue(0 <= now["azimuth"] < 360)
        self.assertIn(now["phase"], ["day", "civil twilight", "nautical twilight",
                                     "astronomical twilight", "night"])
        self.assertIn(now["next"]["what"], ["sunrise", "sunset", "civil dawn", "civil dusk"])


if __name__ == "__main__":
    unittest.main()
