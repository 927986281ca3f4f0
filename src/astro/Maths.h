// The arithmetic the sun and the moon share, written once: pi and the
// degree; whole numbers and whole turns taken away (the 1.5 * 2^52
// rounding, withinHalfTurn, intoRange); the Taylor kernels of sin and cos,
// on one double or on both lanes of a Pair; sinCos, the phasors and the
// inverse functions built on them; Clenshaw's recurrence for sums of
// Chebyshev polynomials. Every file that includes it is built with
// -ffp-contract=off, so that every build rounds alike, and none of it calls
// the C library's trigonometry, whose last bits differ between libraries.
#ifndef SOLVANE_SRC_ASTRO_MATHS_H_
#define SOLVANE_SRC_ASTRO_MATHS_H_

#include <cmath>
#include <limits>

namespace solvane::astro {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kQuarterPi = 0.7853981633974483;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kRadiansPerDegree = 0.017453292519943295;     // pi / 180
constexpr double kDegreesPerRadian = 57.29577951308232;        // 180 / pi
constexpr double kRadiansPerArcsecond = 4.84813681109536e-06;  // pi / 648000
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Two doubles side by side, for the series that the moon and the seasons
// sum: a phasor e^(i x) as (cos x, sin x), or two sums, or two terms.
// GCC's and clang's vector extension, so that each product and sum is one
// instruction on both lanes, at any optimisation level; a plain pair
// elsewhere. Lane by lane, so that a build rounds as the scalar code would.
#if defined(__GNUC__)
typedef double Pair __attribute__((vector_size(16)));
#else
struct Pair {
  double lane[2];
  constexpr double operator[](int i) const noexcept { return lane[i]; }
  friend constexpr Pair operator*(Pair a, Pair b) noexcept {
    return {{a.lane[0] * b.lane[0], a.lane[1] * b.lane[1]}};
  }
  friend constexpr Pair operator+(Pair a, Pair b) noexcept {
    return {{a.lane[0] + b.lane[0], a.lane[1] + b.lane[1]}};
  }
  friend constexpr Pair operator-(Pair a, Pair b) noexcept {
    return {{a.lane[0] - b.lane[0], a.lane[1] - b.lane[1]}};
  }
  constexpr Pair& operator+=(Pair b) noexcept { return *this = *this + b; }
};
#endif

inline Pair pairOf(double a, double b) noexcept { return Pair{a, b}; }
inline Pair splat(double x) noexcept { return Pair{x, x}; }
inline Pair conjugate(Pair p) noexcept { return Pair{p[0], -p[1]}; }
inline Pair swapped(Pair p) noexcept { return Pair{p[1], p[0]}; }
// The complex product of two phasors.
inline Pair times(Pair a, Pair b) noexcept {
  return Pair{a[0] * b[0] - a[1] * b[1], a[1] * b[0] + a[0] * b[1]};
}

// A constant on every lane of T (a double, or a Pair).
template <class T>
constexpr T lanes(double x) noexcept {
  if constexpr (std::numeric_limits<T>::is_specialized) {
    return x;
  } else {
    return T{x, x};
  }
}

// The nearest whole number to `x`, |x| < 2^51, without a branch or an
// integer conversion: adding and taking away 1.5 * 2^52 rounds to an
// integer in the default rounding mode (ties to even). On each lane of a
// Pair alike.
template <class T>
constexpr T nearestWhole(T x) noexcept {
  constexpr double kRounder = 6755399441055744.0;  // 1.5 * 2^52
  return (x + lanes<T>(kRounder)) - lanes<T>(kRounder);
}

// `radians` less whole turns, into [-pi, pi], without the C library's
// remainder (exact, and slow): one rounding, good to 1e-15 for the angles of
// a few turns met here (2.4e-16 radians a turn, the rounding of 2 pi).
template <class T>
constexpr T withinHalfTurn(T radians) noexcept {
  const T turns = nearestWhole(radians * lanes<T>(1.0 / kTwoPi));
  return radians - turns * lanes<T>(kTwoPi);
}

// `value` less whole multiples of `period`, into [0, period).
inline double intoRange(double value, double period) noexcept {
  value -= period * std::floor(value * (1.0 / period));
  return value < period ? value : 0.0;
}

// `radians` less whole turns, into [0, 2 pi).
inline double withinTurn(double radians) noexcept {
  double reduced = withinHalfTurn(radians);
  if (reduced < 0.0) reduced += kTwoPi;
  return reduced < kTwoPi ? reduced : 0.0;
}

struct SinCos {
  double sin;
  double cos;
};

namespace detail {

// n!, exact in a double up to 18!.
constexpr double factorial(int n) noexcept {
  double f = 1.0;
  for (int k = 2; k <= n; ++k) f *= k;
  return f;
}

}  // namespace detail

// The Taylor coefficient (-1)^(n/2) / n! of r^n in sin (n odd) or cos (n
// even).
template <int n>
inline constexpr double kTaylorCoefficient = ((n / 2) % 2 == 0 ? 1.0 : -1.0) *
                                             (1.0 / detail::factorial(n));

// Horner's rule in r^2 on the Taylor coefficients of r^n, n = kTop, kTop -
// 2, ..., kBottom, each times kSign: the highest first, the sum at
// kBottom's power of r taken as r^0.
template <int kTop, int kBottom, int kSign = 1, class T>
constexpr T taylorTail(T r2) noexcept {
  static_assert(kTop >= kBottom && (kTop - kBottom) % 2 == 0 && kTop <= 18);
  constexpr double kLast = kSign * kTaylorCoefficient<kBottom>;
  if constexpr (kTop == kBottom) {
    return lanes<T>(kLast);
  } else {
    return taylorTail<kTop, kBottom + 2, kSign>(r2) * r2 + lanes<T>(kLast);
  }
}

// The kernels of sinCos, on [-pi/4, pi/4]: Taylor series of sin and cos to
// r^13 and r^14, the first term left out below 2e-14 ((pi/4)^15 / 15!).
template <class T>
constexpr T sinKernel(T r) noexcept {
  const T r2 = r * r;
  return r + r * r2 * taylorTail<13, 3>(r2);
}

template <class T>
constexpr T cosKernel(T r) noexcept {
  const T r2 = r * r;
  return lanes<T>(1.0) - lanes<T>(0.5) * r2 - r2 * r2 * taylorTail<14, 4, -1>(r2);
}

// The short series for the terms of a few arcseconds (planetary
// perturbations, nutation), whose arguments fall anywhere in a turn and
// need no more than a few digits: cos r and sin(r) / r on [-pi, pi] from
// r^2, to r^kTop. No branch; continuous where the argument wraps from pi to
// -pi. The error is below pi^(kTop + 2) / (kTop + 2)!: 2e-7 to r^16, 1e-4
// to r^12.
template <int kTop, class T>
constexpr T cosSeries(T r2) noexcept {
  static_assert(kTop % 2 == 0);
  return lanes<T>(1.0) + r2 * taylorTail<kTop, 2>(r2);
}

template <int kTop, class T>
constexpr T sinSeriesOverAngle(T r2) noexcept {
  static_assert(kTop % 2 == 1);
  return lanes<T>(1.0) + r2 * taylorTail<kTop, 3>(r2);
}

// fdlibm's pi/2 in two parts: 33 bits, and the rest (Cody and Waite's
// reduction).
constexpr double kHalfPiHigh = 1.57079632673412561417e+00;
constexpr double kHalfPiLow = 6.07710050650619224932e-11;

// sin and cos of `radians` to within 3e-14 for |radians| < 1e6, by
// reduction modulo pi/2 (Cody and Waite, with the two-part constant of
// fdlibm) and the kernels on [-pi/4, pi/4]. The same on every build,
// unlike the C library's, and cheaper than two calls. Inline and without a
// branch or an integer conversion, so that a loop over many angles can be
// vectorised (sunPositions); constexpr, rounding at compile time as at run
// time.
constexpr SinCos sinCos(double radians) noexcept {
  constexpr double kTwoOverPi = 0.6366197723675814;
  const double n = nearestWhole(radians * kTwoOverPi);
  const double r = (radians - n * kHalfPiHigh) - n * kHalfPiLow;
  const double s = sinKernel(r), c = cosKernel(r);
  // Quadrant q = n mod 4, exactly, in [0, 3]: 0 (s, c), 1 (c, -s),
  // 2 (-s, -c), 3 (-c, s).
  const double q = n - 4.0 * nearestWhole(n * 0.25 - 0.375);
  // Bitwise operators: no branch.
  const bool swap = (q == 1.0) | (q == 3.0);
  const double sinSign = q >= 2.0 ? -1.0 : 1.0;
  const double cosSign = ((q == 1.0) | (q == 2.0)) ? -1.0 : 1.0;
  return {sinSign * (swap ? c : s), cosSign * (swap ? s : c)};
}

// e^(i a) and e^(i b) at once, as sinCos gives them one by one (to 3e-14
// for |x| < 1e6): the same reduction and kernels on both lanes, then each
// turned by its quadrant, e^(i (r + q pi/2)) = e^(i r) i^q, with products
// by 0 and +-1, which are exact.
struct TwoPhasors {
  Pair first, second;
};

inline Pair turnedByQuadrant(double c, double s, double n) noexcept {
  // n mod 4 from the integer, two's complement: -1 & 3 is 3.
  const int q = static_cast<int>(static_cast<long long>(n) & 3);
  static constexpr double kStraight[4][2] = {{1, 1}, {0, 0}, {-1, -1}, {0, 0}};
  static constexpr double kSwapped[4][2] = {{0, 0}, {-1, 1}, {0, 0}, {1, -1}};
  return Pair{c, s} * Pair{kStraight[q][0], kStraight[q][1]} +
         Pair{s, c} * Pair{kSwapped[q][0], kSwapped[q][1]};
}

inline TwoPhasors phasorsOf(double a, double b) noexcept {
  constexpr double kTwoOverPi = 0.6366197723675814;
  const Pair x{a, b};
  const Pair n = nearestWhole(x * splat(kTwoOverPi));
  const Pair r = (x - n * splat(kHalfPiHigh)) - n * splat(kHalfPiLow);
  const Pair sine = sinKernel(r), cosine = cosKernel(r);
  return {turnedByQuadrant(cosine[0], sine[0], n[0]), turnedByQuadrant(cosine[1], sine[1], n[1])};
}

// e^(i theta) alone, one lane of phasorsOf.
inline Pair phasorOf(double radians) noexcept { return phasorsOf(radians, 0.0).first; }

// atan2(y, x) in radians, [-pi, pi], for finite y and x to within 1e-15 of
// the C library's and as it gives it for signed zeros and NaN: reduction of
// the ratio of the smaller to the larger magnitude to [0, tan(pi/8)] (atan
// t = pi/4 + atan((t - 1) / (t + 1))), then by the half angle (atan u = 2
// atan(u / (1 + sqrt(1 + u^2)))) to [0, tan(pi/16)], where the Taylor
// series to v^21 leaves out less than 4e-18. Inline and without a branch or
// a call, so that a loop can be vectorised (sunPositions); the same on
// every build.
inline double arcTangent(double y, double x) noexcept {
  constexpr double kTanEighthPi = 0.41421356237309503;
  const double ax = std::fabs(x), ay = std::fabs(y);
  const bool steep = ay > ax;
  const double smaller = steep ? ax : ay, larger = steep ? ay : ax;
  // 0 / 0 is 0 here; a NaN stays NaN.
  const double t = larger == 0.0 ? smaller : smaller / larger;
  const bool far = t > kTanEighthPi;
  const double u = far ? (t - 1.0) / (t + 1.0) : t;
  const double v = u / (1.0 + std::sqrt(1.0 + u * u));
  const double v2 = v * v;
  double p = 1.0 / 21.0;
  p = p * v2 - 1.0 / 19.0;
  p = p * v2 + 1.0 / 17.0;
  p = p * v2 - 1.0 / 15.0;
  p = p * v2 + 1.0 / 13.0;
  p = p * v2 - 1.0 / 11.0;
  p = p * v2 + 1.0 / 9.0;
  p = p * v2 - 1.0 / 7.0;
  p = p * v2 + 1.0 / 5.0;
  p = p * v2 - 1.0 / 3.0;
  double a = 2.0 * (v + v * v2 * p) + (far ? kQuarterPi : 0.0);
  a = steep ? kHalfPi - a : a;
  // The signs by copysign, which vectorises where signbit does not.
  a = std::copysign(1.0, x) < 0.0 ? kPi - a : a;
  return std::copysign(a, y);
}

// asin s, [-pi/2, pi/2], as atan2(s, sqrt((1 - s)(1 + s))), as arcCosine.
inline double arcSine(double s) noexcept { return arcTangent(s, std::sqrt((1.0 - s) * (1.0 + s))); }

// acos c, [0, pi], as atan2(sqrt((1 - c)(1 + c)), c): within 1e-15 for c
// in [-1, 1], and cheaper than the C library's.
inline double arcCosine(double c) noexcept {
  return arcTangent(std::sqrt((1.0 - c) * (1.0 + c)), c);
}

// Clenshaw's recurrence (Numerical Recipes, 3rd ed., section 5.4.2) for
// kLanes sums of Chebyshev polynomials at once, sum_k c(lane, k) T_k(x)
// over k < kTerms, x in [-1, 1]: b_k = 2x b_{k+1} - b_{k+2} + c_k, the sum
// x b_1 - b_2 + c_0. `c(lane, k)` gives a coefficient (as a double).
template <int kTerms, int kLanes, class Coefficient>
inline void chebyshevSums(double x, const Coefficient& c, double (&sum)[kLanes]) noexcept {
  const double twiceX = 2.0 * x;
  double b1[kLanes] = {}, b2[kLanes] = {};
#pragma GCC unroll 16
  for (int k = kTerms - 1; k >= 1; --k) {
    for (int lane = 0; lane < kLanes; ++lane) {
      const double b0 = twiceX * b1[lane] - b2[lane] + c(lane, k);
      b2[lane] = b1[lane];
      b1[lane] = b0;
    }
  }
  for (int lane = 0; lane < kLanes; ++lane) sum[lane] = x * b1[lane] - b2[lane] + c(lane, 0);
}

// The same sums with their slopes d/dx, from the recurrence differentiated:
// b'_k = 2 b_{k+1} + 2x b'_{k+1} - b'_{k+2}, the slope b_1 + x b'_1 - b'_2.
template <int kTerms, int kLanes, class Coefficient>
inline void chebyshevSumsAndSlopes(double x, const Coefficient& c, double (&sum)[kLanes],
                                   double (&slope)[kLanes]) noexcept {
  const double twiceX = 2.0 * x;
  double b1[kLanes] = {}, b2[kLanes] = {}, d1[kLanes] = {}, d2[kLanes] = {};
#pragma GCC unroll 16
  for (int k = kTerms - 1; k >= 1; --k) {
    for (int lane = 0; lane < kLanes; ++lane) {
      const double d0 = 2.0 * b1[lane] + twiceX * d1[lane] - d2[lane];
      const double b0 = twiceX * b1[lane] - b2[lane] + c(lane, k);
      d2[lane] = d1[lane];
      d1[lane] = d0;
      b2[lane] = b1[lane];
      b1[lane] = b0;
    }
  }
  for (int lane = 0; lane < kLanes; ++lane) {
    sum[lane] = x * b1[lane] - b2[lane] + c(lane, 0);
    slope[lane] = b1[lane] + x * d1[lane] - d2[lane];
  }
}

}  // namespace solvane::astro

#endif  // SOLVANE_SRC_ASTRO_MATHS_H_
