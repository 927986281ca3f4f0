#include "Calendar.h"

#include <cctz/civil_time.h>
#include <cctz/time_zone.h>

#include "TimeZoneRules.h"

namespace solvane::platform {

using std::chrono::system_clock;

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// The slow paths, outside the zone's table or near an offset change, are
// functions of their own, so that the common path saves no registers for
// them.

[[gnu::noinline]] void componentsFromCctz(const detail::TimeZoneRules& rules,
                                          std::chrono::sys_seconds seconds,
                                          DateComponents& result) noexcept {
  const auto lookup = rules.zone.lookup(seconds);
  result.year = lookup.cs.year();
  result.month = lookup.cs.month();
  result.day = lookup.cs.day();
  result.secondsFromGMT = lookup.offset;
}

[[gnu::noinline]] std::optional<ZonedDate> dateFromCctz(const detail::TimeZoneRules& rules,
                                                        const DateComponents& components) noexcept {
  const cctz::civil_second civil(components.year, components.month, components.day, components.hour,
                                 components.minute, components.second);
  const cctz::time_zone::civil_lookup lookup = rules.zone.lookup(civil);
  const std::int64_t seconds = lookup.pre.time_since_epoch().count();

  // system_clock counts nanoseconds in 64 bits: about 292 years either side
  // of 1970.
  using Ratio = system_clock::duration::period;
  constexpr std::int64_t kMax = system_clock::duration::max().count() / Ratio::den * Ratio::num;
  constexpr std::int64_t kMin = system_clock::duration::min().count() / Ratio::den * Ratio::num;
  if (seconds > kMax || seconds < kMin) return std::nullopt;

  int offset;
  if (lookup.kind == cctz::time_zone::civil_lookup::UNIQUE) {
    offset = static_cast<int>((civil - cctz::civil_second()) - seconds);
  } else {
    offset = rules.zone.lookup(lookup.pre).offset;
  }
  return ZonedDate{system_clock::time_point(std::chrono::seconds(seconds)), offset};
}

// The instant of the civil time `local` (seconds since 1970 as if the zone
// were UTC) when `span` is in force for it and more than a day from either
// end: the civil time then has exactly one instant.
std::optional<ZonedDate> oneInstant(std::int64_t local, const OffsetSpan& span) noexcept {
  const std::int64_t instant = local - span.secondsFromGMT;
  if (instant >= span.start + kSecondsPerDay && instant < span.end - kSecondsPerDay) {
    return ZonedDate{system_clock::time_point(std::chrono::seconds(instant)), span.secondsFromGMT};
  }
  return std::nullopt;
}

}  // namespace

DateComponents GregorianCalendar::components(system_clock::time_point date) const noexcept {
  const detail::TimeZoneRules& rules = detail::TimeZoneRulesAccess::rules(timeZone_);
  const auto seconds = std::chrono::floor<std::chrono::seconds>(date);
  DateComponents result;
  result.timeZone = &timeZone_;
  const auto span = rules.spanAt(seconds.time_since_epoch().count());
  if (!span) {
    componentsFromCctz(rules, seconds, result);
    return result;
  }
  // Within the zone's table: civil arithmetic on the local seconds.
  const std::int64_t local = seconds.time_since_epoch().count() + span->secondsFromGMT;
  const std::chrono::year_month_day day{
      std::chrono::floor<std::chrono::days>(std::chrono::sys_seconds(std::chrono::seconds(local)))};
  result.year = static_cast<int>(day.year());
  result.month = static_cast<int>(static_cast<unsigned>(day.month()));
  result.day = static_cast<int>(static_cast<unsigned>(day.day()));
  result.secondsFromGMT = span->secondsFromGMT;
  result.spanZone = &timeZone_;
  result.span = *span;
  return result;
}

std::optional<ZonedDate> GregorianCalendar::dateFromComponents(
    const DateComponents& components) const noexcept {
  const NSTimeZone& zone = components.timeZone ? *components.timeZone : timeZone_;
  const detail::TimeZoneRules& rules = detail::TimeZoneRulesAccess::rules(zone);

  // Fast path: a civil time more than a day away from any offset change has
  // exactly one instant, the local seconds less the span's offset. A day
  // past the month's last (February 30) counts on into the next month, as
  // cctz counts it, so only the month is checked; the years keep the
  // arithmetic far from overflow.
  if (components.year >= 1800 && components.year <= 2200 && components.month >= 1 &&
      components.month <= 12 && components.day >= 1 && components.day <= 31) {
    const std::chrono::year_month_day firstOfMonth{
        std::chrono::year(static_cast<int>(components.year)),
        std::chrono::month(static_cast<unsigned>(components.month)), std::chrono::day(1)};
    const std::int64_t local =
        (std::chrono::sys_days(firstOfMonth).time_since_epoch().count() + components.day - 1) *
            kSecondsPerDay +
        std::int64_t{components.hour} * 3600 + std::int64_t{components.minute} * 60 +
        components.second;
    // The span components() found, else the one the table gives.
    if (components.spanZone == &zone) {
      if (const auto date = oneInstant(local, components.span)) return date;
    }
    if (const auto span = rules.spanAt(local - components.secondsFromGMT)) {
      if (const auto date = oneInstant(local, *span)) return date;
    }
  }
  return dateFromCctz(rules, components);
}

}  // namespace solvane::platform
