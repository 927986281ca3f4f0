// The equinoxes and solstices: where the sun's apparent longitude reaches a
// multiple of 90 degrees (Meeus ch. 27), by the secant method on
// SolarSeries' longitude from Meeus' mean instants, and one step on the
// terms its series leaves out.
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

using astro::kPi;
constexpr double kJulianDayOfUnixEpoch = 2440587.5;  // 1970-01-01T00:00:00Z

// Meeus ch. 27, Table 27.B (years +1000 to +3000): the mean instants of the
// March equinox, the June solstice, the September equinox and the December
// solstice, JDE0 = sum c_i Y^i with Y = (year - 2000) / 1000, Julian
// ephemeris days. Within some 20 minutes of the events (the periodic terms
// of Table 27.C left out).
constexpr double kMeanEvents[4][5] = {
    {2451623.80984, 365242.37404, 0.05169, -0.00411, -0.00057},
    {2451716.56767, 365241.62603, 0.00325, 0.00888, -0.00030},
    {2451810.21715, 365242.01767, -0.11575, 0.00337, 0.00078},
    {2451900.05952, 365242.74049, -0.06223, -0.00823, 0.00032},
};

// The rate of the sun's longitude, radians per second, at `T` (Julian
// centuries of TT): the mean motion and the derivative of the equation of
// the centre (eqs. 25.2 to 25.4), within 1e-4 of the series' rate.
double sunLongitudeRate(double T) noexcept {
  constexpr double kPerCentury = astro::kRadiansPerDegree / (36525.0 * astro::kSecondsPerDay);
  const double anomaly = (357.52911 + 35999.05029 * T) * astro::kRadiansPerDegree;
  const astro::SinCos m = astro::sinCos(anomaly);
  const double cos2m = 2.0 * m.cos * m.cos - 1.0;
  return (36000.76983 + 35999.05029 * astro::kRadiansPerDegree *
                            ((1.914602 - 0.004817 * T) * m.cos + 2.0 * 0.019993 * cos2m)) *
         kPerCentury;
}

// The longitude's second derivative over its first, per second: at most
// 1.54e-15 rad/s^2 over 1.92e-7 rad/s (sampled every 0.37 days over
// 1800-2200), with a margin (astro::solveAngle).
constexpr double kLongitudeCurvature = 2e-8;

}  // namespace

std::optional<Seasons> seasons(std::chrono::year year) noexcept {
  if (!year.ok()) return std::nullopt;
  const int y = static_cast<int>(year);
  if (y < SOLVANE_FIRST_YEAR || y > SOLVANE_LAST_YEAR) return std::nullopt;
  const auto longitude = [](double t) { return sun::apparentSunLongitude(t); };
  const double Y = (y - 2000) * 1e-3;
  // TT - UT, which the mean instants are in, for the first guesses.
  const double lateBy = sun::deltaT(y + 0.5);
  double found[4];
  for (int k = 0; k < 4; ++k) {
    const double* c = kMeanEvents[k];
    const double jde = c[0] + Y * (c[1] + Y * (c[2] + Y * (c[3] + Y * c[4])));
    const double estimate = (jde - kJulianDayOfUnixEpoch) * astro::kSecondsPerDay - lateBy;
    const double rate = sunLongitudeRate(sun::centuriesTt(estimate));
    const double target = k * 0.5 * kPi;
    double slope = rate;
    double t = astro::solveAngle(longitude, target, estimate, rate, &slope, kLongitudeCurvature);
    if (std::isnan(t)) return std::nullopt;
    // The truncated series is within 4" of Appendix III's, which moves the
    // event by up to 100 s: one step on the terms it leaves out, which
    // change by well under 0.001" in that time.
    t -= sun::longitudeTruncation(sun::centuriesTt(t)) / slope;
    if (!sun::isSupportedSecond(t)) return std::nullopt;
    found[k] = t;
  }
  return Seasons{astro::instantOf(found[0]), astro::instantOf(found[1]), astro::instantOf(found[2]),
                 astro::instantOf(found[3])};
}

}  // namespace solvane
