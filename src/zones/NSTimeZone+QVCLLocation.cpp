#include "solvane/NSTimeZone+QVCLLocation.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

#include "os/Lock.h"
#include "os/Text.h"
#include "zones/ZoneTables.h"

namespace solvane {

namespace {

using CountryCodeCache = std::unordered_map<std::string, std::string>;
using LocationCache = std::unordered_map<std::string, std::shared_ptr<const CLLocation>>;

// Process-wide state, guarded by platform::locationTableLock() until the
// preload. Each cache is empty until first use and, once filled, kept for
// the life of the process. Plain pointers with constant initialisation, so
// nothing runs at load time and nothing is destroyed at exit.
CountryCodeCache* sQVTimeZoneCountryCodeCacheDict = nullptr;
LocationCache* sQVTimeZoneLocationCacheDict = nullptr;

// A zone's answers once the table is preloaded. The location record is made
// by the first call that asks for it and set once, by compare-and-swap, so
// that every thread returns the first one stored; never freed.
struct PreloadedZone {
  const QVZoneRecord* record = nullptr;    // in the preloaded table; nullptr if unlisted
  std::optional<std::string> countryCode;  // the cached code, else the record's
  mutable std::atomic<const std::shared_ptr<const CLLocation>*> location{nullptr};
};

// What a successful preload keeps: the zone table in both forms, and the
// answers of every zone it lists or the caches held by then. Built under the
// lock, published once with a release store and never changed or freed, so
// that the queries read it with an acquire load and no lock.
struct PreloadedZoneTable {
  std::shared_ptr<const QVTimeZoneLocationTable> records;
  // The same zone.tab in file order with its comments, for the zone-name
  // queries.
  std::shared_ptr<const detail::ZoneTab> inOrder;
  std::unordered_map<std::string, PreloadedZone> zones;

  // `zones` indexed by name, open addressing with linear probing in a
  // power-of-two table at most half full: a hit hashes 16 bytes and, for a
  // name of up to 16 bytes, compares words, not strings.
  struct Slot {
    detail::NameWords words{std::string_view()};
    const std::string* name = nullptr;
    const PreloadedZone* zone = nullptr;  // nullptr: an empty slot
  };
  std::vector<Slot> slots;

  void index() {
    std::size_t size = 16;
    while (size < 2 * zones.size()) size *= 2;
    slots.assign(size, Slot{});
    for (const auto& [name, zone] : zones) {
      const detail::NameWords words(name);
      std::size_t at = words.hash() & (size - 1);
      while (slots[at].zone) at = (at + 1) & (size - 1);
      slots[at] = Slot{words, &name, &zone};
    }
  }

  [[nodiscard]] const PreloadedZone* find(std::string_view name) const noexcept {
    const detail::NameWords words(name);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t at = words.hash() & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots[at];
      if (!slot.zone) return nullptr;
      if (slot.words == words && (words.size <= 16 || *slot.name == name)) return slot.zone;
    }
  }
};

std::atomic<const PreloadedZoneTable*> sPreloadedZoneTable{nullptr};

const PreloadedZoneTable* preloaded() noexcept {
  return sPreloadedZoneTable.load(std::memory_order_acquire);
}

std::optional<std::filesystem::path> zoneTabFile() noexcept {
  return detail::tzTableFile("zone", "tab");
}

std::shared_ptr<const QVTimeZoneLocationTable> preloadedTable() {
  const PreloadedZoneTable* table = preloaded();
  return table ? table->records : nullptr;
}

// The zone's location record after the preload: the one stored, else
// `made` (or one made from the record when `made` is null) stored as the
// first. nullptr when the zone has no record or its coordinates do not
// split.
std::shared_ptr<const CLLocation> preloadedLocation(const PreloadedZone& zone,
                                                    std::shared_ptr<const CLLocation> made) {
  if (const auto* stored = zone.location.load(std::memory_order_acquire)) return *stored;
  if (!made) {
    if (!zone.record) return nullptr;
    made = QV_locationFromCoordinatesString(zone.record->coordinates);
    if (!made) return nullptr;
  }
  auto slot = std::make_unique<const std::shared_ptr<const CLLocation>>(std::move(made));
  const std::shared_ptr<const CLLocation>* expected = nullptr;
  if (zone.location.compare_exchange_strong(expected, slot.get(), std::memory_order_acq_rel,
                                            std::memory_order_acquire)) {
    return *slot.release();
  }
  return *expected;
}

// The fields of one zone.tab line: nullopt for a comment (a "#" first) and
// for a line of fewer than three tab-separated fields. Field 4 is the
// comment, empty when absent; fields after it are ignored.
struct LineFields {
  std::string_view countryCode, coordinates, zoneName, comment;

  QVZoneRecord record() const {
    return {std::string(countryCode), std::string(coordinates), std::string(zoneName)};
  }
};

std::optional<LineFields> fieldsOfLine(std::string_view line) noexcept {
  if (detail::isCommentLine(line)) return std::nullopt;
  const detail::Field countryCode = detail::nextField(line);
  if (!countryCode.rest) return std::nullopt;
  const detail::Field coordinates = detail::nextField(*countryCode.rest);
  if (!coordinates.rest) return std::nullopt;
  const detail::Field zoneName = detail::nextField(*coordinates.rest);
  const std::string_view comment =
      zoneName.rest ? detail::nextField(*zoneName.rest).text : std::string_view();
  return LineFields{countryCode.text, coordinates.text, zoneName.text, comment};
}

// Every line of the zone.tab text into `table`, in file order: a later line
// replaces an earlier one of the same zone name.
void parseWholeZoneTab(std::string_view text, QVTimeZoneLocationTable& table) {
  detail::forEachDataLine(text, [&](std::string_view line) {
    if (const std::optional<LineFields> fields = fieldsOfLine(line)) {
      table.insert_or_assign(std::string(fields->zoneName), fields->record());
    }
  });
}

// The same lines as a ZoneTab, in file order with field 4 kept.
std::shared_ptr<const detail::ZoneTab> parseZoneTabInOrder(std::string_view text) {
  auto zoneTab = std::make_shared<detail::ZoneTab>();
  detail::forEachDataLine(text, [&](std::string_view line) {
    const std::optional<LineFields> fields = fieldsOfLine(line);
    if (!fields) return;
    detail::ZoneTabEntry entry{std::string(fields->countryCode), std::string(fields->coordinates),
                               std::string(fields->zoneName), std::string(fields->comment)};
    const auto [at, added] =
        zoneTab->indexByZoneName.try_emplace(entry.zoneName, zoneTab->entries.size());
    if (added) {
      zoneTab->entries.push_back(std::move(entry));
    } else {
      zoneTab->entries[at->second] = std::move(entry);
    }
  });
  return zoneTab;
}

// The first line of the zone.tab text whose zone name is `zoneName` into
// `table`. A line whose third field is the name holds a tab followed by the
// name, so only lines where memmem finds that are split into fields; the
// result is that of splitting every line in order and stopping at the first
// match.
void findZoneInZoneTab(std::string_view text, std::string_view zoneName,
                       QVTimeZoneLocationTable& table) {
  std::string needle;
  needle.reserve(zoneName.size() + 1);
  needle.append(1, '\t').append(zoneName);
  for (std::size_t from = 0; from < text.size();) {
    const void* found =
        ::memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
    if (!found) return;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    const std::size_t newline = text.rfind('\n', at);
    const std::size_t start = newline == std::string_view::npos ? 0 : newline + 1;
    const std::string_view line = detail::lineAt(text, start);
    if (const std::optional<LineFields> fields =
            fieldsOfLine(detail::withoutCarriageReturn(line))) {
      if (fields->zoneName == zoneName) {
        table.emplace(std::string(fields->zoneName), fields->record());
        return;
      }
    }
    from = start + line.size() + 1;
  }
}

// ISO 6709 angles, with positions and lengths in UTF-16 code units. An
// all-ASCII text is its own UTF-16; any other is converted first.
template <class CharT>
double degreesFromISO6709(std::basic_string_view<CharT> text) noexcept {
  const std::size_t length = text.size();
  if (length < 5) return 0.0;
  // ±DDMM, ±DDDMM, ±DDMMSS, ±DDDMMSS: the form is told by the length alone.
  std::size_t degreeDigits = 0;
  bool hasSeconds = false;
  switch (length) {
    case 5:
      degreeDigits = 2;
      break;
    case 6:
      degreeDigits = 3;
      break;
    case 7:
      degreeDigits = 2;
      hasSeconds = true;
      break;
    case 8:
      degreeDigits = 3;
      hasSeconds = true;
      break;
    default:
      break;
  }
  double value = 0.0;
  if (degreeDigits != 0) {
    value += platform::doubleValue(text.substr(1, degreeDigits));
    value += platform::doubleValue(text.substr(1 + degreeDigits, 2)) / 60.0;
    if (hasSeconds) value += platform::doubleValue(text.substr(3 + degreeDigits, 2)) / 3600.0;
  }
  return text.front() == CharT('-') ? -value : value;
}

template <class CharT>
std::shared_ptr<const CLLocation> locationFromCoordinates(std::basic_string_view<CharT> text) {
  if (text.size() < 2) return nullptr;
  // The latitude's own sign is character 0; the longitude's is the first
  // "+" after it, or the first "-" when there is no "+".
  std::size_t split = text.find(CharT('+'), 1);
  if (split == std::basic_string_view<CharT>::npos) split = text.find(CharT('-'), 1);
  if (split == std::basic_string_view<CharT>::npos) return nullptr;
  const double latitude = degreesFromISO6709(text.substr(0, split));
  const double longitude = degreesFromISO6709(text.substr(split));
  return std::make_shared<const CLLocation>(latitude, longitude);
}

}  // namespace

std::shared_ptr<const QVTimeZoneLocationTable> QV_recordsByTimeZoneFromZoneTabFile(
    const std::optional<std::filesystem::path>& file,
    std::optional<std::string_view> onlyZoneName) noexcept {
  try {
    if (onlyZoneName && !platform::isValidUTF8(*onlyZoneName)) onlyZoneName.reset();

    std::optional<std::filesystem::path> source = file;
    if (!source) {
      if (auto preloaded = preloadedTable()) return preloaded;
      source = zoneTabFile();
      if (!source) return nullptr;
    }
    const std::optional<std::string> text =
        platform::stringWithContentsOfFile(*source, detail::kMaxZoneTableBytes);
    if (!text) return nullptr;

    auto table = std::make_shared<QVTimeZoneLocationTable>();
    if (onlyZoneName) {
      findZoneInZoneTab(*text, *onlyZoneName, *table);
    } else {
      parseWholeZoneTab(*text, *table);
    }
    return table;
  } catch (...) {
    return nullptr;
  }
}

void preloadTimeZoneLocationTable() noexcept {
  try {
    // Held for the whole parse: a concurrent preload or lookup waits for the
    // tables instead of reading the files itself.
    std::lock_guard<std::recursive_mutex> lock(platform::locationTableLock());
    if (!preloaded()) {
      // One read of the file for both forms of the table.
      const std::optional<std::filesystem::path> source = zoneTabFile();
      const std::optional<std::string> text =
          source ? platform::stringWithContentsOfFile(*source, detail::kMaxZoneTableBytes)
                 : std::nullopt;
      if (text) {
        auto records = std::make_shared<QVTimeZoneLocationTable>();
        parseWholeZoneTab(*text, *records);
        auto table = std::make_unique<PreloadedZoneTable>();
        table->inOrder = parseZoneTabInOrder(*text);
        for (const auto& [name, record] : *records) {
          PreloadedZone& zone = table->zones[name];
          zone.record = &record;
          zone.countryCode = record.countryCode;
        }
        // Answers cached before the preload stay the answers.
        if (sQVTimeZoneCountryCodeCacheDict) {
          for (const auto& [name, code] : *sQVTimeZoneCountryCodeCacheDict) {
            table->zones[name].countryCode = code;
          }
        }
        if (sQVTimeZoneLocationCacheDict) {
          for (const auto& [name, location] : *sQVTimeZoneLocationCacheDict) {
            table->zones[name].location.store(new std::shared_ptr<const CLLocation>(location),
                                              std::memory_order_relaxed);
          }
        }
        table->index();
        table->records = std::move(records);
        sPreloadedZoneTable.store(table.release(), std::memory_order_release);
      }
    }
    detail::preloadZoneNameTables();
  } catch (...) {
  }
}

double QV_degreesFromISO6709String(std::optional<std::string_view> string) noexcept {
  try {
    if (!string || !platform::isValidUTF8(*string)) return 0.0;
    if (platform::isASCII(*string)) return degreesFromISO6709(*string);
    const std::u16string units = platform::utf16FromUTF8(*string);
    return degreesFromISO6709(std::u16string_view(units));
  } catch (...) {
    return 0.0;
  }
}

std::shared_ptr<const CLLocation> QV_locationFromCoordinatesString(
    std::optional<std::string_view> string) noexcept {
  try {
    if (!string || !platform::isValidUTF8(*string)) return nullptr;
    if (platform::isASCII(*string)) return locationFromCoordinates(*string);
    const std::u16string units = platform::utf16FromUTF8(*string);
    return locationFromCoordinates(std::u16string_view(units));
  } catch (...) {
    return nullptr;
  }
}

std::optional<QVZoneRecord> QV_timeZoneDictForTimeZoneName(
    std::optional<std::string_view> zoneName) noexcept {
  try {
    if (!zoneName || !platform::isValidUTF8(*zoneName)) return std::nullopt;
    const auto table = QV_recordsByTimeZoneFromZoneTabFile(std::nullopt, zoneName);
    if (!table) return std::nullopt;
    // The table is a one-zone parse or the whole preloaded table.
    const auto found = table->find(std::string(*zoneName));
    if (found == table->end()) return std::nullopt;
    return found->second;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> ISO3166CountryCode(const NSTimeZone& timeZone) noexcept {
  try {
    const std::string& zoneName = timeZone.name();
    if (zoneName.empty()) return std::nullopt;
    // After the preload: one lookup in the immutable table, no lock.
    if (const PreloadedZoneTable* table = preloaded()) {
      const PreloadedZone* zone = table->find(zoneName);
      return zone ? zone->countryCode : std::nullopt;
    }
    {
      std::lock_guard<std::recursive_mutex> lock(platform::locationTableLock());
      if (!sQVTimeZoneCountryCodeCacheDict) sQVTimeZoneCountryCodeCacheDict = new CountryCodeCache;
      const auto cached = sQVTimeZoneCountryCodeCacheDict->find(zoneName);
      if (cached != sQVTimeZoneCountryCodeCacheDict->end()) return cached->second;
    }
    // Looked up without the lock; two threads missing at once both look up
    // and store the same answer.
    std::optional<QVZoneRecord> record = QV_timeZoneDictForTimeZoneName(zoneName);
    if (!record) return std::nullopt;
    {
      std::lock_guard<std::recursive_mutex> lock(platform::locationTableLock());
      // A preload published meanwhile holds the answer; it took in the
      // cache as it was under this lock.
      if (const PreloadedZoneTable* table = preloaded()) {
        const PreloadedZone* zone = table->find(zoneName);
        return zone ? zone->countryCode : std::nullopt;
      }
      sQVTimeZoneCountryCodeCacheDict->insert_or_assign(zoneName, record->countryCode);
    }
    return std::move(record->countryCode);
  } catch (...) {
    return std::nullopt;
  }
}

std::shared_ptr<const CLLocation> approximateLocation(const NSTimeZone& timeZone) noexcept {
  try {
    const std::string& zoneName = timeZone.name();
    if (zoneName.empty()) return nullptr;
    // After the preload: one lookup in the immutable table, no lock.
    if (const PreloadedZoneTable* table = preloaded()) {
      const PreloadedZone* zone = table->find(zoneName);
      return zone ? preloadedLocation(*zone, nullptr) : nullptr;
    }
    {
      std::lock_guard<std::recursive_mutex> lock(platform::locationTableLock());
      if (!sQVTimeZoneLocationCacheDict) sQVTimeZoneLocationCacheDict = new LocationCache;
      const auto cached = sQVTimeZoneLocationCacheDict->find(zoneName);
      if (cached != sQVTimeZoneLocationCacheDict->end()) return cached->second;
    }
    const std::optional<QVZoneRecord> record = QV_timeZoneDictForTimeZoneName(zoneName);
    if (!record) return nullptr;
    std::shared_ptr<const CLLocation> location =
        QV_locationFromCoordinatesString(record->coordinates);
    if (!location) return nullptr;
    // The first record stored stays: a thread that raced and lost returns
    // the stored one, so that a zone has one record for the whole process.
    std::lock_guard<std::recursive_mutex> lock(platform::locationTableLock());
    // A preload published meanwhile took in the cache as it was under this
    // lock; the record is stored there instead.
    if (const PreloadedZoneTable* table = preloaded()) {
      const PreloadedZone* zone = table->find(zoneName);
      return zone ? preloadedLocation(*zone, std::move(location)) : nullptr;
    }
    return sQVTimeZoneLocationCacheDict->try_emplace(zoneName, std::move(location)).first->second;
  } catch (...) {
    return nullptr;
  }
}

namespace detail {

std::shared_ptr<const ZoneTab> ownZoneTab() noexcept {
  try {
    if (const PreloadedZoneTable* table = preloaded()) return table->inOrder;
    const std::optional<std::filesystem::path> source = zoneTabFile();
    if (!source) return nullptr;
    const std::optional<std::string> text =
        platform::stringWithContentsOfFile(*source, detail::kMaxZoneTableBytes);
    if (!text) return nullptr;
    return parseZoneTabInOrder(*text);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace detail

}  // namespace solvane
