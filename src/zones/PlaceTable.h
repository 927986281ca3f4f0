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
// letters of NameFolding.inc as it folds them (the Latin ones to ASCII),
// combining marks (CombiningMarks.inc) dropped, so that canonically
// equivalent text folds alike; hyphens as blanks, runs of blanks as one and
// none at either end; other characters kept. Empty for text that is not
// valid UTF-8.
[[nodiscard]] std::string foldedName(std::string_view text);

// Where a table first fails to read: its line (from 1) and what is wrong
// there, in words ("latitude nan is not a number of degrees in [-90, 90]").
// Line 0 for the table as a whole (its record count).
struct TableDamage {
  std::size_t line = 0;
  std::string reason;
};

// zone-people.tab: "Asia/Shanghai<tab>31.9<tab>113.2<tab>664557716<tab>
// 1251.6<tab>20.7<tab>38.3<tab>63.9". Comment lines start with "#"; one of
// them, "# Records: N", gives the number of data lines, so that a line lost
// is told from none. Read whole or not at all: nullopt, with `damage` set,
// for a line of another number of fields, a number that does not read whole
// or lies outside its range (a latitude beyond 90 or NaN, a negative
// error), an empty or repeated zone name, or a count that does not hold.
struct ZonePeopleTable {
  StringMap<ZonePeople> peopleByZoneName;

  static std::optional<ZonePeopleTable> parse(std::string_view text, TableDamage& damage);
  [[nodiscard]] const ZonePeople* find(std::string_view zoneName) const noexcept;
  [[nodiscard]] std::size_t size() const noexcept { return peopleByZoneName.size(); }
};

// places.tab: "name<tab>ASCII name<tab>latitude<tab>longitude<tab>country
// <tab>division<tab>zone<tab>population", the zone by its name, one of
// zone-people.tab's; "# Records: N" as in zone-people.tab. Read whole or not
// at all: nullopt, with `damage` set, for a line of another number of
// fields, a coordinate off the Earth, a country that is not two capital
// letters, a field longer than 255 bytes (a division longer than 20), a
// zone zone-people.tab does not list, or a count that does not hold. Kept as
// the file's text with, per place, where its fields lie, an index of the
// folded names sorted for prefix search, and a k-d tree of the places' unit
// vectors for the nearest.
class PlaceTable {
 public:
  static std::optional<PlaceTable> parse(std::string text, const ZonePeopleTable& zones,
                                         TableDamage& damage);

  [[nodiscard]] std::vector<Place> find(std::string_view text, std::size_t limit) const;
  [[nodiscard]] std::optional<Place> nearest(CLLocationCoordinate2D coordinate) const noexcept;
  [[nodiscard]] std::size_t size() const noexcept { return records_.size(); }

 private:
  struct Record {
    std::uint32_t nameAt;     // the ASCII name follows the name and a tab
    std::uint32_t countryAt;  // the division follows the country and a tab
    std::uint32_t keyAt;      // the folded name in keys_, the folded ASCII name after it
    std::uint8_t nameSize, asciiSize, countrySize, divisionSize;
    std::uint16_t keySize, asciiKeySize;  // asciiKeySize 0 when it folds as the name
    std::uint32_t zone;                   // in zoneNames_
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
  // The places named `text` (folded) or with a name it begins, of
  // `country` alone when it is not empty.
  [[nodiscard]] std::vector<Place> findIn(std::string_view text, std::string_view country,
                                          std::size_t limit) const;
  [[nodiscard]] bool inCountry(std::uint32_t place, std::string_view country) const noexcept;
  [[nodiscard]] bool keyBegins(std::uint32_t place, std::string_view query) const noexcept;
  static double axisOf(const Point& p, int axis) noexcept;
  void buildTree(std::size_t begin, std::size_t end, int axis);
  void searchTree(std::size_t begin, std::size_t end, int axis, const Point& target,
                  const Point*& best, double& bestDistance) const noexcept;

  std::string text_;
  std::vector<std::string> zoneNames_;  // the zones places name, in the order first named
  std::vector<Record> records_;
  std::string keys_;
  std::vector<Key> index_;                                 // sorted by key, then place
  StringMap<std::vector<std::uint32_t>> placesByCountry_;  // each most populous first
  std::vector<Point> tree_;  // each range split at its median, by axis x, y, z in turn
};

}  // namespace solvane::detail

#endif  // SOLVANE_SRC_ZONES_PLACETABLE_H_
