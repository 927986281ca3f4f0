#include "Calendar.h"

#include <cctz/civil_time.h>
#include <cctz/time_zone.h>

#include "TimeZoneRules.h"

namespace solvane::platform {

using std::chrono::system_clock;

DateComponents GregorianCalendar::components(system_clock::time_point date) const noexcept {
  const cctz::time_zone& rules = detail::TimeZoneRulesAccess::rules(timeZone_);
  const auto lookup = rules.lookup(std::chrono::floor<std::chrono::seconds>(date));
  DateComponents result;
  result.year = lookup.cs.year();
  result.month = lookup.cs.month();
  result.day = lookup.cs.day();
  result.timeZone = &timeZone_;
  result.secondsFromGMT = lookup.offset;
  return result;
}

std::optional<ZonedDate> GregorianCalendar::dateFromComponents(
    const DateComponents& components) const noexcept {
  const NSTimeZone& zone = components.timeZone ? *components.timeZone : timeZone_;
  const cctz::time_zone& rules = detail::TimeZoneRulesAccess::rules(zone);
  const cctz::civil_second civil(components.year, components.month, components.day, components.hour,
                                 components.minute, components.second);
  const cctz::time_zone::civil_lookup lookup = rules.lookup(civil);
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
    offset = rules.lookup(lookup.pre).offset;
  }
  return ZonedDate{system_clock::time_point(std::chrono::seconds(seconds)), offset};
}

}  // namespace solvane::platform
