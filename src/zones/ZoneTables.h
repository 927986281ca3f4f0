// The tz database's tables as the library reads them: the one line and field
// splitting that zone.tab, zone1970.tab, iso3166.tab and the link file
// "backward" share, the library's own copies of those files, zone.tab in
// the form the zone-name queries need, and the cache of their answers.
// Private to the library.
#ifndef SOLVANE_SRC_ZONES_ZONETABLES_H_
#define SOLVANE_SRC_ZONES_ZONETABLES_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace solvane::detail {

// The tz database's tables are 5 to 20 KiB (zone.tab about 19 KiB, backward
// about 12 KiB); a file beyond this is not one of them, and parsing and
// holding it would only exhaust memory and time.
inline constexpr std::size_t kMaxZoneTableBytes = std::size_t{4} << 20;

// One field of a line and the rest after the separator that ends it; rest is
// nullopt when the field is the line's last.
struct Field {
  std::string_view text;
  std::optional<std::string_view> rest;
};

// The first field of `line`, ended by the first of the `separators`: a tab
// for the .tab tables, where an empty field between two tabs is a field;
// blanks for the zic lines of "backward", whose caller skips the empty ones.
[[nodiscard]] Field nextField(std::string_view line, std::string_view separators = "\t") noexcept;

// The line of `text` that starts at `start`, ending before its "\n" (a "\r"
// before it stays in the line: the next line starts size() + 1 further).
[[nodiscard]] std::string_view lineAt(std::string_view text, std::size_t start) noexcept;

// A table line without the "\r" that ends it in a file with CRLF line ends,
// so that no last field ("Japan\r", "Asia/Tokyo\r") carries it.
[[nodiscard]] inline std::string_view withoutCarriageReturn(std::string_view line) noexcept {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// A comment line of a tz table: "#" as its very first character. A blank
// before the "#" makes it an ordinary line.
[[nodiscard]] inline bool isCommentLine(std::string_view line) noexcept {
  return !line.empty() && line.front() == '#';
}

// Calls `visit` with every line of `text` that is not a comment, in file
// order, the empty piece after a final "\n" included, each without a
// trailing "\r".
template <class Visit>
void forEachDataLine(std::string_view text, Visit&& visit) {
  for (std::size_t start = 0; start <= text.size();) {
    const std::string_view line = lineAt(text, start);
    if (!isCommentLine(line)) visit(withoutCarriageReturn(line));
    start += line.size() + 1;
  }
}

// The library's own resource `name`.`extension` (`name` alone when
// `extension` is empty), or nullopt when it is missing.
[[nodiscard]] std::optional<std::filesystem::path> ownResourceFile(
    std::string_view name, std::string_view extension) noexcept;

// The tz table `name`.`extension` the queries read (zone.tab, zone1970.tab,
// iso3166.tab, backward), or nullopt when it is missing or not a regular
// file. Built with SOLVANE_SYSTEM_TZDATA, the three .tab tables come from
// the zoneinfo folder the zone files come from (platform::zoneinfoDirectory:
// $TZDIR when set and not empty, else /usr/share/zoneinfo), which a tzdata
// package keeps current; "backward", which no zoneinfo folder holds, and
// every table of a default build are the library's own resources.
[[nodiscard]] std::optional<std::filesystem::path> tzTableFile(std::string_view name,
                                                               std::string_view extension) noexcept;

// Lets maps keyed by std::string be searched with a string_view, so that a
// cache hit allocates nothing.
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>{}(text);
  }
};
template <class Value>
using StringMap = std::unordered_map<std::string, Value, StringHash, std::equal_to<>>;

// A zone name's first and last 8 bytes (all of it, zero-padded, when it is
// shorter) and its length: equal for two names of up to 16 bytes only when
// the names are equal.
struct NameWords {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::size_t size = 0;

  explicit NameWords(std::string_view name) noexcept : size(name.size()) {
    if (size >= 8) {
      std::memcpy(&first, name.data(), 8);
      std::memcpy(&last, name.data() + size - 8, 8);
    } else {
      for (std::size_t i = 0; i < size; ++i) {
        first |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
      }
    }
  }
  bool operator==(const NameWords&) const noexcept = default;

  // A multiplicative mix of the words (the constant is 2^64 / golden ratio).
  std::uint64_t hash() const noexcept {
    const std::uint64_t mixed =
        (first ^ ((last << 29) | (last >> 35)) ^ size) * 0x9E3779B97F4A7C15u;
    return mixed ^ (mixed >> 29);
  }
};

// A cache of answers by name that threads read without any lock. Answers
// are only ever added, by callers holding platform::locationTableLock(); each
// is made once, never changed or freed, and published into an open-addressed
// table of atomic pointers with a release store, which readers probe with
// acquire loads. A table half full is replaced by one twice its size, made
// and published the same way; the old one is left to readers still probing
// it, reachable from the new one. Constant-initialised and trivially destructible, so a
// process-wide cache runs nothing at load time or at exit.
template <class Value>
class AnswerCache {
 public:
  constexpr AnswerCache() noexcept = default;

  // The answer stored under `key`, nullptr when there is none. Lock-free.
  [[nodiscard]] const Value* find(std::string_view key) const noexcept {
    const Table* table = table_.load(std::memory_order_acquire);
    if (!table) return nullptr;
    const NameWords words(key);
    for (std::size_t at = words.hash() & table->mask;; at = (at + 1) & table->mask) {
      const Entry* entry = table->slots[at].load(std::memory_order_acquire);
      if (!entry) return nullptr;
      if (entry->words == words && (words.size <= 16 || entry->key == key)) return &entry->value;
    }
  }

  // Stores `value` under `key` unless an answer is stored there already (two
  // threads that miss at once find equal answers; the first stored stays).
  // The caller holds platform::locationTableLock().
  void insert(std::string_view key, const Value& value) {
    if (find(key)) return;
    const Table* table = table_.load(std::memory_order_relaxed);
    if (!table || 2 * (count_ + 1) > table->mask + 1) table = grow(table);
    place(*table, new Entry{std::string(key), NameWords(key), value});
    ++count_;
  }

 private:
  struct Entry {
    std::string key;
    NameWords words;
    Value value;
  };
  struct Table {
    std::size_t mask;  // the number of slots less one, a power of two less one
    std::unique_ptr<std::atomic<const Entry*>[]> slots;
    // The table this one replaced, left to the readers still probing it and
    // kept reachable from here, so that it is held, not lost.
    const Table* replaced;
  };

  static void place(const Table& table, const Entry* entry) noexcept {
    std::size_t at = entry->words.hash() & table.mask;
    while (table.slots[at].load(std::memory_order_relaxed)) at = (at + 1) & table.mask;
    table.slots[at].store(entry, std::memory_order_release);
  }

  const Table* grow(const Table* old) {
    const std::size_t size = old ? 2 * (old->mask + 1) : 64;
    auto* table = new Table{size - 1, std::make_unique<std::atomic<const Entry*>[]>(size), old};
    if (old) {
      for (std::size_t i = 0; i <= old->mask; ++i) {
        if (const Entry* entry = old->slots[i].load(std::memory_order_relaxed)) {
          place(*table, entry);
        }
      }
    }
    table_.store(table, std::memory_order_release);
    return table;
  }

  std::atomic<const Table*> table_{nullptr};
  std::size_t count_ = 0;  // written under the lock only
};

// One zone.tab line: its first four tab-separated fields, taken over exactly.
struct ZoneTabEntry {
  std::string countryCode;  // field 1
  std::string coordinates;  // field 2, ISO 6709
  std::string zoneName;     // field 3
  std::string comment;      // field 4, empty when the line has three fields
};

// zone.tab in file order with an index by zone name. The lines are those the
// zone table reader takes (comments and lines of fewer than three fields
// skipped); a later line of a zone name already listed replaces that entry
// in its place, as it replaces the record in a whole parse.
struct ZoneTab {
  std::vector<ZoneTabEntry> entries;
  StringMap<std::size_t> indexByZoneName;

  [[nodiscard]] const ZoneTabEntry* find(std::string_view zoneName) const noexcept;
};

// The library's own zone.tab as a ZoneTab: the one kept by
// preloadTimeZoneLocationTable() once it has succeeded, else read anew and
// not kept. nullptr when the file cannot be read or is not valid UTF-8.
// Defined with the zone table reader, the only reader of zone.tab.
[[nodiscard]] std::shared_ptr<const ZoneTab> ownZoneTab() noexcept;

// Reads the library's zone1970.tab, iso3166.tab and backward into those of
// their process-wide slots that are still empty; a file that cannot be read
// leaves its slot empty for a later call. The caller holds
// platform::locationTableLock(). Defined with the zone-name queries.
void preloadZoneNameTables() noexcept;

}  // namespace solvane::detail

#endif  // SOLVANE_SRC_ZONES_ZONETABLES_H_
