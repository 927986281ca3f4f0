// The sun seen from a site (astro/Sight.h): the elevations asked for as
// sines of the geocentric elevation, the sun's direction from its table in
// the site's meridian frame.
#ifndef SOLVANE_SRC_ASTRO_SUNSIGHT_H_
#define SOLVANE_SRC_ASTRO_SUNSIGHT_H_

#include <algorithm>
#include <cmath>
#include <iterator>

#include "astro/Sight.h"
#include "astro/SolarSeries.h"
#include "astro/SunTable.h"
#include "astro/Units.h"
#include "solvane/Sun.h"

namespace solvane::sun {

using astro::Sight;
using astro::sightOf;
using astro::Site;
using astro::siteOf;

// The sine of the geocentric elevation h at which the topocentric elevation
// is `degrees` (h0): the root of h - p cos h = h0, the inverse of
// topocentricDegrees. Two fixed-point steps give h = h0 + d with
// d = p cos h0 - p^2 sin h0 cos h0, to within p^3 (1e-13); then
// sin h = sin h0 (1 - d^2 / 2) + cos h0 d, to within d^3 / 6. Exact to the
// last few bits, as a crossing near polar day, where the elevation changes
// slowly, moves by seconds for each 1e-9 of error here.
constexpr double targetSineOf(double degrees) noexcept {
  const astro::SinCos h0 = astro::sinCos(degrees * astro::kRadiansPerDegree);
  constexpr double p = sun::kSolarParallax;
  const double d = p * h0.cos - p * p * h0.sin * h0.cos;
  return h0.sin * (1.0 - 0.5 * d * d) + h0.cos * d;
}

// The named elevations' are worked out where the library is compiled, by
// the same arithmetic, rounded alike.
inline double targetSine(double degrees) noexcept {
  static constexpr double kNamed[] = {kSunriseElevation,          kCivilTwilightElevation,
                                      kNauticalTwilightElevation, kAstronomicalTwilightElevation,
                                      kGoldenHourElevation,       kBlueHourElevation};
  static constexpr double kNamedTargets[] = {targetSineOf(kNamed[0]), targetSineOf(kNamed[1]),
                                             targetSineOf(kNamed[2]), targetSineOf(kNamed[3]),
                                             targetSineOf(kNamed[4]), targetSineOf(kNamed[5])};
  for (std::size_t i = 0; i < std::size(kNamed); ++i) {
    if (degrees == kNamed[i]) return kNamedTargets[i];
  }
  return targetSineOf(degrees);
}

// Topocentric elevation in degrees from the sine of the geocentric one: h
// = atan2(sin h, cos h), lowered by the parallax p cos h. Without a call or
// a branch (sunPositions vectorises it).
inline double topocentricDegrees(double sinElevation) noexcept {
  const double clamped = std::clamp(sinElevation, -1.0, 1.0);
  const double cosElevation = std::sqrt(1.0 - clamped * clamped);
  const double h = astro::arcTangent(clamped, cosElevation);
  return (h - sun::kSolarParallax * cosElevation) * astro::kDegreesPerRadian;
}

// The sun from the precomputed ephemeris (SunTable.h) as a direction in
// the frame of its own hour circle: x toward where that circle meets the
// equator (cos declination), y = 0, z toward the north pole (sin
// declination); with its Greenwich hour angle, which turns it into a
// site's meridian frame (sightOf, Track).
struct HourCirclePlace {
  double x, y, z;
  double hourAngle;  // radians, Greenwich, not reduced
};

// The same with its rates, per second of UT: a node of a Track.
struct HourCircleMotion {
  HourCirclePlace at;
  double dx, dy, dz;     // the direction's rate, per second
  double hourAngleRate;  // radians per second
};

inline HourCirclePlace placeAt(double seconds) noexcept {
  const sun::TablePlace p = sun::tablePlace(seconds);
  return HourCirclePlace{p.cosDeclination, 0.0, p.sinDeclination, p.hourAngle};
}

inline HourCircleMotion motionAt(double seconds) noexcept {
  const sun::TableMotion m = sun::tableMotion(seconds);
  HourCircleMotion motion{};
  motion.at = HourCirclePlace{m.at.cosDeclination, 0.0, m.at.sinDeclination, m.at.hourAngle};
  motion.dz = m.sinDeclinationRate;
  motion.dx = -m.at.sinDeclination * m.sinDeclinationRate / m.at.cosDeclination;
  motion.dy = 0.0;
  motion.hourAngleRate = m.hourAngleRate;
  return motion;
}

// The sine of the geocentric elevation at `t` from the ephemeris itself.
inline double exactSinElevation(const Site& site, double t) noexcept {
  const HourCirclePlace exact = placeAt(t);
  return sightOf(site, exact.x, exact.y, exact.z, exact.hourAngle + site.longitude).sinElevation;
}

inline bool isUsableElevation(double elevation) noexcept { return std::isfinite(elevation); }

}  // namespace solvane::sun

#endif  // SOLVANE_SRC_ASTRO_SUNSIGHT_H_
