// Units, angles and instants shared by the sun and the moon: instants as
// seconds since the Unix epoch in a double, and back.
#ifndef SOLVANE_SRC_ASTRO_UNITS_H_
#define SOLVANE_SRC_ASTRO_UNITS_H_

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

#include "astro/SolarSeries.h"
#include "solvane/CLLocation.h"
#include "solvane/Instant.h"

namespace solvane::astro {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kRadiansPerDegree = 0.017453292519943295;  // pi / 180
constexpr double kDegreesPerRadian = 57.29577951308232;     // 180 / pi
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSecondsPerDay = 86400.0;

// Whether `place` has an answer: both coordinates finite, |latitude| <= 90.
inline bool isUsablePlace(CLLocationCoordinate2D place) noexcept {
  return std::isfinite(place.latitude) && std::isfinite(place.longitude) &&
         std::fabs(place.latitude) <= 90.0;
}

// The longitude of a usable place in degrees east, [-180, 180]: whole turns
// taken away (remainder is exact for every finite value, however large).
inline double longitudeOf(CLLocationCoordinate2D place) noexcept {
  return std::fabs(place.longitude) <= 180.0 ? place.longitude
                                             : std::remainder(place.longitude, 360.0);
}

// `radians` less whole turns, into [-pi, pi], without the C library's
// remainder (exact, and slow): one rounding, good to 1e-15 for the angles of
// a few turns met here.
inline double withinHalfTurn(double radians) noexcept {
  constexpr double kRounder = 6755399441055744.0;  // 1.5 * 2^52: rounds to a whole number
  const double turns = (radians * (1.0 / kTwoPi) + kRounder) - kRounder;
  return radians - turns * kTwoPi;
}

// Whole seconds and their fraction apart, so that a double keeps
// microseconds; integer division, which cannot overflow at the clock's ends.
// Near 2200 doubles are 2^-20 s (0.95 us) apart, and the sum rounds the last
// half microsecond before an end of the supported span (an exact double)
// onto it: 2200-12-31T23:59:59.9999996Z would be the excluded
// 2201-01-01T00:00:00Z. An instant before an end is kept before it, on the
// double below, so that the supported instants, and they alone, answer.
inline double secondsOf(Instant when) noexcept {
  const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch());
  constexpr std::int64_t kPerSecond = 1'000'000'000;
  const double seconds = static_cast<double>(ticks.count() / kPerSecond) +
                         static_cast<double>(ticks.count() % kPerSecond) * 1e-9;
  if ((seconds == sun::kEndSupportedSecond || seconds == sun::kFirstSupportedSecond) &&
      ticks.count() < static_cast<std::int64_t>(seconds) * kPerSecond) [[unlikely]] {
    return std::nextafter(seconds, -std::numeric_limits<double>::infinity());
  }
  return seconds;
}

// The instant nearest `seconds`, to the clock's tick, ties to even: the
// whole seconds by truncation, one less below zero, and the fraction's ticks
// rounded by nearestWhole, as std::chrono::round rounds them, without its
// calls and comparisons.
inline Instant instantOf(double seconds) noexcept {
  using Period = Instant::period;
  static_assert(Period::num == 1, "a whole number of ticks a second");
  constexpr double kTicksPerSecond = static_cast<double>(Period::den);
  auto whole = static_cast<std::int64_t>(seconds);
  if (static_cast<double>(whole) > seconds) --whole;
  const double ticks =
      sun::detail::nearestWhole((seconds - static_cast<double>(whole)) * kTicksPerSecond);
  return Instant(std::chrono::seconds(whole)) + Instant::duration(static_cast<Instant::rep>(ticks));
}

// asin s, [-pi/2, pi/2], as atan2(s, sqrt((1 - s)(1 + s))), as arcCosine.
inline double arcSine(double s) noexcept {
  return sun::arcTangent(s, std::sqrt((1.0 - s) * (1.0 + s)));
}

// acos c, [0, pi], as atan2(sqrt((1 - c)(1 + c)), c): within 1e-15 for c
// in [-1, 1], and cheaper than the C library's.
inline double arcCosine(double c) noexcept {
  return sun::arcTangent(std::sqrt((1.0 - c) * (1.0 + c)), c);
}

}  // namespace solvane::astro

#endif  // SOLVANE_SRC_ASTRO_UNITS_H_
