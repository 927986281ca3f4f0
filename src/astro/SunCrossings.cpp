#include "astro/SunCrossings.h"

namespace solvane::sun {

namespace {

// A crossing `t` found on a track, in a piece [lo, hi] over which the
// elevation rises (or sets) through `target`, made the ephemeris' own: the
// track follows the table's own short-period terms only to about 1e-8 in
// sin h, so the crossing is refined on the table itself (one evaluation
// where the elevation changes steadily, a few near polar day or night and
// at grazing crossings): the first step by the track's rate (the table's
// to within 1e-10), the others by secants through the table's values, kept
// inside the piece by bisection, until it holds to a microsecond
// (astro::kEphemerisTolerance).
double onEphemeris(const Track& track, double t, double slope, double target, double lo, double hi,
                   bool rising) noexcept {
  const auto g = [&](double at) { return exactSinElevation(track.site(), at) - target; };
  constexpr astro::RootTolerance kTolerance{astro::kEphemerisTolerance, astro::kEphemerisFirstStep,
                                            astro::kEphemerisSteadyRate};
  // Before a rising crossing the sun is below the target.
  const astro::Bracket bracket{lo, rising ? -1.0 : 1.0, hi, rising ? 1.0 : -1.0};
  return astro::refineRoot<astro::RootMethod::secant>(g, bracket, t, kTolerance, &slope);
}

}  // namespace

void buildProfile(const Track& track, double a, double b, Profile& profile) noexcept {
  const auto sample = [&track, &profile](int i, double t) {
    const Sight sight = track.at(t);
    profile.sinHourAngle[i] = sight.sinHourAngle;
    profile.cosHourAngle[i] = sight.cosHourAngle;
    return sight.sinElevation;
  };
  const auto elevation = [&track](double t) { return track.sinElevation(t); };
  astro::buildProfile(a, b, sample, elevation, profile);
}

void crossingsOf(const Track& track, const Profile& profile, double target, double a, double b,
                 astro::Crossings& result) noexcept {
  const auto g = [&](double t) {
    const Sight sight = track.at(t);
    return astro::ValueAndSlope{sight.sinElevation - target, sight.sinElevationRate};
  };
  const auto polish = [&](double t, double slope, double lo, double hi, bool rising) {
    return onEphemeris(track, t, slope, target, lo, hi, rising);
  };
  astro::crossingsOf(profile, target, a, b, g, polish, result);
}

// The first upper (H = 0) or lower (H = 180 degrees) transit in [a, b), NaN
// when there is none.
double firstTransit(const Track& track, const Profile& profile, bool upper, double a,
                    double b) noexcept {
  for (int i = 0; i + 1 < profile.samples; ++i) {
    const double t0 = profile.sampleT[i], t1 = profile.sampleT[i + 1];
    if (t1 < a || t0 >= b) continue;
    const double s0 = profile.sinHourAngle[i], s1 = profile.sinHourAngle[i + 1];
    // The hour angle grows: through 0 sin H turns positive with cos H > 0,
    // through 180 degrees it turns negative with cos H < 0.
    const bool passes = upper ? (s0 < 0 && s1 >= 0) : (s0 > 0 && s1 <= 0);
    const double cosine = profile.cosHourAngle[i] + profile.cosHourAngle[i + 1];
    if (!passes || (upper ? cosine <= 0 : cosine >= 0)) continue;
    const auto g = [&](double t) {
      const Sight sight = track.at(t);
      return astro::ValueAndSlope{sight.sinHourAngle, sight.sinHourAngleRate};
    };
    const double root =
        astro::refineRoot<astro::RootMethod::newton>(g, astro::Bracket{t0, s0, t1, s1});
    if (root >= a && root < b) return root;
  }
  return astro::kNaN;
}

}  // namespace solvane::sun
