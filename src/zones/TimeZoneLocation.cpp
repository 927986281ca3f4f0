#include "solvane/TimeZoneLocation.h"

#include <array>
#include <atomic>
#include <limits>
#include <mutex>
#include <utility>

#include "os/Lock.h"
#include "os/Text.h"
#include "solvane/NSTimeZone+QVCLLocation.h"
#include "zones/AnswerCache.h"
#include "zones/ZoneTab.h"
#include "zones/ZoneTables.h"

namespace solvane {

namespace {

using detail::StringMap;
using detail::ZoneTab;

// zone1970.tab: zone name to the codes of every country it covers.
using CountriesByZone = StringMap<std::vector<std::string>>;
// iso3166.tab: country code to country name.
using CountryNames = StringMap<std::string>;
// backward: link name to the name it stands for, the "#=" target where the
// line has one.
using LinkTargets = StringMap<std::string>;

// Process-wide state: the tables the preload keeps and the answers found.
// Constant-initialised, so nothing runs at load time and nothing is
// destroyed at exit; read without the lock.
constinit detail::KeptTable<CountriesByZone> sCountriesByZone;
constinit detail::KeptTable<CountryNames> sCountryNames;
constinit detail::KeptTable<LinkTargets> sLinkTargets;
constinit detail::AnswerCache<std::string> sCanonicalNameCache;
constinit detail::AnswerCache<std::string> sZoneISO6709Cache;
constinit detail::AnswerCache<std::string> sZoneCountryCodeCache;
constinit detail::AnswerCache<ZoneLocation> sZoneLocationCache;
constinit detail::AnswerCache<std::string> sCountryNameCache;
constinit detail::AnswerCache<std::vector<std::string>> sCountryZonesCache;

// Links followed from a name before giving up. The tz database's longest
// chain with "#=" targets is two (Navajo -> America/Shiprock ->
// America/Denver); the bound only stops a cyclic or runaway table.
constexpr int kMaxLinkSteps = 8;

// The zones of the POSIX-style offset rules: in release 2024b and later the
// tz database makes them links to a city that shares the rule (CET ->
// Europe/Brussels), but they name a rule, not a place.
constexpr std::array<std::string_view, 11> kOffsetRuleNames = {
    "CET", "CST6CDT", "EET", "EST", "EST5EDT", "HST", "MET", "MST", "MST7MDT", "PST8PDT", "WET"};

bool isOffsetRuleName(std::string_view name) noexcept {
  for (const std::string_view rule : kOffsetRuleNames) {
    if (name == rule) return true;
  }
  return false;
}

// A zone1970.tab line's codes: the data's longest list is 18 two-letter
// codes (America/Puerto_Rico); these bounds keep a line that is no such list
// from costing memory and time on every answer that copies it.
constexpr std::size_t kMaxCountryCodesPerZone = 64;
constexpr std::size_t kMaxCountryCodeBytes = 8;

// zone1970.tab: "CH,DE,LI<tab>+4723+00832<tab>Europe/Zurich<tab>Büsingen".
// Field 1 is split at ","; empty codes and codes of more than
// kMaxCountryCodeBytes are dropped, codes past the first
// kMaxCountryCodesPerZone too, and a line left without any is skipped, as is
// one of fewer than three fields. A later line of a zone replaces an earlier
// one. One line's zone and codes here, nullopt for a line skipped.
std::optional<std::pair<std::string_view, std::vector<std::string>>> countriesOfLine(
    std::string_view line) {
  const detail::Field codes = detail::nextField(line);
  if (!codes.rest) return std::nullopt;
  const detail::Field coordinates = detail::nextField(*codes.rest);
  if (!coordinates.rest) return std::nullopt;
  const std::string_view zoneName = detail::nextField(*coordinates.rest).text;
  std::vector<std::string> countries;
  for (std::optional<std::string_view> rest = codes.text;
       rest && countries.size() < kMaxCountryCodesPerZone;) {
    const detail::Field code = detail::nextField(*rest, ",");
    if (!code.text.empty() && code.text.size() <= kMaxCountryCodeBytes) {
      countries.emplace_back(code.text);
    }
    rest = code.rest;
  }
  if (countries.empty()) return std::nullopt;
  return std::pair{zoneName, std::move(countries)};
}

std::shared_ptr<const CountriesByZone> parseCountriesByZone(std::string_view text) {
  auto table = std::make_shared<CountriesByZone>();
  detail::forEachDataLine(text, [&](std::string_view line) {
    if (auto zone = countriesOfLine(line)) {
      table->insert_or_assign(std::string(zone->first), std::move(zone->second));
    }
  });
  return table;
}

// What parseCountriesByZone keeps for `zoneName` alone, from the lines that
// hold a tab and the name; nullopt when it keeps nothing for it.
std::optional<std::vector<std::string>> countriesOfZone(std::string_view text,
                                                        std::string_view zoneName) {
  std::optional<std::vector<std::string>> found;
  detail::forEachLineHolding(text, "\t", zoneName, [&](std::string_view line) {
    if (auto zone = countriesOfLine(line); zone && zone->first == zoneName) {
      found = std::move(zone->second);
    }
    return true;
  });
  return found;
}

// iso3166.tab: "JP<tab>Japan". Lines of fewer than two fields are skipped;
// a later line of a code replaces an earlier one. One line's code and name
// here, nullopt for a line skipped.
std::optional<std::pair<std::string_view, std::string_view>> countryOfLine(
    std::string_view line) noexcept {
  const detail::Field code = detail::nextField(line);
  if (!code.rest) return std::nullopt;
  return std::pair{code.text, detail::nextField(*code.rest).text};
}

std::shared_ptr<const CountryNames> parseCountryNames(std::string_view text) {
  auto table = std::make_shared<CountryNames>();
  detail::forEachDataLine(text, [&](std::string_view line) {
    if (const auto country = countryOfLine(line)) {
      table->insert_or_assign(std::string(country->first), std::string(country->second));
    }
  });
  return table;
}

// What parseCountryNames keeps for `code` alone, from the lines that hold
// the code and a tab.
std::optional<std::string> countryNameOf(std::string_view text, std::string_view code) {
  std::optional<std::string> found;
  detail::forEachLineHolding(text, code, "\t", [&](std::string_view line) {
    if (const auto country = countryOfLine(line); country && country->first == code) {
      found = std::string(country->second);
    }
    return true;
  });
  return found;
}

// The text of the tz table `name`.`extension` (tzTableFile), nullopt when
// it cannot be read.
std::optional<std::string> tzTableText(std::string_view name, std::string_view extension) {
  const std::optional<std::filesystem::path> file = detail::tzTableFile(name, extension);
  if (!file) return std::nullopt;
  return detail::tableText(*file);
}

// The blank-separated words of a zic input line, empty pieces skipped.
constexpr std::string_view kBlanks = " \t\v\f\r";

std::optional<std::string_view> nextWord(std::optional<std::string_view>& rest) noexcept {
  while (rest) {
    const detail::Field word = detail::nextField(*rest, kBlanks);
    rest = word.rest;
    if (!word.text.empty()) return word.text;
  }
  return std::nullopt;
}

// A zic line type keyword: "Link" or, as zic accepts it, any abbreviation of
// it in any case ("L" in the compiled tzdata.zi).
bool isLinkKeyword(std::string_view word) noexcept {
  constexpr std::string_view kLink = "link";
  if (word.empty() || word.size() > kLink.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c =
        word[i] >= 'A' && word[i] <= 'Z' ? static_cast<char>(word[i] - 'A' + 'a') : word[i];
    if (c != kLink[i]) return false;
  }
  return true;
}

// backward, in zic's input format (zic(8)): "Link TARGET LINK-NAME", fields
// separated by blanks, a "#" starting a comment anywhere. The data never
// links to a link, as old parsers (tzcode through 2022e) mishandle that; a
// "#= TARGET1" comment gives the target the line would have if it could:
// "Link Africa/Abidjan Iceland #= Atlantic/Reykjavik". That target is the one
// kept, as the plain one can lie in another country. Zone, Rule and continuation lines, and Link
// lines without exactly two names, are skipped; a later line of a link name replaces an earlier
// one. Quoted fields are not read: zone names have no quotes.
std::shared_ptr<const LinkTargets> parseLinkTargets(std::string_view text) {
  auto table = std::make_shared<LinkTargets>();
  detail::forEachDataLine(text, [&](std::string_view line) {
    const std::size_t hash = line.find('#');
    const std::string_view comment =
        hash == std::string_view::npos ? std::string_view() : line.substr(hash);
    std::optional<std::string_view> rest = line.substr(0, hash);
    const std::optional<std::string_view> keyword = nextWord(rest);
    if (!keyword || !isLinkKeyword(*keyword)) return;
    const std::optional<std::string_view> target = nextWord(rest);
    const std::optional<std::string_view> name = nextWord(rest);
    if (!target || !name || nextWord(rest)) return;
    std::optional<std::string_view> preferred;
    if (comment.starts_with("#=")) {
      std::optional<std::string_view> commentRest = comment.substr(2);
      preferred = nextWord(commentRest);
    }
    table->insert_or_assign(std::string(*name), std::string(preferred.value_or(*target)));
  });
  return table;
}

std::shared_ptr<const LinkTargets> linkTargets() {
  return detail::keptOrRead(sLinkTargets, "backward", "", &parseLinkTargets);
}

// The answer cached under `key`, else `lookUp()`'s, cached unless absent.
template <class Value, class LookUp>
std::optional<Value> cachedOrFound(detail::AnswerCache<Value>& cache, std::string_view key,
                                   LookUp&& lookUp) {
  if (const Value* found = cache.findOrInsert(key, std::forward<LookUp>(lookUp))) return *found;
  return std::nullopt;
}

bool isQueryName(std::string_view name) noexcept {
  return !name.empty() && platform::isValidUTF8(name);
}

// The zone.tab entry that `name` stands for, by the resolution order of
// canonicalTimeZoneName, over the given zone table; the links are read only
// when the name is not listed. nullptr when there is none or the links
// cannot be read.
const ZoneTab::Line* resolve(std::string_view name, const ZoneTab& zones) {
  std::shared_ptr<const LinkTargets> links;
  std::string_view current = name;
  for (int steps = 0;; ++steps) {
    if (const ZoneTab::Line* line = zones.find(current)) return line;
    if (isOffsetRuleName(current) || steps == kMaxLinkSteps) return nullptr;
    if (!links && !(links = linkTargets())) return nullptr;
    const auto target = links->find(current);
    if (target == links->end()) return nullptr;
    // The string lives in the table, which `links` keeps alive.
    current = target->second;
  }
}

// The zone.tab line `name` stands for, by resolve's rules: over the kept
// table, else zone.tab read once, a name it lists found by its lines alone
// and any other resolved over it parsed. The line's zone.tab answers (its
// name, ISO 6709 text and country code) are cached for `name` and for its
// zone.tab name, which stands for itself.
std::optional<detail::ZoneTabEntry> listedEntry(std::string_view name) {
  std::shared_ptr<const ZoneTab> zones = detail::keptZoneTabShared();
  std::optional<detail::ZoneTabEntry> entry;
  if (!zones) {
    const std::optional<std::string> text = tzTableText("zone", "tab");
    if (!text) return std::nullopt;
    entry = detail::lastEntryOf(*text, name);
    if (!entry && !(zones = ZoneTab::parse(*text))) return std::nullopt;
  }
  if (!entry) {
    const ZoneTab::Line* line = resolve(name, *zones);
    if (!line) return std::nullopt;
    entry = detail::ZoneTabEntry{*line->record, std::string(zones->comment(*line))};
  }
  const QVZoneRecord& record = entry->record;
  for (const std::string_view key : {name, std::string_view(record.timeZone)}) {
    sCanonicalNameCache.insert(key, record.timeZone);
    sZoneISO6709Cache.insert(key, record.coordinates);
    sZoneCountryCodeCache.insert(key, record.countryCode);
  }
  return entry;
}

// A field of the zone.tab record `name` stands for, by resolve's rules,
// cached under `name` (looked up without the lock, as the zone table
// queries do); nullopt for a name that is empty or not UTF-8.
std::optional<std::string> listedAnswer(detail::AnswerCache<std::string>& cache,
                                        std::string_view name,
                                        std::string QVZoneRecord::*field) noexcept {
  try {
    if (!isQueryName(name)) return std::nullopt;
    return cachedOrFound(cache, name, [&]() -> std::optional<std::string> {
      std::optional<detail::ZoneTabEntry> entry = listedEntry(name);
      if (!entry) return std::nullopt;
      return std::move(entry->record.*field);
    });
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

namespace detail {

void noteListedZoneName(std::string_view zoneName) {
  // A listed name stands for itself: resolve() never follows its links.
  if (isQueryName(zoneName)) sCanonicalNameCache.insert(zoneName, std::string(zoneName));
}

void preloadZoneNameTables() noexcept {
  try {
    detail::keepTable(sCountriesByZone, "zone1970", "tab", &parseCountriesByZone);
    detail::keepTable(sCountryNames, "iso3166", "tab", &parseCountryNames);
    detail::keepTable(sLinkTargets, "backward", "", &parseLinkTargets);
  } catch (...) {
  }
}

}  // namespace detail

std::optional<std::string> canonicalTimeZoneName(std::string_view name) noexcept {
  return listedAnswer(sCanonicalNameCache, name, &QVZoneRecord::timeZone);
}

std::optional<ZoneLocation> zoneLocation(std::string_view name) noexcept {
  try {
    if (!isQueryName(name)) return std::nullopt;
    if (const ZoneLocation* cached = sZoneLocationCache.find(name)) return *cached;
    std::optional<detail::ZoneTabEntry> entry = listedEntry(name);
    if (!entry) return std::nullopt;
    const QVZoneRecord& record = entry->record;
    // Without a readable zone1970.tab (missing, unreadable, not a regular
    // file) every zone has zone.tab's one country, as an unlisted zone has;
    // that answer is not cached, so that the file is read once it is back.
    // Without the preload's table, only the zone's lines are split.
    bool countriesRead = false;
    std::optional<std::vector<std::string>> covered;
    if (const CountriesByZone* countries = sCountriesByZone.get()) {
      countriesRead = true;
      if (const auto found = countries->find(record.timeZone); found != countries->end()) {
        covered = found->second;
      }
    } else if (const std::optional<std::string> text = tzTableText("zone1970", "tab")) {
      countriesRead = true;
      covered = countriesOfZone(*text, record.timeZone);
    }

    ZoneLocation location;
    location.zoneName = record.timeZone;
    location.countryCode = record.countryCode;
    location.countryCodes = covered ? std::move(*covered) : std::vector{record.countryCode};
    // The same conversion as approximateLocation's.
    const std::shared_ptr<const CLLocation> place =
        QV_locationFromCoordinatesString(record.coordinates);
    constexpr double kNoAngle = std::numeric_limits<double>::quiet_NaN();
    location.coordinate = place ? place->coordinate() : CLLocationCoordinate2D{kNoAngle, kNoAngle};
    location.comment = std::move(entry->comment);
    if (countriesRead) return sZoneLocationCache.insert(name, std::move(location));
    return location;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> zoneISO6709(std::string_view name) noexcept {
  return listedAnswer(sZoneISO6709Cache, name, &QVZoneRecord::coordinates);
}

std::optional<std::string> zoneCountryCode(std::string_view name) noexcept {
  return listedAnswer(sZoneCountryCodeCache, name, &QVZoneRecord::countryCode);
}

std::optional<ZoneLocation> zoneLocation(const NSTimeZone& zone) noexcept {
  return zoneLocation(std::string_view(zone.name()));
}

std::optional<std::string> countryName(std::string_view countryCode) noexcept {
  try {
    if (!isQueryName(countryCode)) return std::nullopt;
    return cachedOrFound(sCountryNameCache, countryCode, [&]() -> std::optional<std::string> {
      // Without the preload's table, only the code's lines are split.
      const CountryNames* names = sCountryNames.get();
      if (!names) {
        const std::optional<std::string> text = tzTableText("iso3166", "tab");
        if (!text) return std::nullopt;
        return countryNameOf(*text, countryCode);
      }
      const auto found = names->find(countryCode);
      if (found == names->end()) return std::nullopt;
      return found->second;
    });
  } catch (...) {
    return std::nullopt;
  }
}

std::vector<std::string> timeZonesForCountry(std::string_view countryCode) noexcept {
  try {
    if (!isQueryName(countryCode)) return {};
    // A country without zones is not cached, as no miss is: a zone.tab
    // that later lists one shows it.
    return cachedOrFound(sCountryZonesCache, countryCode,
                         [&]() -> std::optional<std::vector<std::string>> {
                           const std::shared_ptr<const ZoneTab> zones = detail::ownZoneTab();
                           if (!zones) return std::nullopt;
                           std::vector<std::string> names;
                           for (const ZoneTab::Line& line : zones->lines()) {
                             if (line.record->countryCode == countryCode) {
                               names.push_back(line.record->timeZone);
                             }
                           }
                           if (names.empty()) return std::nullopt;
                           return names;
                         })
        .value_or(std::vector<std::string>());
  } catch (...) {
    return {};
  }
}

}  // namespace solvane
