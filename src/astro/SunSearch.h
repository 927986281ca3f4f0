// The sun's next or previous crossing of an elevation from an instant.
#ifndef SOLVANE_SRC_ASTRO_SUNSEARCH_H_
#define SOLVANE_SRC_ASTRO_SUNSEARCH_H_

#include <optional>

#include "solvane/Sun.h"

namespace solvane::sun {

// The crossing of `elevation` in `direction` (either when nullopt) after
// `from` (forward) or before it: by the hour angle where that settles it,
// otherwise day by day over kSunCrossingSearchDays.
std::optional<SunCrossing> searchCrossing(CLLocationCoordinate2D place, Instant from,
                                          double elevation, std::optional<SunDirection> direction,
                                          bool forward) noexcept;

}  // namespace solvane::sun

#endif  // SOLVANE_SRC_ASTRO_SUNSEARCH_H_
