// The moon's apparent geocentric place for the moon API: Meeus,
// Astronomical Algorithms (2nd ed., 1998), chapter 47 with its full
// Tables 47.A and 47.B, the Earth's orientation from SolarSeries.
#ifndef SOLVANE_SRC_ASTRO_LUNARSERIES_H_
#define SOLVANE_SRC_ASTRO_LUNARSERIES_H_

#include "astro/SolarSeries.h"

namespace solvane::moon {

// The Earth's equatorial radius of Meeus ch. 11 (the IAU 1976 ellipsoid),
// km, and its polar radius over it (b / a).
inline constexpr double kEarthRadius = 6378.14;  // km
inline constexpr double kEarthPolarRatio = 0.99664719;

// The moon's mean radius, km (IAU); its topocentric semidiameter is
// asin(kMoonRadius / distance).
inline constexpr double kMoonRadius = 1737.4;  // km

// The moon's apparent place at one instant (seconds since the Unix epoch,
// taken as UT; a supported instant).
struct ApparentMoon {
  // Geocentric position on the true equator and equinox of date, in Earth
  // equatorial radii (x to the equinox, z to the north celestial pole).
  double x, y, z;
  double distance;   // km, between the centres of the Earth and the moon
  double longitude;  // apparent ecliptic longitude of date, radians, [0, 2 pi)
  double latitude;   // ecliptic latitude, radians
  sun::EarthOrientation earth;
};

ApparentMoon apparentMoon(double seconds) noexcept;

// The same with the Earth's orientation given (its centuriesTt the
// instant's).
ApparentMoon apparentMoon(const sun::EarthOrientation& earth) noexcept;

// The moon's geocentric ecliptic place of date without the nutation, at
// `centuriesTt` (Julian centuries of TT from J2000.0, |T| <= 2): what the
// elongation from the sun needs, in which the nutation cancels.
struct EclipticMoon {
  double longitude;  // radians, within 0.2 of [0, 2 pi)
  double latitude;   // radians
  double distance;   // km
};

EclipticMoon eclipticMoon(double centuriesTt) noexcept;

// The moon's elongation from the sun in longitude by the largest terms of
// the two series, for first guesses: `angle` (radians, not reduced: it
// grows without a jump) within 0.06 degree of eclipticMoon's less
// eclipticSun's, and its rate (radians per second), at `centuriesTt`.
struct ElongationEstimate {
  double angle, rate;
};

ElongationEstimate elongationEstimate(double centuriesTt) noexcept;

}  // namespace solvane::moon

#endif  // SOLVANE_SRC_ASTRO_LUNARSERIES_H_
