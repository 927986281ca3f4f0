// Time zones of the tz database, as the rest of Solvane sees them.
#ifndef SOLVANE_NSTIMEZONE_H_
#define SOLVANE_NSTIMEZONE_H_

#include <memory>
#include <string>
#include <string_view>

#include "solvane/Export.h"
#include "solvane/Instant.h"

namespace solvane {

class NSTimeZone;

// The library's own seam to a zone's rules, defined in its sources: nothing
// for callers to use.
namespace detail {
struct TimeZoneRules;
inline const TimeZoneRules& rulesOf(const NSTimeZone& zone) noexcept;
std::shared_ptr<const NSTimeZone> registeredZone(const std::string& key, std::string name,
                                                 std::unique_ptr<const TimeZoneRules> rules);
}  // namespace detail

// An immutable time zone: a tz database zone such as "Asia/Tokyo", or a fixed
// offset from UTC. Zones are made only by the factories below, shared, and
// kept for the whole process: asking for the same zone twice gives the same
// object, and a reference or pointer to a zone never dangles. Every member is
// thread-safe; a zone is never modified after it is made.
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
  // "Etc/GMT-9", "US/Eastern"), or nullptr when there is no such zone.
  //
  // Only names are accepted: at most 255 characters of A-Z a-z 0-9 / _ + - .,
  // not starting with "/", with no empty, "." or ".." component, and not
  // "localtime". So an absolute path, a ".." component, a "file:" or other
  // prefix with a colon, a NUL byte or a non-ASCII character gives nullptr
  // and never opens a file. A name is matched as spelt (the tz database is
  // case-sensitive) and kept as the zone's name: a link such as "US/Eastern"
  // is a zone of its own, with the rules of the zone it links to.
  //
  // The rules come from the system's tz database as cctz reads it (the
  // folder $TZDIR names when set and not empty, else /usr/share/zoneinfo).
  // The name's file there must be a regular file of at most 1 MiB; any other
  // (a FIFO, a device, a huge file) gives nullptr, and cctz never opens it.
  // "UTC" needs no file. The first request of a name reads its file once and
  // builds a table of the zone's offsets from 1900 to 2100, outside any lock;
  // later requests are one hash lookup under a mutex. A later change to the
  // tz database is not seen by the process. A name that is not found is not
  // looked for again: cctz remembers the failure, so it stays nullptr for the
  // life of the process even if its file appears later. Thread-safe; threads
  // asking for a new name at once may each read its file, and all of them get
  // the one zone kept.
  [[nodiscard]] static std::shared_ptr<const NSTimeZone> timeZoneWithName(
      std::string_view name) noexcept;

  // A zone `seconds` east of UTC all year, named "GMT+0900" (32400 s),
  // "GMT-0330" (-12600 s), "GMT+053045" for an offset with seconds, or "GMT"
  // for 0. `seconds` lies in [-64800, 64800] (18 hours either way); nullptr
  // beyond. Reads no file; the zone of each offset is made once and kept, as
  // named zones are, in a few hundred bytes (one span, no offset table). Its
  // name is not a tz database name: these zones are never found by
  // timeZoneWithName (whose "GMT" is the tz database's own, another object),
  // nor listed in zone.tab.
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
  // The tz database's other builds of a zone X are X by name and place:
  // "posix/X" (X's own file) is X; "right/X" (X with leap seconds in its
  // time scale) has the offsets glibc gives it, its transitions on the
  // file's time scale and no offset changed by a leap second, named X.
  // Files are read with caps: zone files 1 MiB, /etc/timezone 4 KiB.
  // Never nullptr. Determined at the first call of this, of defaultTimeZone()
  // or of a sun event function while no default is set; later changes to TZ
  // or to those files are not seen.
  [[nodiscard]] static std::shared_ptr<const NSTimeZone> systemTimeZone() noexcept;

  // Whether TZ is set to text that names nothing the library can read as a
  // zone: no zone file it can read (TZ=/etc/passwd, a truncated zone file, a
  // missing one), no zone name, no POSIX rule; systemTimeZone() is then UTC
  // by default rather than by TZ's word. false when TZ is unset, says UTC
  // ("", ":", "UTC", the zoneinfo folder's UTC file) or names a zone that was
  // read. Determined with systemTimeZone(), once. Since 1.1.0.
  [[nodiscard]] static bool systemTimeZoneIgnoredTZ() noexcept;

  // The process-wide default zone: the one last given to
  // setDefaultTimeZone(), or systemTimeZone() when none is set (or nullptr
  // was). Never nullptr. Lock-free.
  [[nodiscard]] static std::shared_ptr<const NSTimeZone> defaultTimeZone() noexcept;

  // Makes `zone` the default zone of the whole process, for every thread;
  // nullptr restores the system's zone. Safe to call from any thread at any
  // time: calls made after it returns see the new zone, and a sun event
  // computed meanwhile uses either the old or the new zone throughout, never
  // a mix. Lock-free; the zone needs no keeping alive, as every zone lives as
  // long as the process.
  static void setDefaultTimeZone(std::shared_ptr<const NSTimeZone> zone) noexcept;

  // The zone's name, as it was asked for ("Asia/Tokyo", "US/Eastern",
  // "GMT+0900"). The string lives as long as the process.
  [[nodiscard]] const std::string& name() const noexcept { return name_; }

  // The zone's offset east of UTC in whole seconds at `date` (taken to the
  // second below), daylight saving time included (Europe/Paris: 3600 in
  // January, 7200 in July). From 1900 to 2100 it comes from the zone's table
  // of offsets, a binary search with no lock and no allocation; outside those
  // years from cctz's own lookup of the tz rules.
  [[nodiscard]] int secondsFromGMTForDate(Instant date) const noexcept;

  NSTimeZone(const NSTimeZone&) = delete;
  NSTimeZone& operator=(const NSTimeZone&) = delete;
  ~NSTimeZone();

 private:
  friend const detail::TimeZoneRules& detail::rulesOf(const NSTimeZone& zone) noexcept;
  friend std::shared_ptr<const NSTimeZone> detail::registeredZone(
      const std::string& key, std::string name, std::unique_ptr<const detail::TimeZoneRules> rules);

  // Made only by the library, which keeps every zone for the life of the
  // process.
  SOLVANE_LOCAL NSTimeZone(std::string name,
                           std::unique_ptr<const detail::TimeZoneRules> rules) noexcept;

  std::string name_;
  std::unique_ptr<const detail::TimeZoneRules> rules_;  // opaque outside the library
};

}  // namespace solvane

#endif  // SOLVANE_NSTIMEZONE_H_
