// The zone the C library runs the process in, found as glibc's tzset finds
// it, with the best tz name that can be known.
#ifndef SOLVANE_SRC_TIME_SYSTEMZONE_H_
#define SOLVANE_SRC_TIME_SYSTEMZONE_H_

#include <memory>

#include "solvane/NSTimeZone.h"

namespace solvane::detail {

// The zone the C library puts the process in, found as glibc's tzset does
// (TZ, else /etc/localtime), with the best tz name that can be known. See
// NSTimeZone::systemTimeZone. `ignoredTZ` becomes true when TZ is set to
// text that names no zone it can read (NSTimeZone::systemTimeZoneIgnoredTZ).
[[nodiscard]] std::shared_ptr<const NSTimeZone> findSystemTimeZone(bool& ignoredTZ);

}  // namespace solvane::detail

#endif  // SOLVANE_SRC_TIME_SYSTEMZONE_H_
