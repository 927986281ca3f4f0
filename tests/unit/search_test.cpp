// The search core on its own (src/astro/Search.h): each primitive on
// functions whose roots and extrema are known in closed form, rising and
// falling, with and without a rate; the profile's crossings of a function
// with several in a span; the ends of its contracts (a zero at a point
// evaluated, no bracket, a step that gives up).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "astro/Search.h"

namespace solvane::astro {
namespace {

// A day's sinusoid, like an elevation: sin h = a + b cos(2 pi (t - noon) / day).
constexpr double kDay = 86400.0;
constexpr double kNoon = 43200.0;

double wave(double t) { return 0.2 + 0.7 * std::cos(kTwoPi * (t - kNoon) / kDay); }
double waveRate(double t) { return -0.7 * kTwoPi / kDay * std::sin(kTwoPi * (t - kNoon) / kDay); }

// Where wave(t) = target: noon -+ the hour angle.
double crossing(double target, bool rising) {
  const double h = std::acos((target - 0.2) / 0.7) * kDay / kTwoPi;
  return rising ? kNoon - h : kNoon + h;
}

TEST(RefineRootTest, EachMethodFindsTheRootRisingAndFalling) {
  for (const double target : {-0.45, 0.0, 0.3, 0.85}) {
    for (const bool rising : {true, false}) {
      const double expected = crossing(target, rising);
      // A bracket of two hours either side, its ends on either side of 0.
      const double a = expected - 7200.0, b = expected + 7200.0;
      const auto g = [target](double t) { return wave(t) - target; };
      const auto withRate = [target](double t) {
        return ValueAndSlope{wave(t) - target, waveRate(t)};
      };
      const Bracket bracket{a, g(a), b, g(b)};
      ASSERT_NE(bracket.ga >= 0, bracket.gb >= 0);
      SCOPED_TRACE(testing::Message() << "target " << target << (rising ? " rising" : " setting"));
      double lastSlope = kNaN;
      EXPECT_NEAR(refineRoot<RootMethod::newton>(withRate, bracket, {}, &lastSlope), expected,
                  kTimeTolerance);
      EXPECT_NEAR(lastSlope, waveRate(expected), 1e-9);
      // The secant from a first slope a little off, from a start a minute off.
      double firstSlope = waveRate(expected) * 1.1;
      EXPECT_NEAR(refineRoot<RootMethod::secant>(g, bracket, expected + 60.0, {}, &firstSlope),
                  expected, kTimeTolerance);
      EXPECT_NEAR(refineRoot<RootMethod::falsePosition>(g, bracket), expected, kTimeTolerance);
      EXPECT_NEAR(*rootBetween(g, a, b), expected, kTimeTolerance);
      // A finer tolerance is met too.
      const RootTolerance fine{1e-6};
      EXPECT_NEAR(refineRoot<RootMethod::falsePosition>(g, bracket, fine), expected, 1e-6);
    }
  }
}

TEST(RefineRootTest, StaysInItsBracketWhereTheSlopeMisleads) {
  // The secant's first slope points the wrong way: a bisection, not a step
  // out of the bracket.
  const double expected = crossing(0.3, true);
  const auto g = [](double t) { return wave(t) - 0.3; };
  const Bracket bracket{expected - 3600.0, g(expected - 3600.0), expected + 100.0,
                        g(expected + 100.0)};
  double wrongWay = -waveRate(expected);
  EXPECT_NEAR(refineRoot<RootMethod::secant>(g, bracket, expected - 3000.0, {}, &wrongWay),
              expected, kTimeTolerance);
}

TEST(RefineRootTest, AZeroOrNoBracketEndsAtOnce) {
  const auto line = [](double t) { return t - 10.0; };
  // The start is the root.
  EXPECT_EQ(refineRoot<RootMethod::falsePosition>(line, Bracket{0.0, -10.0, 20.0, 10.0}), 10.0);
  EXPECT_EQ(rootBetween(line, 10.0, 30.0), 10.0);
  EXPECT_EQ(rootBetween(line, 0.0, 10.0), 10.0);
  EXPECT_FALSE(rootBetween(line, 11.0, 30.0));
  EXPECT_FALSE(rootBetween([](double) { return kNaN; }, 0.0, 1.0));
}

TEST(RefineExtremumTest, FindsMaximaAndMinimaBetweenThreeSamples) {
  // A distance with a perigee and an apogee, a 27.5-day period.
  constexpr double kPeriod = 27.5 * kDay;
  const auto distance = [](double t) { return 60.3 - 3.3 * std::cos(kTwoPi * t / kPeriod); };
  for (const bool nearest : {true, false}) {
    const double expected = nearest ? 0.0 : 0.5 * kPeriod;
    // Samples a day apart, the middle one the extreme sample, off the extremum.
    const double x2 = expected + 0.3 * kDay, x1 = x2 - kDay, x3 = x2 + kDay;
    const Extremum e =
        refineExtremum(distance, x1, distance(x1), x2, distance(x2), x3, distance(x3));
    // The tolerance is for the time's second order: the value is the extreme's.
    EXPECT_NEAR(e.t, expected, 60.0) << nearest;
    EXPECT_NEAR(e.value, nearest ? 57.0 : 63.6, 1e-9);
  }
}

TEST(IterateTest, SettlesGivesUpAndRunsOut) {
  // Newton's method for t^2 = 2e6 from 1000.
  const auto newton = [](double t) { return stepWithin(-(t * t - 2e6) / (2.0 * t), 1e-9); };
  const Settled root = iterate(newton, 1000.0, 20);
  EXPECT_TRUE(root.settled);
  EXPECT_NEAR(root.t, std::sqrt(2e6), 1e-9);
  // Out of steps: not settled, the last point.
  const Settled early = iterate(newton, 1000.0, 1);
  EXPECT_FALSE(early.settled);
  EXPECT_EQ(early.t, 1500.0);
  // The step marks the last.
  const Settled marked = iterate([](double) { return Step{5.0, true}; }, 1.0, 10);
  EXPECT_TRUE(marked.settled);
  EXPECT_EQ(marked.t, 6.0);
  // A NaN step gives up.
  const Settled failed = iterate([](double t) { return t > 3.0 ? kGiveUp : Step{1.0}; }, 0.0, 10);
  EXPECT_TRUE(failed.settled);
  EXPECT_TRUE(std::isnan(failed.t));
}

TEST(CrossingsOfTest, FindsEveryCrossingOfTwoDaysInOrder) {
  Profile profile;
  const double a = 0.0, b = 2.0 * kDay;
  buildProfile(
      a, b, [](int, double t) { return wave(t); }, wave, profile);
  for (const double target : {-0.45, 0.3, 0.85}) {
    Crossings crossings;
    const auto g = [target](double t) { return ValueAndSlope{wave(t) - target, waveRate(t)}; };
    const auto polish = [](double t, double, double, double, bool) { return t; };
    crossingsOf(profile, target, a, b, g, polish, crossings);
    ASSERT_EQ(crossings.count, 4) << target;
    for (int day = 0; day < 2; ++day) {
      EXPECT_NEAR(crossings.at[2 * day].t, crossing(target, true) + day * kDay, kTimeTolerance);
      EXPECT_TRUE(crossings.at[2 * day].rising);
      EXPECT_NEAR(crossings.at[2 * day + 1].t, crossing(target, false) + day * kDay,
                  kTimeTolerance);
      EXPECT_FALSE(crossings.at[2 * day + 1].rising);
    }
  }
  // Beyond the function's reach: none.
  Crossings none;
  crossingsOf(
      profile, 0.95, a, b,
      [](double t) {
        return ValueAndSlope{wave(t) - 0.95, waveRate(t)};
      },
      [](double t, double, double, double, bool) { return t; }, none);
  EXPECT_EQ(none.count, 0);
}

}  // namespace
}  // namespace solvane::astro
