// Gregorian calendar arithmetic in a time zone.
#ifndef SOLVANE_SRC_TIME_CALENDAR_H_
#define SOLVANE_SRC_TIME_CALENDAR_H_

#include <chrono>
#include <cstdint>
#include <optional>

#include "solvane/Instant.h"  // SOLVANE_FIRST_YEAR, SOLVANE_LAST_YEAR
#include "solvane/NSTimeZone.h"
#include "time/TimeZoneRules.h"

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
  Instant date;
  int secondsFromGMT;
};

// Whether the civil time `local` (seconds since 1970 as if the zone were
// UTC) falls in `span` more than a day from either end: it then has exactly
// one instant, `local` less the span's offset.
[[nodiscard]] inline bool hasOneInstantIn(std::int64_t local, const OffsetSpan& span) noexcept {
  constexpr std::int64_t kSecondsPerDay = 86400;
  const std::int64_t instant = local - span.secondsFromGMT;
  return instant >= span.start + kSecondsPerDay && instant < span.end - kSecondsPerDay;
}

// A proleptic Gregorian calendar over one zone. Cheap to make: it holds a
// reference to the zone and allocates nothing.
class GregorianCalendar {
 public:
  explicit GregorianCalendar(const NSTimeZone& timeZone) noexcept : timeZone_(timeZone) {}

  // Year, month and day of `date` in the calendar's zone, the zone and its
  // offset at `date`, and that offset's span when the zone's table holds
  // `date`; hour, minute and second are left 0.
  [[nodiscard]] DateComponents components(Instant date) const noexcept;

  // The instant of the components' civil time in their zone (this
  // calendar's when they name none). A civil time skipped by a transition is
  // taken with the offset before it; a repeated one gives its first
  // occurrence. nullopt when the instant lies outside system_clock's range.
  [[nodiscard]] std::optional<ZonedDate> dateFromComponents(
      const DateComponents& components) const noexcept;

 private:
  static constexpr std::int64_t kSecondsPerDay = 86400;

  // The instant of `local` in `span` when hasOneInstantIn(local, span), with the span's offset. A
  // test and a plain value rather than an optional, which GCC would pass along in memory.
  static ZonedDate instantIn(std::int64_t local, const OffsetSpan& span) noexcept {
    return ZonedDate{Instant(std::chrono::seconds(local - span.secondsFromGMT)),
                     span.secondsFromGMT};
  }

  // The slow paths, by cctz: outside the zone's table, or near an offset
  // change. Out of line, so that the common paths (inline, for the sun
  // events' sake) carry nothing of them.
  [[gnu::noinline]] static DateComponents componentsFromCctz(const detail::TimeZoneRules& rules,
                                                             std::chrono::sys_seconds seconds,
                                                             const NSTimeZone& zone) noexcept;
  [[gnu::noinline]] static std::optional<ZonedDate> dateFromCctz(
      const detail::TimeZoneRules& rules, const DateComponents& components) noexcept;

  const NSTimeZone& timeZone_;
};

// The first instant of the local calendar day `day` in `zone`, in seconds
// since 1970: local midnight's one instant; a midnight skipped by a change
// starts the day at the first local time that exists, the change itself; a
// repeated one at its first occurrence. The sun's and the moon's days both
// start so. nullopt for a day that is not ok() or outside the supported
// years and one either side (SOLVANE_FIRST_YEAR - 1 to SOLVANE_LAST_YEAR + 1).
// Allocates nothing; away from the zone's offset changes it reads only the
// zone's table, near them it asks cctz.
[[nodiscard]] inline std::optional<std::int64_t> localDayStart(
    const NSTimeZone& zone, std::chrono::year_month_day day) noexcept;

// localDayStart near an offset change or outside the zone's table, by cctz.
[[gnu::noinline]] std::int64_t localDayStartByCctz(const detail::TimeZoneRules& rules,
                                                   std::chrono::year_month_day day) noexcept;

inline std::optional<std::int64_t> localDayStart(const NSTimeZone& zone,
                                                 std::chrono::year_month_day day) noexcept {
  constexpr std::int64_t kSecondsPerDay = 86400;
  if (!day.ok()) return std::nullopt;
  const int year = static_cast<int>(day.year());
  if (year < SOLVANE_FIRST_YEAR - 1 || year > SOLVANE_LAST_YEAR + 1) return std::nullopt;
  const detail::TimeZoneRules& rules = detail::rulesOf(zone);
  const std::int64_t local = std::chrono::sys_days(day).time_since_epoch().count() * kSecondsPerDay;
  // Away from the zone's offset changes, local midnight has one instant.
  if (const auto guess = rules.spanAt(local)) {
    const std::int64_t instant = local - guess->secondsFromGMT;
    if (const auto span = rules.spanAt(instant)) {
      if (span->secondsFromGMT == guess->secondsFromGMT &&
          instant >= span->start + kSecondsPerDay && instant < span->end - kSecondsPerDay) {
        return instant;
      }
    }
  }
  return localDayStartByCctz(rules, day);
}

inline DateComponents GregorianCalendar::components(Instant date) const noexcept {
  const detail::TimeZoneRules& rules = detail::rulesOf(timeZone_);
  const auto seconds = std::chrono::floor<std::chrono::seconds>(date);
  const auto span = rules.spanAt(seconds.time_since_epoch().count());
  if (!span) return componentsFromCctz(rules, seconds, timeZone_);
  // Within the zone's table: civil arithmetic on the local seconds.
  const std::int64_t local = seconds.time_since_epoch().count() + span->secondsFromGMT;
  const std::chrono::year_month_day day{
      std::chrono::floor<std::chrono::days>(std::chrono::sys_seconds(std::chrono::seconds(local)))};
  return DateComponents{.year = static_cast<int>(day.year()),
                        .month = static_cast<int>(static_cast<unsigned>(day.month())),
                        .day = static_cast<int>(static_cast<unsigned>(day.day())),
                        .timeZone = &timeZone_,
                        .secondsFromGMT = span->secondsFromGMT,
                        .spanZone = &timeZone_,
                        .span = *span};
}

inline std::optional<ZonedDate> GregorianCalendar::dateFromComponents(
    const DateComponents& components) const noexcept {
  const NSTimeZone& zone = components.timeZone ? *components.timeZone : timeZone_;
  const detail::TimeZoneRules& rules = detail::rulesOf(zone);

  // Fast path: a civil time more than a day away from any offset change has
  // exactly one instant, the local seconds less the span's offset. A day
  // past the month's last (February 30) counts on into the next month, as
  // cctz counts it, so the day is held to 1-31 only; the supported years
  // keep the arithmetic far from overflow, and other years are cctz's.
  if (components.year >= SOLVANE_FIRST_YEAR && components.year <= SOLVANE_LAST_YEAR &&
      components.month >= 1 && components.month <= 12 && components.day >= 1 &&
      components.day <= 31) {
    const std::chrono::year_month_day firstOfMonth{
        std::chrono::year(static_cast<int>(components.year)),
        std::chrono::month(static_cast<unsigned>(components.month)), std::chrono::day(1)};
    const std::int64_t local =
        (std::chrono::sys_days(firstOfMonth).time_since_epoch().count() + components.day - 1) *
            kSecondsPerDay +
        std::int64_t{components.hour} * 3600 + std::int64_t{components.minute} * 60 +
        components.second;
    // The span components() found, else the one the table gives.
    if (components.spanZone == &zone && hasOneInstantIn(local, components.span)) {
      return instantIn(local, components.span);
    }
    const auto span = rules.spanAt(local - components.secondsFromGMT);
    if (span && hasOneInstantIn(local, *span)) return instantIn(local, *span);
  }
  return dateFromCctz(rules, components);
}

}  // namespace solvane::platform

#endif  // SOLVANE_SRC_TIME_CALENDAR_H_
