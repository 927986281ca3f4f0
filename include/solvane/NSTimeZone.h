// Time zones of the tz database, as the rest of Solvane sees them.
#ifndef SOLVANE_NSTIMEZONE_H_
#define SOLVANE_NSTIMEZONE_H_

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "solvane/Export.h"

namespace solvane {

namespace detail {
struct TimeZoneRules;
struct TimeZoneRulesAccess;
}  // namespace detail

// An immutable time zone: a tz database zone such as "Asia/Tokyo", or a fixed
// offset from UTC. Zones are shared and live for the whole process: asking for
// the same zone twice gives the same object.
//
// Fork: the library's own locks are taken across fork() and a child starts
// with fresh ones, so a child of a multithreaded process may call any
// function here. What remains: cctz's own lock, held while another thread of
// the parent was loading a zone not yet known to the process, and a
// one-time initialisation (the first systemTimeZone) under way in another
// thread at the fork.
class SOLVANE_API NSTimeZone : public std::enable_shared_from_this<NSTimeZone> {
 public:
  // The zone with the tz database name `name` ("Europe/Paris", "UTC",
  // "Etc/GMT-9"), or nullptr when there is no such zone. Only names are
  // accepted: an absolute path, a ".." component, a "file:" or other prefix
  // with a colon, a NUL byte or a non-ASCII character give nullptr and never
  // open a file. The name's file in the zoneinfo folder ($TZDIR when set and
  // not empty, else /usr/share/zoneinfo) must be a regular file of at most
  // 1 MiB; any other (a FIFO, a device, a huge file) gives nullptr, and cctz
  // never opens it. "UTC" needs no file.
  [[nodiscard]] static std::shared_ptr<const NSTimeZone> timeZoneWithName(
      std::string_view name) noexcept;

  // A zone `seconds` east of UTC all year, named "GMT+0900" (32400 s),
  // "GMT-0330" (-12600 s), "GMT+053045" for an offset with seconds, or "GMT"
  // for 0. nullptr beyond 18 hours either way. Each offset asked for is kept
  // for the life of the process, in a few hundred bytes.
  [[nodiscard]] static std::shared_ptr<const NSTimeZone> timeZoneForSecondsFromGMT(
      int seconds) noexcept;

  // The zone the C library runs the process in, with its offsets at every
  // instant, found as glibc's tzset finds it, and named as the system knows
  // it. Determined once per process, from:
  //  1. TZ, when set: "" (or ":") is UTC; a leading ":" is dropped; a value
  //     naming a zone file (absolute, or below the zoneinfo folder) is that
  //     file, named as below ("Japan" stays "Japan"); else a POSIX rule
  //     string such as "JST-9" or "EST5EDT,M3.2.0,M11.1.0" is its rules,
  //     named by the string itself (with no rules given, glibc's default
  //     M3.2.0,M11.1.0; glibc then reads posixrules instead where one is
  //     installed, and differs before 2007); anything else is UTC, as a
  //     path to a missing file is.
  //  2. Else /etc/localtime, UTC when it is missing. Its name is the first
  //     path along its chain of symbolic links that lies in the zoneinfo
  //     folder (a link name stays a link name: a link to .../US/Eastern
  //     gives "US/Eastern"); else, for a copy, the name in /etc/timezone
  //     when that zone's file has the same bytes; else the first zone of
  //     the folder's zone.tab, then tzdata.zi zones and links, with the
  //     same bytes; else "localtime", with the copy's own rules.
  // Files are read with caps: zone files 1 MiB, /etc/timezone 4 KiB.
  [[nodiscard]] static std::shared_ptr<const NSTimeZone> systemTimeZone() noexcept;

  // The process-wide default zone: systemTimeZone() until one is set.
  [[nodiscard]] static std::shared_ptr<const NSTimeZone> defaultTimeZone() noexcept;

  // Makes `zone` the default zone of the process; nullptr restores the
  // system's zone. Safe to call from any thread at any time.
  static void setDefaultTimeZone(std::shared_ptr<const NSTimeZone> zone) noexcept;

  // The zone's name, as it was asked for ("Asia/Tokyo", "GMT+0900").
  [[nodiscard]] const std::string& name() const noexcept { return name_; }

  // The zone's offset east of UTC in whole seconds at `date`, daylight saving
  // time included (Europe/Paris: 3600 in January, 7200 in July).
  [[nodiscard]] int secondsFromGMTForDate(
      std::chrono::system_clock::time_point date) const noexcept;

  NSTimeZone(const NSTimeZone&) = delete;
  NSTimeZone& operator=(const NSTimeZone&) = delete;
  ~NSTimeZone();

 private:
  friend struct detail::TimeZoneRulesAccess;

  // Made only by the library, which keeps every zone for the life of the
  // process.
  SOLVANE_LOCAL NSTimeZone(std::string name,
                           std::unique_ptr<const detail::TimeZoneRules> rules) noexcept;

  std::string name_;
  std::unique_ptr<const detail::TimeZoneRules> rules_;  // opaque outside the library
};

}  // namespace solvane

#endif  // SOLVANE_NSTIMEZONE_H_
