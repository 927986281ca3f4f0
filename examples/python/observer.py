"""The observer and the sky it asks for, from Python: sunset seen from a
house on a plain and behind hills, the sun's apparent elevation, when it
stands in the west, the moon's bright limb and the Asr shadow instant."""
import datetime as dt

import solvane

paris = (48.8566, 2.3522)
day = dt.date(2026, 6, 21)

# height: metres above the horizon the observer sees (a house on a plain at
# 1,600 m above the sea: a few metres).
print("sunset, house 2 m   ", solvane.sun_times(*paris, day, "Europe/Paris", height=2).setting)
hills = [(0, 0.0), (180, 0.0), (300, 3.0)]  # (azimuth, elevation) pairs
print("sunset, behind hills", solvane.sun_times(*paris, day, "Europe/Paris", horizon=hills).setting)
evening = dt.datetime(2026, 6, 21, 19, 30, tzinfo=dt.timezone.utc)
print("apparent elevation  ", round(solvane.sun_position(*paris, evening, apparent=True,
                                                         temperature=25).elevation, 3))
print("sun at azimuth 270  ", solvane.next_sun_azimuth(*paris, evening.replace(hour=0), 270.0))
moon = solvane.moon_position(*paris, evening)
print("bright limb from the zenith", round(moon.bright_limb_zenith_angle, 1))
print("Asr (ratio 1)       ", solvane.sun_shadow_time(*paris, day, "Europe/Paris", 1.0))
