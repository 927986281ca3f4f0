#include "zones/PlaceTable.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <type_traits>

#include "os/DecimalNumber.h"
#include "os/Text.h"

namespace solvane::detail {

namespace {

struct Folding {
  char32_t codePoint;
  const char* ascii;
};

// Sorted by code point, as the generator writes it.
constexpr Folding kFoldings[] = {
#include "zones/NameFolding.inc"
};

struct CodePointRange {
  char32_t first, last;
};

// Sorted, as the generator writes them.
constexpr CodePointRange kCombiningMarks[] = {
#include "zones/CombiningMarks.inc"
};

bool isCombiningMark(char32_t c) noexcept {
  const auto* end = std::end(kCombiningMarks);
  const auto* found = std::lower_bound(
      std::begin(kCombiningMarks), end, c,
      [](const CodePointRange& range, char32_t wanted) { return range.last < wanted; });
  return found != end && found->first <= c;
}

constexpr std::size_t kMaxFieldBytes = 255;
constexpr double kDegreesToRadians = std::numbers::pi / 180.0;

bool isBlank(char32_t c) noexcept { return c == ' ' || c == '\t' || c == '-'; }

// The code point starting at `at` of valid UTF-8, and where the next begins.
char32_t decode(std::string_view text, std::size_t& at) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  char32_t c = lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) c = (c << 6) | (byte(at + static_cast<std::size_t>(i)) & 0x3F);
  at += static_cast<std::size_t>(extra) + 1;
  return c;
}

const char* foldOf(char32_t c) noexcept {
  const auto* end = std::end(kFoldings);
  const auto* found = std::lower_bound(
      std::begin(kFoldings), end, c,
      [](const Folding& folding, char32_t wanted) { return folding.codePoint < wanted; });
  return found != end && found->codePoint == c ? found->ascii : nullptr;
}

template <class Number>
bool readNumber(std::string_view field, Number& value) noexcept {
  if (field.empty()) return false;
  const char* last = field.data() + field.size();
  std::from_chars_result read{};
  if constexpr (std::is_floating_point_v<Number>) {
    read = solvane::platform::fromChars(field.data(), last, value);
  } else {
    read = std::from_chars(field.data(), last, value);
  }
  return read.ec == std::errc() && read.ptr == last;
}

// The fields of a line, at most N, and whether the line had exactly N.
template <std::size_t N>
bool splitFields(std::string_view line, std::array<std::string_view, N>& fields) noexcept {
  std::optional<std::string_view> rest = line;
  for (std::size_t i = 0; i < N; ++i) {
    if (!rest) return false;
    const Field field = nextField(*rest);
    fields[i] = field.text;
    rest = field.rest;
  }
  return !rest;
}

}  // namespace

std::string foldedName(std::string_view text) {
  std::string folded;
  if (!platform::isValidUTF8(text)) return folded;
  folded.reserve(text.size());
  bool blank = false;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    const char32_t c = decode(text, at);
    if (isBlank(c)) {
      blank = !folded.empty();
      continue;
    }
    // A mark is dropped as the folding drops a composed letter's accent, so
    // that "u" and U+0308 fold as "ü" does.
    if (c >= 0x300 && isCombiningMark(c)) continue;
    if (blank) folded.push_back(' ');
    blank = false;
    if (c < 0x80) {
      folded.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a')
                                            : static_cast<char>(c));
    } else if (const char* ascii = foldOf(c)) {
      folded.append(ascii);
    } else {
      folded.append(text.substr(start, at - start));
    }
  }
  return folded;
}

namespace {

constexpr std::string_view kRecordsLine = "# Records: ";
// Longer than any division code of GeoNames' (they are at most 20 bytes),
// and what solvane_place's field holds.
constexpr std::size_t kMaxDivisionBytes = 20;
// Half the Earth's circumference, and a day: no radius or error exceeds them.
constexpr double kMaxRadiusKm = 20040.0;
constexpr double kMaxErrorMinutes = 1440.0;

// A number in [low, high], read whole: NaN and infinities are refused, as
// is text that holds more than the number.
bool readInRange(std::string_view field, double low, double high, double& value) noexcept {
  return readNumber(field, value) && value >= low && value <= high;
}

std::string quoted(std::string_view field) {
  constexpr std::size_t kShown = 40;
  std::string text = "\"";
  text.append(field.substr(0, kShown));
  if (field.size() > kShown) text.append("...");
  return text.append("\"");
}

// Calls `visit(line, number)` with every data line of `text` (comments and
// empty lines skipped), numbered from 1 in the file, each without a
// trailing "\r"; `visit` returns false to stop. Gives the count the
// "# Records: N" line states, or nullopt when the table has none, or more
// than one, or it does not read.
template <class Visit>
std::optional<std::size_t> forEachNumberedLine(std::string_view text, TableDamage& damage,
                                               Visit&& visit) {
  std::optional<std::size_t> records;
  bool countRead = true;
  std::size_t number = 0;
  for (std::size_t start = 0; start <= text.size();) {
    const std::string_view raw = lineAt(text, start);
    start += raw.size() + 1;
    ++number;
    const std::string_view line = withoutCarriageReturn(raw);
    if (line.starts_with(kRecordsLine)) {
      std::size_t count = 0;
      if (records || !readNumber(line.substr(kRecordsLine.size()), count)) countRead = false;
      records = count;
      continue;
    }
    if (line.empty() || isCommentLine(line)) continue;
    if (!visit(line, number)) return std::nullopt;
  }
  if (!records || !countRead) {
    damage = {0, "no one \"# Records: N\" line giving the number of its records"};
    return std::nullopt;
  }
  return records;
}

}  // namespace

std::optional<ZonePeopleTable> ZonePeopleTable::parse(std::string_view text, TableDamage& damage) {
  ZonePeopleTable table;
  std::size_t lines = 0;
  bool whole = true;
  const auto records =
      forEachNumberedLine(text, damage, [&](std::string_view line, std::size_t number) {
        const auto fail = [&](std::string reason) {
          damage = {number, std::move(reason)};
          whole = false;
          return false;
        };
        std::array<std::string_view, 8> f;
        if (!splitFields(line, f)) return fail("not the 8 fields of a zone's people");
        if (f[0].empty() || f[0].size() > kMaxFieldBytes) return fail("no zone name");
        ZonePeople zone;
        if (!readInRange(f[1], -90.0, 90.0, zone.point.latitude)) {
          return fail("latitude " + quoted(f[1]) + " is not a number of degrees in [-90, 90]");
        }
        if (!readInRange(f[2], -180.0, 180.0, zone.point.longitude)) {
          return fail("longitude " + quoted(f[2]) + " is not a number of degrees in [-180, 180]");
        }
        if (!readNumber(f[3], zone.population)) {
          return fail("population " + quoted(f[3]) + " is not a whole number");
        }
        if (!readInRange(f[4], 0.0, kMaxRadiusKm, zone.radiusKmP90)) {
          return fail("radius " + quoted(f[4]) + " is not a distance in km");
        }
        if (!readInRange(f[5], 0.0, kMaxErrorMinutes, zone.sunErrorMinutesP50) ||
            !readInRange(f[6], 0.0, kMaxErrorMinutes, zone.sunErrorMinutesP90) ||
            !readInRange(f[7], 0.0, kMaxErrorMinutes, zone.zoneTabSunErrorMinutesP90)) {
          return fail("a sun error is not a number of minutes in [0, 1440]");
        }
        if (!table.peopleByZoneName.emplace(std::string(f[0]), zone).second) {
          return fail("the zone " + quoted(f[0]) + " a second time");
        }
        ++lines;
        return true;
      });
  if (!whole || !records) return std::nullopt;
  if (*records != lines) {
    damage = {0, std::to_string(lines) + " records where it says " + std::to_string(*records)};
    return std::nullopt;
  }
  return table;
}

const ZonePeople* ZonePeopleTable::find(std::string_view zoneName) const noexcept {
  const auto found = peopleByZoneName.find(zoneName);
  return found == peopleByZoneName.end() ? nullptr : &found->second;
}

std::optional<PlaceTable> PlaceTable::parse(std::string text, const ZonePeopleTable& zones,
                                            TableDamage& damage) {
  PlaceTable table;
  table.text_ = std::move(text);
  const std::string_view all = table.text_;
  if (all.size() > std::numeric_limits<std::uint32_t>::max()) {
    damage = {0, "larger than 4 GiB"};
    return std::nullopt;
  }
  const auto offset = [&](std::string_view field) {
    return static_cast<std::uint32_t>(field.data() - all.data());
  };
  StringMap<std::uint32_t> zoneNumbers;
  bool whole = true;
  const auto records =
      forEachNumberedLine(all, damage, [&](std::string_view line, std::size_t number) {
        const auto fail = [&](std::string reason) {
          damage = {number, std::move(reason)};
          whole = false;
          return false;
        };
        std::array<std::string_view, 8> f;
        if (!splitFields(line, f)) return fail("not the 8 fields of a place");
        for (const std::string_view field : f) {
          if (field.size() > kMaxFieldBytes) return fail("a field longer than 255 bytes");
        }
        if (f[0].empty()) return fail("no name");
        Record record{};
        if (!readInRange(f[2], -90.0, 90.0, record.latitude)) {
          return fail("latitude " + quoted(f[2]) + " is not a number of degrees in [-90, 90]");
        }
        if (!readInRange(f[3], -180.0, 180.0, record.longitude)) {
          return fail("longitude " + quoted(f[3]) + " is not a number of degrees in [-180, 180]");
        }
        const auto isCapital = [](char c) { return c >= 'A' && c <= 'Z'; };
        if (f[4].size() != 2 || !isCapital(f[4][0]) || !isCapital(f[4][1])) {
          return fail("country " + quoted(f[4]) + " is not an ISO 3166 code");
        }
        if (f[5].size() > kMaxDivisionBytes) {
          return fail("division " + quoted(f[5]) + " is longer than 20 bytes");
        }
        if (!readNumber(f[7], record.population)) {
          return fail("population " + quoted(f[7]) + " is not a whole number");
        }
        auto zone = zoneNumbers.find(f[6]);
        if (zone == zoneNumbers.end()) {
          if (!zones.find(f[6])) return fail("zone " + quoted(f[6]) + " has no people's line");
          zone = zoneNumbers.emplace(std::string(f[6]), table.zoneNames_.size()).first;
          table.zoneNames_.emplace_back(f[6]);
        }
        record.zone = zone->second;
        record.nameAt = offset(f[0]);
        record.countryAt = offset(f[4]);
        record.nameSize = static_cast<std::uint8_t>(f[0].size());
        record.asciiSize = static_cast<std::uint8_t>(f[1].size());
        record.countrySize = static_cast<std::uint8_t>(f[4].size());
        record.divisionSize = static_cast<std::uint8_t>(f[5].size());
        table.records_.push_back(record);
        return true;
      });
  if (!whole || !records) return std::nullopt;
  if (*records != table.records_.size()) {
    damage = {0, std::to_string(table.records_.size()) + " records where it says " +
                     std::to_string(*records)};
    return std::nullopt;
  }
  // Most populous first, the file's order among equals, whatever order the
  // file has: the search takes the lowest record numbers of a range.
  std::stable_sort(table.records_.begin(), table.records_.end(),
                   [](const Record& a, const Record& b) { return a.population > b.population; });

  for (std::uint32_t i = 0; i < table.records_.size(); ++i) {
    Record& record = table.records_[i];
    const std::string name = foldedName(all.substr(record.nameAt, record.nameSize));
    std::string ascii =
        foldedName(all.substr(record.nameAt + record.nameSize + 1u, record.asciiSize));
    if (ascii == name) ascii.clear();
    record.keyAt = static_cast<std::uint32_t>(table.keys_.size());
    record.keySize = static_cast<std::uint16_t>(name.size());
    record.asciiKeySize = static_cast<std::uint16_t>(ascii.size());
    for (const std::string* key : {&name, static_cast<const std::string*>(&ascii)}) {
      if (key->empty()) continue;
      table.index_.push_back({static_cast<std::uint32_t>(table.keys_.size()),
                              static_cast<std::uint32_t>(key->size()), i});
      table.keys_.append(*key);
    }
    table.placesByCountry_[std::string(all.substr(record.countryAt, record.countrySize))].push_back(
        i);
    const double phi = record.latitude * kDegreesToRadians;
    const double lambda = record.longitude * kDegreesToRadians;
    table.tree_.push_back(
        {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda), std::sin(phi), i});
  }
  std::sort(table.index_.begin(), table.index_.end(), [&](const Key& a, const Key& b) {
    const int order = table.keyOf(a).compare(table.keyOf(b));
    return order != 0 ? order < 0 : a.place < b.place;
  });
  table.buildTree(0, table.tree_.size(), 0);
  return table;
}

bool PlaceTable::inCountry(std::uint32_t place, std::string_view country) const noexcept {
  const Record& record = records_[place];
  return country.empty() ||
         std::string_view(text_).substr(record.countryAt, record.countrySize) == country;
}

bool PlaceTable::keyBegins(std::uint32_t place, std::string_view query) const noexcept {
  const Record& record = records_[place];
  const std::string_view keys = keys_;
  return keys.substr(record.keyAt, record.keySize).starts_with(query) ||
         keys.substr(record.keyAt + record.keySize, record.asciiKeySize).starts_with(query);
}

Place PlaceTable::place(std::uint32_t index) const {
  const Record& record = records_[index];
  const std::string_view all = text_;
  Place place;
  place.name = all.substr(record.nameAt, record.nameSize);
  place.countryCode = all.substr(record.countryAt, record.countrySize);
  place.divisionCode = all.substr(record.countryAt + record.countrySize + 1u, record.divisionSize);
  place.coordinate = {record.latitude, record.longitude};
  place.zoneName = zoneNames_[record.zone];
  place.population = record.population;
  return place;
}

std::vector<Place> PlaceTable::find(std::string_view text, std::size_t limit) const {
  // Longer than any name of the data by far.
  constexpr std::size_t kMaxQueryBytes = 200;
  if (limit == 0 || text.size() > kMaxQueryBytes || !platform::isValidUTF8(text)) return {};

  // "NAME, CC": the places of that country named NAME, when the two letters
  // after the last comma are a country of the table's and it has such a
  // place; else the whole text is the name ("New Century, KS").
  if (const std::size_t comma = text.rfind(','); comma != std::string_view::npos) {
    std::string_view code = text.substr(comma + 1);
    while (!code.empty() && (code.front() == ' ' || code.front() == '\t')) code.remove_prefix(1);
    while (!code.empty() && (code.back() == ' ' || code.back() == '\t')) code.remove_suffix(1);
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (code.size() == 2 && isLetter(code[0]) && isLetter(code[1])) {
      std::string country;
      for (const char c : code) country.push_back(c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c);
      if (placesByCountry_.contains(country)) {
        std::vector<Place> found = findIn(text.substr(0, comma), country, limit);
        if (!found.empty()) return found;
      }
    }
  }
  return findIn(text, {}, limit);
}

std::vector<Place> PlaceTable::findIn(std::string_view text, std::string_view country,
                                      std::size_t limit) const {
  const std::string query = foldedName(text);
  if (query.empty()) return {};

  const auto first = std::lower_bound(index_.begin(), index_.end(), query,
                                      [&](const Key& key, const std::string& wanted) {
                                        return keyOf(key) < std::string_view(wanted);
                                      });
  const auto last = std::partition_point(
      first, index_.end(), [&](const Key& key) { return keyOf(key).starts_with(query); });
  // The exact names lead the range, in record order (most populous first).
  std::vector<std::uint32_t> exact;
  auto at = first;
  for (; at != last && at->size == query.size(); ++at) {
    if (exact.size() < limit && inCountry(at->place, country) &&
        std::find(exact.begin(), exact.end(), at->place) == exact.end()) {
      exact.push_back(at->place);
    }
  }
  // Of the names that only begin with the query, the lowest record numbers
  // not already taken: from the range of the index when it is short, else
  // by going through the places most populous first, whichever takes fewer
  // steps. With R of N names in the range, the walk finds one in about N / R
  // steps, so for `wanted` of them the range is shorter when R * R <
  // wanted * N.
  const auto isNew = [&](std::uint32_t place) {
    return std::find(exact.begin(), exact.end(), place) == exact.end();
  };
  std::vector<std::uint32_t> prefixed;
  const std::size_t wanted = limit - exact.size();
  const auto range = static_cast<std::size_t>(last - at);
  if (wanted > 0 && range > 0) {
    if (range * range < wanted * index_.size()) {
      for (; at != last; ++at) {
        const std::uint32_t candidate = at->place;
        if (prefixed.size() == wanted && candidate >= prefixed.back()) continue;
        if (!inCountry(candidate, country) || !isNew(candidate)) continue;
        const auto slot = std::lower_bound(prefixed.begin(), prefixed.end(), candidate);
        if (slot != prefixed.end() && *slot == candidate) continue;
        prefixed.insert(slot, candidate);
        if (prefixed.size() > wanted) prefixed.pop_back();
      }
    } else {
      const auto walk = [&](std::uint32_t candidate) {
        if (keyBegins(candidate, query) && isNew(candidate)) prefixed.push_back(candidate);
        return prefixed.size() == wanted;
      };
      if (country.empty()) {
        for (std::uint32_t i = 0; i < records_.size() && !walk(i); ++i) {
        }
      } else if (const auto places = placesByCountry_.find(std::string(country));
                 places != placesByCountry_.end()) {
        for (const std::uint32_t i : places->second) {
          if (walk(i)) break;
        }
      }
    }
  }
  std::vector<Place> places;
  places.reserve(exact.size() + prefixed.size());
  for (const std::uint32_t index : exact) places.push_back(place(index));
  for (const std::uint32_t index : prefixed) places.push_back(place(index));
  return places;
}

// Ranges of this many places or fewer are scanned rather than split.
constexpr std::size_t kTreeLeafSize = 8;

double PlaceTable::axisOf(const Point& p, int axis) noexcept {
  return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

void PlaceTable::buildTree(std::size_t begin, std::size_t end, int axis) {
  if (end - begin <= kTreeLeafSize) return;
  const std::size_t middle = begin + (end - begin) / 2;
  std::nth_element(tree_.begin() + static_cast<std::ptrdiff_t>(begin),
                   tree_.begin() + static_cast<std::ptrdiff_t>(middle),
                   tree_.begin() + static_cast<std::ptrdiff_t>(end),
                   [&](const Point& a, const Point& b) {
                     const double ca = axisOf(a, axis), cb = axisOf(b, axis);
                     return ca < cb || (ca == cb && a.place < b.place);
                   });
  buildTree(begin, middle, (axis + 1) % 3);
  buildTree(middle + 1, end, (axis + 1) % 3);
}

void PlaceTable::searchTree(std::size_t begin, std::size_t end, int axis, const Point& target,
                            const Point*& best, double& bestDistance) const noexcept {
  // The squared chord grows with the great-circle distance, so the nearest
  // by one is the nearest by the other.
  const auto consider = [&](const Point& p) {
    const double dx = p.x - target.x, dy = p.y - target.y, dz = p.z - target.z;
    const double distance = dx * dx + dy * dy + dz * dz;
    if (distance < bestDistance || (distance == bestDistance && p.place < best->place)) {
      best = &p;
      bestDistance = distance;
    }
  };
  if (end - begin <= kTreeLeafSize) {
    for (std::size_t i = begin; i < end; ++i) consider(tree_[i]);
    return;
  }
  const std::size_t middle = begin + (end - begin) / 2;
  const Point& p = tree_[middle];
  consider(p);
  const double split = axisOf(p, axis) - axisOf(target, axis);  // the node's side of the target
  const int next = (axis + 1) % 3;
  if (split > 0) {
    searchTree(begin, middle, next, target, best, bestDistance);
    if (split * split <= bestDistance)
      searchTree(middle + 1, end, next, target, best, bestDistance);
  } else {
    searchTree(middle + 1, end, next, target, best, bestDistance);
    if (split * split <= bestDistance) searchTree(begin, middle, next, target, best, bestDistance);
  }
}

std::optional<Place> PlaceTable::nearest(CLLocationCoordinate2D coordinate) const noexcept {
  try {
    if (!std::isfinite(coordinate.latitude) || !std::isfinite(coordinate.longitude) ||
        std::fabs(coordinate.latitude) > 90.0 || records_.empty()) {
      return std::nullopt;
    }
    const double phi = coordinate.latitude * kDegreesToRadians;
    const double lambda = std::fmod(coordinate.longitude, 360.0) * kDegreesToRadians;
    const Point target{std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda),
                       std::sin(phi), 0};
    const Point* best = &tree_.front();
    double bestDistance = std::numeric_limits<double>::infinity();
    searchTree(0, tree_.size(), 0, target, best, bestDistance);
    return place(best->place);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace solvane::detail
