// The place tables as the library reads them: zone-people.tab (each zone's
// people) and places.tab (places by name and by position), both written by
// resources/generator/places.py. Private to the library.
#ifndef SOLVANE_SRC_ZONES_PLACETABLE_H_
#define SOLVANE_SRC_ZONES_PLACETABLE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "solvane/Places.h"
#include "zones/ZoneTables.h"

namespace solvane::detail {

// `text` as the name search compares it: ASCII letters in lower case, the
// Latin letters of NameFolding.inc as their ASCII, hyphens as blanks, runs
// of blanks as one and none at either end; other characters kept. Empty for
// text that is not valid UTF-8.
[[nodiscard]] std::string foldedName(std::string_view text);

// zone-people.tab: "Asia/Shanghai<tab>31.9<tab>113.2<tab>664557716<tab>
// 1251.6<tab>20.7<tab>38.3<tab>63.9". Comment lines start with "#"; lines
// of fewer than eight fields, or whose numbers do not read whole, are
// skipped. The zones keep the file's order: places.tab names them by it.
struct ZonePeopleTable {
  std::vector<std::string> zoneNames;             // the file's lines, in order
  std::vector<std::optional<ZonePeople>> people;  // by line; nullopt for a bad line
  StringMap<std::size_t> indexByZoneName;

  static ZonePeopleTable parse(std::string_view text);
  [[nodiscard]] const ZonePeople* find(std::string_view zoneName) const noexcept;
};

// places.tab: "name<tab>ASCII name<tab>latitude<tab>longitude<tab>country
// <tab>division<tab>zone<tab>population", the zone a line number of
// zone-people.tab. Lines whose fields do not read (a coordinate off the
// Earth, a zone beyond the zone table, a field longer than 255 bytes) are
// skipped. Kept as the file's text with, per place, where its fields lie, an
// index of the folded names sorted for prefix search, and a k-d tree of the
// places' unit vectors for the nearest.
class PlaceTable {
 public:
  static PlaceTable parse(std::string text, const ZonePeopleTable& zones);

  [[nodiscard]] std::vector<Place> find(std::string_view text, std::size_t limit) const;
  [[nodiscard]] std::optional<Place> nearest(CLLocationCoordinate2D coordinate) const noexcept;
  // The `limit` nearest, nearest first (nearestPlaces).
  [[nodiscard]] std::vector<Place> nearest(CLLocationCoordinate2D coordinate,
                                           std::size_t limit) const;
  [[nodiscard]] std::size_t size() const noexcept { return records_.size(); }

 private:
  struct Record {
    std::uint32_t nameAt;     // the ASCII name follows the name and a tab
    std::uint32_t countryAt;  // the division follows the country and a tab
    std::uint32_t keyAt;      // the folded name in keys_, the folded ASCII name after it
    std::uint8_t nameSize, asciiSize, countrySize, divisionSize;
    std::uint16_t keySize, asciiKeySize;  // asciiKeySize 0 when it folds as the name
    std::uint32_t zone;
    double latitude, longitude;
    std::uint64_t population;
  };
  struct Key {
    std::uint32_t at;  // in keys_
    std::uint32_t size;
    std::uint32_t place;  // in records_, which are most populous first
  };
  // A place's unit vector, stored in the k-d tree's order.
  struct Point {
    double x, y, z;
    std::uint32_t place;
  };

  [[nodiscard]] std::string_view keyOf(const Key& key) const noexcept {
    return std::string_view(keys_).substr(key.at, key.size);
  }
  [[nodiscard]] Place place(std::uint32_t index) const;
  [[nodiscard]] bool inCountry(std::uint32_t place, std::string_view country) const noexcept;
  [[nodiscard]] bool keyBegins(std::uint32_t place, std::string_view query) const noexcept;
  static double axisOf(const Point& p, int axis) noexcept;
  void buildTree(std::size_t begin, std::size_t end, int axis);
  void searchTree(std::size_t begin, std::size_t end, int axis, const Point& target,
                  const Point*& best, double& bestDistance) const noexcept;

  std::string text_;
  std::vector<std::string> zoneNames_;
  std::vector<Record> records_;
  std::string keys_;
  std::vector<Key> index_;                                 // sorted by key, then place
  StringMap<std::vector<std::uint32_t>> placesByCountry_;  // each most populous first
  std::vector<Point> tree_;  // each range split at its median, by axis x, y, z in turn
};

}  // namespace solvane::detail

#endif  // SOLVANE_SRC_ZONES_PLACETABLE_H_
