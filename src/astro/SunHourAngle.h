// The sun's crossings and transits by its hour angle, on the table itself,
// where the elevation is crossed twice a day with room to spare.
#ifndef SOLVANE_SRC_ASTRO_SUNHOURANGLE_H_
#define SOLVANE_SRC_ASTRO_SUNHOURANGLE_H_

#include <cmath>
#include <optional>

#include "astro/Search.h"
#include "astro/SunSight.h"
#include "astro/SunTable.h"

namespace solvane::sun {

// The Greenwich hour angle's mean rate, radians per second.
constexpr double kSolarRate = astro::kTwoPi / astro::kSecondsPerDay;

// The crossing of `target` (a sine of the geocentric elevation) in
// `direction` nearest `guess` where the elevation is crossed twice a day
// with room to spare, on the table itself, without a track: steps on the
// hour angle toward -+H0, cos H0 = (sin h0 - sin phi sin delta) /
// (cos phi cos delta) (Meeus eq. 15.1), while they are long, then Newton's
// method on sin h, whose rate is the table's own, until a step is below
// kHolds. Each step costs one evaluation of the table with its rates. NaN
// where |cos H0| exceeds kMaxCosHourAngle on the way (near polar day or
// night, or a pole) or the steps do not settle: the caller's search then
// decides.
constexpr double kMaxCosHourAngle = 0.9;

// A start for crossingNear within half a day of an instant `time`: the
// table's place there as quadratics (SunTable.h: tableQuadratic), and the
// hour angle of the crossing at `time`, h0 with its cosine and sine, from
// which the first step's follows without an arc cosine.
struct CrossingStart {
  const sun::TableQuadratic& place;
  double time;
  double cosH0, sinH0, h0;
};

// The crossing of `target` in `direction` nearest `guess` (see above), from
// the table at every step, or from `start` in the first.
double crossingNear(const Site& site, double target, double guess, bool rising) noexcept;
double crossingNear(const Site& site, double target, double guess, bool rising,
                    const CrossingStart& start) noexcept;

// A crossing or transit nearer than this to an end of a local day, beyond
// the day's difference from 24 hours, may have a twin inside the day, or
// none: the profile decides there.
constexpr double kDayEdgeMargin = 3600.0;  // seconds

inline double dayEdgeMargin(double start, double end) noexcept {
  return kDayEdgeMargin + std::fabs(end - start - astro::kSecondsPerDay);
}

// A day's crossings of `target` by the hour angle (crossingNear), where the
// elevation is crossed twice a day with room to spare: the crossing of each
// direction nearest the day's middle, and where that lies near an end of
// the day, its neighbour a day beyond, which may fall inside a day of more
// than 24 hours or in place of one outside it; those in [start, end).
// false where the hour angle does not settle one of them (`result` is then
// left partly written). `middle` is the table's place as quadratics about
// the day's middle, `mid` (tableQuadratic).
bool crossingsByHourAngle(const Site& site, double target, double start, double end, double mid,
                          const sun::TableQuadratic& middle, astro::Crossings& result) noexcept;

// The day's first upper or lower transit by the hour angle: the one nearest
// the day's middle, and its neighbours a day away where it lies near an
// end of the day; NaN when none lies in [start, end), nullopt when the
// steps do not settle.
std::optional<double> transitByHourAngle(const Site& site, bool upper, double start,
                                         double end) noexcept;

}  // namespace solvane::sun

#endif  // SOLVANE_SRC_ASTRO_SUNHOURANGLE_H_
