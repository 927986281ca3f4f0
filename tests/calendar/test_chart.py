"""`solvane chart` run as a process, its SVG rendered by a real renderer
(rsvg-convert, Debian's librsvg2-bin) and the pixels of the picture checked
against the sun API's phase of the day at that place and instant.

The plot's place in the picture is read from the SVG (its rect "plot"), the
colours of the phases from the legend's swatches as rendered: the test
checks that the picture shows at each point the phase the legend names."""

import datetime as dt
import os
import shutil
import subprocess
import xml.etree.ElementTree as ElementTree
from zoneinfo import ZoneInfo

import pytest

import solvane
from command import run
from png_pixels import Image

SVG = "{http://www.w3.org/2000/svg}"
RSVG_CONVERT = os.environ.get("RSVG_CONVERT") or shutil.which("rsvg-convert") or "rsvg-convert"
SWATCHES = {
    solvane.SunPhase.DAY: "legend-day",
    solvane.SunPhase.CIVIL_TWILIGHT: "legend-civil",
    solvane.SunPhase.NAUTICAL_TWILIGHT: "legend-nautical",
    solvane.SunPhase.ASTRONOMICAL_TWILIGHT: "legend-astronomical",
    solvane.SunPhase.NIGHT: "legend-night",
}


class Chart:
    """A chart as written and as rendered."""

    def __init__(self, tmp_path, name, *arguments):
        svg = tmp_path / f"{name}.svg"
        run("chart", *arguments, "--output", str(svg))
        self.text = svg.read_text(encoding="utf-8")
        self.root = ElementTree.fromstring(self.text)
        png = tmp_path / f"{name}.png"
        subprocess.run([RSVG_CONVERT, "--format", "png", "--output", str(png), str(svg)],
                       check=True, timeout=60)
        self.image = Image(png)
        assert (self.image.width, self.image.height) == (int(self.root.get("width")),
                                                        int(self.root.get("height")))
        self.plot = self.rect("plot")
        self.colours = {phase: self.centre_pixel(self.rect(swatch))
                        for phase, swatch in SWATCHES.items()}
        assert len(set(self.colours.values())) == 5, self.colours

    def rect(self, identifier):
        element = self.root.find(f".//{SVG}rect[@id='{identifier}']")
        assert element is not None, identifier
        return {key: float(element.get(key)) for key in ("x", "y", "width", "height")}

    def centre_pixel(self, rect):
        return self.image.pixel(rect["x"] + rect["width"] / 2, rect["y"] + rect["height"] / 2)

    def texts(self):
        return ["".join(element.itertext()) for element in self.root.iter(f"{SVG}text")]


def local_instant(day, hours, zone):
    return dt.datetime.combine(day, dt.time()).replace(tzinfo=ZoneInfo(zone)) + \
        dt.timedelta(hours=hours)


class YearChart(Chart):
    def __init__(self, tmp_path, zone, year, *more):
        super().__init__(tmp_path, f"year-{zone.replace('/', '-')}", "--zone", zone,
                         "--year", str(year), "--today", "none", *more)
        self.first = dt.date(year, 1, 1)
        self.days = (dt.date(year + 1, 1, 1) - self.first).days

    def colour_at(self, day, clock_hours):
        """The pixel of `day`'s column at that local clock time."""
        plot = self.plot
        x = plot["x"] + ((day - self.first).days + 0.5) * plot["width"] / self.days
        y = plot["y"] + plot["height"] * (1 - clock_hours / 24)
        return self.image.pixel(x, y)


@pytest.fixture(scope="module")
def tmp(tmp_path_factory):
    return tmp_path_factory.mktemp("charts")


@pytest.fixture(scope="module")
def oslo(tmp):
    return YearChart(tmp, "Europe/Oslo", 2026)


@pytest.fixture(scope="module")
def longyearbyen(tmp):
    return YearChart(tmp, "Arctic/Longyearbyen", 2026)


@pytest.fixture(scope="module")
def paris(tmp):
    return YearChart(tmp, "Europe/Paris", 2026)


def phase(zone, when):
    location = solvane.zone_location(zone)
    return solvane.sun_phase(location.latitude, location.longitude, when)


def test_noon_at_midsummer_in_oslo_is_day(oslo):
    assert oslo.colour_at(dt.date(2026, 6, 21), 12) == oslo.colours[solvane.SunPhase.DAY]


def test_noon_at_midwinter_in_longyearbyen_is_twilight_or_night(longyearbyen):
    colour = longyearbyen.colour_at(dt.date(2026, 12, 21), 12)
    dark = {longyearbyen.colours[p] for p in SWATCHES if p != solvane.SunPhase.DAY
            and p != solvane.SunPhase.CIVIL_TWILIGHT}
    # The sun stays 11.6 degrees below the horizon at noon: nautical twilight.
    assert colour in dark
    assert colour == longyearbyen.colours[phase("Arctic/Longyearbyen",
                                                local_instant(dt.date(2026, 12, 21), 12,
                                                              "Arctic/Longyearbyen"))]


def test_three_in_the_morning_of_new_year_in_paris_is_night(paris):
    assert paris.colour_at(dt.date(2026, 1, 1), 3) == paris.colours[solvane.SunPhase.NIGHT]


@pytest.mark.parametrize("fixture, zone", [("oslo", "Europe/Oslo"),
                                           ("longyearbyen", "Arctic/Longyearbyen"),
                                           ("paris", "Europe/Paris")])
def test_the_picture_shows_the_sun_apis_phase_across_the_year(fixture, zone, request):
    chart = request.getfixturevalue(fixture)
    checked = 0
    for day_index in range(3, chart.days, 11):
        day = chart.first + dt.timedelta(days=day_index)
        for quarter in range(1, 96, 3):
            hours = quarter / 4
            when = local_instant(day, hours, zone)
            # Away from the edges of a band (one pixel is three minutes) and
            # from the sunrise and sunset lines on them.
            margin = dt.timedelta(minutes=12)
            if len({phase(zone, when + d) for d in (-margin, dt.timedelta(0), margin)}) > 1:
                continue
            assert chart.colour_at(day, hours) == chart.colours[phase(zone, when)], (day, hours)
            checked += 1
    assert checked > 800


@pytest.mark.parametrize("change", [dt.date(2026, 3, 29), dt.date(2026, 10, 25)])
def test_the_clock_change_steps_on_its_day(paris, change):
    # Between the local clock times of sunrise the day before the change and
    # on its day, about an hour apart: day on one of them, not on the
    # other, and on each the phase the API gives at that clock time.
    zone = "Europe/Paris"
    location = solvane.zone_location(zone)
    before = change - dt.timedelta(days=1)
    clocks = []
    for day in (before, change):
        sunrise = solvane.sun_day(location.latitude, location.longitude, day, zone).sunrise.rising
        local = sunrise.astimezone(ZoneInfo(zone))
        clocks.append(local.hour + local.minute / 60)
    assert abs(clocks[1] - clocks[0]) > 0.9  # the step: about an hour

    def steady(day, hours):  # the same phase 6 minutes (two pixels) either side
        return len({phase(zone, local_instant(day, hours + d, zone)) for d in (-0.1, 0, 0.1)}) == 1

    low, high = sorted(clocks)
    middle = next(low + k / 12 for k in range(2, 12)
                  if steady(before, low + k / 12) and steady(change, low + k / 12))
    assert middle < high
    shown = [paris.colour_at(day, middle) for day in (before, change)]
    day_colour = paris.colours[solvane.SunPhase.DAY]
    assert (shown[0] == day_colour) != (shown[1] == day_colour)
    for day, colour in zip((before, change), shown):
        assert colour == paris.colours[phase(zone, local_instant(day, middle, zone))]
    # The change is marked above its day, with the new offset.
    assert f"{change.isoformat()[5:]} UTC{'+02:00' if change.month == 3 else '+01:00'}" in \
        paris.texts()


def test_polar_day_and_night_are_whole_columns(longyearbyen):
    for day, phase_expected in [(dt.date(2026, 6, 21), solvane.SunPhase.DAY),
                                (dt.date(2026, 12, 21), None)]:
        colours = {longyearbyen.colour_at(day, hour + 0.5) for hour in range(24)}
        if phase_expected:
            assert colours == {longyearbyen.colours[phase_expected]}
        else:
            assert longyearbyen.colours[solvane.SunPhase.DAY] not in colours


def test_valid_self_contained_svg_with_text_as_text(longyearbyen):
    root = longyearbyen.root
    assert root.tag == f"{SVG}svg" and root.get("version") == "1.1"
    for element in root.iter():
        assert element.tag.startswith(SVG), element.tag
        assert element.tag not in (f"{SVG}script", f"{SVG}image", f"{SVG}style",
                                   f"{SVG}foreignObject")
        for key, value in element.attrib.items():
            assert "href" not in key and "url(" not in value, (element.tag, key)
        if element.get("font-family"):
            assert element.get("font-family") in ("sans-serif", "serif", "monospace")
    texts = longyearbyen.texts()
    # The title names the place (the text escaped: "Svalbard & Jan Mayen"),
    # the zone and the year; the legend the phases.
    assert any("Longyearbyen" in t and "2026" in t and "&" in t for t in texts)
    assert any("Arctic/Longyearbyen" in t for t in texts)
    assert {"Day", "Civil twilight", "Nautical twilight", "Astronomical twilight",
            "Night"} <= set(texts)
    assert {"Jan", "Jun", "Dec"} <= set(texts)


def test_today_is_marked_only_within_the_year(tmp):
    marked = Chart(tmp, "marked", "--zone", "Europe/Oslo", "--year", "2026",
                   "--today", "2026-05-17")
    assert "today 2026-05-17" in marked.texts()
    outside = Chart(tmp, "outside", "--zone", "Europe/Oslo", "--year", "2026",
                    "--today", "2027-05-17")
    assert not any(t.startswith("today") for t in outside.texts())


def test_the_day_chart_labels_the_apis_crossings_and_shows_its_phases(tmp):
    zone, day = "Europe/Oslo", dt.date(2026, 6, 21)
    chart = Chart(tmp, "day", "--zone", zone, "--date", day.isoformat())
    location = solvane.zone_location(zone)
    sun = solvane.sun_day(location.latitude, location.longitude, day, zone)
    labels = set(chart.texts())
    for name, when in [("Sunrise", sun.sunrise.rising), ("Sunset", sun.sunrise.setting),
                       ("Civil dawn", sun.civil_twilight.rising),
                       ("Civil dusk", sun.civil_twilight.setting)]:
        assert f"{name} {when.astimezone(ZoneInfo(zone)).strftime('%H:%M')}" in labels
    noon = sun.solar_noon.astimezone(ZoneInfo(zone))
    assert f"Solar noon {noon.strftime('%H:%M')}, {sun.noon_elevation:.1f}\u00b0" in labels
    # Midsummer in Oslo: nautical twilight at most, no astronomical night.
    assert not any(t.startswith(("Astronomical dawn", "Astronomical dusk")) for t in labels)

    # The bands by the clock, sampled low in the plot, below the curve.
    plot = chart.plot
    for hours in (1.0, 3.0, 12.0, 23.5):
        when = local_instant(day, hours, zone)
        x = plot["x"] + plot["width"] * hours / 24
        y = plot["y"] + plot["height"] - 8
        assert chart.image.pixel(x, y) == chart.colours[phase(zone, when)], hours


def elevation_lines(chart):
    """The curve's polylines: each a list of (x, y) points and whether dashed."""
    lines = []
    for element in chart.root.iter(f"{SVG}polyline"):
        if element.get("id") == "elevation":
            points = [tuple(map(float, p.split(","))) for p in element.get("points").split()]
            lines.append((points, element.get("stroke-dasharray") is not None))
    return lines


@pytest.mark.parametrize("date, skipped", [("2026-03-29", True), ("2026-10-25", False)])
def test_the_day_chart_breaks_the_curve_where_the_clock_changes(tmp, date, skipped):
    # Paris: 02:00 -> 03:00 on 29 March, 03:00 -> 02:00 on 25 October.
    chart = Chart(tmp, f"change-{date}", "--zone", "Europe/Paris", "--date", date)
    plot = chart.plot
    def x_of(hours):
        return plot["x"] + plot["width"] * hours / 24
    step = plot["width"] / (24 * 12)  # 5 minutes
    lines = elevation_lines(chart)
    # No stretch of the curve crosses more than a sampling step of the clock:
    # the curve does not draw the skipped hour as a plateau.
    for points, _ in lines:
        for (x0, _), (x1, _) in zip(points, points[1:]):
            assert abs(x1 - x0) <= step + 0.15, (x0, x1)
    starts = sorted(round(points[0][0], 1) for points, _ in lines)
    ends = sorted(round(points[-1][0], 1) for points, _ in lines)
    shade = chart.root.find(f".//{SVG}rect[@class='clock-change']")
    assert shade is not None
    assert (float(shade.get("x")), float(shade.get("x")) + float(shade.get("width"))) == \
        pytest.approx((x_of(2), x_of(3)), abs=0.1)
    if skipped:
        # It ends at 02:00 and goes on at 03:00.
        assert len(lines) == 2 and not any(dashed for _, dashed in lines)
        assert ends[0] == pytest.approx(x_of(2), abs=0.1)
        assert starts[1] == pytest.approx(x_of(3), abs=0.1)
        assert any(t.startswith("02:00\u201303:00 skipped") for t in chart.texts())
    else:
        # The first pass to 03:00, the second from 02:00, dashed over the hour
        # it repeats, then on.
        dashed = [points for points, is_dashed in lines if is_dashed]
        assert len(dashed) == 1
        assert dashed[0][0][0] == pytest.approx(x_of(2), abs=0.1)
        assert dashed[0][-1][0] == pytest.approx(x_of(3), abs=0.1)
        assert x_of(3) - 0.1 <= ends[0] <= x_of(3) + 0.1
        assert any(t.startswith("02:00\u201303:00 twice") for t in chart.texts())


def test_today_on_the_first_and_last_day_is_seen(tmp):
    for today in ("2026-01-01", "2026-12-31"):
        chart = Chart(tmp, f"today-{today}", "--zone", "Europe/Oslo", "--year", "2026",
                      "--today", today)
        assert f"today {today}" in chart.texts()
        pointer = chart.root.find(f".//{SVG}path[@id='today-pointer']")
        assert pointer is not None, today
        # The pointer, below the axis, in its own colour in the rendered picture.
        x, y = map(float, pointer.get("d")[1:].split("l")[0].split())
        assert chart.image.pixel(x, y + 7) == (0xD6, 0x27, 0x28), today


@pytest.mark.parametrize("arguments", [
    ["--date", "2026-13-01"],
    ["--date", "2026-6-1"],
    ["--year", "2201"],
    ["--year", "2026", "--date", "2026-01-01"],
    ["--today", "tomorrow"],
    ["--output", "chart.png"],  # a PNG is rsvg-convert's to write
    ["--frobnicate"],
])
def test_bad_input_is_exit_2(arguments, tmp):
    result = run("chart", "--zone", "Europe/Oslo", *arguments, check=False)
    assert result.returncode == 2, arguments
    assert result.stdout == b"" and result.stderr
