// The sun's position and its crossings of an elevation, for schedulers:
// sunrise and sunset, twilights, golden and blue hour, whole local days.
//
// Positions follow Meeus, Astronomical Algorithms (2nd ed., 1998), chapters
// 22 and 25, with nutation, aberration, the equation of time and the
// difference TT - UT; crossings are found by search, so a local day holds
// exactly the crossings that happen in it, also near polar day and night.
//
// Every function here is pure: noexcept, thread-safe, allocates nothing and
// reads no global state (the zone is an argument; the process default zone is
// not used).
#ifndef SOLVANE_SUN_H_
#define SOLVANE_SUN_H_

#include <chrono>
#include <optional>

#include "solvane/CLLocation.h"
#include "solvane/Export.h"
#include "solvane/NSTimeZone.h"

namespace solvane {

enum class SunDirection { rising, setting };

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

SOLVANE_API SunPosition sunPosition(CLLocationCoordinate2D place,
                                    std::chrono::system_clock::time_point when) noexcept;

enum class SunPhase { day, civilTwilight, nauticalTwilight, astronomicalTwilight, night };

SOLVANE_API SunPhase sunPhase(CLLocationCoordinate2D place,
                              std::chrono::system_clock::time_point when) noexcept;

struct SunCrossing {
  std::chrono::system_clock::time_point when;
  SunDirection direction;
};

// The first crossing of `elevation` strictly after `after` (strictly before
// `before`), in `direction` or in either; searched over at most 400 days;
// nullopt when there is none in that span (a pole, an elevation never reached).
SOLVANE_API std::optional<SunCrossing> nextSunCrossing(
    CLLocationCoordinate2D place, std::chrono::system_clock::time_point after, double elevation,
    std::optional<SunDirection> direction = std::nullopt) noexcept;
SOLVANE_API std::optional<SunCrossing> previousSunCrossing(
    CLLocationCoordinate2D place, std::chrono::system_clock::time_point before, double elevation,
    std::optional<SunDirection> direction = std::nullopt) noexcept;

enum class SunState { crosses, alwaysAbove, alwaysBelow };

// One elevation over one local calendar day [local midnight, next local midnight).
struct SunTimes {
  std::optional<std::chrono::system_clock::time_point> rising;   // first rising crossing in the day
  std::optional<std::chrono::system_clock::time_point> setting;  // first setting crossing in the day
  SunState state;  // alwaysAbove / alwaysBelow only when the day has no crossing at all
};

SOLVANE_API SunTimes sunTimes(CLLocationCoordinate2D place, std::chrono::year_month_day day,
                              const NSTimeZone& zone, double elevation) noexcept;

struct SunDay {
  // The first instant of the local day and of the next (23 h or 25 h on a
  // change day; a skipped midnight starts the day at the first local time
  // that exists).
  std::chrono::system_clock::time_point start, end;
  SunTimes sunrise;  // kSunriseElevation: .rising is sunrise, .setting is sunset
  SunTimes civilTwilight, nauticalTwilight, astronomicalTwilight, goldenHour, blueHour;
  std::optional<std::chrono::system_clock::time_point> solarNoon;      // the first upper transit in the day
  std::optional<std::chrono::system_clock::time_point> solarMidnight;  // the first lower transit in the day
  double noonElevation;           // elevation at solarNoon (NaN when there is none)
  std::chrono::seconds daylight;  // time in [start, end) with the elevation at or above kSunriseElevation
};

SOLVANE_API SunDay sunDay(CLLocationCoordinate2D place, std::chrono::year_month_day day,
                          const NSTimeZone& zone) noexcept;

}  // namespace solvane

#endif  // SOLVANE_SUN_H_
