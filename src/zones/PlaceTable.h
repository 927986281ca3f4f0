// The place tables as the library reads them: zone-people.tab (each zone's
// people) and places.bin (places by name and by position, read in place),
// both written by resources/generator/places.py. Private to the library.
#ifndef SOLVANE_SRC_ZONES_PLACETABLE_H_
#define SOLVANE_SRC_ZONES_PLACETABLE_H_

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
//
// The generator ends the table with "# Checksum: H (...)", H the 16 hex
// digits of the MurmurHash64A (seed 0, 8-byte words little-endian) of every
// byte before that line. A table whose checksum holds is the generator's
// whole: its lines are only indexed by zone name (and counted), and a line's
// fields are read and checked when its zone is first asked for, as
// places.bin's records are. Any other table is read and checked line by line
// as above; one whose checksum does not hold is refused even when every line
// reads, so that no changed digit is answered, and so is one with a line
// after its checksum line (even a blank one), which was not the generator's.
class ZonePeopleTable {
 public:
  // The checksum the generator writes for `text`, the bytes before its
  // checksum line.
  [[nodiscard]] static std::uint64_t checksumOf(std::string_view text) noexcept;

  static std::optional<ZonePeopleTable> parse(std::string text, TableDamage& damage);

  ZonePeopleTable() = default;
  ZonePeopleTable(ZonePeopleTable&& other) noexcept;
  ZonePeopleTable& operator=(ZonePeopleTable&&) = delete;
  ~ZonePeopleTable();

  // The people of `zoneName`'s line, read once and kept; nullptr when the
  // table has no line of that zone, and when its line does not read
  // (`damage` then says why). A proven table's first zone is found by its
  // name in the text, the lines indexed only when a second is asked for.
  [[nodiscard]] const ZonePeople* find(std::string_view zoneName, TableDamage& damage) const;
  [[nodiscard]] const ZonePeople* find(std::string_view zoneName) const {
    TableDamage damage;
    return find(zoneName, damage);
  }
  // Whether the table has a line of `zoneName`, its fields unread.
  [[nodiscard]] bool lists(std::string_view zoneName) const;
  [[nodiscard]] std::size_t size() const { return index().lines.size(); }
  // Whether the checksum proved the table whole, its lines unread.
  [[nodiscard]] bool provenByChecksum() const noexcept { return proven_; }

 private:
  struct Line {
    std::uint32_t at, size, nameSize, number;  // in text_; number from 1 in the file
  };
  // A line's people, once read: published once (a thread that loses the
  // race drops its copy), freed with the table.
  struct Kept {
    std::atomic<const ZonePeople*> people{nullptr};
    Kept() = default;
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;
    ~Kept() { delete people.load(std::memory_order_relaxed); }
  };
  // The data lines by zone name: made with the table when its lines are
  // checked, else (a proven table) when first needed, published once.
  struct Index {
    std::vector<Line> lines;
    static constexpr std::uint32_t kEmptySlot = UINT32_MAX;
    std::vector<std::uint32_t> slots;  // a power of two, at least twice the lines
    std::unique_ptr<Kept[]> kept;      // one for each line
    TableDamage damage;                // a proven table's lines that did not index
  };
  // The one line read before a proven table is indexed.
  struct FirstLine {
    std::uint32_t at, nameSize;  // in text_
    ZonePeople people;
  };

  // Indexes the data lines of `text` by zone name, each line's fields read
  // and checked too when `check`; false, with `damage` at the first line
  // that does not read or index, or for a count that does not hold.
  static bool indexLines(std::string_view text, bool check, Index& index, TableDamage& damage);
  [[nodiscard]] const Index& index() const;
  // Where the line of `zoneName` starts in a proven table's text, found by
  // the name alone; nullopt when no line starts with it.
  [[nodiscard]] std::optional<std::size_t> lineStartOf(std::string_view zoneName) const;
  // The index in index.slots of `zoneName`'s slot (holding its line's
  // number in index.lines), or of the empty slot where it would go.
  [[nodiscard]] static std::size_t slotOf(const Index& index, std::string_view text,
                                          std::string_view zoneName) noexcept;
  std::string text_;
  bool proven_ = false;
  mutable std::atomic<const Index*> index_{nullptr};
  mutable std::atomic<const FirstLine*> first_{nullptr};
};

// Where PlaceIndex reads its bytes: a file read at offsets (pread), a block
// of 4 KiB at a time, each block kept once read, so that a lookup reads the
// few blocks it visits, the process holds no more of the file than those,
// and a lookup that visits them again reads memory; or bytes in memory (the
// tests). Thread-safe: a block is published once (a thread that loses the
// race drops its copy), and never changed or freed while the source lives.
// `read` is false when the bytes are not all there (a file cut short since
// it was opened).
class ByteSource {
 public:
  static ByteSource ofFile(int fd, std::size_t size);
  static ByteSource ofBytes(std::string_view bytes) noexcept;
  ByteSource() = default;

  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] int descriptor() const noexcept { return fd_; }
  [[nodiscard]] bool read(std::size_t at, std::size_t count, char* out) const noexcept;

 private:
  struct Blocks;

  [[nodiscard]] const char* block(std::size_t number) const noexcept;

  int fd_ = -1;
  std::string_view bytes_;
  std::size_t size_ = 0;
  std::shared_ptr<Blocks> blocks_;
};

// places.bin, the places as resources/generator/places.py writes them for
// reading in place (its write_index tells the layout): the records, the
// folded names' index, the k-d tree of the places' unit vectors and the
// countries' places, each a section the header locates. It never parses or
// copies the file: a lookup reads the few records it visits. open checks
// the header (the magic, the version, every section within the file, the
// file no longer than they are), the zones' names (within the file) and the
// countries; a record is checked when it is read (its strings within the
// file and UTF-8, its coordinate on the Earth, its zone and country valid,
// its number within the table), a zone the first time a lookup gives a
// place of it (one of `zones`', by name, which must outlive the index), and
// a lookup that meets a bad one answers nothing and sets `damage`.
class PlaceIndex {
 public:
  static std::optional<PlaceIndex> open(ByteSource source, const ZonePeopleTable& zones,
                                        TableDamage& damage);

  [[nodiscard]] std::vector<Place> find(std::string_view text, std::size_t limit,
                                        TableDamage& damage) const;
  [[nodiscard]] std::optional<Place> nearest(CLLocationCoordinate2D coordinate,
                                             TableDamage& damage) const;
  // The `limit` nearest, nearest first, equally near ones in the table's
  // order (nearestPlaces).
  [[nodiscard]] std::vector<Place> nearest(CLLocationCoordinate2D coordinate, std::size_t limit,
                                           TableDamage& damage) const;
  [[nodiscard]] std::size_t size() const noexcept { return count_; }
  [[nodiscard]] const ByteSource& source() const noexcept { return source_; }

 private:
  struct Record {
    char text[3 * 255];  // the name, the ASCII name and the division
    std::string_view name, ascii, division;
    char country[2];
    std::uint16_t zone;
    double latitude, longitude;  // degrees
    std::uint32_t population;
  };
  struct Point {
    double x, y, z;
  };
  struct Section {
    std::size_t at = 0, count = 0;
  };
  struct Country {
    char code[2];
    std::uint32_t first, count;
  };
  // The search's state: a record that does not read ends it.
  struct Search;
  // The `wanted` nearest places met so far, by squared chord and then place
  // number, nearest first.
  struct Nearest {
    explicit Nearest(std::size_t count) : wanted(count) { places.reserve(count + 1); }
    // How far a place may lie to count: the farthest kept, once there are
    // `wanted` of them.
    [[nodiscard]] double bound() const noexcept {
      return places.size() < wanted ? std::numeric_limits<double>::infinity() : places.back().first;
    }
    void consider(double distance, std::uint32_t place) {
      const std::pair<double, std::uint32_t> candidate{distance, place};
      if (places.size() == wanted && !(candidate < places.back())) return;
      places.insert(std::upper_bound(places.begin(), places.end(), candidate), candidate);
      if (places.size() > wanted) places.pop_back();
    }

    std::size_t wanted;
    std::vector<std::pair<double, std::uint32_t>> places;
  };

  [[nodiscard]] bool record(std::uint32_t place, Record& out, Search& search) const;
  [[nodiscard]] bool key(std::size_t entry, std::string& out, std::uint32_t& place,
                         Search& search) const;
  [[nodiscard]] bool word(const Section& section, std::size_t i, std::uint32_t& out,
                          Search& search) const;
  [[nodiscard]] Place place(const Record& record) const;
  // Whether place zone `zone` is one of zone-people.tab's, asked once.
  [[nodiscard]] bool zoneListed(std::uint16_t zone, Search& search) const;
  [[nodiscard]] const Country* country(std::string_view code) const noexcept;
  [[nodiscard]] std::vector<Place> findIn(std::string_view text, std::string_view country,
                                          std::size_t limit, Search& search) const;
  void searchTree(std::size_t begin, std::size_t end, int axis, const Point& target, Nearest& best,
                  Search& search) const;

  ByteSource source_;
  std::size_t count_ = 0;
  Section records_, index_, tree_, countryPlaces_, strings_;
  std::vector<Country> countries_;
  const ZonePeopleTable* zones_ = nullptr;
  std::shared_ptr<std::atomic<bool>[]> zoneChecked_;  // each zone found in zones_
  std::string zoneText_;                              // the zones' names, one after another
  std::vector<std::pair<std::uint32_t, std::uint32_t>> zoneNames_;  // each one's place in it
};

}  // namespace solvane::detail

#endif  // SOLVANE_SRC_ZONES_PLACETABLE_H_
