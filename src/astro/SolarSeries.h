// The sun's apparent place by Meeus' truncated series, for the moon and the
// seasons: Meeus, Astronomical Algorithms (2nd ed., 1998), chapters 12, 22
// and 25, with the Earth's VSOP87 series of his Appendix III; the
// difference TT - UT of Espenak and Meeus, which the sun's table
// (SunTable.h, read by the sun API) folds in too; and the trigonometry the
// sun files share.
#ifndef SOLVANE_SRC_ASTRO_SOLARSERIES_H_
#define SOLVANE_SRC_ASTRO_SOLARSERIES_H_

#include <chrono>
#include <cmath>

#include "solvane/Sun.h"  // SOLVANE_FIRST_YEAR, SOLVANE_LAST_YEAR

namespace solvane::sun {

// Instants are seconds since 1970-01-01T00:00:00 UTC (Unix time), taken as
// UT: UT1 - UTC stays within 0.9 s, which moves an event by at most that.

// The first and last instants the sun API answers for: 1800-01-01T00:00:00Z
// and 2201-01-01T00:00:00Z (exclusive), the years 1800 through 2200 (those
// of SOLVANE_FIRST_YEAR and SOLVANE_LAST_YEAR, see Sun.h).
inline constexpr double kFirstSupportedSecond = static_cast<double>(
    std::chrono::sys_seconds{std::chrono::sys_days{std::chrono::year{SOLVANE_FIRST_YEAR} / 1 / 1}}
        .time_since_epoch()
        .count());
inline constexpr double kEndSupportedSecond = static_cast<double>(std::chrono::sys_seconds{
    std::chrono::sys_days{std::chrono::year{SOLVANE_LAST_YEAR + 1} / 1 / 1}}
                                                                      .time_since_epoch()
                                                                      .count());

inline bool isSupportedSecond(double seconds) noexcept {
  return seconds >= kFirstSupportedSecond && seconds < kEndSupportedSecond;
}

struct SinCos {
  double sin;
  double cos;
};

namespace detail {

// Taylor series of sin and cos on [-pi/4, pi/4], to r^13 and r^14: the
// first term left out is below 2e-14 ((pi/4)^15 / 15!).
constexpr double sinKernel(double r) noexcept {
  const double r2 = r * r;
  double p = 1.0 / 6227020800.0;  // 1/13!
  p = p * r2 - 1.0 / 39916800.0;  // 1/11!
  p = p * r2 + 1.0 / 362880.0;    // 1/9!
  p = p * r2 - 1.0 / 5040.0;      // 1/7!
  p = p * r2 + 1.0 / 120.0;       // 1/5!
  p = p * r2 - 1.0 / 6.0;         // 1/3!
  return r + r * r2 * p;
}

constexpr double cosKernel(double r) noexcept {
  const double r2 = r * r;
  double p = 1.0 / 87178291200.0;  // 1/14!
  p = p * r2 - 1.0 / 479001600.0;  // 1/12!
  p = p * r2 + 1.0 / 3628800.0;    // 1/10!
  p = p * r2 - 1.0 / 40320.0;      // 1/8!
  p = p * r2 + 1.0 / 720.0;        // 1/6!
  p = p * r2 - 1.0 / 24.0;         // 1/4!
  return 1.0 - 0.5 * r2 - r2 * r2 * p;
}

// The nearest whole number to `x`, |x| < 2^51, without a branch: adding
// and taking away 1.5 * 2^52 rounds to an integer in the default rounding
// mode.
constexpr double nearestWhole(double x) noexcept {
  constexpr double kRounder = 6755399441055744.0;  // 1.5 * 2^52
  return (x + kRounder) - kRounder;
}

}  // namespace detail

// sin and cos of `radians` to within 3e-14 for |radians| < 1e6, by
// reduction modulo pi/2 (Cody and Waite, with the two-part constant of
// fdlibm) and Taylor series on [-pi/4, pi/4]. The same on every build,
// unlike the C library's, and cheaper than two calls. Inline and without a
// branch or an integer conversion, so that a loop over many angles can be
// vectorised (sunPositions); constexpr, rounding at compile time as at run
// time.
constexpr SinCos sinCos(double radians) noexcept {
  constexpr double kHalfPiHigh = 1.57079632673412561417e+00;  // fdlibm's pi/2: 33 bits
  constexpr double kHalfPiLow = 6.07710050650619224932e-11;   // and the rest
  constexpr double kTwoOverPi = 0.6366197723675814;
  const double n = detail::nearestWhole(radians * kTwoOverPi);
  const double r = (radians - n * kHalfPiHigh) - n * kHalfPiLow;
  const double s = detail::sinKernel(r), c = detail::cosKernel(r);
  // Quadrant q = n mod 4, exactly, in [0, 3]: 0 (s, c), 1 (c, -s),
  // 2 (-s, -c), 3 (-c, s).
  const double q = n - 4.0 * detail::nearestWhole(n * 0.25 - 0.375);
  // Bitwise operators: no branch.
  const bool swap = (q == 1.0) | (q == 3.0);
  const double sinSign = q >= 2.0 ? -1.0 : 1.0;
  const double cosSign = ((q == 1.0) | (q == 2.0)) ? -1.0 : 1.0;
  return {sinSign * (swap ? c : s), cosSign * (swap ? s : c)};
}

// atan2(y, x) in radians, [-pi, pi], for finite y and x to within 1e-15 of
// the C library's and as it gives it for signed zeros and NaN: reduction of the ratio of the
// smaller to the larger magnitude to [0, tan(pi/8)] (atan t = pi/4 + atan((t - 1) / (t + 1))), then
// by the half angle (atan u = 2 atan(u / (1 + sqrt(1 + u^2)))) to [0, tan(pi/16)], where the Taylor
// series to v^21 leaves out less than 4e-18. Inline and without a branch or a call, so that a loop
// can be vectorised (sunPositions); the same on every build.
inline double arcTangent(double y, double x) noexcept {
  constexpr double kPi = 3.141592653589793;
  constexpr double kHalfPi = 1.5707963267948966;
  constexpr double kQuarterPi = 0.7853981633974483;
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

// TT - UT in seconds at the decimal `year`: the polynomial expressions of
// Espenak and Meeus (NASA eclipse web site, "Polynomial expressions for
// Delta T"), 1800 to 2200.
double deltaT(double year) noexcept;

// The sun's apparent direction at one instant: a unit vector on the true
// equator and equinox of date (x to the equinox, z to the north celestial
// pole), with the apparent sidereal time at Greenwich.
struct ApparentSun {
  double x, y, z;
  double siderealTime;  // radians, [0, 2 pi)
  double longitude;     // apparent ecliptic longitude of date, radians, not reduced
  double distance;      // au
};

// The Earth's orientation at one instant, shared by the sun and the moon:
// the time in Julian centuries of TT from J2000.0 (eq. 22.1), nutation
// (ch. 22, the four main terms: 0.5" in longitude, 0.1" in obliquity), the
// true obliquity and the apparent sidereal time at Greenwich (ch. 12).
struct EarthOrientation {
  double centuriesTt;
  double nutationInLongitude;  // radians
  SinCos obliquity;            // of the true equator of date
  double siderealTime;         // radians, [0, 2 pi)
};

// The Earth's orientation at `seconds` (a supported instant).
EarthOrientation earthOrientation(double seconds) noexcept;

// The sun at `seconds` (a supported instant): geocentric, with nutation and
// aberration, accurate to about 2 arcseconds in 1800-2200.
ApparentSun apparentSun(double seconds) noexcept;

// Julian centuries of TT from J2000.0 at `seconds` (eq. 22.1, TT - UT by
// deltaT): earthOrientation(seconds).centuriesTt alone.
double centuriesTt(double seconds) noexcept;

// The sun's geocentric ecliptic longitude of date with aberration, without
// the nutation (radians, not reduced), and its distance (au), at
// `centuriesTt`: apparentSun's, for the elongation of the moon, in which the
// nutation cancels.
struct EclipticSun {
  double longitude;
  double distance;
};

EclipticSun eclipticSun(double centuriesTt) noexcept;

// apparentSun(seconds).longitude alone, the same bits, without the sidereal
// time and the direction: what the equinoxes and solstices need.
double apparentSunLongitude(double seconds) noexcept;

// Sidereal rate of the Earth's rotation, radians per second of UT (Meeus
// eq. 12.4: 360.98564736629 degrees per day).
inline constexpr double kSiderealRate = 360.98564736629 / 86400.0 * 0.017453292519943295;

// The sun's equatorial horizontal parallax at 1 au, radians (Meeus ch. 40:
// 8.794 arcseconds); the topocentric elevation is lower by this times cos h.
inline constexpr double kSolarParallax = 8.794 / 3600.0 * 0.017453292519943295;

}  // namespace solvane::sun

#endif  // SOLVANE_SRC_ASTRO_SOLARSERIES_H_
