"""Solvane: where a tz database zone is, and when the sun and the moon rise and
set there; the moon's phases and the year's seasons.

Instants are timezone-aware ``datetime`` objects: results of the sun and moon
functions are in UTC, except those of ``sun_day``, ``sun_times``,
``moon_times`` and the almanac functions, which are in the zone of the day. Absent answers are ``None``. A naive datetime, an unknown
zone name, a latitude outside [-90, 90], a number that is not finite or an
instant outside the years the library supports is a ``ValueError``.

Results carry microseconds, rounded toward the past.
"""

from __future__ import annotations

import dataclasses as _dataclasses
import datetime as _dt
import enum as _enum
import math as _math
import operator as _operator
import sys as _sys
from typing import NamedTuple as _NamedTuple
from typing import Union as _Union
from zoneinfo import ZoneInfo as _ZoneInfo
from zoneinfo import ZoneInfoNotFoundError as _ZoneInfoNotFoundError

from . import _solvane

# The module holds its API and, under leading underscores, what it uses:
# the name the future import binds goes too (its effect stays).
del annotations

__all__ = [
    "ASTRONOMICAL_TWILIGHT_ELEVATION",
    "BLUE_HOUR_ELEVATION",
    "CIVIL_TWILIGHT_ELEVATION",
    "CoordinateReading",
    "GOLDEN_HOUR_ELEVATION",
    "NAUTICAL_TWILIGHT_ELEVATION",
    "Place",
    "PlaceDataError",
    "SUNRISE_ELEVATION",
    "SunCrossing",
    "SunDay",
    "SunDirection",
    "SunPhase",
    "SunPosition",
    "SunState",
    "SunTimes",
    "Zone",
    "ZoneLocation",
    "ZonePeople",
    "canonical_time_zone_name",
    "coordinate_from_string",
    "country_name",
    "date_for_sun_event",
    "dawn_date",
    "default_time_zone_name",
    "dusk_date",
    "find_places",
    "nearest_place",
    "nearest_places",
    "place_data_fault",
    "next_sun_crossing",
    "previous_sun_crossing",
    "set_default_time_zone",
    "sun_crossings",
    "sun_day",
    "sun_phase",
    "sun_position",
    "sun_positions",
    "sun_times",
    "sunrise_date",
    "sunset_date",
    "system_zone_ignored_tz",
    "system_zone_name",
    "time_zones_for_country",
    "zone_country_code",
    "zone_location",
    "zone_people",
]

__version__: str = _solvane.VERSION

# Degrees of the sun's centre above the horizon: true (geometric) elevation,
# no refraction. Sunrise and sunset: the upper limb on the horizon with
# standard refraction (34') and the sun's semidiameter (16').
SUNRISE_ELEVATION: float = _solvane.SUNRISE_ELEVATION
CIVIL_TWILIGHT_ELEVATION: float = _solvane.CIVIL_TWILIGHT_ELEVATION
NAUTICAL_TWILIGHT_ELEVATION: float = _solvane.NAUTICAL_TWILIGHT_ELEVATION
ASTRONOMICAL_TWILIGHT_ELEVATION: float = _solvane.ASTRONOMICAL_TWILIGHT_ELEVATION
GOLDEN_HOUR_ELEVATION: float = _solvane.GOLDEN_HOUR_ELEVATION
BLUE_HOUR_ELEVATION: float = _solvane.BLUE_HOUR_ELEVATION

_EPOCH = _dt.datetime(1970, 1, 1, tzinfo=_dt.timezone.utc)
_MICROSECOND = _dt.timedelta(microseconds=1)

# A zone argument: a zone name, or a ZoneInfo made from one.
Zone = _Union[str, _ZoneInfo]


class HorizonState(_enum.Enum):
    """How one day stands to one elevation (values as in the C interface)."""

    CROSSES = 0  # the day has at least one crossing
    ALWAYS_ABOVE = 1  # no crossing: above the elevation all day
    ALWAYS_BELOW = 2  # no crossing: below the elevation all day
    # The day is not answered. The functions here raise ValueError for such
    # a day instead, so none returns it; listed to match the C++ and C enums.
    NO_ANSWER = 3


class SunPhase(_enum.Enum):
    """The phase of the day by the sun's elevation h."""

    DAY = 0  # h >= SUNRISE_ELEVATION
    CIVIL_TWILIGHT = 1  # h >= -6
    NAUTICAL_TWILIGHT = 2  # h >= -12
    ASTRONOMICAL_TWILIGHT = 3  # h >= -18
    NIGHT = 4


class Direction(_enum.Enum):
    """The direction of a crossing, for the sun and the moon alike."""

    RISING = 0
    SETTING = 1


# The sun's names for Direction and HorizonState, kept for their callers.
SunDirection = Direction
SunState = HorizonState


class SunPosition(_NamedTuple):
    elevation: float  # degrees, true elevation of the centre, [-90, 90]
    azimuth: float  # degrees east of north, [0, 360)


class SunCrossing(_NamedTuple):
    when: _dt.datetime  # aware, UTC
    direction: SunDirection


class SunTimes(_NamedTuple):
    """One elevation over one local day: its first rising and first setting
    crossing (aware datetimes in the day's zone, or None)."""

    rising: _dt.datetime | None
    setting: _dt.datetime | None
    state: SunState  # ALWAYS_ABOVE / ALWAYS_BELOW only when the day has no crossing


@_dataclasses.dataclass(frozen=True)
class SunDay:
    """One local calendar day [start, end) in one zone; every instant an
    aware datetime in that zone."""

    start: _dt.datetime  # the first instant of the day
    end: _dt.datetime  # the first instant of the next day
    sunrise: SunTimes  # .rising is sunrise, .setting is sunset
    civil_twilight: SunTimes
    nautical_twilight: SunTimes
    astronomical_twilight: SunTimes
    golden_hour: SunTimes
    blue_hour: SunTimes
    solar_noon: _dt.datetime | None  # the first upper transit in the day
    solar_midnight: _dt.datetime | None  # the first lower transit in the day
    noon_elevation: float | None  # degrees, at solar_noon
    daylight: _dt.timedelta  # time in the day with the sun at or above SUNRISE_ELEVATION


@_dataclasses.dataclass(frozen=True)
class ZoneLocation:
    zone_name: str  # the zone.tab name the answer comes from
    country_code: str  # zone.tab's code
    country_codes: list[str]  # zone1970.tab's codes, in that file's order
    country_name: str | None  # iso3166.tab's name of country_code
    latitude: float  # degrees north, of the zone's principal place
    longitude: float  # degrees east
    comment: str  # zone.tab's comment, empty when absent
    iso6709: str  # zone.tab's ISO 6709 text of the place, "+404251-0740023"


@_dataclasses.dataclass(frozen=True)
class ZonePeople:
    """Where a zone's people are: the point Solvane gives for them and the
    error of the sun from it, |sunrise - sunrise| and |sunset - sunset| to
    each person's own place in minutes, population-weighted (docs/places.md)."""

    latitude: float  # degrees north, of the people's point
    longitude: float  # degrees east
    population: int  # the people of the zone's places
    radius_km_p90: float  # km (great circle) around the point holding 90 % of them
    sun_error_minutes_p50: float
    sun_error_minutes_p90: float
    zone_tab_sun_error_minutes_p90: float  # the p90 from zone.tab's point


@_dataclasses.dataclass(frozen=True)
class Place:
    """A populated place of GeoNames (geonames.org, CC BY 4.0)."""

    name: str
    country_code: str  # ISO 3166
    division_code: str  # GeoNames' first-level division, may be empty
    latitude: float  # degrees north
    longitude: float  # degrees east
    zone_name: str  # the zone.tab zone of its clocks
    population: int


@_dataclasses.dataclass(frozen=True)
class CoordinateReading:
    """A coordinate read from text, and how precise the text is."""

    latitude: float  # degrees north
    longitude: float  # degrees east
    # Half the unit of the last digit given, in degrees, of the coarser of
    # the two angles ("48.85,2.3": 0.05; "+4852+00220": half a minute).
    rounding_degrees: float


class PlaceDataError(OSError):
    """A place table (places.bin, zone-people.tab) cannot be read whole:
    missing, unreadable, too large, not UTF-8 or damaged. zone_people,
    find_places and nearest_place raise it rather than answer None or [] as
    for a place that is not in the data. `kind` says which ("missing",
    "unreadable", "too_large", "not_utf8", "damaged"), `path` the table,
    `line` the line at fault (0 for the file as a whole), `reason` what is
    wrong, in words."""

    def __init__(self, kind: str, filename: str, line: int, reason: str) -> None:
        where = f"{filename}:{line}" if line else filename
        super().__init__(f"{where}: cannot use the place table: {reason}")
        self.kind = kind
        self.path = filename
        self.line = line
        self.reason = reason


def place_data_fault(places: bool = True) -> PlaceDataError | None:
    """Why the place tables cannot be used, or None when they read whole:
    zone-people.tab alone (places=False, what zone_people reads), or both
    (what find_places and nearest_place read)."""
    fault = _solvane.place_data_fault(bool(places))
    return None if fault is None else PlaceDataError(*fault)


def _require_place_data(places: bool) -> None:
    fault = place_data_fault(places)
    if fault is not None:
        raise fault


def _micros(when: _dt.datetime, what: str = "when") -> int:
    if not isinstance(when, _dt.datetime):
        raise TypeError(f"{what} must be a datetime, not {type(when).__name__}")
    if when.tzinfo is None or when.utcoffset() is None:
        raise ValueError(f"{what} is a naive datetime; give a timezone-aware one")
    return (when - _EPOCH) // _MICROSECOND


def _utc(micros: int | None) -> _dt.datetime | None:
    if micros is None:
        return None
    return _EPOCH + _dt.timedelta(microseconds=micros)


def _is_text(text: str) -> bool:
    """Whether `text` is valid Unicode, as UTF-8 can carry it (a lone
    surrogate such as "\\udcff" is not): the library takes only such names."""
    try:
        text.encode("utf-8")
    except UnicodeEncodeError:
        return False
    return True


def _zone(zone: Zone) -> tuple[str, _ZoneInfo]:
    """The name and the ZoneInfo of a zone argument (a ValueError for a
    name that the library or ZoneInfo does not know)."""
    return _solvane.zone_argument(zone)


def _finite(value, what: str) -> float:
    if isinstance(value, bool) or not isinstance(value, (int, float)) and not hasattr(
            value, "__float__"):
        raise TypeError(f"{what} must be a number, not {type(value).__name__}")
    number = float(value)
    if not _math.isfinite(number):
        raise ValueError(f"{what} must be finite")
    return number


def _observer(height, horizon, temperature, pressure, true_semidiameter=False):
    """The observer's tuple for the compiled functions, or None for the
    default one (height 0, a flat horizon, the standard air, 16'); a
    ValueError for a negative or non-finite height, an empty profile, a
    point or a value not finite or out of range."""
    if (horizon is None and temperature is None and pressure is None and height == 0.0
            and not true_semidiameter and type(height) in (int, float)):
        return None
    h = _finite(height, "height")
    if h < 0:
        raise ValueError("height must be >= 0 (metres above the horizon the observer sees)")
    if horizon is None:
        skyline = []
    elif isinstance(horizon, (int, float)) and not isinstance(horizon, bool):
        skyline = [(0.0, _finite(horizon, "horizon"))]
    else:
        skyline = []
        for point in horizon:
            azimuth, elevation = point
            skyline.append((_finite(azimuth, "a horizon azimuth"),
                            _finite(elevation, "a horizon elevation")))
        if not skyline:
            raise ValueError("horizon needs at least one (azimuth, elevation) pair")
    for _, elevation in skyline:
        if abs(elevation) > 90:
            raise ValueError("a horizon elevation must lie in [-90, 90] degrees")
    t = None if temperature is None else _finite(temperature, "temperature")
    if t is not None and t <= -273:
        raise ValueError("temperature must be above -273 C")
    p = None if pressure is None else _finite(pressure, "pressure")
    if p is not None and p < 0:
        raise ValueError("pressure must be >= 0 hPa")
    return (h, skyline, t, p, bool(true_semidiameter))


def _dispatched(plain, keyed):
    """`keyed` as the package's function, called through `plain` (the same
    positional parameters, no keyword-only ones) when no keyword argument is
    given: keyword-only parameters alone cost a Python function some 50 ns a
    call, which the calls without an observer do not pay so. Its signature,
    for inspect and help(), is `keyed`'s."""
    code = keyed.__code__
    names = code.co_varnames[:code.co_argcount + code.co_kwonlyargcount]
    defaults = keyed.__defaults__ or ()
    kwdefaults = keyed.__kwdefaults__ or {}
    first_default = code.co_argcount - len(defaults)
    parts = []
    for i, name in enumerate(names):
        if i == code.co_argcount:
            parts.append("*")
        if i < code.co_argcount:
            parts.append(name if i < first_default else f"{name}={defaults[i - first_default]!r}")
        else:
            parts.append(f"{name}={kwdefaults[name]!r}")
    return _solvane.dispatch(keyed.__name__, "(" + ", ".join(parts) + ")", keyed.__doc__ or "",
                             plain, keyed)


def _seen(observer):
    """The observer's tuple, the default one's for None."""
    return (0.0, [], None, None, False) if observer is None else observer


def _direction(direction: SunDirection | None) -> int:
    if direction is None:
        return -1
    if not isinstance(direction, Direction):
        raise TypeError("direction must be a Direction or None")
    return direction.value


# Zones and their places.


def system_zone_name() -> str:
    """The name of the zone the system runs in, as the system names it (a link
    name such as "US/Eastern" stays as it is; "UTC" when it names none)."""
    return _solvane.system_zone_name()


def system_zone_ignored_tz() -> bool:
    """Whether TZ is set to text that names nothing the library can read as a
    zone (TZ=/etc/passwd, a truncated zone file, an unknown name), so that the
    system's zone is UTC by default rather than by TZ's word."""
    return _solvane.system_zone_ignored_tz()


def zone_location(name: str) -> ZoneLocation | None:
    """The zone.tab zone that `name` stands for, old names and links resolved
    ("US/Eastern" -> America/New_York), with its countries and principal
    place; None for names with no listed zone (UTC, Etc/GMT+5, the offset
    rules such as CET, unknown names, text that is not valid Unicode)."""
    if not _is_text(name):
        return None
    record = _solvane.zone_location(name)
    if record is None:
        return None
    zone_name, code, codes, latitude, longitude, comment, iso6709 = record
    return ZoneLocation(zone_name, code, list(codes), _solvane.country_name(code), latitude,
                        longitude, comment, iso6709)


def _limit(limit: int) -> int:
    """A number of places: any integral (operator.index: a NumPy integer
    too), not a bool; a TypeError for anything else, a ValueError when
    negative."""
    if isinstance(limit, bool):
        raise TypeError("limit must be an int, not bool")
    try:
        limit = _operator.index(limit)
    except TypeError:
        raise TypeError(f"limit must be an int, not {type(limit).__name__}") from None
    if limit < 0:
        raise ValueError("limit must not be negative")
    return limit


def zone_people(name: str) -> ZonePeople | None:
    """The people of the zone `name` stands for (by zone_location's rules),
    or None: a name of no listed zone, a zone without places in the data.
    A PlaceDataError when zone-people.tab cannot be read whole; a TypeError
    for a name that is not a str."""
    if not isinstance(name, str):
        raise TypeError(f"name must be a str, not {type(name).__name__}")
    if not _is_text(name):
        return None
    record = _solvane.zone_people(name)
    if record is None:
        _require_place_data(False)
        return None
    return ZonePeople(*record)


def find_places(text: str, limit: int = 10) -> list[Place]:
    """At most `limit` places whose name or ASCII name is `text` or begins
    with it: exact names first, then the others, each most populous first;
    case and accents ignored ("sao paulo" finds São Paulo); "NAME, CC" keeps
    the places of one country ("Perth, GB"). Empty for empty, blank or
    overlong text. A negative limit is a ValueError; any integral limit is
    taken (operator.index: a NumPy integer too), a bool or a float is a
    TypeError. A PlaceDataError when the tables cannot be read whole."""
    if not isinstance(text, str):
        raise TypeError(f"text must be a str, not {type(text).__name__}")
    limit = _limit(limit)
    if not _is_text(text):
        return []
    records = _solvane.find_places(text, limit)
    if not records and limit > 0:
        _require_place_data(True)
    return [Place(*record) for record in records]


def coordinate_from_string(text: str) -> CoordinateReading:
    """`text` read whole and strictly as a coordinate: decimal degrees
    "LAT,LON", north and east positive ("48.8566,2.3522", spaces around each
    angle allowed), or ISO 6709 as zone.tab writes it ("+4852+00220",
    "+404251-0740023"); the latitude in [-90, 90], the longitude in
    [-180, 180]. A ValueError for any other text (a letter, a character that
    is not ASCII, an angle beyond its range, more than 200 characters), a
    TypeError for anything but a str."""
    if not isinstance(text, str):
        raise TypeError(f"text must be a str, not {type(text).__name__}")
    record = _solvane.coordinate_from_string(text) if text.isascii() else None
    if record is None:
        raise ValueError(f"not a coordinate: {text!r} (LAT,LON in decimal degrees, or ISO 6709 "
                         "such as +4852+00220)")
    return CoordinateReading(*record)


def nearest_place(latitude: float, longitude: float) -> Place | None:
    """The place nearest to (latitude, longitude) by great-circle distance.
    A PlaceDataError when the tables cannot be read whole."""
    record = _solvane.nearest_place(latitude, longitude)
    if record is None:
        _require_place_data(True)
        return None
    return Place(*record)


def nearest_places(latitude: float, longitude: float, limit: int) -> list[Place]:
    """The `limit` places nearest to (latitude, longitude), nearest first
    (nearest_place's first). A negative limit is a ValueError; any integral
    limit is taken, as by find_places. A PlaceDataError when the tables
    cannot be read whole."""
    limit = _limit(limit)
    records = _solvane.nearest_places(latitude, longitude, limit)
    if not records and limit > 0:
        _require_place_data(True)
    return [Place(*record) for record in records]


def canonical_time_zone_name(name: str) -> str | None:
    """The zone.tab name that `name` stands for, or None (see zone_location)."""
    return _solvane.canonical_time_zone_name(name) if _is_text(name) else None


def zone_country_code(name: str) -> str | None:
    """zone.tab's country code of the zone that `name` stands for
    ("US/Eastern" -> "US"), zone_location's country_code without reading
    zone1970.tab; None where zone_location gives None."""
    return _solvane.zone_country_code(name) if _is_text(name) else None


def country_name(country_code: str) -> str | None:
    """iso3166.tab's name of a country ("JP" -> "Japan"), or None."""
    return _solvane.country_name(country_code) if _is_text(country_code) else None


def time_zones_for_country(country_code: str) -> list[str]:
    """zone.tab's zones of a country, in file order (empty when none)."""
    return _solvane.time_zones_for_country(country_code) if _is_text(country_code) else []


# The sun.


def _sun_position_plain(latitude, longitude, when):
    return SunPosition(*_solvane.sun_position(latitude, longitude, _micros(when)))


def sun_position(latitude: float, longitude: float, when: _dt.datetime, *, height: float = 0.0,
                 horizon=None, temperature: float | None = None, pressure: float | None = None,
                 apparent: bool = False) -> SunPosition:
    """The sun's topocentric position seen from the place at `when`: its
    centre's true elevation, or with `apparent` the elevation raised by the
    refraction of the observer's air (`temperature` C, `pressure` hPa; None
    the standard 10 C and 1010 hPa, 0 hPa no atmosphere). `height` and
    `horizon` do not move the sun; out of range they are a ValueError."""
    observer = _observer(height, horizon, temperature, pressure)
    if observer is None and not apparent:
        return _sun_position_plain(latitude, longitude, when)
    return SunPosition(*_solvane.sun_position_seen(latitude, longitude, _micros(when),
                                                   _seen(observer), bool(apparent)))


sun_position = _dispatched(_sun_position_plain, sun_position)

def sun_positions(latitude: float, longitude: float, whens):
    """The sun's positions seen from the place at each of `whens`, in one
    call: for an iterable of aware datetimes a list of SunPosition, each as
    sun_position gives it (ValueError for a naive datetime or one outside
    the supported years); for a NumPy datetime64 array (UTC, as NumPy takes
    it) a float array of shape (n, 2), elevation and azimuth in degrees, with
    NaN rows for NaT and for instants outside the supported years."""
    numpy = _sys.modules.get("numpy")
    if numpy is not None and isinstance(whens, numpy.ndarray):
        if whens.dtype.kind != "M":
            raise ValueError("the instants must be a datetime64 array")
        unit, count = numpy.datetime_data(whens.dtype)
        positions = _solvane.sun_positions_array(latitude, longitude, whens.astype(numpy.int64),
                                                 unit, count)
        return positions.reshape(whens.shape + (2,))
    raw = _solvane.sun_positions(latitude, longitude, [_micros(when) for when in whens])
    return [SunPosition(elevation, azimuth) for elevation, azimuth in raw]


def sun_phase(latitude: float, longitude: float, when: _dt.datetime) -> SunPhase:
    """The phase of the day at the place at `when`, by the sun's elevation."""
    return SunPhase(_solvane.sun_phase(latitude, longitude, _micros(when)))


def _crossing(raw: tuple | None) -> SunCrossing | None:
    if raw is None:
        return None
    when, direction = raw
    return SunCrossing(_utc(when), SunDirection(direction))


def _next_sun_crossing_plain(latitude, longitude, after, elevation=None, direction=None):
    return _crossing(
        _solvane.next_sun_crossing(latitude, longitude, _micros(after, "after"),
                                   SUNRISE_ELEVATION if elevation is None else elevation,
                                   _direction(direction)))


def next_sun_crossing(latitude: float, longitude: float, after: _dt.datetime,
                      elevation: float | None = None, direction: SunDirection | None = None, *,
                      height: float = 0.0, horizon=None, temperature: float | None = None,
                      pressure: float | None = None,
                      true_semidiameter: bool = False) -> SunCrossing | None:
    """The first crossing of `elevation` strictly after `after`, in
    `direction` or in either (None), searched over at most 400 days; None
    when there is none in that span. With `elevation` None, sunrise or
    sunset as the observer sees them: the upper limb on its horizon
    (`height` metres above the horizon it sees, `horizon` one elevation or
    (azimuth, elevation) pairs, the air's `temperature` and `pressure`, the
    sun's semidiameter 16' or with `true_semidiameter` its own); an
    explicit elevation stays a true elevation, whatever the observer."""
    observer = _observer(height, horizon, temperature, pressure, true_semidiameter)
    if elevation is None and observer is not None:
        return _crossing(
            _solvane.next_sun_crossing_seen(latitude, longitude, _micros(after, "after"),
                                               observer, _direction(direction)))
    return _next_sun_crossing_plain(latitude, longitude, after, elevation, direction)


next_sun_crossing = _dispatched(_next_sun_crossing_plain, next_sun_crossing)

def _previous_sun_crossing_plain(latitude, longitude, before, elevation=None, direction=None):
    return _crossing(
        _solvane.previous_sun_crossing(latitude, longitude, _micros(before, "before"),
                                       SUNRISE_ELEVATION if elevation is None else elevation,
                                       _direction(direction)))


def previous_sun_crossing(latitude: float, longitude: float, before: _dt.datetime,
                          elevation: float | None = None,
                          direction: SunDirection | None = None, *, height: float = 0.0,
                          horizon=None, temperature: float | None = None,
                          pressure: float | None = None,
                          true_semidiameter: bool = False) -> SunCrossing | None:
    """The last crossing of `elevation` strictly before `before` (see
    next_sun_crossing)."""
    observer = _observer(height, horizon, temperature, pressure, true_semidiameter)
    if elevation is None and observer is not None:
        return _crossing(
            _solvane.previous_sun_crossing_seen(latitude, longitude, _micros(before, "before"),
                                                observer, _direction(direction)))
    return _previous_sun_crossing_plain(latitude, longitude, before, elevation, direction)


previous_sun_crossing = _dispatched(_previous_sun_crossing_plain, previous_sun_crossing)

def _sun_times_plain(latitude, longitude, day, zone, elevation=None):
    return _solvane.sun_times(latitude, longitude, day, zone,
                              SUNRISE_ELEVATION if elevation is None else elevation)


def sun_times(latitude: float, longitude: float, day: _dt.date, zone: Zone,
              elevation: float | None = None, *, height: float = 0.0, horizon=None,
              temperature: float | None = None, pressure: float | None = None,
              true_semidiameter: bool = False) -> SunTimes:
    """The crossings of `elevation` over the local calendar day `day` in
    `zone` (a zone name or a ZoneInfo); with `elevation` None, sunrise and
    sunset as the observer sees them (see next_sun_crossing). A date the
    zone skipped (Pacific/Apia's 2011-12-30) is a ``ValueError``."""
    if elevation is None or not (horizon is None and temperature is None and pressure is None
                                 and height == 0.0 and not true_semidiameter):
        # An observer with an explicit elevation is checked, and not used.
        observer = _observer(height, horizon, temperature, pressure, true_semidiameter)
        if elevation is None and observer is not None:
            return _solvane.sun_times_seen(latitude, longitude, day, zone, observer)
    return _sun_times_plain(latitude, longitude, day, zone, elevation)


sun_times = _dispatched(_sun_times_plain, sun_times)

def _sun_crossings_plain(latitude, longitude, day, zone, elevation=None):
    name, _ = _zone(zone)
    return [SunCrossing(_utc(when), SunDirection(direction))
            for when, direction in _solvane.sun_crossings(
                latitude, longitude, day, name,
                SUNRISE_ELEVATION if elevation is None else elevation)]


def sun_crossings(latitude: float, longitude: float, day: _dt.date, zone: Zone,
                  elevation: float | None = None, *, height: float = 0.0, horizon=None,
                  temperature: float | None = None, pressure: float | None = None,
                  true_semidiameter: bool = False) -> list[SunCrossing]:
    """Every crossing of `elevation` over the local calendar day `day` in
    `zone` (a zone name or a ZoneInfo), in time order, instants in UTC as
    next_sun_crossing gives them; also a second crossing in one direction,
    which SunTimes does not hold (Reykjavik sets twice on 29 June 2026). An
    empty list for a day without a crossing; a date the zone skipped is a
    ``ValueError``."""
    name, _ = _zone(zone)
    observer = _observer(height, horizon, temperature, pressure, true_semidiameter)
    if elevation is None and observer is not None:
        raw = _solvane.sun_crossings_seen(latitude, longitude, day, name, observer)
        return [SunCrossing(_utc(when), SunDirection(direction)) for when, direction in raw]
    return _sun_crossings_plain(latitude, longitude, day, zone, elevation)


sun_crossings = _dispatched(_sun_crossings_plain, sun_crossings)

def _sun_day_plain(latitude, longitude, day, zone):
    return _solvane.sun_day(latitude, longitude, day, zone)


def sun_day(latitude: float, longitude: float, day: _dt.date, zone: Zone, *,
            height: float = 0.0, horizon=None, temperature: float | None = None,
            pressure: float | None = None, true_semidiameter: bool = False) -> SunDay:
    """Sunrise, sunset, twilights, golden and blue hour, solar noon and
    midnight and the daylight of the local calendar day `day` in `zone` (a
    zone name or a ZoneInfo); instants are aware datetimes in that zone. A date
    the zone skipped (Pacific/Apia's 2011-12-30) is a ``ValueError``. The
    observer (see next_sun_crossing) moves sunrise, sunset and daylight only:
    the twilights and hours stay true elevations."""
    if not (horizon is None and temperature is None and pressure is None and height == 0.0
                and not true_semidiameter):
        observer = _observer(height, horizon, temperature, pressure, true_semidiameter)
        if observer is not None:
            return _solvane.sun_day_seen(latitude, longitude, day, zone, observer)
    return _sun_day_plain(latitude, longitude, day, zone)


sun_day = _dispatched(_sun_day_plain, sun_day)

# The almanac functions (Almanac for Computers, 1990), as in C++: the event on
# the calendar day of `when` in the process default zone, an aware datetime in
# that zone, or None when the sun does not reach the zenith that day or a
# number is not finite.


def default_time_zone_name() -> str:
    """The name of the process default zone that the almanac functions use:
    the system's zone until set_default_time_zone sets one."""
    return _solvane.default_time_zone_name()


def set_default_time_zone(zone: Zone | None) -> None:
    """Makes `zone` (a zone name or a ZoneInfo) the process default zone, for
    every user of the library in the process; None restores the system's."""
    _solvane.set_default_time_zone(None if zone is None else _zone(zone)[0])


def _in_default_zone(micros: int | None) -> _dt.datetime | None:
    when = _utc(micros)
    if when is None:
        return None
    try:
        # The ZoneInfo kept for the name (zone_argument), made once.
        zone: _dt.tzinfo = _solvane.zone_argument(_solvane.default_time_zone_name())[1]
    except (_ZoneInfoNotFoundError, ValueError):
        offset = _solvane.default_time_zone_offset(micros)
        zone = _dt.timezone(_dt.timedelta(seconds=offset))
    return when.astimezone(zone)


def date_for_sun_event(latitude: float, longitude: float, when: _dt.datetime, sun_event: int,
                       zenith: float) -> _dt.datetime | None:
    """The sun's centre passing `zenith` (degrees from overhead; 90 the
    geometric horizon, 90.8333 published sunrise and sunset, 96 civil
    twilight) rising (`sun_event` 0) or setting (any other value)."""
    return _in_default_zone(
        _solvane.date_for_sun_event(latitude, longitude, _micros(when), sun_event, zenith))


def sunrise_date(latitude: float, longitude: float, when: _dt.datetime) -> _dt.datetime | None:
    """Rising at zenith 90: the sun's centre on the geometric horizon."""
    return _in_default_zone(_solvane.sunrise_date(latitude, longitude, _micros(when)))


def sunset_date(latitude: float, longitude: float, when: _dt.datetime) -> _dt.datetime | None:
    """Setting at zenith 90."""
    return _in_default_zone(_solvane.sunset_date(latitude, longitude, _micros(when)))


def dawn_date(latitude: float, longitude: float, when: _dt.datetime) -> _dt.datetime | None:
    """Rising at zenith 83: the sun 7 degrees above the horizon, so after
    sunrise_date."""
    return _in_default_zone(_solvane.dawn_date(latitude, longitude, _micros(when)))


def dusk_date(latitude: float, longitude: float, when: _dt.datetime) -> _dt.datetime | None:
    """Setting at zenith 83: the sun 7 degrees above the horizon, before
    sunset_date."""
    return _in_default_zone(_solvane.dusk_date(latitude, longitude, _micros(when)))


# The moon and the seasons.

__all__ += [
    "MoonApsis",
    "MoonTransit",
    "SunCoordinates",
    "next_moon_apsis",
    "next_moon_azimuth",
    "next_moon_transit",
    "next_sun_azimuth",
    "previous_moon_azimuth",
    "previous_sun_azimuth",
    "sun_coordinates",
    "sun_shadow_time",
    "Direction",
    "HorizonState",
    "MoonCrossing",
    "MoonIllumination",
    "MoonPhase",
    "MoonPosition",
    "MoonQuarter",
    "MoonQuarterTime",
    "MoonTimes",
    "Seasons",
    "moon_illumination",
    "moon_position",
    "moon_phase_of_day",
    "moon_times",
    "next_moon_crossing",
    "next_moon_quarter",
    "previous_moon_crossing",
    "previous_moon_quarter",
    "seasons",
]


class MoonPhase(_enum.Enum):
    """The octant of the moon's cycle centred on each principal phase."""

    NEW_MOON = 0
    WAXING_CRESCENT = 1
    FIRST_QUARTER = 2
    WAXING_GIBBOUS = 3
    FULL_MOON = 4
    WANING_GIBBOUS = 5
    LAST_QUARTER = 6
    WANING_CRESCENT = 7


class MoonQuarter(_enum.Enum):
    """The moon's apparent ecliptic longitude exceeding the sun's by 0, 90,
    180 or 270 degrees."""

    NEW_MOON = 0
    FIRST_QUARTER = 1
    FULL_MOON = 2
    LAST_QUARTER = 3


class _MoonPositionFields(_NamedTuple):
    elevation: float  # degrees, topocentric true elevation of the centre, no refraction
    azimuth: float  # degrees east of north, [0, 360)
    distance: float  # km, from the observer to the moon's centre
    parallactic_angle: float  # degrees, (-180, 180]


class MoonPosition(_MoonPositionFields):
    """The moon seen from a place. `bright_limb_zenith_angle`, worked out
    when asked for (a tuple of four fields, as before): the position angle
    of the midpoint of the bright limb from the observer's zenith toward the
    east, degrees (-180, 180], what an icon drawn upright must be turned by."""

    @property
    def bright_limb_zenith_angle(self) -> float:
        at = self.__dict__.get("_at")
        if at is None:
            raise AttributeError("bright_limb_zenith_angle: a MoonPosition from moon_position")
        return _solvane.moon_bright_limb_zenith_angle(*at)


class _MoonIlluminationFields(_NamedTuple):
    fraction: float  # [0, 1], the lit fraction of the disc (geocentric)
    phase_angle: float  # degrees, [0, 180]: 0 full, 180 new
    cycle: float  # [0, 1): elongation in longitude over 360; 0 new, 0.5 full
    phase: MoonPhase
    waxing: bool  # cycle < 0.5


class MoonIllumination(_MoonIlluminationFields):
    """The moon's phase. `bright_limb_angle`, worked out when asked for: the
    position angle of the midpoint of the bright limb from the celestial
    north through the east, degrees [0, 360) (Meeus eq. 48.5, geocentric)."""

    @property
    def bright_limb_angle(self) -> float:
        at = self.__dict__.get("_at")
        if at is None:
            raise AttributeError("bright_limb_angle: a MoonIllumination from moon_illumination")
        return _solvane.moon_bright_limb_angle(at)


class MoonTransit(_NamedTuple):
    when: _dt.datetime  # aware, UTC
    elevation: float  # degrees, topocentric true elevation of the centre


class MoonApsis(_NamedTuple):
    when: _dt.datetime  # aware, UTC
    perigee: bool  # False: apogee
    distance_km: float  # between the centres
    diameter_degrees: float  # the moon's geocentric apparent diameter


class SunCoordinates(_NamedTuple):
    """The sun's apparent geocentric coordinates, true equator and equinox
    of date."""

    right_ascension: float  # degrees, [0, 360)
    declination: float  # degrees
    distance_au: float
    equation_of_time_minutes: float  # apparent less mean solar time


class MoonQuarterTime(_NamedTuple):
    when: _dt.datetime  # aware, UTC
    quarter: MoonQuarter


class MoonCrossing(_NamedTuple):
    when: _dt.datetime  # aware, UTC
    direction: Direction


class MoonTimes(_NamedTuple):
    """Moonrise and moonset in one local day (aware datetimes in the day's
    zone, or None); about once a month a day has only one of them."""

    rising: _dt.datetime | None
    setting: _dt.datetime | None
    state: HorizonState  # ALWAYS_ABOVE / ALWAYS_BELOW only when the day has neither


class Seasons(_NamedTuple):
    """The year's equinoxes and solstices, aware datetimes in UTC."""

    march_equinox: _dt.datetime
    june_solstice: _dt.datetime
    september_equinox: _dt.datetime
    december_solstice: _dt.datetime


def _moon_position_plain(latitude, longitude, when):
    return _solvane.moon_position_record(MoonPosition, latitude, longitude, _micros(when))


def moon_position(latitude: float, longitude: float, when: _dt.datetime, *,
                  height: float = 0.0, horizon=None, temperature: float | None = None,
                  pressure: float | None = None, apparent: bool = False) -> MoonPosition:
    """The moon's topocentric position seen from the place at `when`: the
    elevation true, or apparent with `apparent` (as sun_position)."""
    micros = _micros(when)
    observer = _observer(height, horizon, temperature, pressure)
    if observer is None and not apparent:
        return _moon_position_plain(latitude, longitude, when)
    position = MoonPosition(*_solvane.moon_position_seen(latitude, longitude, micros,
                                                         _seen(observer), bool(apparent)))
    position.__dict__["_at"] = (latitude, longitude, micros)
    return position


moon_position = _dispatched(_moon_position_plain, moon_position)

def moon_illumination(when: _dt.datetime) -> MoonIllumination:
    """The moon's phase at `when`, seen from the Earth's centre."""
    micros = _micros(when)
    fraction, phase_angle, cycle, phase, waxing = _solvane.moon_illumination(micros)
    illumination = MoonIllumination(fraction, phase_angle, cycle, MoonPhase(phase), waxing)
    illumination.__dict__["_at"] = micros
    return illumination


def _quarter_code(quarter: MoonQuarter | None) -> int:
    if quarter is None:
        return -1
    if not isinstance(quarter, MoonQuarter):
        raise TypeError("quarter must be a MoonQuarter or None")
    return quarter.value


def _quarter(raw: tuple | None) -> MoonQuarterTime | None:
    if raw is None:
        return None
    when, quarter = raw
    return MoonQuarterTime(_utc(when), MoonQuarter(quarter))


def next_moon_quarter(after: _dt.datetime,
                      quarter: MoonQuarter | None = None) -> MoonQuarterTime | None:
    """The first instant strictly after `after` of `quarter`, or of any
    quarter (None); None when it falls outside the supported years."""
    return _quarter(_solvane.next_moon_quarter(_micros(after, "after"), _quarter_code(quarter)))


def previous_moon_quarter(before: _dt.datetime,
                          quarter: MoonQuarter | None = None) -> MoonQuarterTime | None:
    """The last instant strictly before `before` of `quarter`, or of any."""
    return _quarter(
        _solvane.previous_moon_quarter(_micros(before, "before"), _quarter_code(quarter)))


def _moon_crossing(raw: tuple | None) -> MoonCrossing | None:
    if raw is None:
        return None
    when, direction = raw
    return MoonCrossing(_utc(when), Direction(direction))


def _next_moon_crossing_plain(latitude, longitude, after, direction=None):
    return _moon_crossing(
        _solvane.next_moon_crossing(latitude, longitude, _micros(after, "after"),
                                    _direction(direction)))


def next_moon_crossing(latitude: float, longitude: float, after: _dt.datetime,
                       direction: Direction | None = None, *, height: float = 0.0,
                       horizon=None, temperature: float | None = None,
                       pressure: float | None = None) -> MoonCrossing | None:
    """The first moonrise or moonset (the upper limb on the horizon, 34' of
    refraction) strictly after `after`, in `direction` or in either (None),
    searched over at most 60 days; None when there is none in that span. The
    observer as for next_sun_crossing (the moon's semidiameter its own)."""
    observer = _observer(height, horizon, temperature, pressure)
    if observer is not None:
        return _moon_crossing(
            _solvane.next_moon_crossing_seen(latitude, longitude, _micros(after, "after"),
                                             observer, _direction(direction)))
    return _next_moon_crossing_plain(latitude, longitude, after, direction)


next_moon_crossing = _dispatched(_next_moon_crossing_plain, next_moon_crossing)

def _previous_moon_crossing_plain(latitude, longitude, before, direction=None):
    return _moon_crossing(
        _solvane.previous_moon_crossing(latitude, longitude, _micros(before, "before"),
                                        _direction(direction)))


def previous_moon_crossing(latitude: float, longitude: float, before: _dt.datetime,
                           direction: Direction | None = None, *, height: float = 0.0,
                           horizon=None, temperature: float | None = None,
                           pressure: float | None = None) -> MoonCrossing | None:
    """The last moonrise or moonset strictly before `before` (see
    next_moon_crossing)."""
    observer = _observer(height, horizon, temperature, pressure)
    if observer is not None:
        return _moon_crossing(
            _solvane.previous_moon_crossing_seen(latitude, longitude, _micros(before, "before"),
                                                 observer, _direction(direction)))
    return _previous_moon_crossing_plain(latitude, longitude, before, direction)


previous_moon_crossing = _dispatched(_previous_moon_crossing_plain, previous_moon_crossing)

def _moon_times_plain(latitude, longitude, day, zone):
    return _solvane.moon_times(latitude, longitude, day, zone)


def moon_times(latitude: float, longitude: float, day: _dt.date, zone: Zone, *,
               height: float = 0.0, horizon=None, temperature: float | None = None,
               pressure: float | None = None) -> MoonTimes:
    """The first moonrise and moonset of the local calendar day `day` in
    `zone` (a zone name or a ZoneInfo), as the observer sees them (see
    next_moon_crossing). A day without an answer, one the zone skipped
    (Pacific/Apia's 2011-12-30) or one whose local hours reach outside the
    supported instants (Asia/Tokyo's 1800-01-01), is a ``ValueError``."""
    if not (horizon is None and temperature is None and pressure is None and height == 0.0):
        observer = _observer(height, horizon, temperature, pressure)
        if observer is not None:
            return _solvane.moon_times_seen(latitude, longitude, day, zone, observer)
    return _moon_times_plain(latitude, longitude, day, zone)


moon_times = _dispatched(_moon_times_plain, moon_times)

def next_sun_azimuth(latitude: float, longitude: float, after: _dt.datetime,
                     azimuth: float) -> _dt.datetime | None:
    """The first instant strictly after `after`, within two days, at which the
    sun's azimuth (degrees east of north, whatever its elevation) is
    `azimuth`; None when the sun does not reach it in those two days (at 10 N
    in June it never stands in the south)."""
    return _utc(_solvane.next_sun_azimuth(latitude, longitude, _micros(after, "after"),
                                          _finite(azimuth, "azimuth")))


def previous_sun_azimuth(latitude: float, longitude: float, before: _dt.datetime,
                         azimuth: float) -> _dt.datetime | None:
    """The last instant strictly before `before`, within two days, at which
    the sun's azimuth is `azimuth` (see next_sun_azimuth)."""
    return _utc(_solvane.previous_sun_azimuth(latitude, longitude, _micros(before, "before"),
                                              _finite(azimuth, "azimuth")))


def next_moon_azimuth(latitude: float, longitude: float, after: _dt.datetime,
                      azimuth: float) -> _dt.datetime | None:
    """As next_sun_azimuth, for the moon's topocentric azimuth."""
    return _utc(_solvane.next_moon_azimuth(latitude, longitude, _micros(after, "after"),
                                           _finite(azimuth, "azimuth")))


def previous_moon_azimuth(latitude: float, longitude: float, before: _dt.datetime,
                          azimuth: float) -> _dt.datetime | None:
    """As previous_sun_azimuth, for the moon."""
    return _utc(_solvane.previous_moon_azimuth(latitude, longitude, _micros(before, "before"),
                                               _finite(azimuth, "azimuth")))


def next_moon_transit(latitude: float, longitude: float, after: _dt.datetime,
                      lower: bool = False) -> MoonTransit | None:
    """The moon's first upper (or, with `lower`, lower) transit of the local
    meridian strictly after `after`, with its true elevation then."""
    raw = _solvane.next_moon_transit(latitude, longitude, _micros(after, "after"), bool(lower))
    return None if raw is None else MoonTransit(_utc(raw[0]), raw[1])


def next_moon_apsis(after: _dt.datetime) -> MoonApsis | None:
    """The moon's first perigee or apogee strictly after `after` (geocentric)."""
    raw = _solvane.next_moon_apsis(_micros(after, "after"))
    return None if raw is None else MoonApsis(_utc(raw[0]), raw[1], raw[2], raw[3])


def sun_coordinates(when: _dt.datetime) -> SunCoordinates:
    """The sun's apparent geocentric right ascension and declination (true
    equator and equinox of date), distance and the equation of time."""
    return SunCoordinates(*_solvane.sun_coordinates(_micros(when)))


def sun_shadow_time(latitude: float, longitude: float, day: _dt.date, zone: Zone,
                    ratio: float) -> _dt.datetime | None:
    """The afternoon instant of the local day at which an object's shadow is
    `ratio` times its height longer than at solar noon (ratio 1 and 2 are
    the two Asr conventions): the sun's centre at true elevation
    atan(1 / (ratio + cot(noon elevation))); an aware datetime in the zone,
    None when that does not happen that day (polar night). ValueError for a
    ratio not finite or not above 0."""
    name, info = _zone(zone)
    raw = _solvane.sun_shadow_time(latitude, longitude, day, name, _finite(ratio, "ratio"))
    return None if raw is None else _utc(raw).astimezone(info)


def moon_phase_of_day(day: _dt.date, zone: Zone) -> MoonPhase:
    """The moon's phase of the local calendar day `day` in `zone` (a zone
    name or a ZoneInfo): the quarter's (NEW_MOON, FIRST_QUARTER, FULL_MOON,
    LAST_QUARTER) when its instant falls in the day, else the phase between
    the quarter before and the next (Lyon's 2026-06-30 in Europe/Paris is
    FULL_MOON, the 29th WAXING_GIBBOUS, 1 July WANING_GIBBOUS). A date the
    zone skipped, or outside 1800-01-01 to 2200-12-31, is a ``ValueError``."""
    name, _ = _zone(zone)
    return MoonPhase(_solvane.moon_phase_of_day(day, name))


def seasons(year: int) -> Seasons:
    """The equinoxes and solstices of `year` (1800 to 2200; any integral
    number, such as a NumPy integer, but a bool): the sun's apparent
    geocentric ecliptic longitude 0, 90, 180 and 270 degrees."""
    return Seasons(*(_utc(t) for t in _solvane.seasons(year)))


# The records that the compiled functions of a local day make.
_solvane.bind_types(SunTimes, SunDay, MoonTimes, tuple(HorizonState), _ZoneInfo,
                    (_ZoneInfoNotFoundError, ValueError))
