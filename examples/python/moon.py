# The moon and the seasons from Python.
import datetime as dt

import solvane

place = solvane.zone_location("America/New_York")
assert place is not None
moon = solvane.moon_times(place.latitude, place.longitude, dt.date(2026, 12, 22), place.zone_name)
assert moon.setting is not None and moon.rising is not None  # about once a month one is None
print("moonset ", moon.setting.isoformat(timespec="seconds"))
print("moonrise", moon.rising.isoformat(timespec="seconds"))

now = dt.datetime(2026, 12, 22, 18, 0, tzinfo=dt.timezone.utc)
full = solvane.next_moon_quarter(now, solvane.MoonQuarter.FULL_MOON)
assert full is not None  # None only past the supported years
print("full moon", full.when.isoformat(timespec="seconds"))
print("December solstice", solvane.seasons(2026).december_solstice.isoformat(timespec="seconds"))
