# Type stub of the package solvane (the compiled _solvane is private).
import datetime as _dt
import enum
from typing import (Any, Iterable, List, NamedTuple, Optional, Protocol, SupportsIndex, Tuple,
                    TypeAlias, Union, overload)
from zoneinfo import ZoneInfo

__version__: str

SUNRISE_ELEVATION: float
CIVIL_TWILIGHT_ELEVATION: float
NAUTICAL_TWILIGHT_ELEVATION: float
ASTRONOMICAL_TWILIGHT_ELEVATION: float
GOLDEN_HOUR_ELEVATION: float
BLUE_HOUR_ELEVATION: float

Zone: TypeAlias = Union[str, ZoneInfo]

class HorizonState(enum.Enum):
    CROSSES = 0
    ALWAYS_ABOVE = 1
    ALWAYS_BELOW = 2
    NO_ANSWER = 3

class SunPhase(enum.Enum):
    DAY = 0
    CIVIL_TWILIGHT = 1
    NAUTICAL_TWILIGHT = 2
    ASTRONOMICAL_TWILIGHT = 3
    NIGHT = 4

class Direction(enum.Enum):
    RISING = 0
    SETTING = 1

SunDirection: TypeAlias = Direction
SunState: TypeAlias = HorizonState

class SunPosition(NamedTuple):
    elevation: float
    azimuth: float

class SunCrossing(NamedTuple):
    when: _dt.datetime
    direction: SunDirection

class SunTimes(NamedTuple):
    rising: Optional[_dt.datetime]
    setting: Optional[_dt.datetime]
    state: SunState

class SunDay:
    start: _dt.datetime
    end: _dt.datetime
    sunrise: SunTimes
    civil_twilight: SunTimes
    nautical_twilight: SunTimes
    astronomical_twilight: SunTimes
    golden_hour: SunTimes
    blue_hour: SunTimes
    solar_noon: Optional[_dt.datetime]
    solar_midnight: Optional[_dt.datetime]
    noon_elevation: Optional[float]
    daylight: _dt.timedelta
    def __init__(self, start: _dt.datetime, end: _dt.datetime, sunrise: SunTimes,
                 civil_twilight: SunTimes, nautical_twilight: SunTimes,
                 astronomical_twilight: SunTimes, golden_hour: SunTimes, blue_hour: SunTimes,
                 solar_noon: Optional[_dt.datetime], solar_midnight: Optional[_dt.datetime],
                 noon_elevation: Optional[float], daylight: _dt.timedelta) -> None: ...

class ZoneLocation:
    zone_name: str
    country_code: str
    country_codes: List[str]
    country_name: Optional[str]
    latitude: float
    longitude: float
    comment: str
    iso6709: str
    def __init__(self, zone_name: str, country_code: str, country_codes: List[str],
                 country_name: Optional[str], latitude: float, longitude: float,
                 comment: str, iso6709: str) -> None: ...

class ZonePeople:
    latitude: float
    longitude: float
    population: int
    radius_km_p90: float
    sun_error_minutes_p50: float
    sun_error_minutes_p90: float
    zone_tab_sun_error_minutes_p90: float
    def __init__(self, latitude: float, longitude: float, population: int, radius_km_p90: float,
                 sun_error_minutes_p50: float, sun_error_minutes_p90: float,
                 zone_tab_sun_error_minutes_p90: float) -> None: ...

class Place:
    name: str
    country_code: str
    division_code: str
    latitude: float
    longitude: float
    zone_name: str
    population: int
    def __init__(self, name: str, country_code: str, division_code: str, latitude: float,
                 longitude: float, zone_name: str, population: int) -> None: ...

class CoordinateReading:
    latitude: float
    longitude: float
    rounding_degrees: float
    def __init__(self, latitude: float, longitude: float, rounding_degrees: float) -> None: ...

class PlaceDataError(OSError):
    kind: str
    path: str
    line: int
    reason: str
    def __init__(self, kind: str, filename: str, line: int, reason: str) -> None: ...

def place_data_fault(places: bool = True) -> Optional[PlaceDataError]: ...
def system_zone_name() -> str: ...
def system_zone_ignored_tz() -> bool: ...
def zone_location(name: str) -> Optional[ZoneLocation]: ...
def zone_people(name: str) -> Optional[ZonePeople]: ...
def find_places(text: str, limit: SupportsIndex = 10) -> List[Place]: ...
def coordinate_from_string(text: str) -> CoordinateReading: ...
def nearest_place(latitude: float, longitude: float) -> Optional[Place]: ...
def nearest_places(latitude: float, longitude: float, limit: int) -> list[Place]: ...
def canonical_time_zone_name(name: str) -> Optional[str]: ...
def zone_country_code(name: str) -> Optional[str]: ...
def country_name(country_code: str) -> Optional[str]: ...
def time_zones_for_country(country_code: str) -> List[str]: ...
# The observer's skyline: one apparent elevation in degrees, or (azimuth,
# elevation) pairs; None is a flat horizon.
Horizon: TypeAlias = Union[None, float, Iterable[Tuple[float, float]]]

def sun_position(latitude: float, longitude: float, when: _dt.datetime, *, height: float = ..., horizon: Horizon = ...,
    temperature: Optional[float] = ..., pressure: Optional[float] = ...,
    apparent: bool = ...) -> SunPosition: ...
# A NumPy datetime64 array, as much of it as the stub needs to tell it from
# an iterable of datetimes (the package does not need NumPy).
class _DatetimeArray(Protocol):
    @property
    def dtype(self) -> Any: ...
    @property
    def shape(self) -> tuple[int, ...]: ...

# An array of any shape gives a NumPy float array of that shape and one more
# axis of 2: elevation, azimuth.
@overload
def sun_positions(latitude: float, longitude: float, whens: _DatetimeArray) -> Any: ...
@overload
def sun_positions(latitude: float, longitude: float,
                  whens: Iterable[_dt.datetime]) -> List[SunPosition]: ...
def sun_phase(latitude: float, longitude: float, when: _dt.datetime) -> SunPhase: ...
def next_sun_crossing(latitude: float, longitude: float, after: _dt.datetime,
    elevation: Optional[float] = None, direction: Optional[SunDirection] = None, *, height: float = ..., horizon: Horizon = ...,
    temperature: Optional[float] = ..., pressure: Optional[float] = ...,
    true_semidiameter: bool = ...) -> Optional[SunCrossing]: ...
def previous_sun_crossing(latitude: float, longitude: float, before: _dt.datetime,
    elevation: Optional[float] = None, direction: Optional[SunDirection] = None, *, height: float = ..., horizon: Horizon = ...,
    temperature: Optional[float] = ..., pressure: Optional[float] = ...,
    true_semidiameter: bool = ...) -> Optional[SunCrossing]: ...
def sun_times(latitude: float, longitude: float, day: _dt.date, zone: Zone,
    elevation: Optional[float] = None, *, height: float = ..., horizon: Horizon = ...,
    temperature: Optional[float] = ..., pressure: Optional[float] = ...,
    true_semidiameter: bool = ...) -> SunTimes: ...
def sun_crossings(latitude: float, longitude: float, day: _dt.date, zone: Zone,
    elevation: Optional[float] = None, *, height: float = ..., horizon: Horizon = ...,
    temperature: Optional[float] = ..., pressure: Optional[float] = ...,
    true_semidiameter: bool = ...) -> List[SunCrossing]: ...
def sun_day(latitude: float, longitude: float, day: _dt.date, zone: Zone, *, height: float = ..., horizon: Horizon = ...,
    temperature: Optional[float] = ..., pressure: Optional[float] = ...,
    true_semidiameter: bool = ...) -> SunDay: ...
class SunCoordinates(NamedTuple):
    right_ascension: float
    declination: float
    distance_au: float
    equation_of_time_minutes: float

def sun_coordinates(when: _dt.datetime) -> SunCoordinates: ...
def next_sun_azimuth(latitude: float, longitude: float, after: _dt.datetime,
                     azimuth: float) -> Optional[_dt.datetime]: ...
def previous_sun_azimuth(latitude: float, longitude: float, before: _dt.datetime,
                         azimuth: float) -> Optional[_dt.datetime]: ...
def sun_shadow_time(latitude: float, longitude: float, day: _dt.date, zone: Zone,
                    ratio: float) -> Optional[_dt.datetime]: ...
def default_time_zone_name() -> str: ...
def set_default_time_zone(zone: Optional[Zone]) -> None: ...
def date_for_sun_event(latitude: float, longitude: float, when: _dt.datetime, sun_event: int,
                       zenith: float) -> Optional[_dt.datetime]: ...
def sunrise_date(latitude: float, longitude: float, when: _dt.datetime) -> Optional[_dt.datetime]: ...
def sunset_date(latitude: float, longitude: float, when: _dt.datetime) -> Optional[_dt.datetime]: ...
def dawn_date(latitude: float, longitude: float, when: _dt.datetime) -> Optional[_dt.datetime]: ...
def dusk_date(latitude: float, longitude: float, when: _dt.datetime) -> Optional[_dt.datetime]: ...

class MoonPhase(enum.Enum):
    NEW_MOON = 0
    WAXING_CRESCENT = 1
    FIRST_QUARTER = 2
    WAXING_GIBBOUS = 3
    FULL_MOON = 4
    WANING_GIBBOUS = 5
    LAST_QUARTER = 6
    WANING_CRESCENT = 7

class MoonQuarter(enum.Enum):
    NEW_MOON = 0
    FIRST_QUARTER = 1
    FULL_MOON = 2
    LAST_QUARTER = 3

class MoonPosition(NamedTuple):
    elevation: float
    azimuth: float
    distance: float
    parallactic_angle: float
    @property
    def bright_limb_zenith_angle(self) -> float: ...

class MoonIllumination(NamedTuple):
    fraction: float
    phase_angle: float
    cycle: float
    phase: MoonPhase
    waxing: bool
    @property
    def bright_limb_angle(self) -> float: ...

class MoonTransit(NamedTuple):
    when: _dt.datetime
    elevation: float

class MoonApsis(NamedTuple):
    when: _dt.datetime
    perigee: bool
    distance_km: float
    diameter_degrees: float

class MoonQuarterTime(NamedTuple):
    when: _dt.datetime
    quarter: MoonQuarter

class MoonCrossing(NamedTuple):
    when: _dt.datetime
    direction: Direction

class MoonTimes(NamedTuple):
    rising: Optional[_dt.datetime]
    setting: Optional[_dt.datetime]
    state: HorizonState

class Seasons(NamedTuple):
    march_equinox: _dt.datetime
    june_solstice: _dt.datetime
    september_equinox: _dt.datetime
    december_solstice: _dt.datetime

def moon_position(latitude: float, longitude: float, when: _dt.datetime, *, height: float = ..., horizon: Horizon = ...,
    temperature: Optional[float] = ..., pressure: Optional[float] = ...,
    apparent: bool = ...) -> MoonPosition: ...
def moon_illumination(when: _dt.datetime) -> MoonIllumination: ...
def next_moon_quarter(after: _dt.datetime,
                      quarter: Optional[MoonQuarter] = None) -> Optional[MoonQuarterTime]: ...
def previous_moon_quarter(before: _dt.datetime,
                          quarter: Optional[MoonQuarter] = None) -> Optional[MoonQuarterTime]: ...
def next_moon_crossing(latitude: float, longitude: float, after: _dt.datetime,
    direction: Optional[Direction] = None, *, height: float = ..., horizon: Horizon = ...,
    temperature: Optional[float] = ..., pressure: Optional[float] = ...) -> Optional[MoonCrossing]: ...
def previous_moon_crossing(latitude: float, longitude: float, before: _dt.datetime,
    direction: Optional[Direction] = None, *, height: float = ..., horizon: Horizon = ...,
    temperature: Optional[float] = ..., pressure: Optional[float] = ...) -> Optional[MoonCrossing]: ...
def moon_times(latitude: float, longitude: float, day: _dt.date, zone: Zone, *, height: float = ..., horizon: Horizon = ...,
    temperature: Optional[float] = ..., pressure: Optional[float] = ...) -> MoonTimes: ...
def next_moon_azimuth(latitude: float, longitude: float, after: _dt.datetime,
                      azimuth: float) -> Optional[_dt.datetime]: ...
def previous_moon_azimuth(latitude: float, longitude: float, before: _dt.datetime,
                          azimuth: float) -> Optional[_dt.datetime]: ...
def next_moon_transit(latitude: float, longitude: float, after: _dt.datetime,
                      lower: bool = ...) -> Optional[MoonTransit]: ...
def next_moon_apsis(after: _dt.datetime) -> Optional[MoonApsis]: ...
def moon_phase_of_day(day: _dt.date, zone: Zone) -> MoonPhase: ...
def seasons(year: int) -> Seasons: ...
