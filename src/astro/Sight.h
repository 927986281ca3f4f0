// A place on the Earth as the sun and the moon are seen from it (Site), a
// body seen from there in the site's meridian frame (Sight), and a day's
// times assembled from its crossings: the shapes both bodies share.
#ifndef SOLVANE_SRC_ASTRO_SIGHT_H_
#define SOLVANE_SRC_ASTRO_SIGHT_H_

#include <algorithm>
#include <optional>

#include "astro/Maths.h"
#include "astro/Search.h"
#include "astro/Units.h"
#include "solvane/CLLocation.h"
#include "solvane/Horizon.h"

namespace solvane::astro {

// A place with its latitude's sine and cosine and its longitude in radians
// east, in [-pi, pi].
struct Site {
  double sinLatitude, cosLatitude, longitude;
};

// The site of a usable place (isUsablePlace), nullopt for any other.
inline std::optional<Site> siteOf(CLLocationCoordinate2D place) noexcept {
  if (!isUsablePlace(place)) return std::nullopt;
  const double longitude = longitudeOf(place);
  // From the sine and cosine of half the latitude, within [-pi/4, pi/4],
  // where the kernels need no reduction: sin = 2 s c, cos = (c - s)(c + s),
  // not below 0 at a pole.
  const double half = place.latitude * (0.5 * kRadiansPerDegree);
  const double s = sinKernel(half), c = cosKernel(half);
  return Site{2.0 * s * c, std::max(0.0, (c - s) * (c + s)), longitude * kRadiansPerDegree};
}

// A body seen from a site at one instant, in the site's meridian frame: its
// direction's components toward the meridian (cos dec cos H), the west (cos
// dec sin H) and the pole (sin dec), H the local hour angle; the sine of its
// elevation, sin phi sin dec + cos phi cos dec cos H (Meeus eq. 13.6), and,
// on a track, the rates of that sine and of sin H.
struct Sight {
  double sinElevation;
  double sinHourAngle;  // cos(declination) sin(hour angle)
  double cosHourAngle;  // cos(declination) cos(hour angle)
  double sinDeclination;
  double sinElevationRate = 0.0;  // per second, on a track
  double sinHourAngleRate = 0.0;
};

// The body in direction (x, y, z) of an equatorial frame (z to the pole)
// seen from `site`, the angle from x to the local meridian given (the local
// hour angle of x).
inline Sight sightOf(const Site& site, double x, double y, double z,
                     double localHourAngle) noexcept {
  const SinCos theta = sinCos(localHourAngle);
  Sight sight;
  sight.cosHourAngle = x * theta.cos + y * theta.sin;
  sight.sinHourAngle = x * theta.sin - y * theta.cos;
  sight.sinDeclination = z;
  sight.sinElevation = site.sinLatitude * z + site.cosLatitude * sight.cosHourAngle;
  return sight;
}

// The azimuth in degrees east of north, [0, 360), of atan2(y, x) with y
// toward the east and x toward the north (Meeus eq. 13.5 turned by 180
// degrees): y = -cos dec sin H, x = sin dec cos phi - cos dec cos H sin phi.
inline double azimuthDegrees(double y, double x) noexcept {
  double azimuth = arcTangent(y, x) * kDegreesPerRadian;
  azimuth = azimuth < 0 ? azimuth + 360.0 : azimuth;
  return azimuth >= 360.0 ? azimuth - 360.0 : azimuth;
}

// A day's times (SunTimes, MoonTimes) from its crossings in time order: the
// first of each direction; where there are none, whether the body stays
// above or below, which `aboveAtStart()` tells (asked only then).
template <class Times, class Above>
Times timesOf(const Crossings& crossings, const Above& aboveAtStart) noexcept {
  Times times{std::nullopt, std::nullopt, HorizonState::crosses};
  for (int i = 0; i < crossings.count; ++i) {
    auto& slot = crossings.at[i].rising ? times.rising : times.setting;
    if (!slot) slot = instantOf(crossings.at[i].t);
  }
  if (crossings.count == 0) {
    times.state = aboveAtStart() ? HorizonState::alwaysAbove : HorizonState::alwaysBelow;
  }
  return times;
}

// The crossings a search wants, from an optional direction.
inline Wanted wantedOf(std::optional<Direction> direction) noexcept {
  return !direction                        ? Wanted::either
         : *direction == Direction::rising ? Wanted::rising
                                           : Wanted::setting;
}

}  // namespace solvane::astro

#endif  // SOLVANE_SRC_ASTRO_SIGHT_H_
