// The library's one instant type.
#ifndef SOLVANE_INSTANT_H_
#define SOLVANE_INSTANT_H_

#include <chrono>

namespace solvane {

// An instant: nanoseconds since 1970-01-01T00:00:00 UTC, leap seconds not
// counted (POSIX time), about 1677-09-21 to 2262-04-11. It is one type
// whatever the standard library: libstdc++'s std::chrono::system_clock
// counts nanoseconds (there Instant is system_clock::time_point), libc++'s
// counts microseconds, and an instant rounded to its microsecond would not
// be the one the library computed. system_clock::now() converts to it
// without a cast.
using Instant = std::chrono::sys_time<std::chrono::nanoseconds>;

}  // namespace solvane

#endif  // SOLVANE_INSTANT_H_
