// The crossings of an observer's skyline (solvane/Observer.h), where the
// elevation a body's centre must reach depends on its azimuth: a search on
// the body's elevation less that target, sampled every kHorizonStep and
// each change of sign refined.
#ifndef SOLVANE_SRC_ASTRO_HORIZONSEARCH_H_
#define SOLVANE_SRC_ASTRO_HORIZONSEARCH_H_

#include <algorithm>
#include <cmath>

#include "astro/Search.h"

namespace solvane::astro {

// The root of `g` between a and b (a < b), where its values ga and gb lie
// on either side of 0: false position by the Illinois rule to
// kTimeTolerance (refineRoot).
template <class Function>
double rootIn(const Function& g, double a, double ga, double b, double gb) noexcept {
  const Bracket bracket{a, ga, b, gb};
  return refineRoot<RootMethod::falsePosition>(g, bracket, falsePosition(bracket));
}

// Samples of a height over a skyline lie this far apart, seconds: the sun
// turns by about 1.25 degrees of azimuth in that time, so a skyline's
// points a degree or two apart are met one by one; a crossing that comes
// and goes within one step (a notch narrower than that) can be missed.
constexpr double kHorizonStep = 300.0;

// Every crossing of 0 by `height(t)` (degrees above the target) in [a, b),
// in time order, rising where it grows through 0; the first
// kMaxCrossings.
template <class Height>
void horizonCrossings(const Height& height, double a, double b, Crossings& result) noexcept {
  result.count = 0;
  if (!(b > a)) return;
  const int n = std::max(1, static_cast<int>(std::ceil((b - a) / kHorizonStep)));
  const double step = (b - a) / n;
  double t0 = a, g0 = height(a);
  for (int i = 1; i <= n; ++i) {
    const double t1 = i == n ? b : a + i * step;
    const double g1 = height(t1);
    if ((g0 >= 0) != (g1 >= 0)) {
      const double t = rootIn(height, t0, g0, t1, g1);
      if (t >= a && t < b && result.count < kMaxCrossings) {
        result.at[result.count++] = Crossing{t, g1 >= 0};
      }
    }
    t0 = t1;
    g0 = g1;
  }
}

// Samples of an azimuth lie this far apart, seconds, and a search for one
// covers this span: two days, in which the sun and the moon each turn
// through every azimuth they reach at least once.
constexpr double kAzimuthStep = 300.0;
constexpr double kAzimuthSpan = 2.0 * 86400.0;

// The first instant after `origin` (forward) or before it, within
// kAzimuthSpan and the supported years, at which `azimuthAt(t)` (degrees)
// passes through `target`; NaN for none. The azimuth's difference from the
// target, wrapped into [-180, 180], changes sign at a crossing and at the
// opposite azimuth, where it jumps by about 360 degrees: only the first
// are crossings. Sampling starts 0.1 s from `origin` (the moon's crossings,
// found on tracks of different days, agree to some 20 ms), so that a
// search from a crossing found gives the next.
template <class Azimuth>
double azimuthCrossing(const Azimuth& azimuthAt, double target, double origin,
                       bool forward) noexcept {
  const auto g = [&](double t) { return std::remainder(azimuthAt(t) - target, 360.0); };
  const double sign = forward ? 1.0 : -1.0;
  const double start = origin + sign * 0.1;
  double t0 = start, g0 = g(start);
  const int n = static_cast<int>(kAzimuthSpan / kAzimuthStep);
  for (int i = 1; i <= n; ++i) {
    const double t1 = start + sign * i * kAzimuthStep;
    if (!sun::isSupportedSecond(t1)) return kNaN;
    const double g1 = g(t1);
    if ((g0 >= 0) != (g1 >= 0) && std::fabs(g0 - g1) < 180.0) {
      return forward ? rootIn(g, t0, g0, t1, g1) : rootIn(g, t1, g1, t0, g0);
    }
    t0 = t1;
    g0 = g1;
  }
  return kNaN;
}

}  // namespace solvane::astro

#endif  // SOLVANE_SRC_ASTRO_HORIZONSEARCH_H_
