// Gregorian calendar arithmetic in a time zone.
#ifndef SOLVANE_PLATFORM_CALENDAR_H_
#define SOLVANE_PLATFORM_CALENDAR_H_

#include <chrono>
#include <cstdint>
#include <optional>

#include "TimeZoneRules.h"
#include "solvane/NSTimeZone.h"

namespace solvane::platform {

struct DateComponents {
  std::int64_t year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  int hour = 0;   // values out of range carry over, 24:00 is the next day
  int minute = 0;
  int second = 0;
  const NSTimeZone* timeZone = nullptr;
  int secondsFromGMT = 0;  // the zone's offset at the instant taken apart; a hint
                           // for dateFromComponents
  // The span of `spanZone`'s offsets that holds the instant taken apart, as
  // components() found it in the zone's table, so that dateFromComponents
  // need not search the table again for a time on the same day.
  // dateFromComponents trusts it only while `spanZone` is the zone it
  // converts in; empty (the default) when nothing is known.
  const NSTimeZone* spanZone = nullptr;
  OffsetSpan span{0, 0, 0};
};

// An instant together with the zone's offset in force at it.
struct ZonedDate {
  std::chrono::system_clock::time_point date;
  int secondsFromGMT;
};

// A proleptic Gregorian calendar over one zone. Cheap to make: it holds a
// reference to the zone and allocates nothing.
class GregorianCalendar {
 public:
  explicit GregorianCalendar(const NSTimeZone& timeZone) noexcept : timeZone_(timeZone) {}

  // Year, month and day of `date` in the calendar's zone, the zone and its
  // offset at `date`, and that offset's span when the zone's table holds
  // `date`; hour, minute and second are left 0.
  [[nodiscard]] DateComponents components(
      std::chrono::system_clock::time_point date) const noexcept;

  // The instant of the components' civil time in their zone (this
  // calendar's when they name none). A civil time skipped by a transition is
  // taken with the offset before it; a repeated one gives its first
  // occurrence. nullopt when the instant lies outside system_clock's range.
  [[nodiscard]] std::optional<ZonedDate> dateFromComponents(
      const DateComponents& components) const noexcept;

 private:
  const NSTimeZone& timeZone_;
};

}  // namespace solvane::platform

#endif  // SOLVANE_PLATFORM_CALENDAR_H_
