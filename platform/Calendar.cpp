#include "Calendar.h"

#include <cctz/civil_time.h>
#include <cctz/time_zone.h>

#include "TimeZoneRules.h"

namespace solvane::platform {

using std::chrono::system_clock;

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

}  // namespace

DateComponents GregorianCalendar::components(system_clock::time_point date) const noexcept {
  const detail::TimeZoneRules& rules = detail::TimeZoneRulesAccess::rules(timeZone_);
  const auto seconds = std::chrono::floor<std::chrono::seconds>(date);
  DateComponents result;
  result.timeZone = &timeZone_;
  if (const auto span = rules.spanAt(seconds.time_since_epoch().count())) {
    // Within the zone's table: civil arithmetic on the local seconds.
    const std::int64_t local = seconds.time_since_epoch().count() + span->secondsFromGMT;
    const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(
        std::chrono::sys_seconds(std::chrono::seconds(local)))};
    result.year = static_cast<int>(day.year());
    result.month = static_cast<int>(static_cast<unsigned>(day.month()));
    result.day = static_cast<int>(static_cast<unsigned>(day.day()));
    result.secondsFromGMT = span->secondsFromGMT;
    return result;
  }
  const auto lookup = rules.zone.lookup(seconds);
  result.year = lookup.cs.year();
  result.month = lookup.cs.month();
  result.day = lookup.cs.day();
  result.secondsFromGMT = lookup.offset;
  return result;
}

std::optional<ZonedDate> GregorianCalendar::dateFromComponents(
    const DateComponents& components) const noexcept {
  const NSTimeZone& zone = components.timeZone ? *components.timeZone : timeZone_;
  const detail::TimeZoneRules& rules = detail::TimeZoneRulesAccess::rules(zone);

  // Fast path: a civil time more than a day away from any offset change has
  // exactly one instant, the local seconds less the span's offset.
  if (components.year >= 1800 && components.year <= 2200) {
    const std::chrono::year_month_day day{
        std::chrono::year(static_cast<int>(components.year)),
        std::chrono::month(static_cast<unsigned>(components.month)),
        std::chrono::day(static_cast<unsigned>(components.day))};
    if (day.ok()) {
      const std::int64_t local =
          std::chrono::sys_days(day).time_since_epoch().count() * kSecondsPerDay +
          std::int64_t{components.hour} * 3600 + std::int64_t{components.minute} * 60 +
          components.second;
      if (const auto span = rules.spanAt(local - components.secondsFromGMT)) {
        const std::int64_t instant = local - span->secondsFromGMT;
        if (instant >= span->start + kSecondsPerDay && instant < span->end - kSecondsPerDay) {
          return ZonedDate{system_clock::time_point(std::chrono::seconds(instant)),
                           span->secondsFromGMT};
        }
      }
    }
  }

  const cctz::civil_second civil(components.year, components.month, components.day, components.hour,
                                 components.minute, components.second);
  const cctz::time_zone::civil_lookup lookup = rules.zone.lookup(civil);
  // A fixed zone's cctz zone is UTC: shift by its offset.
  const std::int64_t seconds = lookup.pre.time_since_epoch().count() - rules.fixedSecondsFromGMT;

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

}  // namespace solvane::platform
