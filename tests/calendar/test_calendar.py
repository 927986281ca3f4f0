"""`solvane calendar` run as a process, its files read by real readers (Debian's
python3-icalendar, Python's csv and json) and every time checked against the
sun API's own answers through the Python package."""

import csv
import datetime as dt
import io
import json
from zoneinfo import ZoneInfo

import icalendar
import pytest

import solvane
from command import run

UTC = dt.timezone.utc

# The command's event names, and how the sun API tells each one of a day.
EVENTS = {
    "astronomical-dawn": ("Astronomical dawn", lambda d: d.astronomical_twilight.rising),
    "nautical-dawn": ("Nautical dawn", lambda d: d.nautical_twilight.rising),
    "civil-dawn": ("Civil dawn", lambda d: d.civil_twilight.rising),
    "blue-hour-end": ("Blue hour ends", lambda d: d.blue_hour.rising),
    "sunrise": ("Sunrise", lambda d: d.sunrise.rising),
    "golden-hour-end": ("Golden hour ends", lambda d: d.golden_hour.rising),
    "solar-noon": ("Solar noon", lambda d: d.solar_noon),
    "golden-hour-start": ("Golden hour begins", lambda d: d.golden_hour.setting),
    "sunset": ("Sunset", lambda d: d.sunrise.setting),
    "blue-hour-start": ("Blue hour begins", lambda d: d.blue_hour.setting),
    "civil-dusk": ("Civil dusk", lambda d: d.civil_twilight.setting),
    "nautical-dusk": ("Nautical dusk", lambda d: d.nautical_twilight.setting),
    "astronomical-dusk": ("Astronomical dusk", lambda d: d.astronomical_twilight.setting),
    "solar-midnight": ("Solar midnight", lambda d: d.solar_midnight),
}


def place_of(zone):
    location = solvane.zone_location(zone)
    return location.latitude, location.longitude


def api_days(zone, first, count, place=None):
    latitude, longitude = place or place_of(zone)
    return [(first + dt.timedelta(days=i),
             solvane.sun_day(latitude, longitude, first + dt.timedelta(days=i), zone))
            for i in range(count)]


def year_days(zone, year, place=None):
    first = dt.date(year, 1, 1)
    return api_days(zone, first, (dt.date(year + 1, 1, 1) - first).days, place)


def floored(when):
    """The instant to the second below, as the command writes instants."""
    return when.replace(microsecond=0)


def local_time_text(when, zone):
    local = floored(when).astimezone(ZoneInfo(zone))
    offset = local.strftime("%z")
    return local.strftime("%H:%M:%S") + offset[:3] + ":" + offset[3:]


def local_date_time_text(when, zone):
    """2026-03-28T06:55:30+01:00, as the csv rows write an instant."""
    return floored(when).astimezone(ZoneInfo(zone)).isoformat()


def event_title(event):
    """The event's own title, without the place its SUMMARY adds."""
    title, place = str(event["SUMMARY"]).split(" \u00b7 ")
    return title


def blocks(ics):
    """The VEVENTs of a file, as written."""
    return {"BEGIN:VEVENT" + part.split("END:VEVENT")[0] + "END:VEVENT"
            for part in ics.decode().split("BEGIN:VEVENT")[1:]}


def calendar(*arguments):
    return run("calendar", *arguments).stdout


def vevents(ics):
    return icalendar.Calendar.from_ical(ics).walk("VEVENT")


# ---------------------------------------------------------------- ics

# A zone with summer time, a polar one, one whose clocks skip midnight
# (Chile: 24:00 -> 01:00 on 2026-09-06), and one of the southern summer.
@pytest.mark.parametrize("zone", ["Europe/Oslo", "Arctic/Longyearbyen", "America/Santiago",
                                  "Australia/Sydney"])
def test_every_event_of_the_year_is_the_sun_apis_crossing_to_the_second(zone):
    ics = calendar("--zone", zone, "--year", "2026", "--events", "all")
    found = {}
    for event in vevents(ics):
        start = event.decoded("DTSTART")
        assert start.tzinfo is not None and start.utcoffset() == dt.timedelta(0)
        key = (event_title(event), start.astimezone(ZoneInfo(zone)).date())
        assert key not in found, key
        found[key] = (start, str(event["DESCRIPTION"]))
        assert event.decoded("DURATION") == dt.timedelta(minutes=1)
        assert str(event["TRANSP"]) == "TRANSPARENT"

    expected = {}
    for day, sun in year_days(zone, 2026):
        for summary, of in EVENTS.values():
            if of(sun) is not None:
                expected[(summary, day)] = of(sun)
    # The same events, none missing (a polar day has none of its sunrise) and
    # none added.
    assert sorted(found) == sorted(expected)
    for key, when in expected.items():
        start, description = found[key]
        assert start == floored(when), key
        # The local time told, with the offset of that instant: the change
        # days of summer time included.
        assert local_time_text(when, zone)[:8] + " local time (UTC" + \
            local_time_text(when, zone)[8:] + ")" in description, (key, description)


def test_the_same_request_gives_the_same_bytes_and_overlapping_runs_the_same_events():
    first = calendar("--zone", "Europe/Oslo", "--year", "2026", "--alarm", "10")
    again = calendar("--zone", "Europe/Oslo", "--year", "2026", "--alarm", "10")
    assert first == again
    uids = [str(event["UID"]) for event in vevents(first)]
    assert len(uids) == len(set(uids)) == 2 * 365

    # A run over a few days of the year: its events are the year's, byte for
    # byte, UID and DTSTAMP included, so a subscriber sees no change.
    week = calendar("--zone", "Europe/Oslo", "--from", "2026-06-18", "--days", "7", "--alarm", "10")
    assert len(blocks(week)) == 14
    assert blocks(week) <= blocks(first)


def test_uids_tell_places_and_zones_apart():
    def uids(*arguments):
        return {str(event["UID"]) for event in vevents(calendar("--year", "2026", *arguments))}

    oslo = uids("--zone", "Europe/Oslo")
    assert oslo.isdisjoint(uids("--zone", "Europe/Stockholm"))
    assert oslo.isdisjoint(uids("--zone", "Europe/Oslo", "--at", "60.39,5.32"))  # Bergen
    # The same coordinate in another zone is another calendar's event too.
    assert oslo.isdisjoint(uids("--zone", "Europe/Berlin", "--at", "59.9167,10.75"))


def test_summaries_name_the_place_so_that_two_places_differ():
    def summaries(*arguments):
        return {str(event["SUMMARY"]) for event in vevents(calendar(
            "--from", "2026-06-18", "--days", "1", "--events", "sunrise,sunset", *arguments))}

    assert summaries("--zone", "Europe/Oslo") == {"Sunrise \u00b7 Oslo", "Sunset \u00b7 Oslo"}
    assert summaries("--zone", "America/Argentina/Rio_Gallegos") == {
        "Sunrise \u00b7 Rio Gallegos", "Sunset \u00b7 Rio Gallegos"}
    # A place given with --at is named by its coordinate.
    assert summaries("--zone", "Europe/Oslo", "--at", "60.39,5.32") == {
        "Sunrise \u00b7 60.3900\u00b0 N 5.3200\u00b0 E",
        "Sunset \u00b7 60.3900\u00b0 N 5.3200\u00b0 E"}


def test_csv_times_are_full_local_date_times_a_spreadsheet_sorts():
    # Across the night of a clock change and past midnight: each time stands
    # alone, date and offset included, and sorts as the instants do.
    text = calendar("--zone", "Europe/Oslo", "--from", "2026-03-28", "--days", "3",
                    "--events", "all", "--format", "csv").decode()
    rows = list(csv.DictReader(io.StringIO(text, newline="")))
    assert rows[0]["sunrise"] == "2026-03-28T05:54:46+01:00"
    assert rows[1]["sunrise"] == "2026-03-29T06:51:45+02:00"
    times = [dt.datetime.fromisoformat(row[column]) for row in rows
             for column in ("sunrise", "solar_noon", "sunset", "solar_midnight") if row[column]]
    assert all(when.tzinfo is not None for when in times)
    texts = sorted(row[column] for row in rows for column in ("sunrise", "sunset"))
    assert [dt.datetime.fromisoformat(text) for text in texts] == sorted(
        dt.datetime.fromisoformat(text) for text in texts)


def test_content_lines_are_crlf_folded_at_75_octets_and_whole_utf8():
    # Place names with non-ASCII letters ("Curaçao", "Côte d’Ivoire") and a
    # character that TEXT escapes (the comma before the country).
    for zone in ("America/Curacao", "Africa/Abidjan"):
        ics = calendar("--zone", zone, "--year", "2026", "--events", "all", "--alarm", "5")
        assert ics.count(b"\n") == ics.count(b"\r\n")
        lines = ics.split(b"\r\n")
        assert lines[-1] == b""
        for line in lines[:-1]:
            assert len(line) <= 75, line
            line.decode("utf-8")  # a fold never splits a character
        assert any(line.startswith(b" ") for line in lines)
        parsed = icalendar.Calendar.from_ical(ics)
        location = solvane.zone_location(zone)
        for event in parsed.walk("VEVENT"):
            assert location.country_name in str(event["LOCATION"])
            assert location.country_name in str(event["DESCRIPTION"])
            geo = event["GEO"]
            assert (geo.latitude, geo.longitude) == pytest.approx((location.latitude,
                                                           location.longitude), abs=1e-6)


def test_alarm_minutes_before_each_event():
    ics = calendar("--zone", "Asia/Tokyo", "--from", "2026-03-01", "--days", "3", "--alarm", "45")
    events = vevents(ics)
    assert len(events) == 6
    for event in events:
        alarms = event.walk("VALARM")
        assert len(alarms) == 1
        assert str(alarms[0]["ACTION"]) == "DISPLAY"
        assert alarms[0].decoded("TRIGGER") == dt.timedelta(minutes=-45)
        assert str(alarms[0]["DESCRIPTION"]) == str(event["SUMMARY"])
    assert all(not event.walk("VALARM") for event in vevents(calendar(
        "--zone", "Asia/Tokyo", "--from", "2026-03-01", "--days", "3")))


# --alarm: a bare number is minutes, up to a week; a duration with a unit or
# as HH:MM[:SS] in whole minutes. Nothing over the week is taken, however
# it would read as seconds.
@pytest.mark.parametrize("alarm, minutes", [
    ("0", 0), ("15", 15), ("10080", 10080), ("0015", 15),
    ("15m", 15), ("900s", 15), ("1h", 60), ("168h", 10080), ("00:15", 15), ("02:00:00", 120),
    ("10140s", 169),  # a unit says seconds: 169 minutes
    ("10140", None), ("10081", None), ("525600", None), ("604800", None),
    ("99999999999999999999", None), ("169h", None), ("90s", None), ("+15", None), ("15 m", None),
])
def test_alarm_a_bare_number_is_minutes_within_a_week(alarm, minutes):
    arguments = ["--zone", "Asia/Tokyo", "--from", "2026-03-01", "--days", "1", "--events",
                 "sunrise", "--alarm", alarm]
    result = run("calendar", *arguments, check=False)
    if minutes is None:
        assert result.returncode == 2, result.stdout[:300]
        assert result.stdout == b""
        assert result.stderr.startswith(b"solvane: --alarm: "), result.stderr
        return
    assert result.returncode == 0, result.stderr
    (event,) = vevents(result.stdout)
    (alarm_component,) = event.walk("VALARM")
    assert alarm_component.decoded("TRIGGER") == dt.timedelta(minutes=-minutes)


def last_day_with(zone, of, before):
    """The last day before `before` on which the sun API gives the event."""
    day = before - dt.timedelta(days=1)
    latitude, longitude = place_of(zone)
    while of(solvane.sun_day(latitude, longitude, day, zone)) is None:
        day -= dt.timedelta(days=1)
    return day


def test_the_first_event_after_a_polar_gap_says_since_when_and_why():
    zone = "Arctic/Longyearbyen"
    year = calendar("--zone", zone, "--year", "2026")
    events = {(event_title(e), e.decoded("DTSTART").astimezone(ZoneInfo(zone)).date()):
              str(e["DESCRIPTION"]) for e in vevents(year)}
    days = year_days(zone, 2026)
    rise, set_ = EVENTS["sunrise"][1], EVENTS["sunset"][1]

    # The polar night began before the year: the first sunrise of 2026 tells
    # the day of the last one in 2025.
    first_sunrise = next(day for day, sun in days if rise(sun) is not None)
    since = last_day_with(zone, rise, dt.date(2026, 1, 1))
    assert since.year == 2025
    text = events[("Sunrise", first_sunrise)]
    between = (first_sunrise - since).days - 1
    assert f"The first sunrise since {since.isoformat()}: none on the {between} days before " \
           "(polar night)." in text
    # The same told by a calendar that begins on that day.
    alone = calendar("--zone", zone, "--from", first_sunrise.isoformat(), "--days", "2")
    assert len(blocks(alone)) == 4 and blocks(alone) <= blocks(year)

    # Polar day within the year: the first sunset after it.
    summer = [day for day, sun in days if sun.sunrise.state == solvane.SunState.ALWAYS_ABOVE]
    first_sunset = next(day for day, sun in days if day > summer[-1] and set_(sun) is not None)
    since = last_day_with(zone, set_, summer[0])
    assert f"The first sunset since {since.isoformat()}: none on " \
           f"the {(first_sunset - since).days - 1} days before (polar day)." in \
           events[("Sunset", first_sunset)]

    # Exactly the events that follow a day without their kind say so (the
    # polar gaps, and the days near them whose sunset fell past midnight).
    latitude, longitude = place_of(zone)
    previous = [(dt.date(2025, 12, 31), solvane.sun_day(latitude, longitude,
                                                        dt.date(2025, 12, 31), zone))] + days
    expected = {(summary, day) for (_, before), (day, sun) in zip(previous, days)
                for summary, of in (EVENTS["sunrise"], EVENTS["sunset"])
                if of(sun) is not None and of(before) is None}
    assert {key for key, text in events.items() if "The first" in text} == expected


# ---------------------------------------------------------------- csv, json

def expected_state(sun):
    if sun.sunrise.state == solvane.SunState.ALWAYS_ABOVE:
        return "polar_day"
    if sun.sunrise.state == solvane.SunState.ALWAYS_BELOW:
        return "polar_night"
    if sun.sunrise.rising and sun.sunrise.setting:
        return "rises_and_sets"
    return "rises_only" if sun.sunrise.rising else "sets_only"


EVENT_COLUMNS = [name.replace("-", "_") for name in EVENTS if name != "solar-noon"]


@pytest.mark.parametrize("zone", ["Europe/Oslo", "Arctic/Longyearbyen"])
def test_csv_rows_are_the_sun_apis_days(zone):
    text = calendar("--zone", zone, "--year", "2026", "--events", "all", "--format", "csv")
    assert text.count(b"\n") == text.count(b"\r\n")
    rows = list(csv.reader(io.StringIO(text.decode(), newline="")))
    assert rows[0] == ["date", "state", *EVENT_COLUMNS, "solar_noon", "noon_elevation",
                       "daylight_seconds"]
    days = year_days(zone, 2026)
    assert len(rows) == 1 + len(days)
    getters = {name.replace("-", "_"): of for name, (_, of) in EVENTS.items()}
    for row, (day, sun) in zip(rows[1:], days):
        record = dict(zip(rows[0], row))
        assert record["date"] == day.isoformat()
        assert record["state"] == expected_state(sun)
        for column in EVENT_COLUMNS + ["solar_noon"]:
            when = getters[column](sun)
            assert record[column] == (local_date_time_text(when, zone) if when else ""), \
                (day, column)
        assert float(record["noon_elevation"]) == pytest.approx(sun.noon_elevation, abs=5e-5)
        assert int(record["daylight_seconds"]) == sun.daylight.total_seconds()
    states = {row[1] for row in rows[1:]}
    if zone == "Arctic/Longyearbyen":
        assert {"polar_day", "polar_night", "rises_and_sets"} <= states


def test_json_rows_are_the_sun_apis_days_with_offsets_and_nulls():
    zone = "Arctic/Longyearbyen"
    document = json.loads(calendar("--zone", zone, "--year", "2026", "--format", "json",
                                   "--events", "sunrise,sunset,civil-dusk"))
    assert document["zone"] == zone
    days = year_days(zone, 2026)
    assert len(document["days"]) == len(days)
    for row, (day, sun) in zip(document["days"], days):
        assert row["date"] == day.isoformat()
        assert row["state"] == expected_state(sun)
        assert set(row) == {"date", "state", "sunrise", "sunset", "civil_dusk", "solar_noon",
                            "noon_elevation", "daylight_seconds"}
        for key, of in [("sunrise", EVENTS["sunrise"][1]), ("sunset", EVENTS["sunset"][1]),
                        ("civil_dusk", EVENTS["civil-dusk"][1]),
                        ("solar_noon", EVENTS["solar-noon"][1])]:
            when = of(sun)
            if when is None:
                assert row[key] is None
            else:
                told = dt.datetime.fromisoformat(row[key])
                assert told == floored(when)
                assert told.utcoffset() == when.astimezone(ZoneInfo(zone)).utcoffset()
        assert row["daylight_seconds"] == sun.daylight.total_seconds()


@pytest.mark.parametrize("arguments, first, count", [
    (["--year", "2028"], "2028-01-01", 366),  # a leap year
    (["--from", "2026-12-30", "--days", "5"], "2026-12-30", 5),  # across a new year
    (["--from", "2026-02-27", "--days", "1"], "2026-02-27", 1),
])
def test_the_days_asked_for(arguments, first, count):
    rows = list(csv.reader(io.StringIO(calendar("--zone", "Europe/Paris", "--format", "csv",
                                                *arguments).decode(), newline="")))[1:]
    start = dt.date.fromisoformat(first)
    assert [row[0] for row in rows] == [(start + dt.timedelta(days=i)).isoformat()
                                        for i in range(count)]


def test_output_replaces_the_file_whole(tmp_path):
    target = tmp_path / "sun.ics"
    target.write_text("an older calendar")
    arguments = ["--zone", "Europe/Oslo", "--from", "2026-06-01", "--days", "3"]
    written = run("calendar", *arguments, "--output", str(target))
    assert written.stdout == b""
    assert target.read_bytes() == calendar(*arguments)
    assert [path.name for path in tmp_path.iterdir()] == ["sun.ics"]  # no file left beside it
    missing = run("calendar", *arguments, "--output", str(tmp_path / "no" / "sun.ics"),
                  check=False)
    assert missing.returncode == 2 and b"--output" in missing.stderr


@pytest.mark.parametrize("form", ["ics", "csv", "json"])
def test_a_century_is_written_whole_as_it_is_made(tmp_path, form):
    # The longest calendar, written in pieces: to standard output and to a
    # file the same bytes, every day there and the file whole to its end.
    days = ["--zone", "Europe/Oslo", "--from", "2100-01-01", "--days", "36600", "--events", "all"]
    arguments = days + ["--format", form] + (["--alarm", "15"] if form == "ics" else [])
    text = calendar(*arguments)
    run("calendar", *arguments, "--output", str(tmp_path / "sun"))
    assert (tmp_path / "sun").read_bytes() == text
    assert [path.name for path in tmp_path.iterdir()] == ["sun"]
    last = (dt.date(2100, 1, 1) + dt.timedelta(days=36599)).isoformat()
    if form == "json":
        rows = json.loads(text)["days"]
        assert (len(rows), rows[0]["date"], rows[-1]["date"]) == (36600, "2100-01-01", last)
    elif form == "csv":
        rows = list(csv.reader(io.StringIO(text.decode(), newline="")))
        assert (len(rows), rows[1][0], rows[-1][0]) == (36601, "2100-01-01", last)
    else:
        assert text.startswith(b"BEGIN:VCALENDAR\r\n") and text.endswith(b"END:VCALENDAR\r\n")
        # As many entries as the same days' rows have events, solar noon
        # among them.
        rows = list(csv.reader(io.StringIO(calendar(*days, "--format", "csv").decode(),
                                           newline="")))
        happen = sum(1 for row in rows[1:] for cell in row[2:-2] if cell)
        assert text.count(b"BEGIN:VEVENT\r\n") == text.count(b"END:VEVENT\r\n") == happen
        assert last.replace("-", "").encode() + b"-solar-midnight-" in text


# ---------------------------------------------------------------- bad input

@pytest.mark.parametrize("arguments", [
    ["--year", "20x6"],
    ["--year", "1799"],  # before the sun API's years
    ["--year", "2026", "--from", "2026-01-01"],
    ["--from", "2026-02-30"],
    ["--from", "2026-01-01", "--days", "0"],
    ["--from", "2026-01-01", "--days", "-3"],
    ["--from", "2026-01-01", "--days", "many"],
    ["--events", "sunrise,noon"],
    ["--events", ""],
    ["--format", "xml"],
    ["--alarm", "-5"],
    ["--alarm", "soon"],
    ["--alarm", "10", "--format", "csv"],
    ["--format", "csv", "--json"],
    ["--frobnicate"],
    ["--zone", "Nowhere/Town"],
])
def test_bad_input_is_exit_2_and_names_the_argument(arguments):
    result = run("calendar", *(["--zone", "Europe/Oslo"] + arguments), check=False)
    assert result.returncode == 2, (arguments, result.stdout[:200])
    assert result.stdout == b""
    assert result.stderr


def test_the_moons_and_the_seasons_events_each_at_its_instant():
    """--events with the moon's and the seasons' events: one VEVENT at each
    instant the API gives, in the days asked for, read by python3-icalendar."""
    lyon = (45.7485, 4.8467)
    result = run("calendar", "--zone", "Europe/Paris", "--at", "%f,%f" % lyon, "--from",
                 "2026-03-01", "--days", "61",
                 "--events", "full-moon,new-moon,first-quarter,last-quarter,march-equinox,moonrise")
    assert result.returncode == 0, result.stderr
    calendar = icalendar.Calendar.from_ical(result.stdout)
    found = sorted((str(event["SUMMARY"]).split(" \u00b7 ")[0],
                    floored(event.decoded("DTSTART")))
                   for event in calendar.walk("VEVENT"))
    start = dt.datetime(2026, 3, 1, tzinfo=ZoneInfo("Europe/Paris"))
    end = dt.datetime(2026, 5, 1, tzinfo=ZoneInfo("Europe/Paris"))
    expected = []
    titles = {solvane.MoonQuarter.NEW_MOON: "New moon",
              solvane.MoonQuarter.FIRST_QUARTER: "First quarter",
              solvane.MoonQuarter.FULL_MOON: "Full moon",
              solvane.MoonQuarter.LAST_QUARTER: "Last quarter"}
    when = start - dt.timedelta(microseconds=1)
    while (quarter := solvane.next_moon_quarter(when)).when < end:
        expected.append((titles[quarter.quarter], floored(quarter.when)))
        when = quarter.when
    expected.append(("March equinox", floored(solvane.seasons(2026).march_equinox)))
    day = start.date()
    while day < end.date():
        rising = solvane.moon_times(*lyon, day, "Europe/Paris").rising
        if rising:
            expected.append(("Moonrise", floored(rising)))
        day += dt.timedelta(days=1)
    assert found == sorted(expected)
    assert sum(1 for title, _ in found if title == "Full moon") == 2
