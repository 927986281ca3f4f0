// The cctz zone behind a zone's rules: the time layer's own, included by its
// sources only, so that cctz stays inside the time layer.
#ifndef SOLVANE_SRC_TIME_CCTZRULES_H_
#define SOLVANE_SRC_TIME_CCTZRULES_H_

#include <cctz/time_zone.h>

#include "time/TimeZoneRules.h"

namespace solvane::detail {

struct CctzRules {
  cctz::time_zone zone;
};

// The cctz zone of `rules`: the zone's own, or UTC for a fixed offset (whose
// civil answers are shifted by the offset).
[[nodiscard]] inline const cctz::time_zone& cctzZone(const TimeZoneRules& rules) noexcept {
  return rules.cctzRules->zone;
}

}  // namespace solvane::detail

#endif  // SOLVANE_SRC_TIME_CCTZRULES_H_
