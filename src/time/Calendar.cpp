/*
 * Answers through cctz what the header's inline paths leave over: instants outside a zone's table
 * and civil times near an offset change. componentsFromCctz turns an instant into a civil date,
 * dateFromCctz goes back, and localDayStartByCctz finds where a local day begins. Each gets its
 * zone from cctzZone, which may load it during the call.
 */
#include "time/Calendar.h"

#include <cctz/civil_time.h>
#include <cctz/time_zone.h>

#include "time/CctzRules.h"
#include "time/TimeZoneRules.h"

namespace solvane::platform {

using std::chrono::system_clock;

DateComponents GregorianCalendar::componentsFromCctz(const detail::TimeZoneRules& rules,
                                                     std::chrono::sys_seconds seconds,
                                                     const NSTimeZone& zone) noexcept {
  const auto lookup = detail::cctzZone(rules).lookup(seconds);
  // spanZone stays null, so dateFromComponents searches the table itself.
  return DateComponents{.year = lookup.cs.year(),
                        .month = lookup.cs.month(),
                        .day = lookup.cs.day(),
                        .timeZone = &zone,
                        .secondsFromGMT = lookup.offset};
}

std::optional<ZonedDate> GregorianCalendar::dateFromCctz(
    const detail::TimeZoneRules& rules, const DateComponents& components) noexcept {
  // civil_second carries excess fields over: February 30, 2023 becomes March 2.
  const cctz::civil_second civil(components.year, components.month, components.day, components.hour,
                                 components.minute, components.second);
  const cctz::time_zone::civil_lookup lookup = detail::cctzZone(rules).lookup(civil);
  // A fixed zone's cctz zone is UTC: shift by its offset.
  const std::int64_t seconds = lookup.pre.time_since_epoch().count() - rules.fixedSecondsFromGMT;

  // system_clock counts nanoseconds in 64 bits: about 292 years either side
  // of 1970.
  using Ratio = Instant::duration::period;
  // Division truncates toward zero, so both bounds stay within Instant's range and the conversion
  // below cannot overflow.
  constexpr std::int64_t kMax = Instant::duration::max().count() / Ratio::den * Ratio::num;
  constexpr std::int64_t kMin = Instant::duration::min().count() / Ratio::den * Ratio::num;
  if (seconds > kMax || seconds < kMin) return std::nullopt;

  int offset;
  if (lookup.kind == cctz::time_zone::civil_lookup::UNIQUE) {
    offset = static_cast<int>((civil - cctz::civil_second()) - seconds);
  } else {
    // In a gap, pre lies after the change: when 02:00 jumps to 03:00, 02:30 gives 03:30.
    // Subtracting as above would yield the old offset.
    offset = detail::cctzZone(rules).lookup(lookup.pre).offset;
  }
  return ZonedDate{Instant(std::chrono::seconds(seconds)), offset};
}

std::int64_t localDayStartByCctz(const detail::TimeZoneRules& rules,
                                 std::chrono::year_month_day day) noexcept {
  // When 23:30 jumps to 00:30, pre would mean 01:00, while trans is 00:30.
  const cctz::time_zone::civil_lookup lookup = detail::cctzZone(rules).lookup(cctz::civil_second(
      static_cast<int>(day.year()), static_cast<int>(static_cast<unsigned>(day.month())),
      static_cast<int>(static_cast<unsigned>(day.day())), 0, 0, 0));
  // A skipped midnight: the day starts at the first local time that exists,
  // the transition; a repeated one at its first occurrence.
  const auto instant =
      lookup.kind == cctz::time_zone::civil_lookup::SKIPPED ? lookup.trans : lookup.pre;
  return instant.time_since_epoch().count();
}

}  // namespace solvane::platform
