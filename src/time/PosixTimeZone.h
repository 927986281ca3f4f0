// POSIX TZ rule strings (POSIX.1-2017 section 8.3, TZ), as the C library
// reads them from TZ: their parser and the instants of their changes.
#ifndef SOLVANE_SRC_TIME_POSIXTIMEZONE_H_
#define SOLVANE_SRC_TIME_POSIXTIMEZONE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace solvane::platform {

// One change of a POSIX TZ rule string: a date and a local time.
struct PosixRule {
  enum class Kind { kJulianDay, kZeroBasedDay, kMonthWeekDay };
  Kind kind = Kind::kMonthWeekDay;
  int day = 0;      // Jn: 1-365; n: 0-365
  int month = 0;    // Mm.w.d: 1-12
  int week = 0;     // 1-5, 5 the last
  int weekday = 0;  // 0 Sunday - 6
  int time = 0;     // seconds after local midnight, -167 h to 167 h

  // The instant of the change in `year`, at `secondsFromGMT` in force
  // before it, in seconds since 1970.
  [[nodiscard]] std::int64_t instantInYear(int year, int secondsFromGMT) const noexcept;
  // As POSIX writes it, time included: "M3.2.0/2:00:00".
  [[nodiscard]] std::string text() const;
};
struct PosixTimeZone {
  std::string standardName;
  int standardSecondsFromGMT = 0;
  std::string daylightName;  // empty when there is no daylight saving time
  int daylightSecondsFromGMT = 0;
  PosixRule start;  // into daylight saving time
  PosixRule end;
};
// The rules of a POSIX TZ rule string such as "JST-9" or
// "EST5EDT,M3.2.0,M11.1.0": std offset [dst [offset] [,start[/time],end[/time]]]
// with the dates Jn (1-365, February 29 never counted), n (0-365) and
// Mm.w.d, abbreviations of three or more letters or in <>. As in the C
// library, a dst offset defaults to one hour ahead of standard time and
// missing rules to the United States' (M3.2.0,M11.1.0 at 02:00). nullopt
// for anything else.
// Hours beyond 24 in an offset, which glibc takes as 24, are refused.
[[nodiscard]] std::optional<PosixTimeZone> parsePosixTimeZone(std::string_view text);

// `seconds` as a TZ string's time, every field given: "-3:30:00", "2:00:00",
// "167:59:59".
[[nodiscard]] std::string posixTimeText(int seconds);

}  // namespace solvane::platform

#endif  // SOLVANE_SRC_TIME_POSIXTIMEZONE_H_
