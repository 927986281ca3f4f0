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

ZonePeopleTable ZonePeopleTable::parse(std::string_view text) {
  ZonePeopleTable table;
  forEachDataLine(text, [&](std::string_view line) {
    std::array<std::string_view, 8> f;
    if (!splitFields(line, f) || f[0].empty()) return;
    ZonePeople zone;
    const bool read =
        readNumber(f[1], zone.point.latitude) && readNumber(f[2], zone.point.longitude) &&
        readNumber(f[3], zone.population) && readNumber(f[4], zone.radiusKmP90) &&
        readNumber(f[5], zone.sunErrorMinutesP50) && readNumber(f[6], zone.sunErrorMinutesP90) &&
        readNumber(f[7], zone.zoneTabSunErrorMinutesP90);
    table.indexByZoneName.insert_or_assign(std::string(f[0]), table.zoneNames.size());
    table.zoneNames.emplace_back(f[0]);
    table.people.push_back(read ? std::optional(zone) : std::nullopt);
  });
  return table;
}

const ZonePeople* ZonePeopleTable::find(std::string_view zoneName) const noexcept {
  const auto found = indexByZoneName.find(zoneName);
  if (found == indexByZoneName.end() || !people[found->second]) return nullptr;
  return &*people[found->second];
}

PlaceTable PlaceTable::parse(std::string text, const ZonePeopleTable& zones) {
  PlaceTable table;
  table.text_ = std::move(text);
  table.zoneNames_ = zones.zoneNames;
  const std::string_view all = table.text_;
  if (all.size() > std::numeric_limits<std::uint32_t>::max()) return table;
  const auto offset = [&](std::string_view field) {
    return static_cast<std::uint32_t>(field.data() - all.data());
  };
  forEachDataLine(all, [&](std::string_view line) {
    std::array<std::string_view, 8> f;
    if (!splitFields(line, f) || f[0].empty()) return;
    for (const std::string_view field : f) {
      if (field.size() > kMaxFieldBytes) return;
    }
    Record record{};
    if (!readNumber(f[2], record.latitude) || !readNumber(f[3], record.longitude) ||
        !readNumber(f[6], record.zone) || !readNumber(f[7], record.population)) {
      return;
    }
    if (!(std::fabs(record.latitude) <= 90.0) || !(std::fabs(record.longitude) <= 180.0) ||
        record.zone >= table.zoneNames_.size()) {
      return;
    }
    record.nameAt = offset(f[0]);
    record.countryAt = offset(f[4]);
    record.nameSize = static_cast<std::uint8_t>(f[0].size());
    record.asciiSize = static_cast<std::uint8_t>(f[1].size());
    record.countrySize = static_cast<std::uint8_t>(f[4].size());
    record.divisionSize = static_cast<std::uint8_t>(f[5].size());
    table.records_.push_back(record);
  });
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

  // "NAME, CC": the country is the two letters after the last comma.
  std::string country;
  if (const std::size_t comma = text.rfind(','); comma != std::string_view::npos) {
    std::string_view code = text.substr(comma + 1);
    while (!code.empty() && (code.front() == ' ' || code.front() == '\t')) code.remove_prefix(1);
    while (!code.empty() && (code.back() == ' ' || code.back() == '\t')) code.remove_suffix(1);
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (code.size() == 2 && isLetter(code[0]) && isLetter(code[1])) {
      for (const char c : code) country.push_back(c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c);
      text = text.substr(0, comma);
    }
  }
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
      } else if (const auto places = placesByCountry_.find(country);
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

std::vector<Place> PlaceTable::nearest(CLLocationCoordinate2D coordinate, std::size_t limit) const {
  if (!std::isfinite(coordinate.latitude) || !std::isfinite(coordinate.longitude) ||
      std::fabs(coordinate.latitude) > 90.0 || limit == 0) {
    return {};
  }
  const double phi = coordinate.latitude * kDegreesToRadians;
  const double lambda = std::fmod(coordinate.longitude, 360.0) * kDegreesToRadians;
  const double x = std::cos(phi) * std::cos(lambda), y = std::cos(phi) * std::sin(lambda),
               z = std::sin(phi);
  // Every point by its squared chord, which grows with the great-circle
  // distance; equally near ones in the data's order, as nearest() takes them.
  std::vector<std::pair<double, std::uint32_t>> byDistance;
  byDistance.reserve(tree_.size());
  for (const Point& p : tree_) {
    const double dx = p.x - x, dy = p.y - y, dz = p.z - z;
    byDistance.emplace_back(dx * dx + dy * dy + dz * dz, p.place);
  }
  const std::size_t count = std::min(limit, byDistance.size());
  std::partial_sort(byDistance.begin(), byDistance.begin() + static_cast<std::ptrdiff_t>(count),
                    byDistance.end());
  std::vector<Place> places;
  places.reserve(count);
  for (std::size_t i = 0; i < count; ++i) places.push_back(place(byDistance[i].second));
  return places;
}

}  // namespace solvane::detail
