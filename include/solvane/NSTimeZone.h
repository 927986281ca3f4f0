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
class SOLVANE_API NSTimeZone : public std::enable_shared_from_this<NSTimeZone> {
 public:
  // The zone with the tz database name `name` ("Europe/Paris", "UTC",
  // "Etc/GMT-9"), or nullptr when there is no such zone. Only names are
  // accepted: an absolute path, a ".." component, a "file:" or other prefix
  // with a colon, a NUL byte or a non-ASCII character give nullptr and never
  // open a file.
  [[nodiscard]] static std::shared_ptr<const NSTimeZone> timeZoneWithName(
      std::string_view name) noexcept;

  // A zone `seconds` east of UTC all year, named "GMT+0900" (32400 s),
  // "GMT-0330" (-12600 s), "GMT+053045" for an offset with seconds, or "GMT"
  // for 0. nullptr beyond 18 hours either way.
  [[nodiscard]] static std::shared_ptr<const NSTimeZone> timeZoneForSecondsFromGMT(
      int seconds) noexcept;

  // The zone the operating system runs in, named as the system knows it:
  // the zone that TZ names, else the zone /etc/localtime links to, else the
  // one named in /etc/timezone, else UTC. Determined once per process.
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
