// The moon's position, phase and crossings of the horizon, and the year's
// equinoxes and solstices.
//
// Positions follow Meeus, Astronomical Algorithms (2nd ed., 1998), chapter
// 47: the moon's geocentric longitude, latitude and distance from the full
// series of his Tables 47.A and 47.B (ELP-2000/82 truncated, with the
// additive terms A1, A2, A3 and the factor E of the Earth's eccentricity),
// made apparent with the nutation in longitude; the nutation, the true
// obliquity, the apparent sidereal time and the difference TT - UT of
// Espenak and Meeus are the sun API's (Sun.h). Topocentric: the observer at
// sea level on the reference ellipsoid (Meeus ch. 11), the moon's parallax
// taken rigorously in both coordinates (ch. 40). Illumination from the
// geocentric elongation (ch. 48); quarters and seasons by search on the
// apparent longitudes.
//
// Moonrise and moonset: the moon's upper limb on the horizon with standard
// refraction (34'), topocentric, so that the centre's true elevation is
// -(34' + the moon's topocentric semidiameter) at that instant. They are
// found by search over the elevation sampled every hour, each extremum
// located and each crossing refined to a millisecond, so a local day holds
// exactly the crossings that happen in it; near the poles, where the moon
// stays up or down for days, a day may hold one crossing or none. Only a
// grazing pair within about 0.001 degree of the day's highest or lowest
// elevation can be missed.
//
// Against PyEphem over 1900-2100 (tests/reference/moon_reference.csv): the
// elevation and azimuth agree to a few thousandths of a degree, moonrise and
// moonset to a few seconds, quarters, equinoxes and solstices to some tens of
// seconds; docs/moon.md gives the figures that tests/moon_reference_test.cpp
// measures.
//
// Supported instants: 1800-01-01T00:00:00Z up to, not including,
// 2201-01-01T00:00:00Z, as for the sun (kFirstSupportedInstant,
// kEndSupportedInstant and isSupportedInstant in Sun.h). Instants are
// taken as UT. Supported local dates: those the sun answers (Sun.h),
// 1800-01-01 through 2200-12-31 in every zone, each answered in full.
//
// Bad input never crashes or hangs. A latitude that is not finite or beyond
// +-90 degrees, a longitude that is not finite, an invalid year_month_day,
// or an instant, day or year outside the supported years gives NaN
// positions, nullopt searches and MoonTimes with state noAnswer (see
// MoonTimes). Longitudes outside [-180, 180] are taken modulo 360.
//
// Every function here is pure: noexcept, thread-safe, allocates nothing and
// reads no global state (the zone is an argument; the process default zone is
// not used).
#ifndef SOLVANE_MOON_H_
#define SOLVANE_MOON_H_

#include <chrono>
#include <optional>

#include "solvane/CLLocation.h"
#include "solvane/Export.h"
#include "solvane/Horizon.h"
#include "solvane/Instant.h"
#include "solvane/NSTimeZone.h"
#include "solvane/Observer.h"

namespace solvane {

struct MoonPosition {
  double elevation;         // degrees, topocentric true elevation of the centre, no refraction
  double azimuth;           // degrees east of north, [0, 360)
  double distance;          // km, from the observer to the moon's centre
  double parallacticAngle;  // degrees
};

// The moon seen from `place` (latitude and longitude in degrees, north and
// east positive; at sea level) at `when`. The parallactic angle is the
// angle at the moon between the directions to the zenith and to the north
// celestial pole (Meeus eq. 14.1, topocentric), in (-180, 180], negative
// east of the meridian; 0 at a pole. Every field NaN for a bad place or an
// unsupported instant. Costs one evaluation of the lunar series (some 120
// periodic terms) and of the Earth's orientation.
SOLVANE_API MoonPosition moonPosition(CLLocationCoordinate2D place, Instant when) noexcept;

// The same seen by `observer` (Observer.h): the elevation apparent when
// `apparent` (the refraction of sunPosition's overload), true otherwise.
// Every field NaN also for a bad observer. Since 1.1.0.
SOLVANE_API MoonPosition moonPosition(CLLocationCoordinate2D place, Instant when,
                                      const Observer& observer, bool apparent) noexcept;

// The values are fixed, equal to those of the C interface (solvane_c.h)
// and the Python module.
enum class MoonPhase {
  newMoon = 0,
  waxingCrescent = 1,
  firstQuarter = 2,
  waxingGibbous = 3,
  fullMoon = 4,
  waningGibbous = 5,
  lastQuarter = 6,
  waningCrescent = 7
};

struct MoonIllumination {
  double fraction;    // [0, 1], the lit fraction of the disc (geocentric)
  double phaseAngle;  // degrees, [0, 180]: 0 full, 180 new
  // [0, 1): the moon's apparent ecliptic longitude less the sun's, over 360
  // degrees: 0 new, 0.25 first quarter, 0.5 full, 0.75 last quarter.
  double cycle;
  // The octant of `cycle` centred on each principal phase: newMoon for
  // cycle in [15/16, 1) and [0, 1/16), waxingCrescent for [1/16, 3/16) ...
  MoonPhase phase;
  bool waxing;  // cycle < 0.5
};

// The moon's phase at `when`, seen from the Earth's centre (Meeus ch. 48,
// eqs. 48.2 and 48.1 with the geocentric elongation). For an unsupported
// instant: fraction, phaseAngle and cycle NaN, phase newMoon, waxing false.
// Costs one evaluation of the lunar series and one of the sun's.
SOLVANE_API MoonIllumination moonIllumination(Instant when) noexcept;

// The moon as it looks: the position angle of the midpoint of its bright
// limb, degrees [0, 360) from the celestial north through the east (Meeus
// eq. 48.5, geocentric, the sun's and the moon's places on the mean equator
// of date): about 270 while waxing (lit on the west, toward the sun), 90
// while waning. NaN for an unsupported instant. Costs as moonIllumination.
// (MoonIllumination and MoonPosition keep their 1.0 layout; the bright
// limb is a call of its own.) Since 1.1.0.
SOLVANE_API double moonBrightLimbAngle(Instant when) noexcept;

// The same measured from the observer's zenith toward the east, degrees
// (-180, 180]: the bright limb angle less the parallactic angle at `place`
// (MoonPosition), what a picture of the moon drawn upright must be turned
// by (about -90 for a waxing moon seen from the north, +90 from the south:
// the picture mirrored). NaN for a bad place or an unsupported instant.
// Costs as moonPosition, and one evaluation of the sun's table. Since 1.1.0.
SOLVANE_API double moonBrightLimbZenithAngle(CLLocationCoordinate2D place, Instant when) noexcept;

// The values are fixed, as MoonPhase's.
enum class MoonQuarter { newMoon = 0, firstQuarter = 1, fullMoon = 2, lastQuarter = 3 };

struct MoonQuarterTime {
  Instant when;
  MoonQuarter quarter;
};

// The instant the moon's apparent geocentric ecliptic longitude exceeds the
// sun's by 0, 90, 180, 270 degrees: the first strictly after `after`
// (strictly before `before`) of `quarter`, or of any quarter. One less than
// 10 ms from the instant searched from counts as that instant's own, so
// that searching again from a quarter found gives the next. nullopt for an
// unsupported instant, or when the quarter falls outside the supported
// years. Costs two or three evaluations of the lunar and solar series
// after a first guess from their largest terms.
SOLVANE_API std::optional<MoonQuarterTime> nextMoonQuarter(
    Instant after, std::optional<MoonQuarter> quarter = std::nullopt) noexcept;
SOLVANE_API std::optional<MoonQuarterTime> previousMoonQuarter(
    Instant before, std::optional<MoonQuarter> quarter = std::nullopt) noexcept;

// Moonrise and moonset: the upper limb on the horizon with standard
// refraction (34'), topocentric, so the centre's true elevation is
// -(34' + the moon's topocentric semidiameter) at that instant.
struct MoonCrossing {
  Instant when;
  Direction direction;
};

// The days a search for the moon's next or previous crossing covers at most.
inline constexpr int kMoonCrossingSearchDays = 60;

// The first moonrise or moonset strictly after `after` (strictly before
// `before`), in `direction` or in either; searched over at most
// kMoonCrossingSearchDays (60 days)
// (the moon crosses the horizon at least twice a month everywhere but within
// a few arcminutes of a pole); nullopt when there is none in that span, at
// the end (the start) of the supported years, or for bad input. A crossing
// less than 10 ms from the instant searched from counts as that instant's
// own. Costs about five evaluations of the lunar series and some forty
// interpolated positions per day searched (tens of times the almanac's
// sunrise arithmetic when the first day holds the crossing; figures in
// docs/performance.md).
SOLVANE_API std::optional<MoonCrossing> nextMoonCrossing(
    CLLocationCoordinate2D place, Instant after,
    std::optional<Direction> direction = std::nullopt) noexcept;
SOLVANE_API std::optional<MoonCrossing> previousMoonCrossing(
    CLLocationCoordinate2D place, Instant before,
    std::optional<Direction> direction = std::nullopt) noexcept;

// Moonrise and moonset as `observer` sees them (Observer.h): the upper limb
// on its horizon, the centre's true elevation -(34' s + semidiameter +
// dip) over a flat one (found and costing as above; the default observer's
// are the calls' above to the nanosecond); over a skyline the moon's height
// above it is sampled every 5 minutes on the day's track and each change
// of sign refined to a millisecond (a crossing that comes and goes within
// 5 minutes can be missed). nullopt also for a bad observer. Since 1.1.0.
SOLVANE_API std::optional<MoonCrossing> nextMoonCrossing(
    CLLocationCoordinate2D place, Instant after, const Observer& observer,
    std::optional<Direction> direction = std::nullopt) noexcept;
SOLVANE_API std::optional<MoonCrossing> previousMoonCrossing(
    CLLocationCoordinate2D place, Instant before, const Observer& observer,
    std::optional<Direction> direction = std::nullopt) noexcept;

// The local day [midnight, next midnight) in `zone`, as for sunTimes (a day
// of 23 or 25 hours on a change day; a skipped midnight starts the day at the
// first local time that exists).
//
// A day without an answer (bad input, a date the zone skipped, a day whose
// local hours reach outside the supported instants, as Tokyo's 1800-01-01)
// has state noAnswer and neither crossing.
struct MoonTimes {
  // The first moonrise and the first moonset in the day; about once a
  // month a day has only one of them, the moon's day being some 24 h 50 min.
  std::optional<Instant> rising, setting;
  // alwaysAbove / alwaysBelow only when the day has no crossing at all;
  // noAnswer for a day without an answer.
  HorizonState state;
};

// The moonrise and moonset at `place` during the local calendar day `day`
// in `zone`. Costs about six evaluations of the lunar series and some forty
// interpolated positions.
SOLVANE_API MoonTimes moonTimes(CLLocationCoordinate2D place, std::chrono::year_month_day day,
                                const NSTimeZone& zone) noexcept;

// The same as `observer` sees them (nextMoonCrossing's overload); state
// noAnswer also for a bad observer. Since 1.1.0.
SOLVANE_API MoonTimes moonTimes(CLLocationCoordinate2D place, std::chrono::year_month_day day,
                                const NSTimeZone& zone, const Observer& observer) noexcept;

// The first instant strictly after `after` (strictly before `before`),
// within two days, at which the moon's topocentric azimuth (as
// moonPosition gives it, whatever the elevation) is `azimuth` (modulo
// 360), as nextSunAzimuth; nullopt where it is not reached in those two
// days (where the moon passes north of the zenith all day it never stands
// in the south), or for bad input. Some 600 interpolated positions for two
// days without one. Since 1.1.0.
SOLVANE_API std::optional<Instant> nextMoonAzimuth(CLLocationCoordinate2D place, Instant after,
                                                   double azimuth) noexcept;
SOLVANE_API std::optional<Instant> previousMoonAzimuth(CLLocationCoordinate2D place, Instant before,
                                                       double azimuth) noexcept;

// The moon on the local meridian: the topocentric hour angle 0 (upper
// culmination, the moon at its highest) or 180 degrees (lower).
struct MoonTransit {
  Instant when;
  double elevation;  // degrees, the topocentric true elevation then (moonPosition)
};

// The first upper (lower) transit strictly after `after`, within two days
// (the moon's day is about 24 h 50 min: there is always one); one less
// than 0.1 s after `after` counts as its own, so that a search from a
// transit found gives the next; nullopt for bad input or beyond the
// supported years. Against PyEphem's next_transit
// within a second (docs/moon.md). Since 1.1.0.
SOLVANE_API std::optional<MoonTransit> nextMoonTransit(CLLocationCoordinate2D place, Instant after,
                                                       bool lower = false) noexcept;

// The moon nearest (perigee) or farthest (apogee) from the Earth's centre.
struct MoonApsis {
  Instant when;
  bool perigee;
  double distanceKm;       // between the centres
  double diameterDegrees;  // the moon's geocentric apparent diameter then
};

// The first perigee or apogee strictly after `after`: the extremum of the
// geocentric distance of the lunar series (Meeus ch. 47), by the root of
// its rate, sampled every 12 hours over 20 days; nullopt beyond the
// supported years. Against astronomy-engine within minutes and kilometres
// (an apsis is a flat extremum: a kilometre is some minutes; docs/moon.md).
// Since 1.1.0.
SOLVANE_API std::optional<MoonApsis> nextMoonApsis(Instant after) noexcept;
// The moon's phase of the local calendar day `day` in `zone` (the day of
// moonTimes): newMoon, firstQuarter, fullMoon or lastQuarter when that
// quarter's instant (nextMoonQuarter) falls in [midnight, next midnight),
// otherwise the phase between the quarter before the day and the next one
// (waxingCrescent after a new moon, waxingGibbous after a first quarter,
// waningGibbous after a full moon, waningCrescent after a last quarter). So
// one day of each lunation is "full moon", where the octant of
// moonIllumination at noon names three or four: Lyon's (Europe/Paris)
// 2026-06-30 holds the full moon of 01:56 local time, and 2026-06-29 and
// 2026-07-01 are waxing and waning gibbous. nullopt for a date that is not
// ok(), one outside the supported local dates, and one the zone skipped.
// Costs two searches for a quarter (previousMoonQuarter).
SOLVANE_API std::optional<MoonPhase> moonPhaseOfDay(std::chrono::year_month_day day,
                                                    const NSTimeZone& zone) noexcept;

// The year's equinoxes and solstices: the instants the sun's apparent
// geocentric ecliptic longitude is 0, 90, 180, 270 degrees.
struct Seasons {
  Instant marchEquinox, juneSolstice, septemberEquinox, decemberSolstice;
};

// The seasons of `year`, nullopt for a year that is not ok() or outside
// 1800-2200. Costs two evaluations of the sun's series per event from
// Meeus' mean instants, and one of the terms of his Appendix III that the
// series leaves out.
SOLVANE_API std::optional<Seasons> seasons(std::chrono::year year) noexcept;

}  // namespace solvane

#endif  // SOLVANE_MOON_H_
