// The search core of the sun and the moon: roots and extrema of a function
// of time, bracketed, and the crossings a search collects.
#ifndef SOLVANE_SRC_ASTRO_SEARCH_H_
#define SOLVANE_SRC_ASTRO_SEARCH_H_

#include <algorithm>
#include <cmath>

#include "astro/SolarSeries.h"
#include "astro/Units.h"

namespace solvane::astro {

// Samples of the elevation lie at most this far apart, seconds: a quarter of
// the shortest time between two extrema of the elevation away from the
// poles, so that a sample pattern shows each extremum.
constexpr double kSampleStep = 3600.0;
// Crossings and transits are refined to this, seconds.
constexpr double kTimeTolerance = 1e-3;
// Extrema only split the span into monotone pieces; their time matters to
// the second order (a minute off changes the extreme by 1e-6 degree).
constexpr double kExtremumTolerance = 1.0;

struct ValueAndSlope {
  double value, slope;
};

// The root of a function in [a, b] where its values ga and gb lie on either
// side of 0, by Newton's method kept inside the bracket, with bisection
// where a step would leave it. `g(t)` gives the value and its derivative;
// `*lastSlope` (when given) is the derivative at the last point evaluated,
// within a step of kTimeTolerance of the root.
template <class Function>
double refineRoot(const Function& g, double a, double ga, double b, double gb,
                  double* lastSlope = nullptr) noexcept {
  double t = a + (b - a) * ga / (ga - gb);
  if (!(t > a && t < b)) t = 0.5 * (a + b);
  for (int i = 0; i < 60; ++i) {
    const auto [value, slope] = g(t);
    if (lastSlope) *lastSlope = slope;
    if (value == 0) return t;
    if ((value >= 0) == (gb >= 0)) {
      b = t;
      gb = value;
    } else {
      a = t;
      ga = value;
    }
    const double step = slope != 0 ? -value / slope : kNaN;
    if (std::fabs(step) < kTimeTolerance) return std::clamp(t + step, a, b);
    double next = t + step;
    if (!(next > a && next < b)) next = 0.5 * (a + b);
    if (b - a < kTimeTolerance) return next;
    t = next;
  }
  return t;
}

// The extremum of `g` between x1 and x3, where f2 = g(x2) is higher (or
// lower) than both f1 and f3: successive parabolic interpolation kept
// inside the bracket.
template <class Function>
void refineExtremum(const Function& g, double x1, double f1, double x2, double f2, double x3,
                    double f3, double& t, double& f) noexcept {
  const bool maximum = f2 >= f1;
  for (int i = 0; i < 8; ++i) {
    const double p = (x2 - x1) * (f2 - f3);
    const double q = (x2 - x3) * (f2 - f1);
    const double denominator = p - q;
    if (denominator == 0) break;
    const double xv = x2 - 0.5 * ((x2 - x1) * p - (x2 - x3) * q) / denominator;
    if (!(xv > x1 && xv < x3) || std::fabs(xv - x2) < kExtremumTolerance) break;
    const double fv = g(xv);
    const bool better = maximum ? fv > f2 : fv < f2;
    if (xv < x2) {
      if (better) {
        x3 = x2, f3 = f2, x2 = xv, f2 = fv;
      } else {
        x1 = xv, f1 = fv;
      }
    } else {
      if (better) {
        x1 = x2, f1 = f2, x2 = xv, f2 = fv;
      } else {
        x3 = xv, f3 = fv;
      }
    }
  }
  t = x2;
  f = f2;
}

struct Crossing {
  double t;
  bool rising;
};

constexpr int kMaxCrossings = 16;

struct Crossings {
  int count = 0;
  Crossing at[kMaxCrossings];
};

// The root near `estimate` of remainder(angle(t) - target, 2 pi), the angle
// growing at about `rate` radians per second, by the secant method from
// the estimate. NaN when it leaves the supported years.
template <class Angle>
double solveAngle(const Angle& angle, double target, double estimate, double rate,
                  double* finalSlope = nullptr) noexcept {
  double t = estimate;
  double previousT = kNaN, previousG = kNaN;
  for (int i = 0; i < 20; ++i) {
    if (!sun::isSupportedSecond(t)) return kNaN;
    const double g = std::remainder(angle(t) - target, kTwoPi);
    double slope = rate;
    if (!std::isnan(previousG) && t != previousT) {
      const double secant = (g - previousG) / (t - previousT);
      if (secant > 0.5 * rate && secant < 2.0 * rate) slope = secant;
    }
    const double step = -g / slope;
    previousT = t;
    previousG = g;
    t += step;
    if (finalSlope != nullptr) *finalSlope = slope;
    if (std::fabs(step) < kTimeTolerance) return sun::isSupportedSecond(t) ? t : kNaN;
  }
  return sun::isSupportedSecond(t) ? t : kNaN;
}

}  // namespace solvane::astro

#endif  // SOLVANE_SRC_ASTRO_SEARCH_H_
