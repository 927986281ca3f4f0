// The tz rules behind an NSTimeZone, for the library's own use: the table of
// offsets that the layers above read inline through the time layer's seam
// (ZoneOffsets.h, Calendar.h), and an opaque handle to cctz's zone, which
// only the time layer's sources see (CctzRules.h), so that no header the
// layers above include brings in cctz.
#ifndef SOLVANE_SRC_TIME_TIMEZONERULES_H_
#define SOLVANE_SRC_TIME_TIMEZONERULES_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "solvane/NSTimeZone.h"

namespace solvane {

// A stretch of time over which a zone keeps one offset: [start, end), in
// seconds since 1970.
struct OffsetSpan {
  std::int64_t start;
  std::int64_t end;
  int secondsFromGMT;
};

namespace detail {

// cctz's zone behind a zone's rules (CctzRules.h).
struct CctzRules;

struct TimeZoneRules {
  // A zone with `rules`' offsets; its table made from them.
  explicit TimeZoneRules(const CctzRules& rules);

  // The zone of the TZif bytes `tzif` (the file of the zone `name`), its
  // table made from the file's own transitions as cctz would hold them
  // (platform::cctzTransitions), cctz's zone loaded from the same bytes
  // only when a slow path first needs it; or, for bytes whose transitions
  // the library does not read, loaded by cctz now. Null when cctz refuses
  // them.
  static std::unique_ptr<const TimeZoneRules> fromTzif(std::string tzif, std::string name);

  // A zone `secondsFromGMT` east of UTC for ever: one span over every
  // instant, no table, and no cctz zone of its own (cctz keeps each zone it
  // makes for ever, about a kilobyte each): its cctz zone is UTC
  // (cctzZone), whose civil answers are shifted by the offset.
  explicit TimeZoneRules(int secondsFromGMT);
  ~TimeZoneRules();
  TimeZoneRules(const TimeZoneRules&) = delete;
  TimeZoneRules& operator=(const TimeZoneRules&) = delete;

  // The span holding `seconds`, for the years 1900 to 2100, from a table made
  // when the zone is loaded; nullopt outside them. A fixed zone's one span
  // holds every instant. Immutable, so threads
  // read it without any shared write (cctz's own lookups update a shared
  // hint).
  // Inline: the sun events' hot path makes one search per event.
  [[nodiscard]] std::optional<OffsetSpan> spanAt(std::int64_t seconds) const noexcept {
    if (starts.empty()) {
      return OffsetSpan{std::numeric_limits<std::int64_t>::min(),
                        std::numeric_limits<std::int64_t>::max(), fixedSecondsFromGMT};
    }
    if (seconds < starts.front() || seconds >= tableEnd) return std::nullopt;
    // The shifted offset indexes spanIndex, so it fits a size_t of 32 bits.
    std::size_t index = spanIndex[static_cast<std::size_t>(
        static_cast<std::uint64_t>(seconds - starts.front()) >> kSpanIndexShift)];
    while (index + 1 < starts.size() && starts[index + 1] <= seconds) ++index;
    return OffsetSpan{starts[index], index + 1 < starts.size() ? starts[index + 1] : tableEnd,
                      offsets[index]};
  }

  std::unique_ptr<const CctzRules> cctzRules;  // null for a fixed zone (cctz's UTC)
  std::vector<std::int64_t> starts;            // starts[i] begins the span with offsets[i]
  std::vector<int> offsets;
  // spanIndex[k] is the span holding starts[0] + k * 2^kSpanIndexShift
  // seconds, where spanAt's search begins: every 97 days, so that a few
  // steps at most reach the answer.
  static constexpr int kSpanIndexShift = 23;
  std::vector<std::uint16_t> spanIndex;
  std::int64_t tableEnd = 0;
  int fixedSecondsFromGMT = 0;  // the offset of a zone without a table; 0 for others

 private:
  explicit TimeZoneRules(std::unique_ptr<const CctzRules> rules) noexcept;
  // The table from `offsetAt(seconds)` and `nextChange(seconds, change,
  // offsetAfter)`, cctz's lookup and next_transition or the same over a
  // file's transitions.
  template <class OffsetAt, class NextChange>
  void makeTable(OffsetAt&& offsetAt, NextChange&& nextChange);
};

// The rules a zone was made with. Inline: every sun event and calendar
// conversion reads them.
inline const TimeZoneRules& rulesOf(const NSTimeZone& zone) noexcept { return *zone.rules_; }

// The zone kept in the registry under `key`, made with `name` and `rules`
// when there is none yet: the one maker of zones outside NSTimeZone's own
// factories. Keys of zones that timeZoneWithName does not give hold a
// colon, which no zone name does.
std::shared_ptr<const NSTimeZone> registeredZone(const std::string& key, std::string name,
                                                 std::unique_ptr<const TimeZoneRules> rules);

}  // namespace detail
}  // namespace solvane

#endif  // SOLVANE_SRC_TIME_TIMEZONERULES_H_
