// The arithmetic of the sun and the moon on its own: sinCos
// (src/astro/Maths.h) against the C library over the whole range it states,
// and TT - UT (src/astro/SolarSeries.h) against the published values and at
// the joins of its polynomials.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "astro/SolarSeries.h"

namespace solvane::sun {
namespace {

using astro::kPi;
using astro::SinCos;
using astro::sinCos;

constexpr double kStatedError = 3e-14;  // astro/Maths.h: |radians| < 1e6

void expectNearLibrary(double x) {
  const SinCos s = sinCos(x);
  EXPECT_NEAR(s.sin, std::sin(x), kStatedError) << x;
  EXPECT_NEAR(s.cos, std::cos(x), kStatedError) << x;
}

TEST(SinCosTest, AgreesWithTheCLibraryOverItsRange) {
  // Every magnitude up to 1e6, both signs, uniform in the logarithm.
  std::mt19937_64 random(20261225);
  std::uniform_real_distribution<double> exponent(-12.0, 6.0);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int i = 0; i < 200000; ++i) {
    const double x = std::copysign(std::pow(10.0, exponent(random)), unit(random));
    expectNearLibrary(x);
  }
  // The kernels' own interval [-pi/4, pi/4] and its ends, densely.
  for (int i = -10000; i <= 10000; ++i) expectNearLibrary(i * (kPi / 4) / 10000);
  // Near every quadrant boundary k pi/2 (where the reduction hands over from
  // one kernel to the other), far out too.
  for (const double k : {1.0, 2.0, 3.0, 4.0, 5.0, 1e3, 1e5, 636619.0}) {
    for (const double offset : {-1e-9, -1e-12, 0.0, 1e-12, 1e-9}) {
      expectNearLibrary(k * kPi / 2 + offset);
      expectNearLibrary(-k * kPi / 2 + offset);
    }
  }
  expectNearLibrary(0.0);
  expectNearLibrary(999999.999);
  expectNearLibrary(-999999.999);
}

// Espenak and Meeus, "Historical values of Delta T" (NASA eclipse web site,
// table 1): TT - UT from observations, seconds. Their polynomials fit them
// to well under a second.
TEST(DeltaTTest, FollowsTheObservedValues) {
  const struct {
    double year, seconds;
  } observed[] = {{1800, 13.7}, {1820, 12.0}, {1840, 5.7},  {1850, 7.1},  {1880, -5.4},
                  {1900, -2.7}, {1910, 10.5}, {1930, 24.0}, {1950, 29.1}, {1955, 31.1},
                  {1960, 33.2}, {1965, 35.7}, {1970, 40.2}, {1975, 45.5}, {1980, 50.5},
                  {1985, 54.3}, {1990, 56.9}, {1995, 60.8}, {2000, 63.8}, {2005, 64.7}};
  for (const auto& row : observed) EXPECT_NEAR(deltaT(row.year), row.seconds, 0.5) << row.year;
}

// The polynomials meet within a tenth of a second at every join, and
// nowhere else does TT - UT jump: stepping a hundredth of a year changes it
// by at most 0.03 s within a span (its rate stays under 3 s a year) and by
// at most 0.1 s across a join.
TEST(DeltaTTest, IsContinuousAtThePolynomialJoins) {
  const double joins[] = {1860, 1900, 1920, 1941, 1961, 1986, 2005, 2050, 2150};
  for (const double join : joins) {
    const double before = deltaT(std::nextafter(join, 0.0));
    EXPECT_NEAR(deltaT(join), before, 0.1) << join;
  }
  constexpr double kStep = 0.01;
  for (int i = 0; i < 40000; ++i) {
    const double year = 1800.0 + i * kStep;
    const double change = std::fabs(deltaT(year + kStep) - deltaT(year));
    bool acrossJoin = false;
    for (const double join : joins) acrossJoin |= year < join && year + kStep >= join;
    EXPECT_LE(change, acrossJoin ? 0.1 + 0.03 : 0.03) << year;
  }
}

}  // namespace
}  // namespace solvane::sun
