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

}  // namespace solvane::astro

#endif  // SOLVANE_SRC_ASTRO_PAIR_H_
