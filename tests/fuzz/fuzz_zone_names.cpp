// Zone names and the zone queries on any bytes. Properties: no crash; a
// zone found is named by exactly the bytes asked for; the record, country
// and location of a name are those of the first zone.tab line naming it,
// and none for a name the table does not list; places by name come in a
// number no greater than asked for, each in a zone.tab zone, and a zone's
// people only for a name that stands for a zone.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "solvane/NSTimeZone+QVCLLocation.h"
#include "solvane/Places.h"
#include "solvane/TimeZoneLocation.h"

using namespace solvane;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// The library's zone.tab split the plain way: the first line of each name.
const std::unordered_map<std::string, QVZoneRecord>& zoneTab() {
  static const auto* const table = [] {
    auto* records = new std::unordered_map<std::string, QVZoneRecord>;
    std::ifstream in(SOLVANE_FUZZ_ZONE_TAB, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line[0] == '#') continue;
      const std::size_t first = line.find('\t');
      if (first == std::string::npos) continue;
      const std::size_t second = line.find('\t', first + 1);
      if (second == std::string::npos) continue;
      const std::size_t third = line.find('\t', second + 1);
      QVZoneRecord record{line.substr(0, first), line.substr(first + 1, second - first - 1),
                          line.substr(second + 1, third == std::string::npos ? std::string::npos
                                                                             : third - second - 1)};
      records->try_emplace(record.timeZone, record);
    }
    check(!records->empty());
    return records;
  }();
  return *table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  const auto& table = zoneTab();
  const auto listed = table.find(std::string(name));
  const QVZoneRecord* expected = listed == table.end() ? nullptr : &listed->second;

  const std::optional<QVZoneRecord> record = QV_timeZoneDictForTimeZoneName(name);
  check(record.has_value() == (expected != nullptr));
  if (record) check(*record == *expected);

  const std::vector<Place> places = findPlaces(name, 5);
  check(places.size() <= 5);
  for (const Place& place : places) check(canonicalTimeZoneName(place.zoneName) == place.zoneName);
  if (zonePeople(name)) check(canonicalTimeZoneName(name).has_value());

  const auto zone = NSTimeZone::timeZoneWithName(name);
  if (!zone) return 0;
  check(zone->name() == name);
  check(NSTimeZone::timeZoneWithName(name) == zone);

  const std::optional<std::string> country = ISO3166CountryCode(*zone);
  check(country.has_value() == (expected != nullptr));
  if (country) check(*country == expected->countryCode);

  const auto location = approximateLocation(*zone);
  check((location != nullptr) == (expected != nullptr));
  if (location) {
    const auto direct = QV_locationFromCoordinatesString(expected->coordinates);
    check(direct != nullptr);
    check(location->coordinate().latitude == direct->coordinate().latitude);
    check(location->coordinate().longitude == direct->coordinate().longitude);
    check(approximateLocation(*zone) == location);
  }
  return 0;
}
