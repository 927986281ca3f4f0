#include "solvane/NSTimeZone.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "os/Text.h"
#include "time/CctzRules.h"
#include "time/SystemZone.h"
#include "time/TimeZoneRules.h"
#include "time/Tzif.h"
#include "time/ZoneInfo.h"
#include "time/ZoneOffsets.h"

namespace solvane {

namespace {

using ZonePointer = std::shared_ptr<const NSTimeZone>;

// tz database names are at most a few dozen characters of [A-Za-z0-9/_+-.].
constexpr std::size_t kMaxZoneNameLength = 255;
constexpr int kMaxSecondsFromGMT = 18 * 3600;

bool isZoneNameCharacter(char c) noexcept {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
         c == '_' || c == '+' || c == '-' || c == '.';
}

// Whether `name` can only mean a file below the zoneinfo folder. cctz opens
// absolute paths and "file:" names as given, and "localtime" as the file that
// $LOCALTIME names; none of them is a zone name.
bool isZoneName(std::string_view name) noexcept {
  if (name.empty() || name.size() > kMaxZoneNameLength || name.front() == '/') return false;
  for (char c : name) {
    if (!isZoneNameCharacter(c)) return false;
  }
  if (name == "localtime") return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = name.find('/', start);
    const std::string_view component = name.substr(start, end - start);
    if (component.empty() || component == "." || component == "..") return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

// Every zone made is kept here for the life of the process, so that a zone's
// address and its rules stay valid wherever they were handed out.
// Intentionally leaked to avoid any destructor running at exit.
struct ZoneRegistry {
  std::mutex mutex;
  std::unordered_map<std::string, ZonePointer> zones;
};

// Fork-safe: fork() waits until no thread holds the registry's lock, and the
// child starts with a fresh one. The handlers are registered with the
// registry itself, on first use, so nothing runs at load time.
ZoneRegistry& registry() {
  static ZoneRegistry* const zones = [] {
    auto* created = new ZoneRegistry;
    ::pthread_atfork([] { registry().mutex.lock(); }, [] { registry().mutex.unlock(); },
                     [] { new (&registry().mutex) std::mutex; });
    return created;
  }();
  return *zones;
}

ZonePointer findZone(const std::string& key) {
  ZoneRegistry& zones = registry();
  std::lock_guard<std::mutex> lock(zones.mutex);
  auto found = zones.zones.find(key);
  return found == zones.zones.end() ? nullptr : found->second;
}

// Keeps `zone` unless another thread registered the same key first, and
// returns the one kept.
ZonePointer registerZone(const std::string& key, ZonePointer zone) {
  ZoneRegistry& zones = registry();
  std::lock_guard<std::mutex> lock(zones.mutex);
  return zones.zones.try_emplace(key, std::move(zone)).first->second;
}

}  // namespace

std::atomic<const NSTimeZone*> detail::gDefaultTimeZone{nullptr};

std::shared_ptr<const NSTimeZone> detail::registeredZone(
    const std::string& key, std::string name, std::unique_ptr<const TimeZoneRules> rules) {
  if (ZonePointer zone = findZone(key)) return zone;
  return registerZone(key, ZonePointer(new NSTimeZone(std::move(name), std::move(rules))));
}

constexpr std::int64_t kTableStart = -2208988800;  // 1900-01-01T00:00:00Z
constexpr std::int64_t kTableEnd = 4102444800;     // 2100-01-01T00:00:00Z

detail::TimeZoneRules::TimeZoneRules(int secondsFromGMT) : fixedSecondsFromGMT(secondsFromGMT) {}

detail::TimeZoneRules::~TimeZoneRules() = default;

detail::TimeZoneRules::TimeZoneRules(std::unique_ptr<const CctzRules> rules) noexcept
    : cctzRules(std::move(rules)) {}

template <class OffsetAt, class NextChange>
void detail::TimeZoneRules::makeTable(OffsetAt&& offsetAt, NextChange&& nextChange) {
  constexpr int kMaxSpans = 4096;
  std::int64_t at = kTableStart;
  starts.push_back(kTableStart);
  offsets.push_back(offsetAt(at));
  tableEnd = kTableEnd;
  std::int64_t seconds = 0;
  int offsetAfter = 0;
  while (starts.size() < kMaxSpans && nextChange(at, seconds, offsetAfter)) {
    if (seconds <= starts.back()) {  // no progress: end the table here
      tableEnd = starts.back();
      break;
    }
    if (seconds >= kTableEnd) break;
    starts.push_back(seconds);
    offsets.push_back(offsetAfter);
    at = seconds;
  }
  if (starts.size() >= kMaxSpans) tableEnd = starts.back();
  std::size_t span = 0;
  for (std::int64_t slot = starts.front(); slot < tableEnd;
       slot += std::int64_t{1} << kSpanIndexShift) {
    while (span + 1 < starts.size() && starts[span + 1] <= slot) ++span;
    spanIndex.push_back(static_cast<std::uint16_t>(span));
  }
}

detail::TimeZoneRules::TimeZoneRules(const CctzRules& rules)
    : cctzRules(std::make_unique<const CctzRules>(rules.zone)) {
  const cctz::time_zone& zone = cctzRules->zone;
  using Seconds = cctz::time_point<cctz::seconds>;
  makeTable([&](std::int64_t at) { return zone.lookup(Seconds(cctz::seconds(at))).offset; },
            [&](std::int64_t at, std::int64_t& seconds, int& offsetAfter) {
              cctz::time_zone::civil_transition transition;
              if (!zone.next_transition(Seconds(cctz::seconds(at)), &transition)) return false;
              // The change's instant is its civil time `from` in the offset
              // before it, and the offset after it is that one moved by
              // `to - from`: no lookup (two cost more than the step
              // itself, and a zone's load makes some 300 of these steps).
              // Checked against the two lookups for every zone of the tz
              // database.
              seconds = (transition.from - cctz::civil_second()) - offsets.back();
              offsetAfter = offsets.back() + static_cast<int>(transition.to - transition.from);
              return true;
            });
}

std::unique_ptr<const detail::TimeZoneRules> detail::TimeZoneRules::fromTzif(std::string tzif,
                                                                             std::string name) {
  // cctz's zone now, from the bytes; by name where they cannot be loaded
  // so (no /proc).
  const auto loadedNow = [](const std::string& bytes,
                            const std::string& zoneName) -> std::unique_ptr<const TimeZoneRules> {
    std::optional<cctz::time_zone> zone = platform::loadTzif(bytes);
    if (!zone) {
      cctz::time_zone byName;
      if (!cctz::load_time_zone(zoneName, &byName)) return nullptr;
      zone = byName;
    }
    return std::make_unique<const TimeZoneRules>(CctzRules(*zone));
  };
  // A file that cctz extends wrongly (zic -b slim's, see
  // platform::withFooterChangesOfNextYear) is read, by the table and by
  // cctz, with its footer's next changes written in.
  if (std::optional<std::string> written = platform::withFooterChangesOfNextYear(tzif)) {
    tzif = std::move(*written);
  }
  const std::optional<platform::TzifTransitions> file = platform::cctzTransitions(tzif, kTableEnd);
  if (!file) return loadedNow(tzif, name);
  std::unique_ptr<TimeZoneRules> rules(
      new TimeZoneRules(std::make_unique<const CctzRules>(std::move(tzif), std::move(name))));
  const std::vector<std::int64_t>& times = file->times;
  const auto offsetOf = [&](std::size_t transition) {
    return file->types[file->typeIndices[transition]].secondsFromGMT;
  };
  const auto equivalent = [&](std::size_t a, std::size_t b) {
    const platform::TzifType &x = file->types[a], &y = file->types[b];
    return a == b || (x.daylight == y.daylight && x.secondsFromGMT == y.secondsFromGMT &&
                      x.abbreviation == y.abbreviation);
  };
  // cctz's lookup (TimeZoneInfo::BreakTime) and next_transition
  // (NextTransition) over the same transitions.
  const auto offsetAt = [&](std::int64_t at) {
    if (at < times.front()) return file->types[file->typeBeforeFirst].secondsFromGMT;
    const auto after = std::upper_bound(times.begin(), times.end(), at);
    return offsetOf(static_cast<std::size_t>(after - times.begin()) - 1);
  };
  constexpr std::int64_t kBigBang = -(std::int64_t{1} << 59);
  const std::size_t begin = times.front() <= kBigBang ? 1 : 0;
  const auto nextChange = [&](std::int64_t at, std::int64_t& seconds, int& offsetAfter) {
    auto found =
        std::upper_bound(times.begin() + static_cast<std::ptrdiff_t>(begin), times.end(), at);
    std::size_t next = static_cast<std::size_t>(found - times.begin());
    for (; next != times.size(); ++next) {
      const std::size_t before =
          next == begin ? file->typeBeforeFirst : file->typeIndices[next - 1];
      if (!equivalent(before, file->typeIndices[next])) break;
    }
    if (next == times.size()) return false;
    // As the cctz table: the civil time before the change, in the offset
    // of the transition before it, less the table's last offset.
    const int before =
        next == 0 ? file->types[file->typeBeforeFirst].secondsFromGMT : offsetOf(next - 1);
    seconds = times[next] + before - rules->offsets.back();
    offsetAfter = rules->offsets.back() + (offsetOf(next) - before);
    return true;
  };
  // Beyond the last transition of an extended zone cctz shifts by 400-year
  // cycles; the table never reaches there (its transitions run 400 years
  // past the file's last, here until the table's end).
  if (file->extended && times.back() < kTableEnd) {
    return loadedNow(rules->cctzRules->tzif, rules->cctzRules->name);
  }
  rules->makeTable(offsetAt, nextChange);
  return rules;
}

const cctz::time_zone& detail::cctzUtc() noexcept {
  static const cctz::time_zone* const utc = new cctz::time_zone(cctz::utc_time_zone());
  return *utc;
}

const cctz::time_zone& detail::lazyCctzZone(const CctzRules& rules) noexcept {
  ZoneRegistry& zones = registry();
  std::lock_guard<std::mutex> lock(zones.mutex);
  if (!rules.isLoaded.load(std::memory_order_relaxed)) {
    std::optional<cctz::time_zone> zone;
    try {
      zone = platform::loadTzif(rules.tzif);
      if (!zone) {
        cctz::time_zone byName;
        if (cctz::load_time_zone(rules.name, &byName)) zone = byName;
      }
    } catch (...) {
    }
    rules.zone = zone ? *zone : cctz::utc_time_zone();
    rules.isLoaded.store(true, std::memory_order_release);
  }
  return rules.zone;
}

NSTimeZone::NSTimeZone(std::string name,
                       std::unique_ptr<const detail::TimeZoneRules> rules) noexcept
    : name_(std::move(name)), rules_(std::move(rules)) {}

NSTimeZone::~NSTimeZone() = default;

std::shared_ptr<const NSTimeZone> NSTimeZone::timeZoneWithName(std::string_view name) noexcept {
  try {
    if (!isZoneName(name)) return nullptr;
    const std::string key(name);
    if (ZonePointer zone = findZone(key)) return zone;
    // cctz opens the zone file with a blocking fopen and reads it whole: a
    // FIFO would hang it, a device feed it for ever. Only "UTC" it makes
    // without a file.
    if (key != "UTC" && !platform::isZoneFile(platform::zoneinfoDirectory() / key)) return nullptr;
    // Loading reads one file; do it outside the registry's lock. The table
    // is made from the file's bytes, cctz's zone loaded from them when
    // first needed. cctz makes "UTC" without its file, and loads by name
    // a file too large to be read here.
    std::unique_ptr<const detail::TimeZoneRules> rules;
    std::optional<std::string> bytes;
    if (key != "UTC") {
      bytes = platform::contentsOfFile(platform::zoneinfoDirectory() / key,
                                       platform::kMaxZoneFileBytes);
    }
    if (bytes) {
      rules = detail::TimeZoneRules::fromTzif(std::move(*bytes), key);
    } else {
      cctz::time_zone loaded;
      if (!cctz::load_time_zone(key, &loaded)) return nullptr;
      rules = std::make_unique<const detail::TimeZoneRules>(detail::CctzRules(loaded));
    }
    if (!rules) return nullptr;
    ZonePointer zone(new NSTimeZone(key, std::move(rules)));
    return registerZone(key, std::move(zone));
  } catch (...) {
    return nullptr;
  }
}

std::shared_ptr<const NSTimeZone> NSTimeZone::timeZoneForSecondsFromGMT(int seconds) noexcept {
  try {
    if (seconds < -kMaxSecondsFromGMT || seconds > kMaxSecondsFromGMT) return nullptr;
    std::string name = "GMT";
    if (seconds != 0) {
      const int magnitude = seconds < 0 ? -seconds : seconds;
      name += seconds < 0 ? '-' : '+';
      // HHMM, and SS where it has seconds: each below 100.
      const auto twoDigits = [&name](int value) {
        name += static_cast<char>('0' + value / 10);
        name += static_cast<char>('0' + value % 10);
      };
      twoDigits(magnitude / 3600);
      twoDigits(magnitude / 60 % 60);
      if (magnitude % 60 != 0) twoDigits(magnitude % 60);
    }
    // A colon never occurs in a zone name, so fixed zones have keys of their own.
    const std::string key = "fixed:" + name;
    if (ZonePointer zone = findZone(key)) return zone;
    // Kept for ever, one per distinct offset: a single span, no table.
    ZonePointer zone(new NSTimeZone(name, std::make_unique<const detail::TimeZoneRules>(seconds)));
    return registerZone(key, std::move(zone));
  } catch (...) {
    return nullptr;
  }
}

namespace {

// The system's zone and whether TZ was ignored for it, determined once;
// zones are never freed, so the raw pointer stays valid.
struct SystemZone {
  const NSTimeZone* zone;
  bool ignoredTZ;
};

const SystemZone& systemZone() noexcept {
  static const SystemZone system = [] {
    ZonePointer found;
    bool ignoredTZ = false;
    try {
      found = detail::findSystemTimeZone(ignoredTZ);
    } catch (...) {
    }
    if (!found) found = NSTimeZone::timeZoneForSecondsFromGMT(0);
    return SystemZone{found.get(), ignoredTZ};
  }();
  return system;
}

}  // namespace

const NSTimeZone& detail::systemTimeZoneRef() noexcept { return *systemZone().zone; }

bool NSTimeZone::systemTimeZoneIgnoredTZ() noexcept { return systemZone().ignoredTZ; }

std::shared_ptr<const NSTimeZone> NSTimeZone::systemTimeZone() noexcept {
  return detail::systemTimeZoneRef().shared_from_this();
}

std::shared_ptr<const NSTimeZone> NSTimeZone::defaultTimeZone() noexcept {
  return detail::defaultTimeZoneRef().shared_from_this();
}

void NSTimeZone::setDefaultTimeZone(std::shared_ptr<const NSTimeZone> zone) noexcept {
  // Every zone is registered and lives as long as the process, so the
  // pointer alone keeps it.
  detail::gDefaultTimeZone.store(zone.get(), std::memory_order_release);
}

int NSTimeZone::secondsFromGMTForDate(Instant date) const noexcept {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(date);
  if (const auto span = rules_->spanAt(seconds.time_since_epoch().count())) {
    return span->secondsFromGMT;
  }
  return detail::cctzZone(*rules_).lookup(seconds).offset;
}

}  // namespace solvane
