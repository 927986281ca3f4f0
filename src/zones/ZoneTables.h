// The tz database's tables as the library reads them: the one line and field
// splitting that zone.tab, zone1970.tab, iso3166.tab and the link file
// "backward" share, where their files are, and how the preload keeps them.
// Private to the library.
#ifndef SOLVANE_SRC_ZONES_ZONETABLES_H_
#define SOLVANE_SRC_ZONES_ZONETABLES_H_

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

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

// Where `needle` first occurs in `text` at or after `from` (memmem), npos
// when nowhere.
[[nodiscard]] std::size_t findBytes(std::string_view text, std::string_view needle,
                                    std::size_t from) noexcept;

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

// Calls `visit` with each line of `text` that holds `before` followed by
// `key`, once, in file order, comment lines left out, each without a
// trailing "\r"; `visit` returns false to stop. The lines a table's one-key
// lookup splits: every line whose field is `key` after a `before` holds it,
// and memmem finds them without splitting the others.
template <class Visit>
void forEachLineHolding(std::string_view text, std::string_view before, std::string_view key,
                        Visit&& visit) {
  std::string needle;
  needle.reserve(before.size() + key.size());
  needle.append(before).append(key);
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t at = findBytes(text, needle, from);
    if (at == std::string_view::npos) return;
    const std::size_t newline = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
    const std::size_t start = newline == std::string_view::npos ? 0 : newline + 1;
    const std::string_view line = lineAt(text, start);
    if (!isCommentLine(line) && !visit(withoutCarriageReturn(line))) return;
    from = start + line.size() + 1;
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

// The text of a tz table file: nullopt when it is missing, unreadable, past
// kMaxZoneTableBytes or not valid UTF-8.
[[nodiscard]] std::optional<std::string> tableText(const std::filesystem::path& file);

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

// A table kept by preloadTimeZoneLocationTable(): empty until a preload
// has read its file, then published once and never changed or freed.
// Constant-initialised, so nothing runs at load time; read without a lock.
template <class Table>
class KeptTable {
 public:
  constexpr KeptTable() noexcept = default;

  // The kept table, nullptr before it is kept.
  [[nodiscard]] const Table* get() const noexcept {
    const auto* kept = kept_.load(std::memory_order_acquire);
    return kept ? kept->get() : nullptr;
  }
  [[nodiscard]] std::shared_ptr<const Table> shared() const noexcept {
    const auto* kept = kept_.load(std::memory_order_acquire);
    return kept ? *kept : nullptr;
  }

  // Keeps `table` unless a table is kept already. The caller holds
  // platform::locationTableLock(), so that one preload at a time keeps it.
  void keep(std::shared_ptr<const Table> table) {
    if (kept_.load(std::memory_order_relaxed) || !table) return;
    kept_.store(new std::shared_ptr<const Table>(std::move(table)), std::memory_order_release);
  }

 private:
  std::atomic<const std::shared_ptr<const Table>*> kept_{nullptr};
};

// The tz table `name`.`extension` (tzTableFile) read and parsed anew:
// nullptr when the file is missing, unreadable, past kMaxZoneTableBytes or
// not valid UTF-8.
template <class Table>
std::shared_ptr<const Table> readTable(std::string_view name, std::string_view extension,
                                       std::shared_ptr<const Table> (*parse)(std::string_view)) {
  const std::optional<std::filesystem::path> file = tzTableFile(name, extension);
  if (!file) return nullptr;
  const std::optional<std::string> text = tableText(*file);
  if (!text) return nullptr;
  return parse(*text);
}

// The kept table, else the file read anew (not kept).
template <class Table>
std::shared_ptr<const Table> keptOrRead(const KeptTable<Table>& kept, std::string_view name,
                                        std::string_view extension,
                                        std::shared_ptr<const Table> (*parse)(std::string_view)) {
  if (auto table = kept.shared()) return table;
  return readTable(name, extension, parse);
}

// Keeps the table of its file unless one is kept already; a file that cannot
// be read leaves it empty for a later call. The caller holds
// platform::locationTableLock().
template <class Table>
void keepTable(KeptTable<Table>& kept, std::string_view name, std::string_view extension,
               std::shared_ptr<const Table> (*parse)(std::string_view)) {
  if (!kept.get()) kept.keep(readTable(name, extension, parse));
}

}  // namespace solvane::detail

#endif  // SOLVANE_SRC_ZONES_ZONETABLES_H_
