// The system's zone files: where they are, which of them cctz may open, and
// the zone the C library runs the process in.
#ifndef SOLVANE_PLATFORM_ZONEINFO_H_
#define SOLVANE_PLATFORM_ZONEINFO_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "solvane/NSTimeZone.h"

namespace solvane::platform {

// Real TZif files are a few KiB; the largest in the tz database is below
// 4 KiB. A file beyond this is not a zone file.
inline constexpr std::size_t kMaxZoneFileBytes = std::size_t{1} << 20;

// The folder that cctz and the C library both read zone names from: $TZDIR
// when it is set and not empty, else /usr/share/zoneinfo.
[[nodiscard]] std::filesystem::path zoneinfoDirectory();

// Whether `file`, symbolic links followed, is a regular file of at most
// kMaxZoneFileBytes: what a file must be before cctz opens it with a blocking
// fopen and reads it whole. The file can still change between this check and
// cctz's open; the check keeps out FIFOs, devices and huge files that are
// there to begin with.
[[nodiscard]] bool isZoneFile(const std::filesystem::path& file) noexcept;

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

}  // namespace solvane::platform

namespace solvane::detail {

// The zone the C library puts the process in, found as glibc's tzset does
// (TZ, else /etc/localtime), with the best tz name that can be known. See
// NSTimeZone::systemTimeZone.
[[nodiscard]] std::shared_ptr<const NSTimeZone> findSystemTimeZone();

}  // namespace solvane::detail

#endif  // SOLVANE_PLATFORM_ZONEINFO_H_
