#include "zones/PlaceTable.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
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
// Split as nextField splits, by a loop over the bytes: the fields are a
// few bytes each, shorter than a call to memchr costs.
template <std::size_t N>
bool splitFields(std::string_view line, std::array<std::string_view, N>& fields) noexcept {
  std::size_t count = 0, start = 0;
  for (std::size_t at = 0; at <= line.size(); ++at) {
    if (at != line.size() && line[at] != '\t') continue;
    if (count == N) return false;
    fields[count++] = line.substr(start, at - start);
    start = at + 1;
  }
  return count == N;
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

namespace {

constexpr std::string_view kChecksumLine = "# Checksum: ";
constexpr std::size_t kChecksumDigits = 16;

// MurmurHash64A (Austin Appleby, SMHasher, public domain) of `bytes`, seed
// 0, its 8-byte words read little-endian: the generator's checksum.
std::uint64_t murmurHash64A(std::string_view bytes) noexcept {
  constexpr std::uint64_t m = 0xc6a4a7935bd1e995ULL;
  constexpr int r = 47;
  std::uint64_t h = bytes.size() * m;
  const auto byte = [&](std::size_t i) {
    return static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i]));
  };
  const std::size_t words = bytes.size() / 8;
  for (std::size_t w = 0; w < words; ++w) {
    std::uint64_t k = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&k, bytes.data() + 8 * w, 8);
    } else {
      for (std::size_t i = 0; i < 8; ++i) k |= byte(8 * w + i) << (8 * i);
    }
    k *= m;
    k ^= k >> r;
    k *= m;
    h ^= k;
    h *= m;
  }
  if (const std::size_t tail = bytes.size() % 8; tail != 0) {
    std::uint64_t k = 0;
    for (std::size_t i = 0; i < tail; ++i) k |= byte(8 * words + i) << (8 * i);
    h ^= k;
    h *= m;
  }
  h ^= h >> r;
  h *= m;
  h ^= h >> r;
  return h;
}

// Whether the checksum that `text`'s last line states holds for the bytes
// before it; nullopt when the last line states none.
std::optional<bool> checksumHolds(std::string_view text) noexcept {
  if (!text.ends_with('\n')) return std::nullopt;
  const std::size_t previous =
      text.size() < 2 ? std::string_view::npos : text.rfind('\n', text.size() - 2);
  const std::size_t start = previous == std::string_view::npos ? 0 : previous + 1;
  const std::string_view line = text.substr(start, text.size() - 1 - start);
  if (!line.starts_with(kChecksumLine)) return std::nullopt;
  const std::string_view digits = line.substr(kChecksumLine.size(), kChecksumDigits);
  std::uint64_t stated = 0;
  const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), stated, 16);
  if (digits.size() != kChecksumDigits || read.ec != std::errc() ||
      read.ptr != digits.data() + digits.size()) {
    return false;
  }
  return murmurHash64A(text.substr(0, start)) == stated;
}

// Where the first line stating a checksum starts in `text`, nullopt when
// none does.
std::optional<std::size_t> checksumLineStart(std::string_view text) noexcept {
  if (text.starts_with(kChecksumLine)) return 0;
  const std::string_view needle = "\n# Checksum: ";
  static_assert(std::string_view("\n# Checksum: ").substr(1) == kChecksumLine);
  const std::size_t at = findBytes(text, needle, 0);
  if (at == std::string_view::npos) return std::nullopt;
  return at + 1;
}

// The fields of one data line checked and read into `people`; false with
// `reason` for the first that does not read.
bool readPeople(std::string_view line, ZonePeople& people, std::string& reason) {
  std::array<std::string_view, 8> f;
  if (!splitFields(line, f)) {
    reason = "not the 8 fields of a zone's people";
    return false;
  }
  if (f[0].empty() || f[0].size() > kMaxFieldBytes) {
    reason = "no zone name";
  } else if (!readInRange(f[1], -90.0, 90.0, people.point.latitude)) {
    reason = "latitude " + quoted(f[1]) + " is not a number of degrees in [-90, 90]";
  } else if (!readInRange(f[2], -180.0, 180.0, people.point.longitude)) {
    reason = "longitude " + quoted(f[2]) + " is not a number of degrees in [-180, 180]";
  } else if (!readNumber(f[3], people.population)) {
    reason = "population " + quoted(f[3]) + " is not a whole number";
  } else if (!readInRange(f[4], 0.0, kMaxRadiusKm, people.radiusKmP90)) {
    reason = "radius " + quoted(f[4]) + " is not a distance in km";
  } else if (!readInRange(f[5], 0.0, kMaxErrorMinutes, people.sunErrorMinutesP50) ||
             !readInRange(f[6], 0.0, kMaxErrorMinutes, people.sunErrorMinutesP90) ||
             !readInRange(f[7], 0.0, kMaxErrorMinutes, people.zoneTabSunErrorMinutesP90)) {
    reason = "a sun error is not a number of minutes in [0, 1440]";
  } else {
    return true;
  }
  return false;
}

}  // namespace

std::uint64_t ZonePeopleTable::checksumOf(std::string_view text) noexcept {
  return murmurHash64A(text);
}

bool ZonePeopleTable::indexLines(std::string_view text, bool check, Index& index,
                                 TableDamage& damage) {
  // Room for the tz database's zones without a rehash.
  constexpr std::size_t kExpectedZones = 512;
  index.lines.reserve(kExpectedZones);
  index.slots.assign(2 * kExpectedZones, Index::kEmptySlot);
  bool whole = true;
  const auto records =
      forEachNumberedLine(text, damage, [&](std::string_view line, std::size_t number) {
        const auto fail = [&](std::string reason) {
          damage = {number, std::move(reason)};
          whole = false;
          return false;
        };
        if (check) {
          ZonePeople people;
          std::string reason;
          if (!readPeople(line, people, reason)) return fail(std::move(reason));
        }
        const std::size_t tab = line.find('\t');
        // A line with no field after its name is damage whatever is asked:
        // its zone could be found by no name.
        if (tab == std::string_view::npos) return fail("no tab after the zone name");
        const std::string_view name = line.substr(0, tab);
        if (name.empty() || name.size() > kMaxFieldBytes) return fail("no zone name");
        if (2 * (index.lines.size() + 1) > index.slots.size()) {
          // Twice the slots, the lines placed again.
          index.slots.assign(2 * index.slots.size(), Index::kEmptySlot);
          for (std::uint32_t i = 0; i < index.lines.size(); ++i) {
            const Line& placed = index.lines[i];
            index.slots[slotOf(index, text, text.substr(placed.at, placed.nameSize))] = i;
          }
        }
        std::uint32_t& slot = index.slots[slotOf(index, text, name)];
        if (slot != Index::kEmptySlot) return fail("the zone " + quoted(name) + " a second time");
        slot = static_cast<std::uint32_t>(index.lines.size());
        index.lines.push_back({static_cast<std::uint32_t>(line.data() - text.data()),
                               static_cast<std::uint32_t>(line.size()),
                               static_cast<std::uint32_t>(name.size()),
                               static_cast<std::uint32_t>(number)});
        return true;
      });
  index.kept = std::make_unique<Kept[]>(index.lines.size());
  if (!whole || !records) return false;
  if (*records != index.lines.size()) {
    damage = {0, std::to_string(index.lines.size()) + " records where it says " +
                     std::to_string(*records)};
    return false;
  }
  return true;
}

std::optional<ZonePeopleTable> ZonePeopleTable::parse(std::string text, TableDamage& damage) {
  // Lines and their offsets fit in 32 bits: the file is at most
  // kMaxZoneTableBytes.
  if (text.size() >= UINT32_MAX) {
    damage = {0, "larger than any table"};
    return std::nullopt;
  }
  ZonePeopleTable table;
  const std::optional<bool> checksum = checksumHolds(text);
  // A checksum line that is not the last: what follows it was added to the
  // generator's table (even a blank line), and the checksum is not read.
  if (const std::optional<std::size_t> at = checksum ? std::nullopt : checksumLineStart(text)) {
    damage = {2 + static_cast<std::size_t>(std::count(text.data(), text.data() + *at, '\n')),
              "a line after its checksum line"};
    return std::nullopt;
  }
  table.proven_ = checksum.value_or(false);
  table.text_ = std::move(text);
  if (table.proven_) return table;
  auto index = std::make_unique<Index>();
  if (!indexLines(table.text_, true, *index, damage)) return std::nullopt;
  if (checksum) {
    damage = {0, "its last line's checksum does not hold for the lines before it"};
    return std::nullopt;
  }
  table.index_.store(index.release(), std::memory_order_relaxed);
  return table;
}

ZonePeopleTable::ZonePeopleTable(ZonePeopleTable&& other) noexcept
    : text_(std::move(other.text_)),
      proven_(other.proven_),
      index_(other.index_.exchange(nullptr)),
      first_(other.first_.exchange(nullptr)) {}

ZonePeopleTable::~ZonePeopleTable() {
  delete index_.load(std::memory_order_relaxed);
  delete first_.load(std::memory_order_relaxed);
}

const ZonePeopleTable::Index& ZonePeopleTable::index() const {
  if (const Index* index = index_.load(std::memory_order_acquire)) return *index;
  // A proven table's: its lines indexed, their fields unread.
  auto made = std::make_unique<Index>();
  if (!indexLines(text_, false, *made, made->damage) && made->damage.reason.empty()) {
    made->damage = {0, "its lines do not index"};
  }
  const Index* expected = nullptr;
  if (index_.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) {
    return *made.release();
  }
  return *expected;
}

std::size_t ZonePeopleTable::slotOf(const Index& index, std::string_view text,
                                    std::string_view zoneName) noexcept {
  const std::size_t mask = index.slots.size() - 1;
  for (std::size_t slot = std::hash<std::string_view>{}(zoneName)&mask;; slot = (slot + 1) & mask) {
    const std::uint32_t line = index.slots[slot];
    if (line == Index::kEmptySlot) return slot;
    const Line& placed = index.lines[line];
    if (text.substr(placed.at, placed.nameSize) == zoneName) return slot;
  }
}

std::optional<std::size_t> ZonePeopleTable::lineStartOf(std::string_view zoneName) const {
  // The one line that starts with the name and a tab (a proven table's
  // zones are each on one line); a name with a tab or a line end, or a
  // comment's "#" first, starts none.
  if (zoneName.empty() || zoneName.front() == '#' ||
      zoneName.find_first_of("\t\n") != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view text(text_);
  std::string needle = "\n";
  needle.append(zoneName).append("\t");
  if (text.starts_with(std::string_view(needle).substr(1))) return 0;
  const std::size_t at = findBytes(text, needle, 0);
  if (at == std::string_view::npos) return std::nullopt;
  return at + 1;
}

bool ZonePeopleTable::lists(std::string_view zoneName) const {
  // A proven table not indexed yet: the name found in the text.
  if (proven_ && !index_.load(std::memory_order_acquire)) {
    return lineStartOf(zoneName).has_value();
  }
  const Index& index = this->index();
  return index.damage.reason.empty() &&
         index.slots[slotOf(index, text_, zoneName)] != Index::kEmptySlot;
}

const ZonePeople* ZonePeopleTable::find(std::string_view zoneName, TableDamage& damage) const {
  const std::string_view text(text_);
  const Index* index = index_.load(std::memory_order_acquire);
  const FirstLine* first = first_.load(std::memory_order_acquire);
  // A proven table's first zone: found by its name in the text. A name
  // that starts no line is looked up in the index, which reads every line's
  // name, so that a line the name search cannot find (one without a tab)
  // is damage whichever zone is asked first.
  const std::optional<std::size_t> start =
      !index && !first ? lineStartOf(zoneName) : std::optional<std::size_t>();
  if (start) {
    const std::size_t at = *start;
    const std::string_view line = withoutCarriageReturn(lineAt(text, at));
    auto made = std::make_unique<FirstLine>(
        FirstLine{static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(zoneName.size()), {}});
    std::string reason;
    if (!readPeople(line, made->people, reason)) {
      damage = {1 + static_cast<std::size_t>(std::count(text.data(), text.data() + at, '\n')),
                std::move(reason)};
      return nullptr;
    }
    const FirstLine* expected = nullptr;
    if (first_.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) {
      return &made.release()->people;
    }
    first = expected;
  }
  if (first && text.substr(first->at, first->nameSize) == zoneName) return &first->people;
  if (!index) index = &this->index();
  if (!index->damage.reason.empty()) {
    damage = index->damage;
    return nullptr;
  }
  const std::uint32_t number = index->slots[slotOf(*index, text, zoneName)];
  if (number == Index::kEmptySlot) return nullptr;
  const Line& line = index->lines[number];
  if (first && first->at == line.at) return &first->people;
  std::atomic<const ZonePeople*>& slot = index->kept[number].people;
  if (const ZonePeople* people = slot.load(std::memory_order_acquire)) return people;
  auto people = std::make_unique<ZonePeople>();
  std::string reason;
  if (!readPeople(text.substr(line.at, line.size), *people, reason)) {
    damage = {line.number, std::move(reason)};
    return nullptr;
  }
  const ZonePeople* expected = nullptr;
  if (slot.compare_exchange_strong(expected, people.get(), std::memory_order_acq_rel)) {
    return people.release();
  }
  return expected;
}

namespace {

constexpr std::string_view kIndexMagic = "SOLVPLC1";
constexpr std::uint32_t kIndexVersion = 1;
constexpr std::size_t kIndexHeaderFields = 16;
constexpr std::size_t kRecordBytes = 24;
constexpr std::size_t kTreeNodeBytes = 12;
constexpr std::size_t kCountryBytes = 12;
constexpr std::size_t kZoneBytes = 8;
// More than GeoNames has places of 500 people or more, and zones.
constexpr std::size_t kMaxPlaces = std::size_t{1} << 24;
constexpr std::size_t kMaxZones = 65535;
constexpr std::size_t kMaxZoneNameBytes = 255;
// Ranges of this many places or fewer are scanned rather than split.
constexpr std::size_t kTreeLeafSize = 8;
// Coordinates are stored in units of 1e-5 degree.
constexpr double kCoordinateUnitsPerDegree = 1e5;

std::uint32_t littleEndian32(const char* p) noexcept {
  const auto b = [&](int i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(p[i]));
  };
  return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

std::uint16_t littleEndian16(const char* p) noexcept {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) |
                                    static_cast<unsigned char>(p[1]) << 8);
}

bool isCountryCode(std::string_view code) noexcept {
  const auto isCapital = [](char c) { return c >= 'A' && c <= 'Z'; };
  return code.size() == 2 && isCapital(code[0]) && isCapital(code[1]);
}

}  // namespace

constexpr std::size_t kBlockBytes = 4096;

struct ByteSource::Blocks {
  explicit Blocks(std::size_t count) : slots(new std::atomic<char*>[count]), size(count) {
    for (std::size_t i = 0; i < count; ++i) slots[i].store(nullptr, std::memory_order_relaxed);
  }
  Blocks(const Blocks&) = delete;
  Blocks& operator=(const Blocks&) = delete;
  ~Blocks() {
    for (std::size_t i = 0; i < size; ++i) delete[] slots[i].load(std::memory_order_relaxed);
  }

  std::unique_ptr<std::atomic<char*>[]> slots;
  std::size_t size;
};

ByteSource ByteSource::ofFile(int fd, std::size_t size) {
  ByteSource source;
  source.fd_ = fd;
  source.size_ = size;
  source.blocks_ = std::make_shared<Blocks>((size + kBlockBytes - 1) / kBlockBytes);
  return source;
}

ByteSource ByteSource::ofBytes(std::string_view bytes) noexcept {
  ByteSource source;
  source.bytes_ = bytes;
  source.size_ = bytes.size();
  return source;
}

const char* ByteSource::block(std::size_t number) const noexcept {
  std::atomic<char*>& slot = blocks_->slots[number];
  if (const char* kept = slot.load(std::memory_order_acquire)) return kept;
  const std::size_t at = number * kBlockBytes;
  const std::size_t count = std::min(kBlockBytes, size_ - at);
  std::unique_ptr<char[]> bytes(new (std::nothrow) char[count]);
  if (!bytes) return nullptr;
  for (std::size_t done = 0; done < count;) {
    const ssize_t got =
        ::pread(fd_, bytes.get() + done, count - done, static_cast<off_t>(at + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return nullptr;
    done += static_cast<std::size_t>(got);
  }
  char* expected = nullptr;
  if (slot.compare_exchange_strong(expected, bytes.get(), std::memory_order_acq_rel)) {
    return bytes.release();
  }
  return expected;
}

bool ByteSource::read(std::size_t at, std::size_t count, char* out) const noexcept {
  if (at > size_ || count > size_ - at) return false;
  if (fd_ < 0) {
    if (count > 0) std::memcpy(out, bytes_.data() + at, count);
    return true;
  }
  while (count > 0) {
    const char* bytes = block(at / kBlockBytes);
    if (bytes == nullptr) return false;
    const std::size_t offset = at % kBlockBytes;
    const std::size_t n = std::min(count, kBlockBytes - offset);
    std::memcpy(out, bytes + offset, n);
    out += n;
    at += n;
    count -= n;
  }
  return true;
}

struct PlaceIndex::Search {
  TableDamage& damage;
  bool failed = false;

  bool fail(std::string reason) {
    if (!failed) damage = {0, std::move(reason)};
    failed = true;
    return false;
  }
};

bool PlaceIndex::word(const Section& section, std::size_t i, std::uint32_t& out,
                      Search& search) const {
  char bytes[4];
  if (i >= section.count || !source_.read(section.at + 4 * i, 4, bytes)) {
    return search.fail("the file ends before its index");
  }
  out = littleEndian32(bytes);
  return true;
}

std::optional<PlaceIndex> PlaceIndex::open(ByteSource source, const ZonePeopleTable& zones,
                                           TableDamage& damage) {
  const auto fail = [&](std::string reason) -> std::optional<PlaceIndex> {
    damage = {0, std::move(reason)};
    return std::nullopt;
  };
  constexpr std::size_t kHeaderBytes = kIndexMagic.size() + 4 * kIndexHeaderFields;
  char header[kHeaderBytes];
  if (!source.read(0, kHeaderBytes, header) ||
      std::string_view(header, kIndexMagic.size()) != kIndexMagic) {
    return fail("not a place index (no \"SOLVPLC1\" header)");
  }
  std::array<std::uint32_t, kIndexHeaderFields> h{};
  for (std::size_t i = 0; i < h.size(); ++i) {
    h[i] = littleEndian32(header + kIndexMagic.size() + 4 * i);
  }
  if (h[0] != kIndexVersion) return fail("index version " + std::to_string(h[0]) + ", not 1");
  PlaceIndex index;
  index.source_ = source;
  index.count_ = h[1];
  const std::size_t keys = h[2], countries = h[3], zoneCount = h[4], strings = h[5];
  if (index.count_ > kMaxPlaces || keys > 2 * index.count_ || countries > 26 * 26 ||
      zoneCount > kMaxZones) {
    return fail("counts beyond any table's");
  }
  // The sections in the header's order, each where the last one ends, the
  // file ending with the last.
  Section countriesSection, zonesSection;
  const std::array<std::pair<Section*, std::size_t>, 7> sections{{
      {&index.records_, index.count_},
      {&index.index_, keys},
      {&index.tree_, index.count_},
      {&countriesSection, countries},
      {&index.countryPlaces_, index.count_},
      {&zonesSection, zoneCount},
      {&index.strings_, strings},
  }};
  constexpr std::array<std::size_t, 7> kBytes{kRecordBytes, 4, kTreeNodeBytes, kCountryBytes, 4,
                                              kZoneBytes,   1};
  std::size_t at = kHeaderBytes;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const std::size_t bytes = sections[i].second * kBytes[i];
    if (h[6 + i] != at || bytes > source.size() - at) {
      return fail("section " + std::to_string(i + 1) + " is not where the header says");
    }
    *sections[i].first = {at, sections[i].second};
    at += bytes;
  }
  if (h[13] != at || at != source.size()) {
    return fail(std::to_string(source.size()) + " bytes where the header says " +
                std::to_string(h[13]));
  }

  // The zones, by name (each one of zone-people.tab's, checked when a
  // lookup first gives a place of it).
  std::string entries(zoneCount * kZoneBytes, '\0');
  if (!source.read(zonesSection.at, entries.size(), entries.data())) {
    return fail("the file ends before its zones");
  }
  // Their names in one string, each where the last ends.
  index.zoneNames_.reserve(zoneCount);
  constexpr std::size_t kZoneNameBytes = 16;  // about the tz database's mean
  index.zoneText_.reserve(kZoneNameBytes * zoneCount);
  for (std::size_t i = 0; i < zoneCount; ++i) {
    const std::size_t nameAt = littleEndian32(entries.data() + kZoneBytes * i);
    const std::size_t nameSize = littleEndian32(entries.data() + kZoneBytes * i + 4);
    const std::size_t start = index.zoneText_.size();
    if (nameSize > kMaxZoneNameBytes || nameAt > strings || nameSize > strings - nameAt) {
      return fail("zone " + std::to_string(i) + " lies outside the file");
    }
    index.zoneText_.resize(start + nameSize);
    if (!source.read(index.strings_.at + nameAt, nameSize, index.zoneText_.data() + start)) {
      return fail("zone " + std::to_string(i) + " lies outside the file");
    }
    index.zoneNames_.push_back(
        {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(nameSize)});
  }
  // The countries: codes in order, their places within the section.
  entries.assign(countries * kCountryBytes, '\0');
  if (!source.read(countriesSection.at, entries.size(), entries.data())) {
    return fail("the file ends before its countries");
  }
  index.countries_.reserve(countries);
  for (std::size_t i = 0; i < countries; ++i) {
    const char* entry = entries.data() + kCountryBytes * i;
    Country country{{entry[0], entry[1]}, littleEndian32(entry + 4), littleEndian32(entry + 8)};
    const std::string_view code(country.code, 2);
    if (!isCountryCode(code) ||
        (i > 0 && code <= std::string_view(index.countries_.back().code, 2)) ||
        country.first > index.count_ || country.count > index.count_ - country.first) {
      return fail("country " + std::to_string(i) + " does not read");
    }
    index.countries_.push_back(country);
  }
  index.zones_ = &zones;
  index.zoneChecked_.reset(new std::atomic<bool>[zoneCount]());
  return index;
}

bool PlaceIndex::zoneListed(std::uint16_t zone, Search& search) const {
  std::atomic<bool>& checked = zoneChecked_[zone];
  if (checked.load(std::memory_order_acquire)) return true;
  const auto [at, size] = zoneNames_[zone];
  const std::string_view name = std::string_view(zoneText_).substr(at, size);
  if (!zones_->lists(name)) {
    return search.fail("zone " + quoted(name) + " has no line in zone-people.tab");
  }
  checked.store(true, std::memory_order_release);
  return true;
}

bool PlaceIndex::record(std::uint32_t place, Record& out, Search& search) const {
  const auto bad = [&](std::string what) {
    return search.fail("place " + std::to_string(place) + ": " + std::move(what));
  };
  char p[kRecordBytes];
  if (place >= count_) return search.fail("a place beyond the table's " + std::to_string(count_));
  if (!source_.read(records_.at + kRecordBytes * place, kRecordBytes, p)) {
    return bad("the file ends before it");
  }
  const std::size_t at = littleEndian32(p);
  const std::size_t nameSize = static_cast<unsigned char>(p[4]);
  const std::size_t asciiSize = static_cast<unsigned char>(p[5]);
  const std::size_t divisionSize = static_cast<unsigned char>(p[6]);
  const std::size_t size = nameSize + asciiSize + divisionSize;
  if (at > strings_.count || size > strings_.count - at ||
      !source_.read(strings_.at + at, size, out.text)) {
    return bad("its name lies outside the file");
  }
  // The three strings one after another in out.text, which holds them.
  out.name = std::string_view(out.text, nameSize);
  out.ascii = std::string_view(out.text + nameSize, asciiSize);
  out.division = std::string_view(out.text + nameSize + asciiSize, divisionSize);
  out.country[0] = p[8];
  out.country[1] = p[9];
  out.zone = littleEndian16(p + 10);
  out.latitude = static_cast<std::int32_t>(littleEndian32(p + 12)) / kCoordinateUnitsPerDegree;
  out.longitude = static_cast<std::int32_t>(littleEndian32(p + 16)) / kCoordinateUnitsPerDegree;
  out.population = littleEndian32(p + 20);
  // Each string on its own: a character may not run from one into the next.
  if (out.name.empty() || !platform::isValidUTF8(out.name) || !platform::isValidUTF8(out.ascii) ||
      !platform::isValidUTF8(out.division)) {
    return bad("a name that is not UTF-8");
  }
  if (divisionSize > kMaxDivisionBytes) return bad("a division longer than 20 bytes");
  if (!(std::fabs(out.latitude) <= 90.0) || !(std::fabs(out.longitude) <= 180.0)) {
    return bad("a coordinate off the Earth");
  }
  if (out.zone >= zoneNames_.size()) return bad("a zone beyond the table's");
  if (!isCountryCode(std::string_view(out.country, 2))) {
    return bad("a country that is no ISO 3166 code");
  }
  return true;
}

bool PlaceIndex::key(std::size_t entry, std::string& out, std::uint32_t& place,
                     Search& search) const {
  std::uint32_t value = 0;
  if (!word(index_, entry, value, search)) return false;
  place = value >> 1;
  Record r;
  if (!record(place, r, search)) return false;
  out = foldedName((value & 1) != 0 ? r.ascii : r.name);
  if (out.empty()) return search.fail("name index entry " + std::to_string(entry) + " is empty");
  return true;
}

Place PlaceIndex::place(const Record& record) const {
  Place place;
  place.name = record.name;
  place.countryCode = std::string_view(record.country, 2);
  place.divisionCode = record.division;
  place.coordinate = {record.latitude, record.longitude};
  const auto [at, size] = zoneNames_[record.zone];
  place.zoneName = std::string_view(zoneText_).substr(at, size);
  place.population = record.population;
  return place;
}

const PlaceIndex::Country* PlaceIndex::country(std::string_view code) const noexcept {
  const auto found = std::lower_bound(countries_.begin(), countries_.end(), code,
                                      [](const Country& c, std::string_view wanted) {
                                        return std::string_view(c.code, 2) < wanted;
                                      });
  if (found == countries_.end() || std::string_view(found->code, 2) != code) return nullptr;
  return &*found;
}

std::vector<Place> PlaceIndex::find(std::string_view text, std::size_t limit,
                                    TableDamage& damage) const {
  // Longer than any name of the data by far.
  constexpr std::size_t kMaxQueryBytes = 200;
  if (limit == 0 || text.size() > kMaxQueryBytes || !platform::isValidUTF8(text)) return {};
  Search search{damage};
  std::vector<Place> found;
  // "NAME, CC": the places of that country named NAME, when the two letters
  // after the last comma are a country of the table's and it has such a
  // place; else the whole text is the name ("New Century, KS").
  if (const std::size_t comma = text.rfind(','); comma != std::string_view::npos) {
    std::string_view code = text.substr(comma + 1);
    while (!code.empty() && (code.front() == ' ' || code.front() == '\t')) code.remove_prefix(1);
    while (!code.empty() && (code.back() == ' ' || code.back() == '\t')) code.remove_suffix(1);
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (code.size() == 2 && isLetter(code[0]) && isLetter(code[1])) {
      std::string upper;
      for (const char c : code) upper.push_back(c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c);
      if (country(upper)) found = findIn(text.substr(0, comma), upper, limit, search);
    }
  }
  if (found.empty() && !search.failed) found = findIn(text, {}, limit, search);
  if (search.failed) return {};
  return found;
}

std::vector<Place> PlaceIndex::findIn(std::string_view text, std::string_view countryCode,
                                      std::size_t limit, Search& search) const {
  const std::string query = foldedName(text);
  if (query.empty()) return {};
  std::string key;
  std::uint32_t place = 0;
  // The first entry whose key is not less than the query, and the first
  // after it whose key does not begin with it.
  std::size_t low = 0, high = index_.count;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (!this->key(middle, key, place, search)) return {};
    if (key < query) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  const std::size_t first = low;

  Record r;
  const auto inCountry = [&](std::uint32_t candidate) {
    return countryCode.empty() ||
           (record(candidate, r, search) && std::string_view(r.country, 2) == countryCode);
  };
  // The exact names lead the range, in place order (most populous first);
  // once `limit` of them are found, the rest of the range is not needed.
  std::vector<std::uint32_t> exact;
  std::size_t at = first;
  for (; at < index_.count && exact.size() < limit; ++at) {
    if (!this->key(at, key, place, search)) return {};
    if (key != query) break;
    if (inCountry(place) && std::find(exact.begin(), exact.end(), place) == exact.end()) {
      exact.push_back(place);
    }
    if (search.failed) return {};
  }
  // Of the names that only begin with the query, the lowest place numbers
  // not already taken: from the range of the index when it is short, else
  // by going through the places most populous first, whichever takes fewer
  // steps. With R of N names in the range, the walk finds one in about N / R
  // steps, so for `wanted` of them the range is shorter when R * R <
  // wanted * N.
  const auto isNew = [&](std::uint32_t candidate) {
    return std::find(exact.begin(), exact.end(), candidate) == exact.end();
  };
  std::vector<std::uint32_t> prefixed;
  const std::size_t wanted = limit - exact.size();
  // The range's end, when more are wanted. It is short for most names:
  // gallop from its start before the bisection, so that a lookup reads
  // entries near it.
  std::size_t last = at;
  if (wanted > 0) {
    std::size_t step = 1;
    high = first;
    while (high < index_.count) {
      if (!this->key(high, key, place, search)) return {};
      if (!key.starts_with(query)) break;
      low = high + 1;
      high = std::min(index_.count, first + step);
      step *= 2;
    }
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (!this->key(middle, key, place, search)) return {};
      if (key.starts_with(query)) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    last = low;
  }
  const std::size_t range = last - at;
  if (wanted > 0 && range > 0) {
    if (range * range < wanted * index_.count) {
      for (; at < last; ++at) {
        std::uint32_t value = 0;
        if (!word(index_, at, value, search)) return {};
        place = value >> 1;
        if (prefixed.size() == wanted && place >= prefixed.back()) continue;
        if (!inCountry(place) || !isNew(place)) {
          if (search.failed) return {};
          continue;
        }
        const auto slot = std::lower_bound(prefixed.begin(), prefixed.end(), place);
        if (slot != prefixed.end() && *slot == place) continue;
        prefixed.insert(slot, place);
        if (prefixed.size() > wanted) prefixed.pop_back();
      }
    } else {
      const auto walk = [&](std::uint32_t candidate) {
        if (!record(candidate, r, search)) return true;
        if ((foldedName(r.name).starts_with(query) || foldedName(r.ascii).starts_with(query)) &&
            isNew(candidate)) {
          prefixed.push_back(candidate);
        }
        return prefixed.size() == wanted;
      };
      if (countryCode.empty()) {
        for (std::uint32_t i = 0; i < count_ && !walk(i); ++i) {
        }
      } else if (const Country* c = country(countryCode)) {
        const Section places{countryPlaces_.at + 4 * std::size_t{c->first}, c->count};
        for (std::size_t i = 0; i < places.count; ++i) {
          std::uint32_t candidate = 0;
          if (!word(places, i, candidate, search) || walk(candidate)) break;
        }
      }
    }
  }
  if (search.failed) return {};
  std::vector<Place> places;
  places.reserve(exact.size() + prefixed.size());
  for (const std::vector<std::uint32_t>* group : {&exact, &prefixed}) {
    for (const std::uint32_t index : *group) {
      if (!record(index, r, search) || !zoneListed(r.zone, search)) return {};
      places.push_back(this->place(r));
    }
  }
  return places;
}

void PlaceIndex::searchTree(std::size_t begin, std::size_t end, int axis, const Point& target,
                            Nearest& best, Search& search) const {
  if (search.failed) return;
  // The nodes of a leaf, or the one splitting a range, read at once.
  char nodes[kTreeLeafSize * kTreeNodeBytes];
  const bool leaf = end - begin <= kTreeLeafSize;
  const std::size_t middle = begin + (end - begin) / 2;
  const std::size_t from = leaf ? begin : middle, count = leaf ? end - begin : 1;
  if (!source_.read(tree_.at + kTreeNodeBytes * from, kTreeNodeBytes * count, nodes)) {
    search.fail("the file ends before its tree");
    return;
  }
  Point p{};
  // The squared chord grows with the great-circle distance, so the nearest
  // by one is the nearest by the other.
  // Inlined: it runs for every node the search visits (a call each was a
  // fifth of a warm nearestPlace).
  const auto consider = [&](const char* node) __attribute__((always_inline)) {
    const std::uint32_t place = littleEndian32(node);
    const double latitude =
        static_cast<std::int32_t>(littleEndian32(node + 4)) / kCoordinateUnitsPerDegree;
    const double longitude =
        static_cast<std::int32_t>(littleEndian32(node + 8)) / kCoordinateUnitsPerDegree;
    if (place >= count_ || !(std::fabs(latitude) <= 90.0) || !(std::fabs(longitude) <= 180.0)) {
      return search.fail("a tree node that does not read");
    }
    const double phi = latitude * kDegreesToRadians, lambda = longitude * kDegreesToRadians;
    p = {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda), std::sin(phi)};
    const double dx = p.x - target.x, dy = p.y - target.y, dz = p.z - target.z;
    best.consider(dx * dx + dy * dy + dz * dz, place);
    return true;
  };
  if (leaf) {
    for (std::size_t i = 0; i < count; ++i) {
      if (!consider(nodes + kTreeNodeBytes * i)) return;
    }
    return;
  }
  if (!consider(nodes)) return;
  const double along = axis == 0 ? p.x - target.x : axis == 1 ? p.y - target.y : p.z - target.z;
  const int next = (axis + 1) % 3;
  // `along` is the node's side of the target: the target's side first.
  if (along > 0) {
    searchTree(begin, middle, next, target, best, search);
    if (along * along <= best.bound()) searchTree(middle + 1, end, next, target, best, search);
  } else {
    searchTree(middle + 1, end, next, target, best, search);
    if (along * along <= best.bound()) searchTree(begin, middle, next, target, best, search);
  }
}

std::optional<Place> PlaceIndex::nearest(CLLocationCoordinate2D coordinate,
                                         TableDamage& damage) const {
  std::vector<Place> places = nearest(coordinate, 1, damage);
  if (places.empty()) return std::nullopt;
  return std::move(places.front());
}

std::vector<Place> PlaceIndex::nearest(CLLocationCoordinate2D coordinate, std::size_t limit,
                                       TableDamage& damage) const {
  if (!std::isfinite(coordinate.latitude) || !std::isfinite(coordinate.longitude) ||
      std::fabs(coordinate.latitude) > 90.0 || count_ == 0 || limit == 0) {
    return {};
  }
  const double phi = coordinate.latitude * kDegreesToRadians;
  const double lambda = std::fmod(coordinate.longitude, 360.0) * kDegreesToRadians;
  const Point target{std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda),
                     std::sin(phi)};
  Search search{damage};
  Nearest best(std::min(limit, count_));
  searchTree(0, count_, 0, target, best, search);
  if (search.failed) return {};
  std::vector<Place> places;
  places.reserve(best.places.size());
  Record r;
  for (const auto& [distance, place] : best.places) {
    if (!record(place, r, search) || !zoneListed(r.zone, search)) return {};
    places.push_back(this->place(r));
  }
  return places;
}

}  // namespace solvane::detail
