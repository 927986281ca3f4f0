#include "solvane/NSTimeZone+QVCLLocation.h"

#include <mutex>
#include <utility>

#include "os/Lock.h"
#include "os/Text.h"
#include "zones/AnswerCache.h"
#include "zones/ZoneTab.h"
#include "zones/ZoneTables.h"

namespace solvane {

namespace {

// The answers found, kept for the life of the process in the library's one
// answer cache: read without a lock, the first answer stored for a zone
// stays, and an absent answer is never stored.
// An AnswerCache, no dictionary (the name is the design's): each zone's country code.
constinit detail::AnswerCache<std::string> sQVTimeZoneCountryCodeCacheDict;
// Each zone's location record.
constinit detail::AnswerCache<std::shared_ptr<const CLLocation>> sQVTimeZoneLocationCache;

// A miss before the preload first waits for a preload in progress, which
// holds the lock for its whole parse, so that it reads the table kept rather
// than the file.
void waitForPreload() {
  if (!detail::keptZoneTab()) {
    const std::lock_guard<std::recursive_mutex> lock(platform::locationTableLock());
  }
}

// The reader's table of a parsed zone.tab, sharing its ownership.
std::shared_ptr<const QVTimeZoneLocationTable> recordsOf(
    std::shared_ptr<const detail::ZoneTab> zoneTab) {
  if (!zoneTab) return nullptr;
  const QVTimeZoneLocationTable* records = &zoneTab->records();
  return {std::move(zoneTab), records};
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
      if (auto kept = detail::keptZoneTabShared()) return recordsOf(std::move(kept));
      source = detail::tzTableFile("zone", "tab");
      if (!source) return nullptr;
    }
    const std::optional<std::string> text = detail::tableText(*source);
    if (!text) return nullptr;
    if (!onlyZoneName) return recordsOf(detail::ZoneTab::parse(*text));

    auto table = std::make_shared<QVTimeZoneLocationTable>();
    if (std::optional<QVZoneRecord> record = detail::firstRecordOf(*text, *onlyZoneName)) {
      std::string zoneName = record->timeZone;
      table->emplace(std::move(zoneName), std::move(*record));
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
    const std::lock_guard<std::recursive_mutex> lock(platform::locationTableLock());
    if (!detail::keptZoneTab()) {
      if (std::shared_ptr<const detail::ZoneTab> zoneTab = detail::readOwnZoneTab()) {
        // Every listed zone's code, unless one was cached before (it stays
        // the answer), and a place for its location record, which the first
        // call that asks for it makes and stores without the lock.
        for (const detail::ZoneTab::Line& line : zoneTab->lines()) {
          sQVTimeZoneCountryCodeCacheDict.insert(line.record->timeZone, line.record->countryCode);
          sQVTimeZoneLocationCache.reserve(line.record->timeZone);
        }
        detail::keepZoneTab(std::move(zoneTab));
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
    if (const detail::ZoneTab* kept = detail::keptZoneTab()) {
      const detail::ZoneTab::Line* line = kept->find(*zoneName);
      if (!line) return std::nullopt;
      return *line->record;
    }
    const auto table = QV_recordsByTimeZoneFromZoneTabFile(std::nullopt, zoneName);
    if (!table) return std::nullopt;
    // A one-zone parse, or the whole table of a preload made meanwhile.
    const auto found = table->find(std::string(*zoneName));
    if (found == table->end()) return std::nullopt;
    // The zone's canonical name is found with it, so that a caller asking
    // for both (the command's place of a zone) reads zone.tab once.
    detail::noteListedZoneName(*zoneName);
    return found->second;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> ISO3166CountryCode(const NSTimeZone& timeZone) noexcept {
  try {
    const std::string& zoneName = timeZone.name();
    if (zoneName.empty()) return std::nullopt;
    const std::string* code =
        sQVTimeZoneCountryCodeCacheDict.findOrInsert(zoneName, [&]() -> std::optional<std::string> {
          waitForPreload();
          std::optional<QVZoneRecord> record = QV_timeZoneDictForTimeZoneName(zoneName);
          if (!record) return std::nullopt;
          return std::move(record->countryCode);
        });
    if (!code) return std::nullopt;
    return *code;
  } catch (...) {
    return std::nullopt;
  }
}

std::shared_ptr<const CLLocation> approximateLocation(const NSTimeZone& timeZone) noexcept {
  try {
    const std::string& zoneName = timeZone.name();
    if (zoneName.empty()) return nullptr;
    const std::shared_ptr<const CLLocation>* location = sQVTimeZoneLocationCache.findOrInsert(
        zoneName, [&]() -> std::optional<std::shared_ptr<const CLLocation>> {
          waitForPreload();
          const std::optional<QVZoneRecord> record = QV_timeZoneDictForTimeZoneName(zoneName);
          if (!record) return std::nullopt;
          std::shared_ptr<const CLLocation> made =
              QV_locationFromCoordinatesString(record->coordinates);
          if (!made) return std::nullopt;
          return made;
        });
    return location ? *location : nullptr;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace solvane
