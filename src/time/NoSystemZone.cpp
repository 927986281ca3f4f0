// The machine's zone where the library runs without one: WebAssembly, whose
// host hands it no /etc/localtime and no TZ (JavaScript asks Intl for the
// user's zone instead). NSTimeZone::systemTimeZone is then the zone "UTC",
// named so, which cctz makes without a file.
#include "time/SystemZone.h"

namespace solvane::detail {

std::shared_ptr<const NSTimeZone> findSystemTimeZone(bool& ignoredTZ) {
  ignoredTZ = false;
  return NSTimeZone::timeZoneWithName("UTC");
}

}  // namespace solvane::detail
