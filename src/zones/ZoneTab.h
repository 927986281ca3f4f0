// zone.tab, the tz database's zone table: its one parser and the one form
// in which the library keeps it, for the zone table reader of
// NSTimeZone+QVCLLocation.h and the zone-name queries of TimeZoneLocation.h
// alike. Private to the library.
#ifndef SOLVANE_SRC_ZONES_ZONETAB_H_
#define SOLVANE_SRC_ZONES_ZONETAB_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "solvane/NSTimeZone+QVCLLocation.h"

namespace solvane::detail {

// zone.tab parsed: the reader's table of records by zone name, and the same
// records in file order with each line's comment. The lines are those the
// zone table reader takes (comments and lines of fewer than three
// tab-separated fields skipped); a later line of a zone name already listed
// replaces that zone's record and comment in its place. Immutable once
// parsed, and never copied: the lines point into the records.
class ZoneTab {
 public:
  // One zone's line: fields 1 to 3 (country, ISO 6709 coordinates, zone
  // name) in its record, and where comment() finds field 4.
  struct Line {
    const QVZoneRecord* record;
    std::uint32_t commentStart;
    std::uint32_t commentSize;
  };

  // Every line of a zone.tab text, "\r\n" line ends read as "\n".
  [[nodiscard]] static std::shared_ptr<const ZoneTab> parse(std::string_view text);

  [[nodiscard]] const QVTimeZoneLocationTable& records() const noexcept { return records_; }
  [[nodiscard]] const std::vector<Line>& lines() const noexcept { return lines_; }
  // Field 4 of `line`, zone.tab's comment; empty when the line has three
  // fields.
  [[nodiscard]] std::string_view comment(const Line& line) const noexcept {
    return std::string_view(comments_).substr(line.commentStart, line.commentSize);
  }
  // The line of `zoneName`, matched exactly; nullptr when none.
  [[nodiscard]] const Line* find(std::string_view zoneName) const noexcept;

  ZoneTab(const ZoneTab&) = delete;
  ZoneTab& operator=(const ZoneTab&) = delete;

 private:
  ZoneTab() = default;

  // The index in slots_ of `zoneName`'s slot (holding its line's number),
  // or of the empty slot where it would go.
  [[nodiscard]] std::size_t slotOf(std::string_view zoneName) const noexcept;

  // Held in the least memory the reader's table allows (the preload keeps
  // it for the life of the process; docs/performance.md): the records in
  // the map the reader returns, and beside it only the lines (a record's
  // address and where its comment lies), the comments' text in one string,
  // and an open-addressing index of line numbers by zone name. Each is
  // allocated once, at its final size.
  QVTimeZoneLocationTable records_;
  std::vector<Line> lines_;
  std::string comments_;
  static constexpr std::uint32_t kEmptySlot = UINT32_MAX;
  std::vector<std::uint32_t> slots_;  // a power of two, at least twice the lines
};

// The record of the first line of a zone.tab text whose zone name is
// `zoneName`, split as ZoneTab::parse splits every line; nullopt when no line
// has it. Only the lines holding a tab followed by the name are split.
[[nodiscard]] std::optional<QVZoneRecord> firstRecordOf(std::string_view text,
                                                        std::string_view zoneName);

// The record and comment of the last line of a zone.tab text whose zone
// name is `zoneName`, split as ZoneTab::parse splits every line: what it
// keeps for that name. nullopt when no line has it. Only the lines holding a
// tab followed by the name are split.
struct ZoneTabEntry {
  QVZoneRecord record;
  std::string comment;
};
[[nodiscard]] std::optional<ZoneTabEntry> lastEntryOf(std::string_view text,
                                                      std::string_view zoneName);

// The library's own zone.tab (tzTableFile), read and parsed anew; nullptr
// when it cannot be read or is not valid UTF-8.
[[nodiscard]] std::shared_ptr<const ZoneTab> readOwnZoneTab() noexcept;

// The zone.tab kept by preloadTimeZoneLocationTable(), nullptr until one has
// been read by it. Read without a lock.
[[nodiscard]] const ZoneTab* keptZoneTab() noexcept;
[[nodiscard]] std::shared_ptr<const ZoneTab> keptZoneTabShared() noexcept;

// Keeps `zoneTab` for the life of the process unless one is kept already.
// The caller holds platform::locationTableLock().
void keepZoneTab(std::shared_ptr<const ZoneTab> zoneTab);

// The kept zone.tab, else the library's own read anew (not kept).
[[nodiscard]] std::shared_ptr<const ZoneTab> ownZoneTab() noexcept;

// Notes that the library's own zone.tab lists `zoneName` (a line whose zone
// name is exactly it, found by a one-zone scan), so that canonicalTimeZoneName
// answers it, itself, without reading the file again: an answer found, kept
// as every answer found is. Defined with the zone-name queries.
void noteListedZoneName(std::string_view zoneName);

// Reads the library's zone1970.tab, iso3166.tab and backward into those of
// their process-wide slots that are still empty; a file that cannot be read
// leaves its slot empty for a later call. The caller holds
// platform::locationTableLock(). Defined with the zone-name queries.
void preloadZoneNameTables() noexcept;

}  // namespace solvane::detail

#endif  // SOLVANE_SRC_ZONES_ZONETAB_H_
