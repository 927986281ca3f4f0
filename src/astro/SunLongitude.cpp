// The terms of Meeus, Astronomical Algorithms (2nd ed., 1998), Appendix III,
// Earth, L0 and L1, that SolarSeries's series leaves out: A cos(B + C tau),
// A in 1e-8 rad, tau in Julian millennia of TT from J2000.0 (ch. 32).
#include "astro/SunLongitude.h"

#include "astro/Maths.h"

namespace solvane::sun {

namespace {

constexpr double kVsopUnit = 1e-8;  // radians

struct Term {
  double amplitude, phase, frequency;
};

// L0 below 750e-8 rad, except the harmonic 505 cos(4.583 + 18849.228 tau)
// that SolarSeries keeps.
constexpr Term kL0[] = {
    {492, 4.205, 775.523},  {357, 2.920, 0.067},     {317, 5.849, 11790.629},
    {284, 1.899, 796.298},  {271, 0.315, 10977.079}, {243, 0.345, 5486.778},
    {206, 4.806, 2544.314}, {205, 1.869, 5573.143},  {202, 2.458, 6069.777},
    {156, 0.833, 213.299},  {132, 3.411, 2942.463},  {126, 1.083, 20.775},
    {115, 0.645, 0.980},    {103, 0.636, 4694.003},  {102, 0.976, 15720.839},
    {102, 4.267, 7.114},    {99, 6.21, 2146.17},     {98, 0.68, 155.42},
    {86, 5.98, 161000.69},  {85, 1.30, 6275.96},     {85, 3.67, 71430.70},
    {80, 1.81, 17260.15},   {79, 3.04, 12036.46},    {75, 1.76, 5088.63},
    {74, 3.50, 3154.69},    {74, 4.68, 801.82},      {70, 0.83, 9437.76},
    {62, 3.98, 8827.39},    {61, 1.82, 7084.90},     {57, 2.78, 6286.60},
    {56, 4.39, 14143.50},   {56, 3.47, 6279.55},     {52, 0.19, 12139.55},
    {52, 1.33, 1748.02},    {51, 0.28, 5856.48},     {49, 0.49, 1194.45},
    {41, 5.37, 8429.24},    {41, 2.40, 19651.05},    {39, 6.17, 10447.39},
    {37, 6.04, 10213.29},   {37, 2.57, 1059.38},     {36, 1.71, 2352.87},
    {36, 1.78, 6812.77},    {33, 0.59, 17789.85},    {30, 0.44, 83996.85},
    {30, 2.74, 1349.87},    {25, 3.16, 4690.48},
};

// L1 from its fourth term down to 30e-8 rad (times tau, at most 0.2 here).
constexpr Term kL1[] = {
    {425, 1.590, 3.523}, {119, 5.796, 26.298}, {109, 2.966, 1577.344}, {93, 2.59, 18849.23},
    {72, 1.14, 529.69},  {68, 1.87, 398.15},   {67, 4.41, 5507.55},    {59, 2.89, 5223.69},
    {56, 2.17, 155.42},  {45, 0.40, 796.30},   {36, 0.47, 775.52},
};

// cos x to 1e-4 (Taylor's series on [-pi, pi] to x^12), for two terms at
// once: on terms of at most 492e-8 rad that is below 0.0001".
inline astro::Pair roughCos(astro::Pair x) noexcept {
  const astro::Pair r = astro::withinHalfTurn(x);
  return astro::cosSeries<12>(r * r);
}

// The terms two by two on the lanes; an odd last term beside a zero.
template <int N>
double series(const Term (&terms)[N], double tau) noexcept {
  astro::Pair sum = astro::splat(0.0);
  const astro::Pair t = astro::splat(tau);
  for (int k = 0; k + 1 < N; k += 2) {
    const Term &a = terms[k], &b = terms[k + 1];
    sum += astro::pairOf(a.amplitude, b.amplitude) *
           roughCos(astro::pairOf(a.phase, b.phase) + astro::pairOf(a.frequency, b.frequency) * t);
  }
  if constexpr (N % 2 == 1) {
    const Term& last = terms[N - 1];
    sum += astro::pairOf(last.amplitude, 0.0) *
           roughCos(astro::splat(last.phase) + astro::splat(last.frequency) * t);
  }
  return sum[0] + sum[1];
}

}  // namespace

double longitudeTruncation(double centuriesTt) noexcept {
  const double tau = centuriesTt * 0.1;  // eq. 32.1
  return (series(kL0, tau) + tau * series(kL1, tau)) * kVsopUnit;
}

}  // namespace solvane::sun
