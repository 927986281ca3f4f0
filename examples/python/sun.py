# The sun from Python: a zone's place, a local day, the phase, the next
# crossing and the position; None for what does not happen, ValueError for
# bad input.
import datetime as dt

import solvane

place = solvane.zone_location("US/Eastern")  # an old name, resolved
assert place is not None  # None for a name with no listed zone (UTC)
print(place)

day = solvane.sun_day(place.latitude, place.longitude, dt.date(2026, 12, 22), place.zone_name)
sunrise, sunset = day.sunrise.rising, day.sunrise.setting
assert sunrise is not None and sunset is not None  # None in polar day and night
print(sunrise.isoformat(timespec="seconds"), sunset.isoformat(timespec="seconds"))
assert day.solar_noon is not None and day.noon_elevation is not None
print(day.daylight, day.solar_noon.isoformat(timespec="seconds"), round(day.noon_elevation, 2))

# Polar night: no civil twilight at Longyearbyen.
print(solvane.sun_day(78.2232, 15.6267, dt.date(2026, 12, 22), "Arctic/Longyearbyen").civil_twilight)

now = dt.datetime(2026, 12, 22, 18, 0, tzinfo=dt.timezone.utc)
print(solvane.sun_phase(place.latitude, place.longitude, now))
crossing = solvane.next_sun_crossing(place.latitude, place.longitude, now, solvane.SUNRISE_ELEVATION)
assert crossing is not None  # None where the sun does not reach the elevation
print(crossing.when.isoformat(timespec="seconds"), crossing.direction)
elevation, azimuth = solvane.sun_position(place.latitude, place.longitude, now)
print(round(elevation, 2), round(azimuth, 2))

try:
    solvane.sun_position(place.latitude, place.longitude, dt.datetime(2026, 12, 22, 18, 0))
except ValueError as error:
    print("ValueError:", error)
