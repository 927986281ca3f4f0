#ifndef SOLVANE_SRC_ASTRO_SUNPOSITION_H_
#define SOLVANE_SRC_ASTRO_SUNPOSITION_H_

#include "astro/SunSight.h"

namespace solvane::sun {

// sunPosition's arithmetic in two parts, shared by sunPositions so that
// both give the same bits: the terms, without a branch or a call, so that a
// loop over many instants can be vectorised; then the angles.
struct PositionTerms {
  double sinElevation;        // geocentric
  double azimuthY, azimuthX;  // of atan2, Meeus eq. 13.5 turned by 180 degrees
};

inline PositionTerms positionTerms(const Site& site, const sun::TablePlace& sun) noexcept {
  // The local hour angle H and the elevation, sin h = sin phi sin delta +
  // cos phi cos delta cos H (Meeus eq. 13.6).
  const astro::SinCos hourAngle = astro::sinCos(sun.hourAngle + site.longitude);
  const double cosHourAngle = sun.cosDeclination * hourAngle.cos;
  const double sinHourAngle = sun.cosDeclination * hourAngle.sin;
  return PositionTerms{site.sinLatitude * sun.sinDeclination + site.cosLatitude * cosHourAngle,
                       -sinHourAngle,
                       sun.sinDeclination * site.cosLatitude - cosHourAngle * site.sinLatitude};
}

inline PositionTerms positionTerms(const Site& site, double seconds) noexcept {
  return positionTerms(site, sun::tablePlace(seconds));
}

inline SunPosition positionOf(const PositionTerms& terms) noexcept {
  return SunPosition{topocentricDegrees(terms.sinElevation),
                     astro::azimuthDegrees(terms.azimuthY, terms.azimuthX)};
}

}  // namespace solvane::sun

#endif  // SOLVANE_SRC_ASTRO_SUNPOSITION_H_
