// The equinoxes and solstices: where the sun's apparent longitude reaches a
// multiple of 90 degrees (Meeus ch. 27), by the secant method on
// SolarSeries' longitude and one step on the terms its series leaves out.
#include <chrono>
#include <cmath>
#include <optional>

#include "astro/Search.h"
#include "astro/SolarSeries.h"
#include "astro/SunLongitude.h"
#include "astro/Units.h"
#include "solvane/Moon.h"

namespace solvane {

namespace {

constexpr double kPi = 3.141592653589793;
// The mean motion of the sun's longitude (0.9856474 degrees per day),
// radians per second.
constexpr double kSunLongitudeRate = 0.9856474 * astro::kRadiansPerDegree / astro::kSecondsPerDay;

}  // namespace

std::optional<Seasons> seasons(std::chrono::year year) noexcept {
  if (!year.ok()) return std::nullopt;
  const int y = static_cast<int>(year);
  if (y < 1800 || y > 2200) return std::nullopt;
  const auto longitude = [](double t) { return sun::apparentSun(t).longitude; };
  // First guesses a day or two from the events: 20 March, 21 June,
  // 22 September and 21 December at noon UT.
  constexpr unsigned kMonths[4] = {3, 6, 9, 12};
  constexpr unsigned kDays[4] = {20, 21, 22, 21};
  double found[4];
  for (int k = 0; k < 4; ++k) {
    const auto guess =
        std::chrono::sys_days(year / std::chrono::month(kMonths[k]) / std::chrono::day(kDays[k])) +
        std::chrono::hours(12);
    const double estimate = static_cast<double>(guess.time_since_epoch().count()) * 3600.0;
    const double target = k * 0.5 * kPi;
    double slope = kSunLongitudeRate;
    double t = astro::solveAngle(longitude, target, estimate, kSunLongitudeRate, &slope);
    if (std::isnan(t)) return std::nullopt;
    // The truncated series is within 4" of Appendix III's, which moves the
    // event by up to 100 s: one step on the terms it leaves out, which
    // change by well under 0.001" in that time.
    t -= sun::longitudeTruncation(sun::earthOrientation(t).centuriesTt) / slope;
    if (!sun::isSupportedSecond(t)) return std::nullopt;
    found[k] = t;
  }
  return Seasons{astro::instantOf(found[0]), astro::instantOf(found[1]), astro::instantOf(found[2]),
                 astro::instantOf(found[3])};
}

}  // namespace solvane
