// The search core of the sun and the moon, which every search of either
// body is built of: three primitives, with one table of tolerances (below)
// - refineRoot, the root of a function of time in a bracket (Newton's
//   method, the secant or false position);
// - refineExtremum, an extremum between three points;
// - iterate, steps from a guess without a bracket (Newton's method or a
//   fixed point on an angle that grows steadily);
// and what is built of them: a function's profile over a span (its samples
// and extrema) and its crossings of a value; the search window by window
// from an instant; the root of an angle that grows steadily (solveAngle).
// Times are seconds since the Unix epoch, as double (astro/Units.h).
#ifndef SOLVANE_SRC_ASTRO_SEARCH_H_
#define SOLVANE_SRC_ASTRO_SEARCH_H_

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "astro/SolarSeries.h"
#include "astro/Units.h"

namespace solvane::astro {

// The tolerances of every search of the sun and the moon, in one table,
// seconds unless said.
//
// Samples of a profiled function (the elevation) lie at most this far
// apart: a quarter of the shortest time between two extrema of the
// elevation away from the poles, so that a sample pattern shows each
// extremum.
constexpr double kSampleStep = 3600.0;
// Crossings and transits on an interpolated track are refined to this.
constexpr double kTimeTolerance = 1e-3;
// Extrema only split a span into monotone pieces; their time matters to
// the second order (a minute off changes the extreme by 1e-6 degree).
constexpr double kExtremumTolerance = 1.0;
// A crossing found on the sun's track is made the table's own to this
// (SunCrossings.cpp); a first step below kEphemerisFirstStep with a rate of
// at least kEphemerisSteadyRate in sin h per second lands within 0.1
// microsecond of the root and is the last.
constexpr double kEphemerisTolerance = 1e-6;
constexpr double kEphemerisFirstStep = 1e-3;
constexpr double kEphemerisSteadyRate = 1e-6;  // sin h per second
// A crossing by the sun's hour angle (SunHourAngle.cpp): a Newton step
// below kHourAngleCrossingTolerance is the last, where the second
// derivative of sin h over its first is below 1.5e-4 per second (|cos H0|
// <= kMaxCosHourAngle), which leaves under 20 microseconds; steps longer
// than kHourAngleNewtonReach go by the hour angle; the search gives up
// kHourAngleSearchReach from its guess.
constexpr double kHourAngleCrossingTolerance = 0.5;
constexpr double kHourAngleNewtonReach = 30.0;
constexpr double kHourAngleSearchReach = 3.0 * 3600.0;
// A transit by the sun's hour angle: its rate is within a part in 10^3 of
// its mean, so that each fixed-point step gains three digits, and the step
// after one below this would be below 1e-5 s.
constexpr double kTransitTolerance = 1e-2;
// Steps at most, before a search gives up.
constexpr int kMaxRootSteps = 60;
constexpr int kMaxExtremumSteps = 8;

// A function's value and its rate, per second.
struct ValueAndSlope {
  double value, slope;
};

// A bracket of a root of g: g(a) = ga and g(b) = gb, a < b, lie on either
// side of 0. Only the signs count, except to false position.
struct Bracket {
  double a, ga, b, gb;
};

// The first point false position takes in a bracket, the middle where
// that falls outside.
inline double falsePosition(const Bracket& bracket) noexcept {
  const double t = bracket.a + (bracket.b - bracket.a) * bracket.ga / (bracket.ga - bracket.gb);
  return t > bracket.a && t < bracket.b ? t : 0.5 * (bracket.a + bracket.b);
}

// How a root is refined in its bracket.
enum class RootMethod {
  // g(t) gives the value and its rate (ValueAndSlope): Newton's method.
  newton,
  // g(t) gives the value: the secant through the last two points, the
  // first step by the slope given; a slope against the bracket's direction
  // (g falling where it rises from a to b) is a bisection.
  secant,
  // g(t) gives the value: false position by the Illinois rule (Dowell and
  // Jarratt, BIT 11, 1971), the value at an end kept twice halved.
  falsePosition,
};

// When a root's refinement stops: after a step (Newton, secant) or when the
// bracket (every method) is below `step`; a first step below `firstStep`
// with a rate of at least `steadySlope` is the last too.
struct RootTolerance {
  double step = kTimeTolerance;
  double firstStep = 0.0;
  double steadySlope = 0.0;
};

// The root of `g` in `bracket`, from `t` inside it: each step kept inside a
// bracket that shrinks to the root, by bisection where it would leave it.
// For any function of time that crosses a value once in the bracket: an
// elevation less its target (rising or setting), an azimuth less its
// target, sin H for a transit (H = 0 where sin H turns positive with cos H >
// 0, H = 180 degrees where it turns negative). `*slope`, when given, is the
// first step's slope for the secant method, and after Newton's method the
// rate at the last point evaluated. At most kMaxRootSteps evaluations;
// a value of exactly 0 ends at once. Pure; allocates nothing.
template <RootMethod kMethod, class Function>
double refineRoot(const Function& g, const Bracket& bracket, double t,
                  const RootTolerance& tolerance = {}, double* slope = nullptr) noexcept {
  double a = bracket.a, ga = bracket.ga, b = bracket.b, gb = bracket.gb;
  const bool rising = gb >= 0;
  [[maybe_unused]] double secant = slope != nullptr ? *slope : kNaN;
  [[maybe_unused]] double previousT = kNaN, previousG = kNaN;
  [[maybe_unused]] int keptSide = 0;  // the end kept by the last step, for the Illinois rule
  for (int i = 0; i < kMaxRootSteps; ++i) {
    double value, rate = kNaN;
    if constexpr (kMethod == RootMethod::newton) {
      const ValueAndSlope v = g(t);
      value = v.value;
      rate = v.slope;
      if (slope) *slope = rate;
    } else {
      value = g(t);
    }
    if (value == 0) return t;
    if ((value >= 0) == rising) {
      b = t;
      gb = value;
      if constexpr (kMethod == RootMethod::falsePosition) {
        // a kept twice: its value halved, so that the next point moves it.
        if (keptSide < 0) ga *= 0.5;
        keptSide = -1;
      }
    } else {
      a = t;
      ga = value;
      if constexpr (kMethod == RootMethod::falsePosition) {
        if (keptSide > 0) gb *= 0.5;
        keptSide = 1;
      }
    }
    double next;
    if constexpr (kMethod == RootMethod::falsePosition) {
      next = a + (b - a) * ga / (ga - gb);
    } else {
      double step;
      if constexpr (kMethod == RootMethod::newton) {
        step = rate != 0 ? -value / rate : kNaN;
      } else {
        if (i > 0) secant = (value - previousG) / (t - previousT);
        rate = secant;
        step = (secant > 0) == rising && secant != 0 ? -value / secant : kNaN;
      }
      if (std::fabs(step) < tolerance.step || (i == 0 && std::fabs(step) < tolerance.firstStep &&
                                               std::fabs(rate) >= tolerance.steadySlope)) {
        return std::clamp(t + step, a, b);
      }
      next = t + step;
    }
    if (!(next > a && next < b)) next = 0.5 * (a + b);
    if (b - a < tolerance.step) return next;
    previousT = t;
    previousG = value;
    t = next;
  }
  return t;
}

// The same from false position's first point.
template <RootMethod kMethod, class Function>
double refineRoot(const Function& g, const Bracket& bracket, const RootTolerance& tolerance = {},
                  double* slope = nullptr) noexcept {
  return refineRoot<kMethod>(g, bracket, falsePosition(bracket), tolerance, slope);
}

// The root of a function that gives its value alone in [a, b], by false
// position; nullopt when g(a) and g(b) lie on the same side of 0 (or either
// is NaN). Two evaluations more than refineRoot, for a search that has no
// bracket yet.
template <class Function>
std::optional<double> rootBetween(const Function& g, double a, double b,
                                  const RootTolerance& tolerance = {}) noexcept {
  const double ga = g(a), gb = g(b);
  if (ga == 0) return a;
  if (gb == 0) return b;
  if (!((ga < 0 && gb > 0) || (ga > 0 && gb < 0))) return std::nullopt;
  return refineRoot<RootMethod::falsePosition>(g, Bracket{a, ga, b, gb}, tolerance);
}

// An extremum and the function's value there.
struct Extremum {
  double t, value;
};

// The extremum of `g` between x1 and x3, where f2 = g(x2) is higher than
// both f1 = g(x1) and f3 = g(x3) (a maximum) or lower than both (a
// minimum), x1 < x2 < x3: successive parabolic interpolation kept inside
// the bracket, until a step is below kExtremumTolerance (at most
// kMaxExtremumSteps evaluations). For the highest or lowest elevation in a
// span, or the nearest or farthest distance (apsides): sample the function,
// then refine about each sample higher or lower than both neighbours. Pure;
// allocates nothing.
template <class Function>
Extremum refineExtremum(const Function& g, double x1, double f1, double x2, double f2, double x3,
                        double f3) noexcept {
  const bool maximum = f2 >= f1;
  for (int i = 0; i < kMaxExtremumSteps; ++i) {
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
  return Extremum{x2, f2};
}

// A step of an iteration without a bracket, and whether it is the last.
struct Step {
  double step;
  bool last = false;
};

// A step that is the last when it is below `tolerance` in magnitude.
inline Step stepWithin(double step, double tolerance) noexcept {
  return Step{step, std::fabs(step) < tolerance};
}

// The step that gives up: the iteration ends at NaN.
inline constexpr Step kGiveUp{kNaN, true};

// Where an iteration without a bracket ends; `settled` when a step was the
// last (t is NaN when that step gave up), otherwise the point after
// `maxSteps` steps.
struct Settled {
  double t;
  bool settled;
};

// The iteration t -> t + step(t) from `t`, at most `maxSteps` steps, which
// ends after a step that `stepAt` marks as the last (stepWithin a
// tolerance, a bound of its own, or kGiveUp): Newton's method, a secant or
// a fixed point from a guess, where the caller's step function knows the
// body (an hour angle's rate, an angle's mean motion) and a bracket is not
// at hand. Pure; allocates nothing. Inlined always, so that the step
// function is compiled into the loop, at no cost over a loop of its own.
template <class StepAt>
[[gnu::always_inline]] inline Settled iterate(const StepAt& stepAt, double t,
                                              int maxSteps) noexcept {
  for (int i = 0; i < maxSteps; ++i) {
    const Step s = stepAt(t);
    t += s.step;
    if (s.last) return Settled{t, true};
  }
  return Settled{t, false};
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
      const Extremum e = refineExtremum(value, profile.sampleT[i - 1], f[i - 1], profile.sampleT[i],
                                        f[i], profile.sampleT[i + 1], f[i + 1]);
      const double t = e.t, extreme = e.value;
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
// either side, the root of `g` (the function less `target`, with its rate:
// refineRoot by Newton's method), then `polish(t, slope, lo, hi, rising)`,
// which makes it the body's own from the interpolated one (slope is g's
// rate there).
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
    const double onTrack = refineRoot<RootMethod::newton>(g, Bracket{t0, g0, t1, g1}, {}, &slope);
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
  constexpr int kMaxSteps = 20;
  double previousT = kNaN, previousG = kNaN;
  const auto stepAt = [&](double t) {
    if (!sun::isSupportedSecond(t)) return kGiveUp;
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
    if (finalSlope != nullptr) *finalSlope = slope;
    const bool bounded =
        secantStep && curvature > 0.0 &&
        curvature * std::fabs(step) * (std::fabs(previousStep) + 2.0 * std::fabs(step)) <
            kTimeTolerance;
    return Step{step, bounded || std::fabs(step) < kTimeTolerance};
  };
  const double t = iterate(stepAt, estimate, kMaxSteps).t;
  return sun::isSupportedSecond(t) ? t : kNaN;
}

}  // namespace solvane::astro

#endif  // SOLVANE_SRC_ASTRO_SEARCH_H_
