// Zones as the sun and moon code reads them: the one offset that holds over a
// span of time around an instant, and the default zone. The time layer's
// seam for the layers above it, which reach no zone's rules but through
// this.
#ifndef SOLVANE_SRC_TIME_ZONEOFFSETS_H_
#define SOLVANE_SRC_TIME_ZONEOFFSETS_H_

#include <atomic>
#include <cstdint>
#include <optional>

#include "solvane/NSTimeZone.h"
#include "time/TimeZoneRules.h"

namespace solvane::platform {

// The span of `zone`'s offset that holds `unixSeconds` (seconds since 1970)
// in the years 1900 to 2100, from the table made when the zone is loaded;
// nullopt outside them, where the calendar (and cctz) answers. A fixed
// offset's one span holds every instant. No lock, no allocation, inline:
// every sun event makes one such lookup.
[[nodiscard]] inline std::optional<OffsetSpan> offsetSpanAt(const NSTimeZone& zone,
                                                            std::int64_t unixSeconds) noexcept {
  return detail::rulesOf(zone).spanAt(unixSeconds);
}

}  // namespace solvane::platform

namespace solvane::detail {

// The zone setDefaultTimeZone() set last, nullptr until it is first called;
// constant-initialised, so nothing runs at load time.
extern std::atomic<const NSTimeZone*> gDefaultTimeZone;

// The system zone, determined on first use and kept.
const NSTimeZone& systemTimeZoneRef() noexcept;

// The default zone without reference counting, for hot paths; inline, as
// every sun event reads it. Zones live for the whole process, so the
// reference stays valid after the default changes.
inline const NSTimeZone& defaultTimeZoneRef() noexcept {
  const NSTimeZone* zone = gDefaultTimeZone.load(std::memory_order_acquire);
  return zone ? *zone : systemTimeZoneRef();
}

}  // namespace solvane::detail

#endif  // SOLVANE_SRC_TIME_ZONEOFFSETS_H_
