// The moon's apparent place by Meeus, Astronomical Algorithms (2nd ed.,
// 1998), chapter 47. Built with -ffp-contract=off, as the sun's files, so
// that every build rounds alike.
#include "astro/LunarSeries.h"

#include <cmath>
#include <cstddef>
#include <iterator>

namespace solvane::moon {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kRadiansPerDegree = 0.017453292519943295;  // pi / 180

// One periodic term of Table 47.A: the multiples of D, M, M', F in its
// argument, and its coefficients in longitude (sin, 1e-6 degree) and
// distance (cos, 1e-3 km).
struct LongitudeDistanceTerm {
  signed char d, m, mPrime, f;
  double longitude, distance;
};

// One term of Table 47.B: the multiples, and the coefficient in latitude
// (sin, 1e-6 degree).
struct LatitudeTerm {
  signed char d, m, mPrime, f;
  double latitude;
};

// Meeus Table 47.A, the periodic terms for the longitude (sum l) and the
// distance (sum r) of the moon, from ELP-2000/82; the last row is the one
// his errata add (2D - M' - 2F, distance 8752).
constexpr LongitudeDistanceTerm kTable47A[] = {
    {0, 0, 1, 0, 6288774, -20905355},
    {2, 0, -1, 0, 1274027, -3699111},
    {2, 0, 0, 0, 658314, -2955968},
    {0, 0, 2, 0, 213618, -569925},
    {0, 1, 0, 0, -185116, 48888},
    {0, 0, 0, 2, -114332, -3149},
    {2, 0, -2, 0, 58793, 246158},
    {2, -1, -1, 0, 57066, -152138},
    {2, 0, 1, 0, 53322, -170733},
    {2, -1, 0, 0, 45758, -204586},
    {0, 1, -1, 0, -40923, -129620},
    {1, 0, 0, 0, -34720, 108743},
    {0, 1, 1, 0, -30383, 104755},
    {2, 0, 0, -2, 15327, 10321},
    {0, 0, 1, 2, -12528, 0},
    {0, 0, 1, -2, 10980, 79661},
    {4, 0, -1, 0, 10675, -34782},
    {0, 0, 3, 0, 10034, -23210},
    {4, 0, -2, 0, 8548, -21636},
    {2, 1, -1, 0, -7888, 24208},
    {2, 1, 0, 0, -6766, 30824},
    {1, 0, -1, 0, -5163, -8379},
    {1, 1, 0, 0, 4987, -16675},
    {2, -1, 1, 0, 4036, -12831},
    {2, 0, 2, 0, 3994, -10445},
    {4, 0, 0, 0, 3861, -11650},
    {2, 0, -3, 0, 3665, 14403},
    {0, 1, -2, 0, -2689, -7003},
    {2, 0, -1, 2, -2602, 0},
    {2, -1, -2, 0, 2390, 10056},
    {1, 0, 1, 0, -2348, 6322},
    {2, -2, 0, 0, 2236, -9884},
    {0, 1, 2, 0, -2120, 5751},
    {0, 2, 0, 0, -2069, 0},
    {2, -2, -1, 0, 2048, -4950},
    {2, 0, 1, -2, -1773, 4130},
    {2, 0, 0, 2, -1595, 0},
    {4, -1, -1, 0, 1215, -3958},
    {0, 0, 2, 2, -1110, 0},
    {3, 0, -1, 0, -892, 3258},
    {2, 1, 1, 0, -810, 2616},
    {4, -1, -2, 0, 759, -1897},
    {0, 2, -1, 0, -713, -2117},
    {2, 2, -1, 0, -700, 2354},
    {2, 1, -2, 0, 691, 0},
    {2, -1, 0, -2, 596, 0},
    {4, 0, 1, 0, 549, -1423},
    {0, 0, 4, 0, 537, -1117},
    {4, -1, 0, 0, 520, -1571},
    {1, 0, -2, 0, -487, -1739},
    {2, 1, 0, -2, -399, 0},
    {0, 0, 2, -2, -381, -4421},
    {1, 1, 1, 0, 351, 0},
    {3, 0, -2, 0, -340, 0},
    {4, 0, -3, 0, 330, 0},
    {2, -1, 2, 0, 327, 0},
    {0, 2, 1, 0, -323, 1165},
    {1, 1, -1, 0, 299, 0},
    {2, 0, 3, 0, 294, 0},
    {2, 0, -1, -2, 0, 8752},
};

// Meeus Table 47.B, the periodic terms for the latitude (sum b).
constexpr LatitudeTerm kTable47B[] = {
    {0, 0, 0, 1, 5128122}, {0, 0, 1, 1, 280602},  {0, 0, 1, -1, 277693}, {2, 0, 0, -1, 173237},
    {2, 0, -1, 1, 55413},  {2, 0, -1, -1, 46271}, {2, 0, 0, 1, 32573},   {0, 0, 2, 1, 17198},
    {2, 0, 1, -1, 9266},   {0, 0, 2, -1, 8822},   {2, -1, 0, -1, 8216},  {2, 0, -2, -1, 4324},
    {2, 0, 1, 1, 4200},    {2, 1, 0, -1, -3359},  {2, -1, -1, 1, 2463},  {2, -1, 0, 1, 2211},
    {2, -1, -1, -1, 2065}, {0, 1, -1, -1, -1870}, {4, 0, -1, -1, 1828},  {0, 1, 0, 1, -1794},
    {0, 0, 0, 3, -1749},   {0, 1, -1, 1, -1565},  {1, 0, 0, 1, -1491},   {0, 1, 1, 1, -1475},
    {0, 1, 1, -1, -1410},  {0, 1, 0, -1, -1344},  {1, 0, 0, -1, -1335},  {0, 0, 3, 1, 1107},
    {4, 0, 0, -1, 1021},   {4, 0, -1, 1, 833},    {0, 0, 1, -3, 777},    {4, 0, -2, 1, 671},
    {2, 0, 0, -3, 607},    {2, 0, 2, -1, 596},    {2, -1, 1, -1, 491},   {2, 0, -2, 1, -451},
    {0, 0, 3, -1, 439},    {2, 0, 2, 1, 422},     {2, 0, -3, -1, 421},   {2, 1, -1, 1, -366},
    {2, 1, 0, 1, -351},    {4, 0, 0, 1, 331},     {2, -1, 1, 1, 315},    {2, -2, 0, -1, 302},
    {0, 0, 1, 3, -283},    {2, 1, 1, -1, -229},   {1, 1, 0, -1, 223},    {1, 1, 0, 1, 223},
    {0, 1, -2, -1, -220},  {2, 1, -1, -1, -220},  {1, 0, 1, 1, -185},    {2, -1, -2, -1, 181},
    {0, 1, 2, 1, -177},    {4, 0, -2, -1, 176},   {4, -1, -1, -1, 166},  {1, 0, 1, -1, -164},
    {4, 0, 1, -1, 132},    {1, 0, -1, -1, -119},  {4, -1, 0, -1, 115},   {2, -2, 0, 1, 107},
};

// A complex number e^(i x) as its cosine and sine, for the multiples of the
// four fundamental arguments.
struct Phasor {
  double cos, sin;
};

constexpr Phasor times(Phasor a, Phasor b) noexcept {
  return {a.cos * b.cos - a.sin * b.sin, a.sin * b.cos + a.cos * b.sin};
}

// e^(i k x) for k = -kMaxMultiple .. kMaxMultiple, at index k + kMaxMultiple.
constexpr int kMaxMultiple = 4;
struct Multiples {
  Phasor at[2 * kMaxMultiple + 1];
  const Phasor& operator[](int k) const noexcept { return at[k + kMaxMultiple]; }
};

Multiples multiplesOf(double radians) noexcept {
  const sun::SinCos one = sun::sinCos(radians);
  Multiples result;
  result.at[kMaxMultiple] = {1.0, 0.0};
  Phasor power{1.0, 0.0};
  for (int k = 1; k <= kMaxMultiple; ++k) {
    power = times(power, Phasor{one.cos, one.sin});
    result.at[kMaxMultiple + k] = power;
    result.at[kMaxMultiple - k] = {power.cos, -power.sin};
  }
  return result;
}

// `radians` into [0, 2 pi).
double intoTurn(double radians) noexcept {
  radians -= kTwoPi * std::floor(radians * (1.0 / kTwoPi));
  return radians < kTwoPi ? radians : 0.0;
}

}  // namespace

ApparentMoon apparentMoon(double seconds) noexcept {
  ApparentMoon moon;
  moon.earth = sun::earthOrientation(seconds);
  const double T = moon.earth.centuriesTt;

  // The fundamental arguments, eqs. 47.1 to 47.5, in degrees.
  const double meanLongitude =
      218.3164477 +
      T * (481267.88123421 + T * (-0.0015786 + T * (1.0 / 538841.0 - T / 65194000.0)));
  const double elongation =
      297.8501921 +
      T * (445267.1114034 + T * (-0.0018819 + T * (1.0 / 545868.0 - T / 113065000.0)));
  const double sunAnomaly = 357.5291092 + T * (35999.0502909 + T * (-0.0001536 + T / 24490000.0));
  const double moonAnomaly =
      134.9633964 + T * (477198.8675055 + T * (0.0087414 + T * (1.0 / 69699.0 - T / 14712000.0)));
  const double latitudeArgument =
      93.2720950 +
      T * (483202.0175233 + T * (-0.0036539 + T * (-1.0 / 3526000.0 + T / 863310000.0)));
  // The further arguments of p. 338: A1 (Venus), A2 (Jupiter), A3.
  const double a1 = 119.75 + 131.849 * T;
  const double a2 = 53.09 + 479264.290 * T;
  const double a3 = 313.45 + 481266.484 * T;
  // The decrease of the Earth's eccentricity, eq. 47.6: terms with M or -M
  // are multiplied by E, those with 2M or -2M by E^2.
  const double e = 1.0 + T * (-0.002516 - T * 0.0000074);
  const double eFactor[3] = {1.0, e, e * e};

  const Multiples d = multiplesOf(intoTurn(elongation * kRadiansPerDegree));
  const Multiples m = multiplesOf(intoTurn(sunAnomaly * kRadiansPerDegree));
  const Multiples mPrime = multiplesOf(intoTurn(moonAnomaly * kRadiansPerDegree));
  const Multiples f = multiplesOf(intoTurn(latitudeArgument * kRadiansPerDegree));

  // Every product e^(i (jD + kM)) the tables use (j 0..4, k -2..2), so
  // that each term costs two complex products, not three.
  Phasor dm[5][5];
  for (int j = 0; j < 5; ++j) {
    for (int k = -2; k <= 2; ++k) dm[j][k + 2] = times(d[j], m[k]);
  }

  double sumL = 0.0, sumR = 0.0, sumB = 0.0;
  for (const LongitudeDistanceTerm& term : kTable47A) {
    const Phasor p = times(dm[term.d][term.m + 2], times(mPrime[term.mPrime], f[term.f]));
    const double scale = eFactor[term.m < 0 ? -term.m : term.m];
    sumL += term.longitude * scale * p.sin;
    sumR += term.distance * scale * p.cos;
  }
  for (const LatitudeTerm& term : kTable47B) {
    const Phasor p = times(dm[term.d][term.m + 2], times(mPrime[term.mPrime], f[term.f]));
    sumB += term.latitude * eFactor[term.m < 0 ? -term.m : term.m] * p.sin;
  }

  // The additive terms of p. 342, in 1e-6 degree, their arguments' sines
  // from the phasors: sin(x - y) is the imaginary part of e^(ix) e^(-iy).
  const double lPrime = intoTurn(meanLongitude * kRadiansPerDegree);
  const sun::SinCos l = sun::sinCos(lPrime);
  const sun::SinCos a1Phase = sun::sinCos(intoTurn(a1 * kRadiansPerDegree));
  const Phasor lPhasor{l.cos, l.sin}, a1Phasor{a1Phase.cos, a1Phase.sin};
  sumL += 3958.0 * a1Phase.sin + 1962.0 * times(lPhasor, f[-1]).sin +
          318.0 * sun::sinCos(intoTurn(a2 * kRadiansPerDegree)).sin;
  sumB += -2235.0 * l.sin + 382.0 * sun::sinCos(intoTurn(a3 * kRadiansPerDegree)).sin +
          175.0 * times(a1Phasor, f[-1]).sin + 175.0 * times(a1Phasor, f[1]).sin +
          127.0 * times(lPhasor, mPrime[-1]).sin - 115.0 * times(lPhasor, mPrime[1]).sin;

  // Longitude, latitude and distance (p. 342), the longitude made apparent
  // with the nutation in longitude (p. 343).
  moon.longitude =
      intoTurn(lPrime + sumL * 1e-6 * kRadiansPerDegree + moon.earth.nutationInLongitude);
  moon.latitude = sumB * 1e-6 * kRadiansPerDegree;
  moon.distance = 385000.56 + sumR * 1e-3;

  // Ecliptic to equatorial on the true obliquity (eqs. 13.3 and 13.4), as
  // a vector in Earth radii.
  const sun::SinCos lambda = sun::sinCos(moon.longitude);
  const sun::SinCos beta = sun::sinCos(moon.latitude);
  const sun::SinCos& epsilon = moon.earth.obliquity;
  const double r = moon.distance * (1.0 / kEarthRadius);
  moon.x = r * beta.cos * lambda.cos;
  moon.y = r * (beta.cos * lambda.sin * epsilon.cos - beta.sin * epsilon.sin);
  moon.z = r * (beta.cos * lambda.sin * epsilon.sin + beta.sin * epsilon.cos);
  return moon;
}

}  // namespace solvane::moon
