// Crossings and transits of the sun on a track (SunTrack.h): the elevation
// sampled and split at its extrema into monotone pieces.
#ifndef SOLVANE_SRC_ASTRO_SUNCROSSINGS_H_
#define SOLVANE_SRC_ASTRO_SUNCROSSINGS_H_

#include "astro/Search.h"
#include "astro/SunTrack.h"

namespace solvane::sun {

// The elevation over a span as monotone pieces (astro::Profile: the sine of
// the geocentric elevation), with the hour angle at each sample, for the
// transits.
struct Profile : astro::Profile {
  double sinHourAngle[astro::kMaxSamples];  // cos(declination) sin(hour angle)
  double cosHourAngle[astro::kMaxSamples];
};

// Samples [a - step, b + step] and splits it at the extrema.
void buildProfile(const Track& track, double a, double b, Profile& profile) noexcept;

// Every crossing of `target` (a sine of the geocentric elevation) in [a, b),
// into `result` (written in place: a Crossings is some 260 bytes, and each
// copy of one costs more than the arithmetic of a crossing's last step).
void crossingsOf(const Track& track, const Profile& profile, double target, double a, double b,
                 astro::Crossings& result) noexcept;

// The first upper (H = 0) or lower (H = 180 degrees) transit in [a, b), NaN
// when there is none.
double firstTransit(const Track& track, const Profile& profile, bool upper, double a,
                    double b) noexcept;

}  // namespace solvane::sun

#endif  // SOLVANE_SRC_ASTRO_SUNCROSSINGS_H_
