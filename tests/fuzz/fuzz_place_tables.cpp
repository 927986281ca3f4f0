// The place tables' readers on any bytes: zone-people.tab and places.bin,
// both mutated, in one input split at its first NUL byte (the people's
// table first; places.bin holds NUL bytes of its own). An input that starts
// with "S" has the rest of its people's table sealed with the checksum the
// generator writes, so that the reading of a table proven whole meets the
// damage too. Properties: no crash and no read out of bounds (the
// sanitizers); zone-people.tab is taken unproven only when a plain reading
// of it agrees that it is whole (its "# Records: N" holds, every line has
// its 8 fields), and proven, only with its lines counted, each line
// answering in range or as damaged; and the lookups on an index that
// opens either say it is damaged or answer from it alone: each place found
// is UTF-8, on the Earth, of a country code and of a zone of the people's
// table. (An index whose order was changed answers what its order finds:
// telling that would take reading it all, which a lookup never does.)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "os/Text.h"
#include "zones/PlaceTable.h"

using solvane::detail::ByteSource;
using solvane::detail::PlaceIndex;
using solvane::detail::TableDamage;
using solvane::detail::ZonePeopleTable;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// The data lines of `text` split the plain way (comments and empty lines
// left out, a "\r" before a "\n" dropped), with the count its one
// "# Records: " line gives, or nullopt for none, a second one, or one that
// is not a plain number.
struct PlainTable {
  std::vector<std::vector<std::string_view>> lines;
  std::optional<std::size_t> records;
  bool countsRead = true;
};

// Far more records than an input holds; a larger count is taken as no
// number (the reader takes it, and then finds too few lines).
constexpr std::size_t kMaxCount = std::size_t{1} << 40;

PlainTable plainRead(std::string_view text) {
  PlainTable table;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with("# Records: ")) {
      const std::string_view digits = line.substr(11);
      std::size_t count = 0;
      bool number = !digits.empty();
      for (const char c : digits) {
        if (c < '0' || c > '9' || count > kMaxCount) {
          number = false;
          break;
        }
        count = count * 10 + static_cast<std::size_t>(c - '0');
      }
      if (table.records || !number) table.countsRead = false;
      table.records = count;
    } else if (!line.empty() && line[0] != '#') {
      std::vector<std::string_view> fields;
      for (std::size_t from = 0;;) {
        const std::size_t tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab == std::string_view::npos ? tab : tab - from));
        if (tab == std::string_view::npos) break;
        from = tab + 1;
      }
      table.lines.push_back(std::move(fields));
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return table;
}

bool whole(const PlainTable& table) {
  if (!table.countsRead || !table.records || *table.records != table.lines.size()) return false;
  for (const auto& fields : table.lines) {
    if (fields.size() != 8) return false;
  }
  return true;
}

bool onEarth(double latitude, double longitude) {
  return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) <= 90 &&
         std::fabs(longitude) <= 180;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  std::string peopleText(input.substr(0, split));
  if (peopleText.starts_with('S')) {
    peopleText.erase(0, 1);
    char checksum[40];
    std::snprintf(checksum, sizeof checksum, "# Checksum: %016llx\n",
                  static_cast<unsigned long long>(ZonePeopleTable::checksumOf(peopleText)));
    peopleText += checksum;
  }
  const std::string_view placesText =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

  TableDamage damage;
  const std::optional<ZonePeopleTable> zones = ZonePeopleTable::parse(peopleText, damage);
  const PlainTable plainZones = plainRead(peopleText);
  if (!zones) {
    check(!damage.reason.empty());
    return 0;
  }
  const bool proven = zones->provenByChecksum();
  check(proven || whole(plainZones));
  if (!proven) check(zones->size() == plainZones.lines.size());
  std::set<std::string, std::less<>> zoneNames;
  for (const auto& fields : plainZones.lines) {
    zoneNames.emplace(fields[0]);
    TableDamage lineDamage;
    const solvane::ZonePeople* people = zones->find(fields[0], lineDamage);
    // A proven table's line that does not read or index says so; only a
    // zone without a name is not found.
    if (proven && !people) {
      check(!lineDamage.reason.empty() || fields[0].empty());
      continue;
    }
    check(people != nullptr && (proven || zones->lists(fields[0])));
    check(onEarth(people->point.latitude, people->point.longitude));
    check(std::isfinite(people->radiusKmP90) && people->radiusKmP90 >= 0);
    check(people->sunErrorMinutesP50 >= 0 && people->sunErrorMinutesP90 >= 0 &&
          people->zoneTabSunErrorMinutesP90 >= 0);
  }

  const std::optional<PlaceIndex> places =
      PlaceIndex::open(ByteSource::ofBytes(placesText), *zones, damage);
  if (!places) {
    check(!damage.reason.empty());
    return 0;
  }
  const auto checkPlace = [&](const solvane::Place& place) {
    check(onEarth(place.coordinate.latitude, place.coordinate.longitude));
    check(zoneNames.contains(place.zoneName));
    check(place.countryCode.size() == 2 && place.countryCode[0] >= 'A' &&
          place.countryCode[0] <= 'Z' && place.countryCode[1] >= 'A' &&
          place.countryCode[1] <= 'Z');
    check(!place.name.empty() && solvane::platform::isValidUTF8(place.name) &&
          solvane::platform::isValidUTF8(place.divisionCode));
  };
  // An answer, or the damage that stopped it, never both.
  std::vector<std::string> names{"a", "Lyon", "zurich", "New Century, KS", "Perth, GB"};
  for (const std::string& text : names) {
    solvane::detail::TableDamage lookup;
    const std::vector<solvane::Place> found = places->find(text, 5, lookup);
    check(found.empty() || lookup.reason.empty());
    for (const solvane::Place& place : found) checkPlace(place);
  }
  for (const auto& [latitude, longitude] :
       {std::pair{0.0, 0.0}, {45.76, 4.84}, {-90.0, 180.0}, {89.9, -179.9}}) {
    solvane::detail::TableDamage lookup;
    const std::optional<solvane::Place> near = places->nearest({latitude, longitude}, lookup);
    check(!near || lookup.reason.empty());
    check(near || !lookup.reason.empty() || places->size() == 0);
    if (near) checkPlace(*near);
    solvane::detail::TableDamage some;
    const std::vector<solvane::Place> three = places->nearest({latitude, longitude}, 3, some);
    check(three.empty() || some.reason.empty());
    check(three.size() <= 3 && three.size() <= places->size());
    for (const solvane::Place& place : three) checkPlace(place);
  }
  return 0;
}
