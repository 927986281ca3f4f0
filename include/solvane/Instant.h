// The library's one instant type, and the years a build answers.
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

// The years a build of the library answers, 1800 through 2200 (the sun's and
// the moon's instants in Sun.h and Moon.h, the local dates, the seasons). A
// build configured with a shorter sun table (the CMake option
// SOLVANE_SUN_TABLE_YEARS, 1900-2100 for the npm package) defines both for
// the library and for its users, and answers those years only.
#ifndef SOLVANE_FIRST_YEAR
#define SOLVANE_FIRST_YEAR 1800
#endif
#ifndef SOLVANE_LAST_YEAR
#define SOLVANE_LAST_YEAR 2200
#endif

#endif  // SOLVANE_INSTANT_H_
