// The cctz zone behind a zone's rules: the time layer's own, included by its
// sources only, so that cctz stays inside the time layer.
#ifndef SOLVANE_SRC_TIME_CCTZRULES_H_
#define SOLVANE_SRC_TIME_CCTZRULES_H_

#include <cctz/time_zone.h>

#include <atomic>
#include <string>
#include <utility>

#include "time/TimeZoneRules.h"

namespace solvane::detail {

// cctz's zone, loaded when it is made, or on first use from the zone file's
// bytes that the zone's table was made from (lazyCctzZone), so that a file
// changed or removed since gives no other rules.
struct CctzRules {
  explicit CctzRules(cctz::time_zone loaded) noexcept : zone(loaded), isLoaded(true) {}
  CctzRules(std::string tzifBytes, std::string zoneName) noexcept
      : tzif(std::move(tzifBytes)), name(std::move(zoneName)) {}

  mutable cctz::time_zone zone;  // UTC until loaded
  // Set, with release, once `zone` holds the zone; never unset.
  mutable std::atomic<bool> isLoaded{false};
  std::string tzif;  // the file's bytes, for a zone loaded on first use
  std::string name;  // its name, should cctz refuse those bytes
};

// Loads `rules`' zone on its first use: from its bytes (platform::loadTzif),
// or, where they cannot be loaded so (no /proc), by its name. Under the
// zone registry's lock, which is fork-safe. Out of line: only the slow
// paths, outside a zone's table or near its changes, come here.
[[gnu::noinline]] const cctz::time_zone& lazyCctzZone(const CctzRules& rules) noexcept;

// cctz's UTC, made on first use and never freed: the zone of every fixed
// offset, which keeps no cctz zone of its own.
[[gnu::noinline]] const cctz::time_zone& cctzUtc() noexcept;

// The cctz zone of `rules`: the zone's own, or UTC for a fixed offset (whose
// civil answers are shifted by the offset).
[[nodiscard]] inline const cctz::time_zone& cctzZone(const TimeZoneRules& rules) noexcept {
  const CctzRules* cctzRules = rules.cctzRules.get();
  if (cctzRules == nullptr) return cctzUtc();
  if (cctzRules->isLoaded.load(std::memory_order_acquire)) return cctzRules->zone;
  return lazyCctzZone(*cctzRules);
}

}  // namespace solvane::detail

#endif  // SOLVANE_SRC_TIME_CCTZRULES_H_
