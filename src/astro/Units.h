// Units, angles and instants shared by the sun and the moon: instants as
// seconds since the Unix epoch in a double, and back.
#ifndef SOLVANE_SRC_ASTRO_UNITS_H_
#define SOLVANE_SRC_ASTRO_UNITS_H_

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

#include "astro/Maths.h"
#include "astro/SolarSeries.h"  // kFirstSupportedSecond, kEndSupportedSecond
#include "solvane/CLLocation.h"
#include "solvane/Instant.h"

namespace solvane::astro {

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
  const double ticks = nearestWhole((seconds - static_cast<double>(whole)) * kTicksPerSecond);
  return Instant(std::chrono::seconds(whole)) + Instant::duration(static_cast<Instant::rep>(ticks));
}

}  // namespace solvane::astro

#endif  // SOLVANE_SRC_ASTRO_UNITS_H_
