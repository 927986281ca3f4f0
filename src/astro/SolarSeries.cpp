// The sun's apparent place by Meeus, Astronomical Algorithms (2nd ed., 1998).
// Built with -ffp-contract=off, as the almanac file, so that every build
// rounds alike; the trigonometry is astro/Maths.h's for the same reason.
#include "astro/SolarSeries.h"

#include <cmath>
#include <iterator>

namespace solvane::sun {

namespace {

using astro::kPi;
using astro::kRadiansPerArcsecond;
using astro::kRadiansPerDegree;
using astro::kTwoPi;
using astro::SinCos;
constexpr double kVsopUnit = 1e-8;  // radians (Meeus App. III)
constexpr double kSecondsPerDay = 86400.0;
constexpr double kJulianDayOfUnixEpoch = 2440587.5;  // 1970-01-01T00:00:00Z
constexpr double kJ2000 = 2451545.0;                 // 2000-01-01T12:00:00 TT
constexpr double kDaysPerJulianCentury = 36525.0;

// A cheap sin and cos for the terms of a few arcseconds (planetary
// perturbations, nutation): astro::cosSeries and sinSeriesOverAngle to r^16
// and r^17, good to 2e-7, which on a term of 20" is 4e-6".
inline astro::Pair smallTermCos(astro::Pair radians) noexcept {
  const astro::Pair r = astro::withinHalfTurn(radians);
  return astro::cosSeries<16>(r * r);
}

inline SinCos smallTermSinCos(double radians) noexcept {
  const double r = astro::withinHalfTurn(radians);
  const double r2 = r * r;
  return {r * astro::sinSeriesOverAngle<17>(r2), astro::cosSeries<16>(r2)};
}

// Compile-time sin and cos of a constant phase, for the terms below that are
// harmonics of one argument: cos(B + kx) = cos B cos kx - sin B sin kx.
constexpr SinCos constantPhase(double radians) {
  while (radians > kPi) radians -= kTwoPi;
  while (radians < -kPi) radians += kTwoPi;
  double sinSum = 0.0, cosSum = 0.0, sinTerm = radians, cosTerm = 1.0;
  for (int k = 0; k < 30; ++k) {
    sinSum += sinTerm;
    cosSum += cosTerm;
    sinTerm *= -radians * radians / ((2.0 * k + 2.0) * (2.0 * k + 3.0));
    cosTerm *= -radians * radians / ((2.0 * k + 1.0) * (2.0 * k + 2.0));
  }
  return {sinSum, cosSum};
}

// One term A cos(B + k x) of a VSOP87 series whose frequency is k times the
// Earth's mean motion x (Meeus App. III, Earth), A in 1e-8 rad or au.
struct HarmonicTerm {
  double amplitude;
  SinCos phase;
};

constexpr HarmonicTerm harmonic(double amplitude, double phase) {
  return {amplitude, constantPhase(phase)};
}

// A cos(B + C tau) of a VSOP87 series, tau in Julian millennia of TT from
// J2000.0.
struct PeriodicTerm {
  double amplitude, phase, frequency;
};

// Meeus App. III, Earth L0, the terms of 750e-8 rad and more that are not
// harmonics of the mean motion: planetary and lunar perturbations. With
// those left out the longitude stays within 4" of the full series over
// 1800-2200.
constexpr PeriodicTerm kLongitudePerturbations[] = {
    {3497, 2.7441, 5753.3849}, {3418, 2.8289, 3.5231},    {3136, 3.6277, 77713.7715},
    {2676, 4.4181, 7860.4194}, {2343, 6.1352, 3930.2097}, {1324, 0.7425, 11506.7698},
    {1273, 2.0371, 529.6910},  {1199, 1.1096, 1577.3435}, {990, 5.233, 5884.927},
    {902, 2.045, 26.298},      {857, 3.508, 398.149},     {780, 1.179, 5223.694},
    {753, 2.533, 5507.553},
};

// The mean obliquity at J2000.0, eq. 22.2 with T = 0: 23 26' 21.448".
constexpr double kObliquityJ2000 = 0.40909280422232897;
constexpr SinCos kObliquityJ2000Phase = constantPhase(kObliquityJ2000);
constexpr double kSinObliquityJ2000 = kObliquityJ2000Phase.sin;
constexpr double kCosObliquityJ2000 = kObliquityJ2000Phase.cos;

// The Earth's mean motion in VSOP87, radians per Julian millennium.
constexpr double kEarthMeanMotion = 6283.0758499914;

// L0 (constant, x, 2x, 3x), L1 (constant, x, 2x), L2 (constant, x, 2x);
// R0 (constant, x, 2x) and R1 (x): Meeus App. III, Earth.
constexpr double kL0Constant = 175347046;
constexpr HarmonicTerm kL0[] = {harmonic(3341656, 4.6692568), harmonic(34894, 4.62610),
                                harmonic(505, 4.583)};
constexpr double kL1Constant = 628331966747;
constexpr HarmonicTerm kL1[] = {harmonic(206059, 2.678235), harmonic(4303, 2.6351)};
constexpr double kL2Constant = 52919;
constexpr HarmonicTerm kL2[] = {harmonic(8720, 1.0721), harmonic(309, 0.867)};
constexpr double kR0Constant = 100013989;
constexpr HarmonicTerm kR0[] = {harmonic(1670700, 3.0984635), harmonic(13956, 3.05525)};
constexpr HarmonicTerm kR1 = harmonic(103019, 1.107490);

// sum of A cos(B + (k+1) x) over `terms`, given sin and cos of x, 2x, 3x.
template <std::size_t N>
double harmonicSum(const HarmonicTerm (&terms)[N], const SinCos (&multiples)[3]) noexcept {
  double sum = 0.0;
  for (std::size_t k = 0; k < N; ++k) {
    sum += terms[k].amplitude *
           (terms[k].phase.cos * multiples[k].cos - terms[k].phase.sin * multiples[k].sin);
  }
  return sum;
}

}  // namespace

double deltaT(double year) noexcept {
  // Espenak and Meeus, "Polynomial expressions for Delta T", each for its
  // span of years; continuous to a tenth of a second where they meet.
  if (year < 1860) {
    const double t = year - 1800;
    return 13.72 +
           t * (-0.332447 +
                t * (0.0068612 +
                     t * (0.0041116 +
                          t * (-0.00037436 +
                               t * (0.0000121272 + t * (-0.0000001699 + t * 0.000000000875))))));
  }
  if (year < 1900) {
    const double t = year - 1860;
    return 7.62 +
           t * (0.5737 + t * (-0.251754 + t * (0.01680668 + t * (-0.0004473624 + t / 233174.0))));
  }
  if (year < 1920) {
    const double t = year - 1900;
    return -2.79 + t * (1.494119 + t * (-0.0598939 + t * (0.0061966 - t * 0.000197)));
  }
  if (year < 1941) {
    const double t = year - 1920;
    return 21.20 + t * (0.84493 + t * (-0.076100 + t * 0.0020936));
  }
  if (year < 1961) {
    const double t = year - 1950;
    return 29.07 + t * (0.407 + t * (-1.0 / 233.0 + t / 2547.0));
  }
  if (year < 1986) {
    const double t = year - 1975;
    return 45.45 + t * (1.067 + t * (-1.0 / 260.0 - t / 718.0));
  }
  if (year < 2005) {
    const double t = year - 2000;
    return 63.86 +
           t * (0.3345 + t * (-0.060374 + t * (0.0017275 + t * (0.000651814 + t * 0.00002373599))));
  }
  if (year < 2050) {
    const double t = year - 2000;
    return 62.92 + t * (0.32217 + t * 0.005589);
  }
  const double u = (year - 1820) / 100;
  if (year < 2150) return -20 + 32 * u * u - 0.5628 * (2150 - year);
  return -20 + 32 * u * u;
}

namespace {

// Days of UT from J2000.0.
double daysUtOf(double seconds) noexcept {
  return seconds * (1.0 / kSecondsPerDay) + (kJulianDayOfUnixEpoch - kJ2000);
}

// Julian centuries of TT from J2000.0 (eq. 22.1) at `daysUt`.
double centuriesTtOf(double daysUt) noexcept {
  const double year = 2000.0 + daysUt * (1.0 / 365.2425);
  const double daysTt = daysUt + deltaT(year) * (1.0 / kSecondsPerDay);
  return daysTt * (1.0 / kDaysPerJulianCentury);
}

// Nutation, Meeus ch. 22 (p. 144): the four main terms of each, good to
// 0.5" in longitude and 0.1" in obliquity, radians, at `T` (Julian
// centuries of TT).
struct Nutation {
  double inLongitude, inObliquity;
};

inline Nutation nutationOf(double T) noexcept {
  const double moonNode =
      (125.04452 + T * (-1934.136261 + T * (0.0020708 + T * (1.0 / 450000.0)))) * kRadiansPerDegree;
  const double sunMeanLongitude = (280.4665 + 36000.7698 * T) * kRadiansPerDegree;
  const double moonMeanLongitude = (218.3165 + 481267.8813 * T) * kRadiansPerDegree;
  const SinCos node = smallTermSinCos(moonNode);
  const SinCos twiceSun = smallTermSinCos(2.0 * sunMeanLongitude);
  const SinCos twiceMoon = smallTermSinCos(2.0 * moonMeanLongitude);
  const double twiceNodeSin = 2.0 * node.sin * node.cos;
  const double twiceNodeCos = node.cos * node.cos - node.sin * node.sin;
  return Nutation{
      (-17.20 * node.sin - 1.32 * twiceSun.sin - 0.23 * twiceMoon.sin + 0.21 * twiceNodeSin) *
          kRadiansPerArcsecond,
      (9.20 * node.cos + 0.57 * twiceSun.cos + 0.10 * twiceMoon.cos - 0.09 * twiceNodeCos) *
          kRadiansPerArcsecond};
}

}  // namespace

double centuriesTt(double seconds) noexcept { return centuriesTtOf(daysUtOf(seconds)); }

EarthOrientation earthOrientation(double seconds) noexcept {
  const double daysUt = daysUtOf(seconds);
  EarthOrientation earth;
  const double T = centuriesTtOf(daysUt);
  earth.centuriesTt = T;

  const Nutation nutation = nutationOf(T);
  earth.nutationInLongitude = nutation.inLongitude;
  const double nutationInObliquity = nutation.inObliquity;
  // Mean obliquity, eq. 22.2; true obliquity, eps0 + delta eps.
  const double meanObliquity =
      (23.0 + 26.0 / 60.0) * kRadiansPerDegree +
      (21.448 + T * (-46.8150 + T * (-0.00059 + T * 0.001813))) * kRadiansPerArcsecond;
  // sin and cos of the obliquity by Taylor's series about its value at
  // J2000.0, from which it moves less than 0.001 rad in 1800-2200: the
  // cubic term left out is below 2e-10.
  const double fromJ2000 = meanObliquity + nutationInObliquity - kObliquityJ2000;
  earth.obliquity = SinCos{
      kSinObliquityJ2000 + fromJ2000 * (kCosObliquityJ2000 - 0.5 * fromJ2000 * kSinObliquityJ2000),
      kCosObliquityJ2000 - fromJ2000 * (kSinObliquityJ2000 + 0.5 * fromJ2000 * kCosObliquityJ2000)};

  // Mean sidereal time at Greenwich, eq. 12.4 (T of UT), then apparent with
  // the equation of the equinoxes, delta psi cos eps (ch. 12, p. 88).
  const double centuriesUt = daysUt * (1.0 / kDaysPerJulianCentury);
  const double wholeDays = std::floor(daysUt);
  const double meanSidereal =
      280.46061837 + 360.0 * (daysUt - wholeDays) + 0.98564736629 * daysUt +
      centuriesUt * centuriesUt * (0.000387933 - centuriesUt * (1.0 / 38710000.0));
  earth.siderealTime = astro::intoRange(astro::intoRange(meanSidereal, 360.0) * kRadiansPerDegree +
                                            earth.nutationInLongitude * earth.obliquity.cos,
                                        kTwoPi);
  return earth;
}

EclipticSun eclipticSun(double centuriesTt) noexcept {
  const double tau = centuriesTt * 0.1;  // Julian millennia, eq. 32.1

  // The Earth's heliocentric longitude L = (L0 + L1 tau + L2 tau^2) 1e-8
  // and radius R, VSOP87 (ch. 32, p. 218, and App. III); the latitude B
  // (below 0.6") and the series L3 on (below 0.01" in 1800-2200) are left
  // out.
  SinCos multiples[3];
  multiples[0] = astro::sinCos(kEarthMeanMotion * tau);
  multiples[1] = {2.0 * multiples[0].sin * multiples[0].cos,
                  multiples[0].cos * multiples[0].cos - multiples[0].sin * multiples[0].sin};
  multiples[2] = {multiples[1].sin * multiples[0].cos + multiples[1].cos * multiples[0].sin,
                  multiples[1].cos * multiples[0].cos - multiples[1].sin * multiples[0].sin};
  double l0 = kL0Constant + harmonicSum(kL0, multiples);
  // Two terms at a time on both lanes (astro::Pair), an odd last one beside
  // a zero.
  constexpr std::size_t kPerturbations = std::size(kLongitudePerturbations);
  astro::Pair perturbations = astro::splat(0.0);
  const astro::Pair tauPair = astro::splat(tau);
  for (std::size_t k = 0; k + 1 < kPerturbations; k += 2) {
    const PeriodicTerm &a = kLongitudePerturbations[k], &b = kLongitudePerturbations[k + 1];
    perturbations += astro::pairOf(a.amplitude, b.amplitude) *
                     smallTermCos(astro::pairOf(a.phase, b.phase) +
                                  astro::pairOf(a.frequency, b.frequency) * tauPair);
  }
  if constexpr (kPerturbations % 2 == 1) {
    const PeriodicTerm& last = kLongitudePerturbations[kPerturbations - 1];
    perturbations +=
        astro::pairOf(last.amplitude, 0.0) *
        smallTermCos(astro::splat(last.phase) + astro::splat(last.frequency) * tauPair);
  }
  l0 += perturbations[0] + perturbations[1];
  const double l1 = kL1Constant + harmonicSum(kL1, multiples);
  const double l2 = kL2Constant + harmonicSum(kL2, multiples);
  const double earthLongitude = (l0 + tau * (l1 + tau * l2)) * kVsopUnit;
  const double r0 = kR0Constant + harmonicSum(kR0, multiples);
  const double r1 =
      kR1.amplitude * (kR1.phase.cos * multiples[0].cos - kR1.phase.sin * multiples[0].sin);
  const double radius = (r0 + tau * r1) * kVsopUnit;  // au

  // The sun's geometric longitude, L + 180 degrees (ch. 25, p. 166, the
  // higher-accuracy method), to the FK5 system (eq. 25.9 and the correction
  // of -0.09033" after it), with the aberration (eq. 25.10: -20.4898" / R).
  return EclipticSun{earthLongitude + kPi + (-0.09033 - 20.4898 / radius) * kRadiansPerArcsecond,
                     radius};
}

}  // namespace solvane::sun
