// The sun's position and its crossings of an elevation, for schedulers:
// sunrise and sunset, twilights, golden and blue hour, whole local days.
//
// Positions come from a precomputed ephemeris (docs/sun-table.md): the
// Earth's whole VSOP87D series, the IAU 1980 nutation (Meeus, Astronomical
// Algorithms, 2nd ed., 1998, chapter 22), aberration, apparent sidereal
// time (chapter 12) and the difference TT - UT of Espenak and Meeus'
// polynomials, fitted by Chebyshev series in 16-day segments over
// 1800-2200; topocentric, with the sun's parallax. Against PyEphem (full
// VSOP87) over 2000-2050 the elevation agrees to a few ten-thousandths of a
// degree and crossings to a fraction of a second at latitudes up to 66
// degrees; docs/sun.md gives the figures that tests/sun_reference_test.cpp
// measures. Past 2050 TT - UT is an extrapolation whose spread moves
// crossings by a second or two by 2200, beside the model's own error
// (docs/sun.md).
//
// Crossings are found by search, not by a time-of-day rule, so a local day
// holds exactly the crossings that happen in it, also near polar day and
// night, where a day may hold a crossing in one direction only, or two in
// one direction. Only a grazing pair within about 0.0001 degree of the
// day's highest or lowest elevation can be missed.
//
// One crossing has one instant, whichever function finds it: each crossing
// returned lies within 0.1 ms of the instant at which the sun's position
// (sunPosition) reaches the elevation, at every latitude (near polar day
// and night, where the elevation changes slowly, the search refines on the
// position itself until it holds), so sunTimes, sunDay and the searches
// agree on it to well under a millisecond, and searching on from any
// crossing any of them returned gives the next one.
//
// Supported instants: 1800-01-01T00:00:00Z up to, not including,
// 2201-01-01T00:00:00Z (the years 1800 through 2200). Instants are taken as
// UT: the difference UT1 - UTC, at most 0.9 s, is left out. Supported local
// dates: 1800-01-01 through 2200-12-31 in every zone, each answered in full;
// the crossings of a day that straddles an end of the supported instants
// (1800-01-01 east of UTC, 2200-12-31 west of it) are given, up to a day
// outside them.
//
// Bad input never crashes or hangs. A latitude that is not finite or beyond
// +-90 degrees, a longitude that is not finite, an elevation that is not
// finite, an invalid year_month_day, or an instant or day outside the
// supported years gives NaN positions, nullopt crossings and SunTimes with
// state noAnswer (see SunTimes). Longitudes outside [-180, 180] are
// taken modulo 360.
//
// Every function here is pure: noexcept, thread-safe, allocates nothing and
// reads no global state (the zone is an argument; the process default zone is
// not used).
#ifndef SOLVANE_SUN_H_
#define SOLVANE_SUN_H_

#include <chrono>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>

#include "solvane/CLLocation.h"
#include "solvane/Export.h"
#include "solvane/Horizon.h"
#include "solvane/Instant.h"
#include "solvane/NSTimeZone.h"
#include "solvane/Observer.h"

namespace solvane {

// The sun's names for the kinds of Horizon.h, kept for the sun's callers.
using SunDirection = Direction;
using SunState = HorizonState;

// The years a build of the library answers, SOLVANE_FIRST_YEAR and
// SOLVANE_LAST_YEAR, come from Instant.h.

// The instants answered: kFirstSupportedInstant (1800-01-01T00:00:00Z) up
// to, not including, kEndSupportedInstant (2201-01-01T00:00:00Z). Outside
// them positions are NaN and searches nullopt. The moon (Moon.h) answers
// the same instants. Since 1.1.0.
inline constexpr Instant kFirstSupportedInstant{
    std::chrono::sys_days{std::chrono::year{SOLVANE_FIRST_YEAR} / 1 / 1}};
inline constexpr Instant kEndSupportedInstant{
    std::chrono::sys_days{std::chrono::year{SOLVANE_LAST_YEAR + 1} / 1 / 1}};

// Whether `when` lies in [kFirstSupportedInstant, kEndSupportedInstant).
constexpr bool isSupportedInstant(Instant when) noexcept {
  return when >= kFirstSupportedInstant && when < kEndSupportedInstant;
}

// Whether the local date `day` is answered in every zone: a valid date
// whose noon UTC is a supported instant (noon UTC lies within a day of the
// local day everywhere), which makes the dates 1800-01-01 through
// 2200-12-31. Compared in seconds, so that any year_month_day is asked
// safely. The bindings take their days by this rule.
constexpr bool isSupportedDay(std::chrono::year_month_day day) noexcept {
  using std::chrono::floor;
  using std::chrono::seconds;
  if (!day.ok()) return false;
  const std::chrono::sys_seconds noon = std::chrono::sys_days(day) + std::chrono::hours(12);
  return noon >= floor<seconds>(kFirstSupportedInstant) &&
         noon < floor<seconds>(kEndSupportedInstant);
}

// Whether `place` is one the functions here answer for: both coordinates
// finite, |latitude| <= 90 (a longitude is taken modulo 360). The bindings
// check their coordinates by this rule.
inline bool isSupportedPlace(CLLocationCoordinate2D place) noexcept {
  return std::isfinite(place.latitude) && std::fabs(place.latitude) <= 90.0 &&
         std::isfinite(place.longitude);
}

// Elevations of the sun's centre, in degrees above the horizon: true
// (geometric) elevation, no refraction. Sunrise and sunset: the upper limb on
// the horizon with standard refraction (34') and the sun's semidiameter (16').
inline constexpr double kSunriseElevation = -50.0 / 60.0;
inline constexpr double kCivilTwilightElevation = -6.0;
inline constexpr double kNauticalTwilightElevation = -12.0;
inline constexpr double kAstronomicalTwilightElevation = -18.0;
inline constexpr double kGoldenHourElevation = 6.0;
inline constexpr double kBlueHourElevation = -4.0;

struct SunPosition {
  double elevation;  // degrees, true elevation of the centre, [-90, 90]
  double azimuth;    // degrees east of north, [0, 360)
};

// The sun seen from `place` (latitude and longitude in degrees, north and
// east positive; at sea level) at `when`: the topocentric true elevation of
// its centre, without refraction, and its azimuth from the north through
// the east. At a pole the azimuth is measured from the meridian of the
// longitude given. Both NaN for a bad place or an unsupported instant.
// Costs one lookup in the table, two short Chebyshev sums, one sine and
// cosine and two arc tangents: about 0.55 times the almanac's arithmetic
// for one sunrise (docs/sun-table.md).
SOLVANE_API SunPosition sunPosition(CLLocationCoordinate2D place, Instant when) noexcept;

// The same seen by `observer` (Observer.h): the elevation apparent when
// `apparent`, the true one raised by the refraction of the observer's air
// (Saemundsson's formula, Meeus eq. 16.4, scaled by its pressure and
// temperature; below -1.9 degrees the refraction there, lessened in
// proportion to 0 at -90), and true otherwise: the observer's height and
// horizon do not move the sun, they only make an observer bad when out of
// range. Both NaN also for a bad observer. Since 1.1.0.
SOLVANE_API SunPosition sunPosition(CLLocationCoordinate2D place, Instant when,
                                    const Observer& observer, bool apparent) noexcept;

// The sun's apparent geocentric coordinates on the true equator and
// equinox of date, and the equation of time.
struct SunCoordinates {
  double rightAscension;  // degrees, [0, 360)
  double declination;     // degrees, [-90, 90]
  double distance;        // au, from the Earth's centre
  // Apparent less mean solar time, minutes, (-20, 20): the sun's Greenwich
  // hour angle plus 12 h, less UT.
  double equationOfTime;
};

// The sun's coordinates at `when`: the declination and hour angle of the
// ephemeris sunPosition uses, the right ascension from them and the
// apparent sidereal time (Meeus ch. 12, nutation's four main terms), the
// distance from the Earth's series of Meeus' ch. 32 as the library keeps it
// (the radius' largest terms). Against ERFA (IAU 2006/2000A, the same TT -
// UT) over 1800-2200: 0.73" in right ascension (times cos dec), 0.27" in
// declination, 0.007 s in the equation of time, 7e-5 au in distance
// (docs/sun.md). Every field NaN for an unsupported instant. Since 1.1.0.
SOLVANE_API SunCoordinates sunCoordinates(Instant when) noexcept;

// The sun seen from `place` at each instant of `when`, into the same index
// of `out`: out[i] is sunPosition(place, when[i]), bit for bit, NaN for an
// instant outside the supported years. When the spans' lengths differ, or
// the place is bad, every entry of `out` is NaN. Pure and allocation-free
// as sunPosition; on x86-64 the loop is built twice, for AVX2 and for
// every other machine, and the loader picks one; the loop is vectorised
// whole, at about a third of a sunPosition per instant with AVX2.
SOLVANE_API void sunPositions(CLLocationCoordinate2D place, std::span<const Instant> when,
                              std::span<SunPosition> out) noexcept;

// The values are fixed, equal to those of the C interface (solvane_c.h)
// and the Python module.
enum class SunPhase {
  day = 0,
  civilTwilight = 1,
  nauticalTwilight = 2,
  astronomicalTwilight = 3,
  night = 4
};

// The phase of the day at `place` at `when`, by the sun's elevation h
// (sunPosition): day when h >= kSunriseElevation, civilTwilight when
// h >= -6, nauticalTwilight when h >= -12, astronomicalTwilight when
// h >= -18, otherwise night. night also when the elevation is NaN (bad input).
SOLVANE_API SunPhase sunPhase(CLLocationCoordinate2D place, Instant when) noexcept;

struct SunCrossing {
  Instant when;
  SunDirection direction;
};

// The days a search for the sun's next or previous crossing covers at most.
inline constexpr int kSunCrossingSearchDays = 400;

// The first crossing of `elevation` strictly after `after` (strictly before
// `before`), in `direction` or in either; searched over at most
// kSunCrossingSearchDays (400 days); nullopt when there is none in that
// span (a pole, an elevation never reached).
//
// `elevation` is a topocentric true elevation in degrees as in SunPosition;
// beyond +-90 it is never crossed. A crossing less than 10 ms from the
// instant searched from counts as that instant's own, so that searching
// again from a crossing found gives the next one. The search also stops at
// the end (the start) of the supported years. nullopt too for bad input.
// Where the elevation is crossed twice a day with room to spare this costs
// two evaluations of the table and one with its rates (a step on the hour
// angle, then one Newton step); near polar day or night it searches day by
// day, at two evaluations with rates and a few dozen interpolated ones per
// day, and a few more for each crossing.
SOLVANE_API std::optional<SunCrossing> nextSunCrossing(
    CLLocationCoordinate2D place, Instant after, double elevation,
    std::optional<SunDirection> direction = std::nullopt) noexcept;
SOLVANE_API std::optional<SunCrossing> previousSunCrossing(
    CLLocationCoordinate2D place, Instant before, double elevation,
    std::optional<SunDirection> direction = std::nullopt) noexcept;

// Sunrise and sunset as `observer` sees them (Observer.h): the sun's upper
// limb on its horizon. Over a flat horizon these are the crossings of one
// elevation, -(34' s + 16' + dip) (with trueSemidiameter the day's
// semidiameter for 16', taken at the instant searched from and again at
// the crossing found), found and costing as above; the default observer's
// are those of kSunriseElevation, to the nanosecond. Over a skyline the
// elevation depends on the sun's azimuth: the sun's height above it is
// sampled every 5 minutes and each change of sign refined to a
// millisecond, day by day over at most 400 days (some 300 positions a
// day); a crossing that comes and goes within 5 minutes (the sun grazing a
// notch of the skyline) can be missed. nullopt also for a bad observer.
// Since 1.1.0.
SOLVANE_API std::optional<SunCrossing> nextSunCrossing(
    CLLocationCoordinate2D place, Instant after, const Observer& observer,
    std::optional<SunDirection> direction = std::nullopt) noexcept;
SOLVANE_API std::optional<SunCrossing> previousSunCrossing(
    CLLocationCoordinate2D place, Instant before, const Observer& observer,
    std::optional<SunDirection> direction = std::nullopt) noexcept;

// One elevation over one local calendar day [local midnight, next local midnight).
//
// A day without an answer (bad input, a date outside 1800-01-01 through
// 2200-12-31, a date the zone skipped such as Pacific/Apia's 2011-12-30)
// has state noAnswer and neither crossing; a day with state crosses has at
// least one of rising and setting.
struct SunTimes {
  // The first rising crossing in the day.
  std::optional<Instant> rising;
  // The first setting crossing in the day.
  std::optional<Instant> setting;
  // alwaysAbove / alwaysBelow only when the day has no crossing at all;
  // noAnswer for a day without an answer.
  SunState state;
};

// The crossings of `elevation` (degrees, as for nextSunCrossing) at `place`
// during the local calendar day `day` in `zone`, from its first instant to
// that of the next day (see SunDay::start). Near polar day a day may have a
// rising and no setting, or the reverse; the other then falls on another
// day. An elevation beyond +90 (-90) is alwaysBelow (alwaysAbove).
SOLVANE_API SunTimes sunTimes(CLLocationCoordinate2D place, std::chrono::year_month_day day,
                              const NSTimeZone& zone, double elevation) noexcept;

// Sunrise and sunset as `observer` sees them (as nextSunCrossing's
// overload; the day's semidiameter at its middle) during the local day;
// state noAnswer also for a bad observer. Over a skyline, alwaysAbove or
// alwaysBelow by the sun's height above it at the day's first instant.
// Since 1.1.0.
SOLVANE_API SunTimes sunTimes(CLLocationCoordinate2D place, std::chrono::year_month_day day,
                              const NSTimeZone& zone, const Observer& observer) noexcept;

// The whole local day at `place` in `zone`: each field as sunTimes and the
// searches give it, each crossing by the hour angle as nextSunCrossing
// finds it (about three evaluations of the table), the transits by steps
// on the hour angle, and the day's profile (two evaluations with rates,
// some seventy interpolated ones) only for an elevation the hour angle
// cannot settle (near polar day or night). For a day without an answer:
// every SunTimes has state noAnswer (test sunrise.state), start and end are
// the epoch (time_point{}), no solar noon or midnight, noonElevation NaN and
// daylight 0.
struct SunDay {
  // The first instant of the local day and of the next (23 h or 25 h on a
  // change day; a skipped midnight starts the day at the first local time
  // that exists).
  Instant start, end;
  SunTimes sunrise;  // kSunriseElevation: .rising is sunrise, .setting is sunset
  SunTimes civilTwilight, nauticalTwilight, astronomicalTwilight, goldenHour, blueHour;
  // The first upper transit in the day: the sun on the local meridian,
  // hour angle 0.
  std::optional<Instant> solarNoon;
  // The first lower transit in the day, hour angle 180 degrees.
  std::optional<Instant> solarMidnight;
  // Elevation at solarNoon, degrees (NaN when there is none).
  double noonElevation;
  // Time in [start, end) with the elevation at or above kSunriseElevation,
  // to the nearest second.
  std::chrono::seconds daylight;
};

SOLVANE_API SunDay sunDay(CLLocationCoordinate2D place, std::chrono::year_month_day day,
                          const NSTimeZone& zone) noexcept;

// The same with `sunrise` and `daylight` as `observer` sees them (sunTimes'
// overload); the twilights, golden and blue hours stay true elevations
// below the astronomical horizon, whatever the observer. A bad observer
// gives the day without an answer. Since 1.1.0.
SOLVANE_API SunDay sunDay(CLLocationCoordinate2D place, std::chrono::year_month_day day,
                          const NSTimeZone& zone, const Observer& observer) noexcept;

// Every crossing of a local day.

// No local day holds more crossings of one elevation than this. (The
// elevation has at most one highest and one lowest point in each 24 hours,
// so a day of up to 25 hours holds at most five.)
inline constexpr std::size_t kMaxSunCrossingsInADay = 16;

// Every crossing of `elevation` (degrees, as for nextSunCrossing) at `place`
// during the local calendar day `day` in `zone` (the span of sunTimes), in
// time order, each as the searches give it; near polar day a day may hold
// two in one direction (Reykjavik on 29 June 2026 sets at 00:00:12 and at
// 23:59:00 UTC), which SunTimes, holding the first of each, does not show.
// Writes the first out.size() of them to `out` and returns how many there
// are: a span of kMaxSunCrossingsInADay always suffices. 0 for a day with
// none and for a day without an answer (sunTimes tells them apart, by
// state noAnswer). Costs as sunTimes.
SOLVANE_API std::size_t sunCrossings(CLLocationCoordinate2D place, std::chrono::year_month_day day,
                                     const NSTimeZone& zone, double elevation,
                                     std::span<SunCrossing> out) noexcept;

// Every sunrise and sunset of the local day as `observer` sees them
// (sunTimes' overload), written and counted as above; 0 also for a bad
// observer. A jagged skyline may give more than kMaxSunCrossingsInADay;
// the first of them are kept. Since 1.1.0.
SOLVANE_API std::size_t sunCrossings(CLLocationCoordinate2D place, std::chrono::year_month_day day,
                                     const NSTimeZone& zone, const Observer& observer,
                                     std::span<SunCrossing> out) noexcept;

// The first instant strictly after `after` (strictly before `before`),
// within two days, at which the sun's azimuth (degrees east of north, as
// sunPosition gives it, whatever the elevation: also below the horizon)
// is `azimuth` (taken modulo 360); nullopt when the sun does not reach it
// in those two days, as where it passes north of the zenith all day (at
// 10 N in June it never stands in the south, azimuth 180), or for bad
// input, or beyond the supported years. A crossing less than 0.1 s from
// the instant searched from counts as that instant's own. Samples every 5
// minutes, each crossing refined to a millisecond: some 600 positions for
// two days without one; a crossing that comes and goes within 5 minutes
// (the sun within a few arcminutes of the zenith) can be missed. Since
// 1.1.0.
SOLVANE_API std::optional<Instant> nextSunAzimuth(CLLocationCoordinate2D place, Instant after,
                                                  double azimuth) noexcept;
SOLVANE_API std::optional<Instant> previousSunAzimuth(CLLocationCoordinate2D place, Instant before,
                                                      double azimuth) noexcept;

// The afternoon instant of the local day at which an object's shadow is
// `ratio` times its height longer than at solar noon (ratio 1 and 2 are
// the two conventions of the Asr prayer): the sun's centre setting through
// the true elevation atan(1 / (ratio + cot h0)), h0 the elevation at the
// day's solar noon (SunDay::noonElevation). nullopt when the sun does not
// stand above the horizon at noon or does not reach that elevation before
// the day ends, for a ratio not finite or not above 0, and for bad input.
// Since 1.1.0.
SOLVANE_API std::optional<Instant> sunShadowTime(CLLocationCoordinate2D place,
                                                 std::chrono::year_month_day day,
                                                 const NSTimeZone& zone, double ratio) noexcept;

}  // namespace solvane

#endif  // SOLVANE_SUN_H_
