# The almanac functions from Python: the event on the calendar day of `when`
# in the process default zone, as an aware datetime in that zone, or None.
import datetime as dt

import solvane

solvane.set_default_time_zone("Asia/Tokyo")  # the library's, shared by the whole process
print(solvane.default_time_zone_name())
when = dt.datetime(2026, 12, 22, 12, 0, tzinfo=dt.timezone.utc)
for event in (solvane.sunset_date(35.6544, 139.7447, when),
              solvane.date_for_sun_event(35.6544, 139.7447, when, 1, 96.0)):
    print(event.isoformat(timespec="seconds") if event is not None else None)
print(solvane.sunrise_date(78.2232, 15.6267, when))  # polar night: None
