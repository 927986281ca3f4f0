/*
 * Tries the hour angle first and builds the day's costlier track and profile only when that leaves
 * the crossings undecided.
 */
#include "astro/SunLocalDay.h"

namespace solvane::sun {

void dayCrossings(LocalDayAt& day, double target, astro::Crossings& result) noexcept {
  const sun::TableQuadratic* middle = day.middle();
  if (middle) {
    if (crossingsByHourAngle(day.site(), target, day.start(), day.end(), day.mid(), *middle,
                             result)) {
      return;
    }
    if (day.outOfReach(target)) {
      // The failed attempt may already have counted a crossing.
      result.count = 0;
      return;
    }
  }
  crossingsOf(day.track(), day.profile(), target, day.start(), day.end(), result);
}

SunTimes dayTimes(LocalDayAt& day, double target) noexcept {
  astro::Crossings crossings;
  dayCrossings(day, target, crossings);
  // Without crossings, the elevation at the day's start decides the state.
  return timesOf(day.site(), crossings, target, day.start());
}

}  // namespace solvane::sun
