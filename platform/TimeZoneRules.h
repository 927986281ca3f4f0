// The tz rules behind an NSTimeZone, for the library's own use.
#ifndef SOLVANE_PLATFORM_TIMEZONERULES_H_
#define SOLVANE_PLATFORM_TIMEZONERULES_H_

#include <cctz/time_zone.h>

#include "solvane/NSTimeZone.h"

namespace solvane {

struct NSTimeZone::Rules {
  cctz::time_zone zone;
};

namespace detail {

struct TimeZoneRulesAccess {
  static const cctz::time_zone& rules(const NSTimeZone& zone) noexcept { return zone.rules_->zone; }
};

// The default zone without reference counting, for hot paths. Zones live for
// the whole process, so the reference stays valid after the default changes.
const NSTimeZone& defaultTimeZoneRef() noexcept;

}  // namespace detail
}  // namespace solvane

#endif  // SOLVANE_PLATFORM_TIMEZONERULES_H_
