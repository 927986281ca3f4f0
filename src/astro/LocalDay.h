// The local day a date names in a zone, as the sun and the moon answer it.
#ifndef SOLVANE_SRC_ASTRO_LOCALDAY_H_
#define SOLVANE_SRC_ASTRO_LOCALDAY_H_

#include <chrono>
#include <optional>

#include "solvane/Instant.h"  // SOLVANE_FIRST_YEAR, SOLVANE_LAST_YEAR
#include "solvane/NSTimeZone.h"

namespace solvane::astro {

struct LocalDay {
  double start, end;
};

// The local dates answered: the supported years' (SOLVANE_FIRST_YEAR-01-01
// to SOLVANE_LAST_YEAR-12-31, Instant.h) in every zone. Their
// instants reach up to a day and a bit past the supported ones (local time
// is at most 26 hours from UTC, a day at most 27 hours long), over which
// the series stay as good as within them: a day straddling an edge keeps
// its crossings.
constexpr std::chrono::year_month_day kFirstAnsweredDay =
    std::chrono::year(SOLVANE_FIRST_YEAR) / 1 / 1;
constexpr std::chrono::year_month_day kLastAnsweredDay =
    std::chrono::year(SOLVANE_LAST_YEAR) / 12 / 31;

// [start, end) of `day` in `zone`, seconds since the Unix epoch; nullopt
// for a date not answered or one the zone skipped.
std::optional<LocalDay> localDay(const NSTimeZone& zone, std::chrono::year_month_day day) noexcept;

}  // namespace solvane::astro

#endif  // SOLVANE_SRC_ASTRO_LOCALDAY_H_
