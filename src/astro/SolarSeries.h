// The sun's apparent place by Meeus' truncated series, for the moon and the
// seasons: Meeus, Astronomical Algorithms (2nd ed., 1998), chapters 12, 22
// and 25, with the Earth's VSOP87 series of his Appendix III; the
// difference TT - UT of Espenak and Meeus, which the sun's table
// (SunTable.h, read by the sun API) folds in too. The arithmetic is
// astro/Maths.h's.
#ifndef SOLVANE_SRC_ASTRO_SOLARSERIES_H_
#define SOLVANE_SRC_ASTRO_SOLARSERIES_H_

#include <chrono>

#include "astro/Maths.h"
#include "solvane/Instant.h"  // SOLVANE_FIRST_YEAR, SOLVANE_LAST_YEAR

namespace solvane::sun {

// Instants are seconds since 1970-01-01T00:00:00 UTC (Unix time), taken as
// UT: UT1 - UTC stays within 0.9 s, which moves an event by at most that.

// The first and last instants the sun API answers for: 1800-01-01T00:00:00Z
// and 2201-01-01T00:00:00Z (exclusive), the years 1800 through 2200 (those
// of SOLVANE_FIRST_YEAR and SOLVANE_LAST_YEAR, see Instant.h).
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

// TT - UT in seconds at the decimal `year`: the polynomial expressions of
// Espenak and Meeus (NASA eclipse web site, "Polynomial expressions for
// Delta T"), 1800 to 2200.
double deltaT(double year) noexcept;

// The Earth's orientation at one instant, shared by the sun and the moon:
// the time in Julian centuries of TT from J2000.0 (eq. 22.1), nutation
// (ch. 22, the four main terms: 0.5" in longitude, 0.1" in obliquity), the
// true obliquity and the apparent sidereal time at Greenwich (ch. 12).
struct EarthOrientation {
  double centuriesTt;
  double nutationInLongitude;  // radians
  astro::SinCos obliquity;     // of the true equator of date
  double siderealTime;         // radians, [0, 2 pi)
};

// The Earth's orientation at `seconds` (a supported instant).
EarthOrientation earthOrientation(double seconds) noexcept;

// Julian centuries of TT from J2000.0 at `seconds` (eq. 22.1, TT - UT by
// deltaT): earthOrientation(seconds).centuriesTt alone.
double centuriesTt(double seconds) noexcept;

// The sun's geocentric ecliptic longitude of date with aberration, without
// the nutation (radians, not reduced), and its distance (au), at
// `centuriesTt`: for the elongation of the moon, in which the nutation
// cancels.
struct EclipticSun {
  double longitude;
  double distance;
};

EclipticSun eclipticSun(double centuriesTt) noexcept;

// Sidereal rate of the Earth's rotation, radians per second of UT (Meeus
// eq. 12.4: 360.98564736629 degrees per day).
inline constexpr double kSiderealRate = 360.98564736629 / 86400.0 * astro::kRadiansPerDegree;

// How far an angle that turns at about the sidereal rate (a sidereal time,
// the sun's hour angle, which falls behind it by a degree a day) gains on
// that rate from `first` to `last`, `span` seconds later: the whole turns
// at the sidereal rate taken away, radians in [-pi, pi]. Both tracks of the
// sun and the moon interpolate the angle between their end nodes by it.
inline double siderealDrift(double first, double last, double span) noexcept {
  return astro::withinHalfTurn(last - first - kSiderealRate * span);
}

// The sun's equatorial horizontal parallax at 1 au, radians (Meeus ch. 40:
// 8.794 arcseconds); the topocentric elevation is lower by this times cos h.
inline constexpr double kSolarParallax = 8.794 / 3600.0 * astro::kRadiansPerDegree;

}  // namespace solvane::sun

#endif  // SOLVANE_SRC_ASTRO_SOLARSERIES_H_
