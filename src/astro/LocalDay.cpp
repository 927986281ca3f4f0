#include "astro/LocalDay.h"

#include <cstdint>

#include "astro/SolarSeries.h"
#include "astro/Units.h"
#include "time/Calendar.h"
#include "time/ZoneOffsets.h"

namespace solvane::astro {

namespace {

constexpr double kDayMargin = 2.0 * kSecondsPerDay;

}  // namespace

std::optional<LocalDay> localDay(const NSTimeZone& zone, std::chrono::year_month_day day) noexcept {
  // The answered dates are the ok() dates of their years.
  if (!day.ok() || day.year() < kFirstAnsweredDay.year() || day.year() > kLastAnsweredDay.year()) {
    return std::nullopt;
  }
  const auto first = platform::localDayStart(zone, day);
  if (!first) return std::nullopt;
  // Where one offset holds from a day before the day's start to two days
  // after it, the start is local midnight and the next one is the instant a
  // day later: any other instant of either local time would lie within a
  // day of it, at the same offset. One lookup in the zone's table, in place
  // of a date conversion and two.
  constexpr std::int64_t kDay = 86400;
  std::optional<std::int64_t> next;
  const auto span = platform::offsetSpanAt(zone, *first);
  if (span && *first >= span->start + kDay && *first + 2 * kDay < span->end) {
    next = *first + kDay;
  } else {
    next = platform::localDayStart(
        zone, std::chrono::year_month_day(std::chrono::sys_days(day) + std::chrono::days(1)));
  }
  // A date the zone skipped (its local midnight and the next both at one
  // transition) is no day.
  if (!next || !(*next > *first)) return std::nullopt;
  const double start = static_cast<double>(*first), end = static_cast<double>(*next);
  if (start < sun::kFirstSupportedSecond - kDayMargin ||
      end > sun::kEndSupportedSecond + kDayMargin) {
    return std::nullopt;
  }
  return LocalDay{start, end};
}

}  // namespace solvane::astro
