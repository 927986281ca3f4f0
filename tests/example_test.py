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
    def test_listed_zone_on_a_fixed_date(self):
        result = run("Asia/Tokyo", "--date", "2026-12-22")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, """\
Asia/Tokyo
  country     JP, Japan
  countries   JP, AU
  location    35.6544\u00b0 N 139.7447\u00b0 E (+353916+1394441)
  date        2026-12-22 (UTC+09:00)
  civil dawn  06:18:31 +0900   sun 6\u00b0 below the horizon
  sunrise     06:51:40 +0900   sun's centre on the horizon
  7\u00b0 up       07:32:30 +0900   sun 7\u00b0 above the horizon, rising (dawnDate)
  7\u00b0 up       15:46:07 +0900   sun 7\u00b0 above the horizon, setting (duskDate)
  sunset      16:26:56 +0900   sun's centre on the horizon
  civil dusk  17:00:05 +0900   sun 6\u00b0 below the horizon
  day length  9 h 35 min

""")

    def test_each_zone_is_its_own_day(self):
        result = run("America/New_York", "Europe/Paris", "--date", "2026-07-01")
        self.assertEqual(result.returncode, 0, result.stderr)
        blocks = result.stdout.split("\n\n")
        self.assertIn("America/New_York\n  country     US", blocks[0])
        self.assertIn("(UTC-04:00)", blocks[0])
        self.assertIn("  sunrise     05:33:33 -0400", blocks[0])
        self.assertIn("Europe/Paris\n  country     FR", blocks[1])
        self.assertIn("  sunset      21:51:23 +0200", blocks[1])
        self.assertIn("+0200", blocks[1])

    def test_old_names_and_links_resolve(self):
        result = run("US/Eastern", "--date", "2026-12-22")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stdout.startswith(
            "America/New_York (US/Eastern)\n"
            "  country     US, United States\n"
            "  location    40.7142\u00b0 N 74.0064\u00b0 W (+404251-0740023)\n"),
            result.stdout)
        self.assertIn("  sunrise     07:22:07 -0500", result.stdout)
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
                self.assertIn("  sunset      ", result.stdout)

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

    def test_polar_night_and_day(self):
        night = run("Arctic/Longyearbyen", "--date", "2026-12-22")
        self.assertIn("  sunrise     none", night.stdout)
        self.assertIn("  day length  none: polar night, the sun stays down", night.stdout)
        day = run("Arctic/Longyearbyen", "--date", "2026-06-21")
        self.assertIn("  sunset      none", day.stdout)
        self.assertIn("  day length  none: polar day, the sun stays up", day.stdout)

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
                     "--date", "2026-12-22")
        self.assertEqual(result.returncode, 0, result.stderr)
        tokyo, utc, svalbard = json.loads(result.stdout)
        self.assertEqual(tokyo["zone"], "Asia/Tokyo")
        self.assertEqual(tokyo["listedZone"], "Asia/Tokyo")
        self.assertEqual(tokyo["country"], "JP")
        self.assertEqual(tokyo["countryName"], "Japan")
        self.assertEqual(tokyo["countries"], ["JP", "AU"])
        self.assertEqual(tokyo["location"]["iso6709"], "+353916+1394441")
        self.assertAlmostEqual(tokyo["location"]["latitude"], 35.654444, places=5)
        self.assertEqual(tokyo["date"], "2026-12-22")
        self.assertEqual(tokyo["utcOffset"], "+09:00")
        self.assertEqual(tokyo["events"]["sunrise"], "2026-12-22T06:51:40+09:00")
        self.assertEqual(tokyo["events"]["sunset"], "2026-12-22T16:26:56+09:00")
        self.assertEqual(tokyo["dayLengthSeconds"], 9 * 3600 + 35 * 60 + 16)
        self.assertIsNone(tokyo["polar"])
        self.assertEqual(utc["listedZone"], None)
        self.assertEqual(utc["country"], None)
        self.assertEqual(utc["countries"], [])
        self.assertEqual(utc["location"], None)
        self.assertEqual(utc["events"], None)
        self.assertEqual(svalbard["polar"], "night")
        self.assertEqual(set(svalbard["events"].values()), {None})


if __name__ == "__main__":
    unittest.main()
