// Two doubles side by side, for the series that the moon and the seasons
// sum: a phasor e^(i x) as (cos x, sin x), or two sums, or two terms.
#ifndef SOLVANE_SRC_ASTRO_PAIR_H_
#define SOLVANE_SRC_ASTRO_PAIR_H_

namespace solvane::astro {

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

// e^(i a) and e^(i b) at once, as sun::sinCos gives them one by one (to
// 3e-14 for |x| < 1e6): reduction modulo pi/2 by fdlibm's two-part
// constant, sun::detail's Taylor series on [-pi/4, pi/4] on both lanes, then
// each turned by its quadrant, e^(i (r + q pi/2)) = e^(i r) i^q, with
// products by 0 and +-1, which are exact.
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
  constexpr double kHalfPiHigh = 1.57079632673412561417e+00;  // fdlibm's pi/2: 33 bits
  constexpr double kHalfPiLow = 6.07710050650619224932e-11;   // and the rest
  constexpr double kTwoOverPi = 0.6366197723675814;
  constexpr double kRounder = 6755399441055744.0;  // 1.5 * 2^52: rounds to a whole number
  const Pair x{a, b};
  const Pair n = (x * splat(kTwoOverPi) + splat(kRounder)) - splat(kRounder);
  const Pair r = (x - n * splat(kHalfPiHigh)) - n * splat(kHalfPiLow);
  const Pair r2 = r * r;
  Pair ps = splat(1.0 / 6227020800.0);  // sun::detail::sinKernel's
  ps = ps * r2 - splat(1.0 / 39916800.0);
  ps = ps * r2 + splat(1.0 / 362880.0);
  ps = ps * r2 - splat(1.0 / 5040.0);
  ps = ps * r2 + splat(1.0 / 120.0);
  ps = ps * r2 - splat(1.0 / 6.0);
  const Pair sine = r + r * r2 * ps;
  Pair pc = splat(1.0 / 87178291200.0);  // and cosKernel's
  pc = pc * r2 - splat(1.0 / 479001600.0);
  pc = pc * r2 + splat(1.0 / 3628800.0);
  pc = pc * r2 - splat(1.0 / 40320.0);
  pc = pc * r2 + splat(1.0 / 720.0);
  pc = pc * r2 - splat(1.0 / 24.0);
  const Pair cosine = splat(1.0) - splat(0.5) * r2 - r2 * r2 * pc;
  return {turnedByQuadrant(cosine[0], sine[0], n[0]), turnedByQuadrant(cosine[1], sine[1], n[1])};
}

}  // namespace solvane::astro

#endif  // SOLVANE_SRC_ASTRO_PAIR_H_
