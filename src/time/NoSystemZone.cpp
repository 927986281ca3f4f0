// The machine's zone where the library runs without one: WebAssembly, whose
// host hands it no /etc/localtime and no TZ (JavaScript asks Intl for the
// user's zone instead). NSTimeZone::systemTimeZone is then UTC, as it is
// whenever the system's zone cannot be found.
#include "time/SystemZone.h"

namespace solvane::detail {

std::shared_ptr<const NSTimeZone> findSystemTimeZone() { return nullptr; }

}  // namespace solvane::detail
