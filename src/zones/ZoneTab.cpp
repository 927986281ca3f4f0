#include "zones/ZoneTab.h"

#include <cstring>
#include <utility>

#include "zones/ZoneTables.h"

namespace solvane::detail {

namespace {

constinit KeptTable<ZoneTab> sKeptZoneTab;

// The fields of one zone.tab line: nullopt for a comment (a "#" first) and
// for a line of fewer than three tab-separated fields. Field 4 is the
// comment, empty when absent; fields after it are ignored.
struct LineFields {
  std::string_view countryCode, coordinates, zoneName, comment;

  QVZoneRecord record() const {
    return {std::string(countryCode), std::string(coordinates), std::string(zoneName)};
  }
};

std::optional<LineFields> fieldsOfLine(std::string_view line) noexcept {
  if (isCommentLine(line)) return std::nullopt;
  const Field countryCode = nextField(line);
  if (!countryCode.rest) return std::nullopt;
  const Field coordinates = nextField(*countryCode.rest);
  if (!coordinates.rest) return std::nullopt;
  const Field zoneName = nextField(*coordinates.rest);
  const std::string_view comment =
      zoneName.rest ? nextField(*zoneName.rest).text : std::string_view();
  return LineFields{countryCode.text, coordinates.text, zoneName.text, comment};
}

}  // namespace

std::shared_ptr<const ZoneTab> ZoneTab::parse(std::string_view text) {
  std::shared_ptr<ZoneTab> zoneTab(new ZoneTab);
  // A first pass sizes every part, so that each is allocated once: the
  // lines and the comments' text (an upper bound when a name repeats).
  std::size_t lines = 0, commentBytes = 0;
  forEachDataLine(text, [&](std::string_view line) {
    if (const std::optional<LineFields> fields = fieldsOfLine(line)) {
      ++lines;
      commentBytes += fields->comment.size();
    }
  });
  // Line numbers and comment offsets fit in 32 bits: the file is at most
  // kMaxZoneTableBytes.
  if (lines >= kEmptySlot / 2 || commentBytes >= UINT32_MAX) return nullptr;
  zoneTab->records_.reserve(lines);
  zoneTab->lines_.reserve(lines);
  zoneTab->comments_.reserve(commentBytes);
  std::size_t slots = 1;
  while (slots < 2 * lines) slots *= 2;
  zoneTab->slots_.assign(slots, kEmptySlot);
  forEachDataLine(text, [&](std::string_view line) {
    const std::optional<LineFields> fields = fieldsOfLine(line);
    if (!fields) return;
    const auto commentStart = static_cast<std::uint32_t>(zoneTab->comments_.size());
    const auto commentSize = static_cast<std::uint32_t>(fields->comment.size());
    zoneTab->comments_.append(fields->comment);
    const auto [at, added] =
        zoneTab->records_.insert_or_assign(std::string(fields->zoneName), fields->record());
    std::uint32_t& slot = zoneTab->slots_[zoneTab->slotOf(at->first)];
    if (added) {
      slot = static_cast<std::uint32_t>(zoneTab->lines_.size());
      zoneTab->lines_.push_back(Line{&at->second, commentStart, commentSize});
    } else {
      // A later line of a name replaces its record, in place, and its comment.
      zoneTab->lines_[slot].commentStart = commentStart;
      zoneTab->lines_[slot].commentSize = commentSize;
    }
  });
  return zoneTab;
}

std::size_t ZoneTab::slotOf(std::string_view zoneName) const noexcept {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = std::hash<std::string_view>{}(zoneName)&mask;; slot = (slot + 1) & mask) {
    const std::uint32_t line = slots_[slot];
    if (line == kEmptySlot || lines_[line].record->timeZone == zoneName) return slot;
  }
}

const ZoneTab::Line* ZoneTab::find(std::string_view zoneName) const noexcept {
  const std::uint32_t line = slots_[slotOf(zoneName)];
  return line == kEmptySlot ? nullptr : &lines_[line];
}

std::optional<QVZoneRecord> firstRecordOf(std::string_view text, std::string_view zoneName) {
  std::optional<QVZoneRecord> found;
  forEachLineHolding(text, "\t", zoneName, [&](std::string_view line) {
    const std::optional<LineFields> fields = fieldsOfLine(line);
    if (!fields || fields->zoneName != zoneName) return true;
    found = fields->record();
    return false;
  });
  return found;
}

std::optional<ZoneTabEntry> lastEntryOf(std::string_view text, std::string_view zoneName) {
  std::optional<ZoneTabEntry> found;
  forEachLineHolding(text, "\t", zoneName, [&](std::string_view line) {
    const std::optional<LineFields> fields = fieldsOfLine(line);
    if (fields && fields->zoneName == zoneName) {
      found = ZoneTabEntry{fields->record(), std::string(fields->comment)};
    }
    return true;
  });
  return found;
}

std::shared_ptr<const ZoneTab> readOwnZoneTab() noexcept {
  try {
    return readTable("zone", "tab", &ZoneTab::parse);
  } catch (...) {
    return nullptr;
  }
}

const ZoneTab* keptZoneTab() noexcept { return sKeptZoneTab.get(); }

std::shared_ptr<const ZoneTab> keptZoneTabShared() noexcept { return sKeptZoneTab.shared(); }

void keepZoneTab(std::shared_ptr<const ZoneTab> zoneTab) { sKeptZoneTab.keep(std::move(zoneTab)); }

std::shared_ptr<const ZoneTab> ownZoneTab() noexcept {
  if (auto kept = sKeptZoneTab.shared()) return kept;
  return readOwnZoneTab();
}

}  // namespace solvane::detail
