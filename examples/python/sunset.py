# A zone's place, and sunrise and sunset there, from Python.
import datetime as dt

import solvane

place = solvane.zone_location("Asia/Tokyo")
assert place is not None  # None for a name with no listed zone
day = solvane.sun_day(place.latitude, place.longitude, dt.date(2026, 12, 22), place.zone_name)
sunrise, sunset = day.sunrise.rising, day.sunrise.setting
assert sunrise is not None and sunset is not None  # None in polar day and night
print(place.zone_name, place.country_code, place.country_name)
print("sunrise", sunrise.isoformat(timespec="seconds"))
print("sunset ", sunset.isoformat(timespec="seconds"))
