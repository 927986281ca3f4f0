#include "time/SystemZone.h"

#include <sys/stat.h>

#include <cctz/time_zone.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "os/Text.h"
#include "time/CctzRules.h"
#include "time/PosixTimeZone.h"
#include "time/TimeZoneRules.h"
#include "time/Tzif.h"
#include "time/ZoneInfo.h"

namespace solvane {

namespace fs = std::filesystem;
using ZonePointer = std::shared_ptr<const NSTimeZone>;

namespace {

constexpr std::size_t kMaxTimezoneFileBytes = 4096;  // /etc/timezone holds one zone name
// zone.tab is about 20 KiB and tzdata.zi about 110 KiB.
constexpr std::size_t kMaxZoneListBytes = std::size_t{4} << 20;
constexpr int kMaxSymbolicLinks = 40;         // Linux's MAXSYMLINKS for one path lookup
constexpr std::size_t kMaxCandidates = 4096;  // tz 2024 has about 600 zones and links
// The last year whose changes a rule string's zone holds; cctz extends the
// rest (see platform::tzifWithRules).
constexpr int kLastRulesYear = 2037;
constexpr int kLastWrittenYear = 2400;

ZonePointer utcZone() {
  ZonePointer zone = NSTimeZone::timeZoneWithName("UTC");
  return zone ? zone : NSTimeZone::timeZoneForSecondsFromGMT(0);
}

// The paths that a chain of symbolic links passes through from `path` to
// the file it ends at, each lexically normal: the names the zone has along
// the way. Only `path` when a link cannot be read or the chain is longer
// than the kernel follows.
std::vector<fs::path> linkChain(const fs::path& path) {
  std::vector<fs::path> chain{fs::absolute(path).lexically_normal()};
  for (int hop = 0; hop < kMaxSymbolicLinks; ++hop) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(chain.back(), error)) || error) return chain;
    fs::path target = fs::read_symlink(chain.back(), error);
    if (error) return chain;
    if (target.is_relative()) target = chain.back().parent_path() / target;
    chain.push_back(target.lexically_normal());
  }
  return {chain.front()};
}

// The tz database's two other builds of every zone: "posix/X", the same
// file as X, and "right/X", X with leap seconds in its time scale. Both
// are the zone X for its name and place.
std::optional<std::string> plainZoneName(std::string_view name) {
  for (const std::string_view folder : {std::string_view("posix/"), std::string_view("right/")}) {
    if (name.starts_with(folder) && name.size() > folder.size()) {
      return std::string(name.substr(folder.size()));
    }
  }
  return std::nullopt;
}

// The names a path may give its zone: its part below the zoneinfo folder,
// and its part below any folder called "zoneinfo"; before each of
// "posix/X" and "right/X", X.
std::vector<std::string> namesOfPath(const fs::path& path, const fs::path& directory) {
  std::vector<std::string> names;
  auto add = [&](std::string name) {
    if (std::optional<std::string> plain = plainZoneName(name)) names.push_back(std::move(*plain));
    names.push_back(std::move(name));
  };
  const fs::path relative = path.lexically_relative(fs::absolute(directory).lexically_normal());
  if (!relative.empty() && *relative.begin() != "..") add(relative.generic_string());
  const std::string& text = path.native();
  constexpr std::string_view kFolder = "/zoneinfo/";
  if (const std::size_t at = text.rfind(kFolder); at != std::string::npos) {
    add(text.substr(at + kFolder.size()));
  }
  return names;
}

// The zone file the C library reads, whose bytes a zone must have to be
// given a name: its identity, and its contents once a candidate that is
// another file needs them, read once.
class ZoneFileBytes {
 public:
  explicit ZoneFileBytes(const fs::path& path) : path_(path) {
    struct stat info;
    if (::stat(path.c_str(), &info) == 0) {
      device_ = info.st_dev;
      inode_ = info.st_ino;
      known_ = true;
    }
  }

  // Whether `info` is this very file (symbolic links followed).
  [[nodiscard]] bool isFile(const struct stat& info) const noexcept {
    return known_ && info.st_dev == device_ && info.st_ino == inode_;
  }

  // The bytes, nullopt when the file cannot be read.
  [[nodiscard]] const std::optional<std::string>& contents() {
    if (!read_) {
      contents_ = platform::contentsOfFile(path_, platform::kMaxZoneFileBytes);
      read_ = true;
    }
    return contents_;
  }

 private:
  fs::path path_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool known_ = false;
  bool read_ = false;
  std::optional<std::string> contents_;
};

// The zone `name` when its file holds exactly the bytes of `file`, those
// the C library reads, so that a name is given only to the rules libc
// runs. A name whose file is `file` itself (the same device and inode)
// holds them without a comparison: the zone's file is then read once, by
// cctz, and `file` not at all.
ZonePointer zoneWithContents(const std::string& name, ZoneFileBytes& file,
                             const fs::path& directory) {
  if (name.empty() || name.front() == '/') return nullptr;
  const fs::path candidate = directory / name;
  struct stat info;
  if (::stat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  if (!file.isFile(info)) {
    const std::optional<std::string>& contents = file.contents();
    if (!contents || static_cast<std::uintmax_t>(info.st_size) != contents->size()) return nullptr;
    const std::optional<std::string> bytes =
        platform::contentsOfFile(candidate, platform::kMaxZoneFileBytes);
    if (!bytes || *bytes != *contents) return nullptr;
  }
  return NSTimeZone::timeZoneWithName(name);
}

// Zone names the tz database lists in the zoneinfo folder: zone.tab's
// zones first (canonical, and known to the zone table), then tzdata.zi's
// zones, then its links.
std::vector<std::string> listedZoneNames(const fs::path& directory) {
  std::vector<std::string> names;
  auto words = [](std::string_view line, char separator) {
    std::vector<std::string_view> result;
    for (std::size_t start = 0; start <= line.size();) {
      std::size_t end = line.find(separator, start);
      if (end == std::string_view::npos) end = line.size();
      result.push_back(line.substr(start, end - start));
      start = end + 1;
    }
    return result;
  };
  auto eachLine = [](std::string_view text, auto&& visit) {
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      visit(text.substr(start, end - start));
      start = end + 1;
    }
  };
  if (const auto table = platform::contentsOfFile(directory / "zone.tab", kMaxZoneListBytes)) {
    eachLine(*table, [&](std::string_view line) {
      if (line.empty() || line.front() == '#') return;
      const auto fields = words(line, '\t');
      if (fields.size() >= 3) names.emplace_back(fields[2]);
    });
  }
  if (const auto source = platform::contentsOfFile(directory / "tzdata.zi", kMaxZoneListBytes)) {
    std::vector<std::string> links;
    eachLine(*source, [&](std::string_view line) {
      const auto fields = words(line, ' ');
      if (fields.size() >= 2 && fields[0] == "Z") names.emplace_back(fields[1]);
      if (fields.size() >= 3 && fields[0] == "L") links.emplace_back(fields[2]);
    });
    names.insert(names.end(), links.begin(), links.end());
  }
  return names;
}

// The zone of the zone file at `path`, as the C library opens it. Named,
// in this order, by the first path along its chain of symbolic links that
// lies in the zoneinfo folder (a link name stays a link name), by
// `preferredName`, by the first listed zone whose file has the same bytes,
// and else `ownName`, with the file's own rules.
ZonePointer zoneFromFile(const fs::path& path, const std::string& ownName,
                         const std::optional<std::string>& preferredName) {
  if (!platform::isZoneFile(path)) return nullptr;
  ZoneFileBytes file(path);
  const fs::path directory = platform::zoneinfoDirectory();
  for (const fs::path& step : linkChain(path)) {
    for (const std::string& name : namesOfPath(step, directory)) {
      if (ZonePointer zone = zoneWithContents(name, file, directory)) return zone;
    }
  }
  if (preferredName) {
    if (ZonePointer zone = zoneWithContents(*preferredName, file, directory)) return zone;
  }
  const std::optional<std::string>& contents = file.contents();
  if (!contents) return nullptr;
  std::size_t compared = 0;
  for (const std::string& name : listedZoneNames(directory)) {
    if (++compared > kMaxCandidates) break;
    if (ZonePointer zone = zoneWithContents(name, file, directory)) return zone;
  }
  // A zone of its own: cctz takes an absolute path as a file to load. A
  // "right/X" file is the zone X with leap seconds in its time scale: read
  // as glibc reads it and named X. A file that cctz extends wrongly (zic -b
  // slim's, see platform::withFooterChangesOfNextYear) is read with its
  // footer's next changes written in.
  const std::optional<std::string> plain = platform::withoutLeapSeconds(*contents);
  const std::optional<std::string> written =
      platform::withFooterChangesOfNextYear(plain ? *plain : *contents);
  if (written || plain) {
    const std::optional<cctz::time_zone> loaded = platform::loadTzif(written ? *written : *plain);
    if (!loaded) return nullptr;
    if (!plain) {
      return detail::registeredZone(
          "system:" + ownName, ownName,
          std::make_unique<const detail::TimeZoneRules>(detail::CctzRules{*loaded}));
    }
    std::string name = ownName;
    for (const fs::path& step : linkChain(path)) {
      for (const std::string& candidate : namesOfPath(step, directory)) {
        if (candidate.starts_with("right/")) {
          if (std::optional<std::string> zone = plainZoneName(candidate)) {
            if (NSTimeZone::timeZoneWithName(*zone)) {
              name = *zone;
              break;
            }
          }
        }
      }
      if (name != ownName) break;
    }
    return detail::registeredZone(
        "system:right:" + fs::absolute(path).lexically_normal().native(), name,
        std::make_unique<const detail::TimeZoneRules>(detail::CctzRules{*loaded}));
  }
  cctz::time_zone rules;
  if (!cctz::load_time_zone(fs::absolute(path).lexically_normal().native(), &rules)) return nullptr;
  return detail::registeredZone(
      "system:" + ownName, ownName,
      std::make_unique<const detail::TimeZoneRules>(detail::CctzRules{rules}));
}

// The zone of a POSIX TZ rule string, named by the string.
ZonePointer zoneFromRules(const std::string& text) {
  const std::optional<platform::PosixTimeZone> zone = platform::parsePosixTimeZone(text);
  if (!zone) return nullptr;
  const std::string key = "rules:" + text;
  if (zone->daylightName.empty()) {
    const int offset = zone->standardSecondsFromGMT;
    return detail::registeredZone(key, text, std::make_unique<const detail::TimeZoneRules>(offset));
  }
  // Rules that cctz cannot extend (daylight saving time all year) are
  // written out to kLastWrittenYear and keep their last state after it.
  std::optional<cctz::time_zone> rules =
      platform::loadTzif(platform::tzifWithRules(*zone, kLastRulesYear, true));
  if (!rules) rules = platform::loadTzif(platform::tzifWithRules(*zone, kLastWrittenYear, false));
  if (!rules) return nullptr;
  return detail::registeredZone(
      key, text, std::make_unique<const detail::TimeZoneRules>(detail::CctzRules{*rules}));
}

}  // namespace

ZonePointer detail::findSystemTimeZone(bool& ignoredTZ) {
  ignoredTZ = false;
  // glibc's tzset: TZ when it is set; "" means UTC; a leading ":" is
  // dropped; the value names a file (absolute, or below the zoneinfo
  // folder), else it is a rule string, else the zone is UTC.
  if (const char* tz = std::getenv("TZ"); tz != nullptr) {
    std::string text = tz;
    if (!text.empty() && text.front() == ':') text.erase(0, 1);
    if (text.empty()) return utcZone();
    const fs::path file =
        text.front() == '/' ? fs::path(text) : platform::zoneinfoDirectory() / text;
    if (ZonePointer zone = zoneFromFile(file, text, std::nullopt)) return zone;
    if (ZonePointer zone = zoneFromRules(text)) return zone;
    // "UTC" is UTC by TZ's word even where the zoneinfo folder has no file
    // of it (the C library's default zone has that name).
    ignoredTZ = text != "UTC";
    return utcZone();
  }
  // Unset: the file /etc/localtime, whatever its form; UTC without one.
  // Debian's /etc/timezone names the zone when the two agree.
  std::optional<std::string> preferred;
  if (std::optional<std::string> text =
          platform::stringWithContentsOfFile("/etc/timezone", kMaxTimezoneFileBytes)) {
    preferred = text->substr(0, text->find_first_of(" \t\r\n"));
  }
  if (ZonePointer zone = zoneFromFile("/etc/localtime", "localtime", preferred)) return zone;
  return utcZone();
}

}  // namespace solvane
