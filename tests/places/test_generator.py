#!/usr/bin/python3
"""resources/generator/places.py on a small GeoNames dump of its own
(cities-fixture.txt), with the repository's zone.tab and backward.

    test_generator.py GENERATOR RESOURCES
"""
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
GENERATOR, RESOURCES = (Path(a) for a in sys.argv[1:3])


def run(out):
    subprocess.run([sys.executable, str(GENERATOR), "--cities", str(HERE / "cities-fixture.txt"),
                    "--source", "the tests' fixture", "--backward", str(RESOURCES / "backward"),
                    "--zone-tab", str(RESOURCES / "zone.tab"), "--out", str(out),
                    "--folding", str(out / "NameFolding.inc"), "--jobs", "2"],
                   check=True, stdout=subprocess.DEVNULL)


def rows(path):
    return [line.split("\t") for line in path.read_text(encoding="utf-8").splitlines()
            if not line.startswith("#")]


class Generator(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.out = Path(cls.folder.name)
        run(cls.out)
        cls.zones = {r[0]: [float(v) for v in r[1:]] for r in rows(cls.out / "zone-people.tab")}
        cls.places = rows(cls.out / "places.tab")

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_zone_figures(self):
        # zone: (latitude, longitude, people, radius, p50, p90, zone.tab p90), each
        # as (low, high).
        expected = {
            # A town and a village of 600 people: the point is the town's,
            # zone.tab's +4723+00832 a tenth of a minute off. The town's
            # section (Kreis 1, PPLX) is the town's people, counted once.
            "Europe/Zurich": [(47.36, 47.37), (8.54, 8.56), (342330, 342330), (0, 1), (0, 0),
                              (0, 0), (0.0, 0.5)],
            # Two equal towns 10 degrees apart on the equator: the midpoint,
            # 20 min of sun from each.
            "Africa/Nairobi": [(-0.5, 0.5), (36.5, 37.5), (200000, 200000), (550, 560),
                               (19, 21), (19, 21), (19, 24)],
            # Asia/Calcutta's people are Asia/Kolkata's. New Delhi's 6 % lie
            # beyond the p90, and the point stays in Kolkata rather than
            # moving towards them at the cost of everyone else.
            "Asia/Kolkata": [(22.5, 22.6), (88.3, 88.4), (4949189, 4949189), (0, 1), (0, 0),
                             (0, 0), (0, 0.5)],
            # 78 N: days without sunrise or sunset are skipped.
            "Arctic/Longyearbyen": [(78.22, 78.23), (15.64, 15.65), (2060, 2060), (0, 0), (0, 0),
                                    (0, 0), (1, 15)],
        }
        self.assertEqual(set(self.zones), set(expected) | {"America/Sao_Paulo"})
        for zone, bounds in expected.items():
            for value, (low, high) in zip(self.zones[zone], bounds):
                self.assertTrue(low <= value <= high, f"{zone}: {value} not in [{low}, {high}]")

    def test_places_shipped(self):
        # 1000 people or more, a known zone, most populous first; no city's
        # section.
        names = [p[0] for p in self.places]
        self.assertEqual(names, ["São Paulo", "Kolkata", "Zürich", "New Delhi", "West Town",
                                 "East Town", "Longyearbyen"])
        by_name = {p[0]: p for p in self.places}
        # A place names its zone, one of zone-people.tab's.
        self.assertEqual(by_name["Kolkata"][6], "Asia/Kolkata")
        self.assertTrue({p[6] for p in self.places} <= set(self.zones))
        # Each table states its number of records.
        for name, records in [("places.tab", self.places), ("zone-people.tab", self.zones)]:
            text = (self.out / name).read_text(encoding="utf-8")
            self.assertIn(f"\n# Records: {len(records)}\n", text, name)
        self.assertEqual(by_name["São Paulo"][1:6], ["Sao Paulo", "-23.5475", "-46.63611", "BR", "27"])
        self.assertEqual(by_name["Kolkata"][1], "")  # the same ASCII name is left out
        self.assertIn("CC BY 4.0", (self.out / "places.tab").read_text(encoding="utf-8"))
        folding = (self.out / "NameFolding.inc").read_text(encoding="utf-8")
        self.assertIn('{0x00E3, "a"},', folding)  # ã
        self.assertIn('{0x00DF, "ss"},', folding)  # ß
        self.assertIn('{0x0439, "и"},', folding)  # й, whose NFD is и and a mark
        marks = (self.out / "CombiningMarks.inc").read_text(encoding="utf-8")
        self.assertIn("{0x0300, 0x034E},", marks)  # the combining diacritical marks

    def test_the_index_holds_the_places(self):
        # places.bin: its header's counts, its records in places.tab's order.
        index = (self.out / "places.bin").read_bytes()
        self.assertEqual(index[:8], b"SOLVPLC1")
        header = struct.unpack_from("<16I", index, 8)
        version, count, keys, countries, zones, strings = header[:6]
        self.assertEqual((version, count, countries, zones), (1, len(self.places), 5, 5))
        # One key a place: each ASCII name folds as its name does.
        self.assertEqual(keys, len(self.places))
        self.assertEqual(header[13], len(index))
        for i, place in enumerate(self.places):
            at, name, ascii_name, division, _, country, zone, lat, lon, people = \
                struct.unpack_from("<IBBBB2sHiiI", index, header[6] + 24 * i)
            text = index[header[12] + at:header[12] + at + name].decode()
            self.assertEqual((text, country.decode(), lat / 1e5, lon / 1e5, people),
                             (place[0], place[4], float(place[2]), float(place[3]),
                              int(place[7])))

    def test_same_input_same_bytes(self):
        with tempfile.TemporaryDirectory() as again:
            run(Path(again))
            for name in ["places.tab", "places.bin", "zone-people.tab", "NameFolding.inc",
                         "CombiningMarks.inc"]:
                self.assertEqual((self.out / name).read_bytes(), (Path(again) / name).read_bytes())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
