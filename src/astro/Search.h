// The search core of the sun and the moon: roots and extrema of a function
// of time, bracketed; a function's profile over a span and its crossings;
// the search window by window from an instant; and the solution of an
// angle that grows steadily.
#ifndef SOLVANE_SRC_ASTRO_SEARCH_H_
#define SOLVANE_SRC_ASTRO_SEARCH_H_

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <type_traits>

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

// A function's value and its rate, per second.
struct ValueAndSlope {
  double value, slope;
};

// The root of `g` in [a, b], where its values ga and gb lie on either side
// of 0, kept inside a bracket that shrinks to it. Where `g(t)` gives the
// value and its rate (ValueAndSlope), by Newton's method, with bisection
// where a step would leave the bracket, until a step is below
// kTimeTolerance; `*lastSlope` (when given) is then the rate at the last
// point evaluated. Where it gives the value alone (a double), by the
// Illinois variant of false position (Dowell and Jarratt, BIT 11, 1971),
// until the bracket is below kTimeTolerance.
template <class Function>
double refineRoot(const Function& g, double a, double ga, double b, double gb,
                  double* lastSlope = nullptr) noexcept {
  constexpr bool kWithSlope =
      std::is_same_v<std::invoke_result_t<const Function&, double>, ValueAndSlope>;
  double t = a + (b - a) * ga / (ga - gb);
  if (!(t > a && t < b)) t = 0.5 * (a + b);
  [[maybe_unused]] int keptSide = 0;  // the end kept by the last step, for the Illinois rule
  for (int i = 0; i < 60; ++i) {
    double value, slope = kNaN;
    if constexpr (kWithSlope) {
      const ValueAndSlope v = g(t);
      value = v.value;
      slope = v.slope;
      if (lastSlope) *lastSlope = slope;
    } else {
      value = g(t);
    }
    if (value == 0) return t;
    if ((value >= 0) == (gb >= 0)) {
      b = t;
      gb = value;
      if constexpr (!kWithSlope) {
        // a kept twice: its value halved, so that the next point moves it.
        if (keptSide < 0) ga *= 0.5;
        keptSide = -1;
      }
    } else {
      a = t;
      ga = value;
      if constexpr (!kWithSlope) {
        if (keptSide > 0) gb *= 0.5;
        keptSide = 1;
      }
    }
    double next;
    if constexpr (kWithSlope) {
      const double step = slope != 0 ? -value / slope : kNaN;
      if (std::fabs(step) < kTimeTolerance) return std::clamp(t + step, a, b);
      next = t + step;
    } else {
      next = a + (b - a) * ga / (ga - gb);
    }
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

// A function of time over a span as monotone pieces: samples at most
// kSampleStep apart, and nodes, the samples with each extremum between two
// of them inserted, so that the function is monotone from node to node.
// A span of up to 29 hours keeps its step; a local day is at most 27.
constexpr int kMaxSamples = 32;
constexpr int kMaxNodes = 2 * kMaxSamples;

struct Profile {
  int count = 0;  // nodes
  double t[kMaxNodes];
  double f[kMaxNodes];
  int samples = 0;
  double sampleT[kMaxSamples];
};

// The profile of a function over [a - step, b + step]: `sample(i, t)` gives
// its value at sample i (and may keep what else it finds there), `value(t)`
// between samples, for the extrema.
template <class Sample, class Value>
void buildProfile(double a, double b, const Sample& sample, const Value& value,
                  Profile& profile) noexcept {
  const int steps =
      std::clamp(static_cast<int>(std::ceil((b - a) / kSampleStep)), 1, kMaxSamples - 3);
  const double step = (b - a) / steps;
  // Zeroed: GCC's sanitized builds cannot see that at least four samples
  // fill the first (-Wmaybe-uninitialized).
  double f[kMaxSamples] = {};
  profile.samples = steps + 3;
  for (int i = 0; i < profile.samples; ++i) {
    const double t = a + (i - 1) * step;
    profile.sampleT[i] = t;
    f[i] = sample(i, t);
  }
  profile.count = 0;
  auto add = [&](double t, double v) {
    profile.t[profile.count] = t;
    profile.f[profile.count] = v;
    ++profile.count;
  };
  add(profile.sampleT[0], f[0]);
  for (int i = 1; i + 1 < profile.samples; ++i) {
    const double before = f[i] - f[i - 1], after = f[i + 1] - f[i];
    if ((before > 0 && after <= 0) || (before < 0 && after >= 0)) {
      double t, extreme;
      refineExtremum(value, profile.sampleT[i - 1], f[i - 1], profile.sampleT[i], f[i],
                     profile.sampleT[i + 1], f[i + 1], t, extreme);
      if (t < profile.sampleT[i]) {
        add(t, extreme);
        add(profile.sampleT[i], f[i]);
      } else if (t > profile.sampleT[i]) {
        add(profile.sampleT[i], f[i]);
        add(t, extreme);
      } else {
        add(t, extreme);
      }
    } else {
      add(profile.sampleT[i], f[i]);
    }
  }
  add(profile.sampleT[profile.samples - 1], f[profile.samples - 1]);
}

// Every crossing of `target` by the profiled function in [a, b), into
// `result` (in place: a Crossings is some 260 bytes, and a copy costs more
// than a crossing's last step): in each monotone piece whose ends lie on
// either side, the root of `g` (the function less `target`, with or
// without its rate: refineRoot), then `polish(t, slope, lo, hi, rising)`,
// which makes it the body's own from the interpolated one (slope is g's
// rate there, NaN when g gives none).
template <class Function, class Polish>
void crossingsOf(const Profile& profile, double target, double a, double b, const Function& g,
                 const Polish& polish, Crossings& result) noexcept {
  result.count = 0;
  for (int j = 0; j + 1 < profile.count && result.count < kMaxCrossings; ++j) {
    const double t0 = profile.t[j], t1 = profile.t[j + 1];
    if (t1 < a || t0 >= b) continue;
    const double g0 = profile.f[j] - target, g1 = profile.f[j + 1] - target;
    const bool above0 = g0 >= 0, above1 = g1 >= 0;
    if (above0 == above1) continue;
    double slope = kNaN;
    const double onTrack = refineRoot(g, t0, g0, t1, g1, &slope);
    const double root = polish(onTrack, slope, t0, t1, above1);
    if (root >= a && root < b) result.at[result.count++] = Crossing{root, above1};
  }
}

// Searches from different instants find one event within microseconds of
// each other: one this near the instant searched from is that instant's own,
// so that searching from an event found gives the next.
constexpr std::chrono::milliseconds kSameEvent{10};

// Which crossings a search wants.
enum class Wanted { either, rising, setting };

// A crossing found by a search.
struct FoundCrossing {
  Instant when;
  bool rising;
};

// The first crossing after `from` (forward) or before it, of the kind
// wanted, window by window of `window`
// seconds from `from`, at most `windows` of them: `crossingsIn(a, b,
// result)` writes those in [a, b] in time order. Every search covers the
// supported years, [kFirstSupportedSecond, kEndSupportedSecond), and no
// more: nullopt when `from` lies outside them or no crossing is found.
template <class CrossingsIn>
std::optional<FoundCrossing> searchWindows(Instant from, bool forward, Wanted wanted, int windows,
                                           double window, CrossingsIn&& crossingsIn) noexcept {
  const double origin = secondsOf(from);
  if (!sun::isSupportedSecond(origin)) return std::nullopt;
  double edge = origin;
  for (int k = 0; k < windows; ++k) {
    double next = forward ? edge + window : edge - window;
    next = std::clamp(next, sun::kFirstSupportedSecond, sun::kEndSupportedSecond);
    if (next == edge) break;
    const double a = std::min(edge, next), b = std::max(edge, next);
    Crossings crossings;
    crossingsIn(a, b, crossings);
    const int count = crossings.count;
    for (int i = 0; i < count; ++i) {
      const Crossing& c = crossings.at[forward ? i : count - 1 - i];
      if (wanted != Wanted::either && (wanted == Wanted::rising) != c.rising) continue;
      if (!sun::isSupportedSecond(c.t)) continue;
      const Instant when = instantOf(c.t);
      if (forward ? when > from + kSameEvent : when < from - kSameEvent) {
        return FoundCrossing{when, c.rising};
      }
    }
    edge = next;
  }
  return std::nullopt;
}

// The root near `estimate` of remainder(angle(t) - target, 2 pi), the angle
// growing at about `rate` radians per second, by the secant method from
// the estimate. NaN when it leaves the supported years. `curvature`, when
// given, bounds |angle''| / |angle'| (per second) near the root: a secant
// step s after a step p then leaves at most curvature |s| (|p| + 2 |s|)
// (the slope's error over the span it was taken on), and the search stops
// as soon as that is below kTimeTolerance, without evaluating the angle
// once more to see the step fall below it.
template <class Angle>
double solveAngle(const Angle& angle, double target, double estimate, double rate,
                  double* finalSlope = nullptr, double curvature = 0.0) noexcept {
  double t = estimate;
  double previousT = kNaN, previousG = kNaN;
  for (int i = 0; i < 20; ++i) {
    if (!sun::isSupportedSecond(t)) return kNaN;
    // withinHalfTurn, not the C library's remainder: the same to 1.5e-13
    // rad (a microsecond) for the sun's unreduced longitude of some 200 turns.
    const double g = withinHalfTurn(angle(t) - target);
    double slope = rate;
    bool secantStep = false;
    if (!std::isnan(previousG) && t != previousT) {
      const double secant = (g - previousG) / (t - previousT);
      if (secant > 0.5 * rate && secant < 2.0 * rate) slope = secant, secantStep = true;
    }
    const double step = -g / slope;
    const double previousStep = t - previousT;
    previousT = t;
    previousG = g;
    t += step;
    if (finalSlope != nullptr) *finalSlope = slope;
    const bool bounded =
        secantStep && curvature > 0.0 &&
        curvature * std::fabs(step) * (std::fabs(previousStep) + 2.0 * std::fabs(step)) <
            kTimeTolerance;
    if (bounded || std::fabs(step) < kTimeTolerance) return sun::isSupportedSecond(t) ? t : kNaN;
  }
  return sun::isSupportedSecond(t) ? t : kNaN;
}

}  // namespace solvane::astro

#endif  // SOLVANE_SRC_ASTRO_SEARCH_H_
