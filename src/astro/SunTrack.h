#ifndef SOLVANE_SRC_ASTRO_SUNTRACK_H_
#define SOLVANE_SRC_ASTRO_SUNTRACK_H_

#include <cmath>

#include "astro/SolarSeries.h"
#include "astro/SunSight.h"

namespace solvane::sun {

// The sun's direction between two ephemeris nodes: a cubic Hermite
// interpolation of its direction and of its hour angle from their values
// and rates at both nodes, the direction normalised. Over a day its error
// is a term in the fourth power of the span (the lunar term of the Earth's
// longitude, 6.5" with a 29.5-day period, the largest): within 1e-4" of the
// ephemeris at every instant of a span of up to 27 hours, so that a crossing
// on it is the ephemeris' own to 0.1 ms wherever the elevation changes by
// two degrees an hour or faster (see onEphemeris for the others).
class Track {
 public:
  Track(const Site& site, double start, const HourCircleMotion& first, double end,
        const HourCircleMotion& last) noexcept
      : site_(site), start_(start), span_(end - start) {
    const double h = span_ > 0 ? span_ : 0.0;
    // Power-basis coefficients in s = (t - start) / span of the Hermite
    // polynomial through values v0, v1 with rates r0, r1.
    auto fit = [h](double v0, double r0, double v1, double r1, double(&c)[4]) {
      const double difference = v1 - v0;
      c[0] = v0;
      c[1] = h * r0;
      c[2] = 3.0 * difference - h * (2.0 * r0 + r1);
      c[3] = -2.0 * difference + h * (r0 + r1);
    };
    fit(first.at.x, first.dx, last.at.x, last.dx, x_);
    fit(first.at.y, first.dy, last.at.y, last.dy, y_);
    fit(first.at.z, first.dz, last.at.z, last.dz, z_);
    // The hour angle's growth over the span: whole turns at the sidereal
    // rate (which the hour angle falls behind by a degree a day), the rest
    // from the two values.
    const double drift = sun::siderealDrift(first.at.hourAngle, last.at.hourAngle, h);
    fit(0.0, first.hourAngleRate, sun::kSiderealRate * h + drift, last.hourAngleRate, theta_);
    theta_[0] = first.at.hourAngle + site.longitude;
    if (!(span_ > 0)) {
      // One instant: its own direction, its own rates.
      for (double* c : {x_, y_, z_, theta_}) c[1] = c[2] = c[3] = 0.0;
      rateAtStart_[0] = first.dx, rateAtStart_[1] = first.dy, rateAtStart_[2] = first.dz;
      rateAtStart_[3] = first.hourAngleRate;
    }
  }

  Sight at(double t) const noexcept {
    const double s = span_ > 0 ? (t - start_) / span_ : 0.0;
    const double perSecond = span_ > 0 ? 1.0 / span_ : 0.0;
    auto value = [s](const double(&c)[4]) { return c[0] + s * (c[1] + s * (c[2] + s * c[3])); };
    auto rate = [s, perSecond](const double(&c)[4]) {
      return (c[1] + s * (2.0 * c[2] + s * 3.0 * c[3])) * perSecond;
    };
    double x = value(x_), y = value(y_), z = value(z_);
    double dx = rate(x_) + rateAtStart_[0], dy = rate(y_) + rateAtStart_[1],
           dz = rate(z_) + rateAtStart_[2];
    const double norm = 1.0 / std::sqrt(x * x + y * y + z * z);
    x *= norm;
    y *= norm;
    z *= norm;
    // The direction's rate, the polynomial's (the normalisation changes it
    // by a part in 10^5).
    dx *= norm;
    dy *= norm;
    dz *= norm;
    const double hourAngleRate = rate(theta_) + rateAtStart_[3];
    const astro::SinCos theta = astro::sinCos(value(theta_));
    Sight sight;
    sight.cosHourAngle = x * theta.cos + y * theta.sin;
    sight.sinHourAngle = x * theta.sin - y * theta.cos;
    sight.sinDeclination = z;
    sight.sinElevation = site_.sinLatitude * z + site_.cosLatitude * sight.cosHourAngle;
    sight.sinHourAngleRate = dx * theta.sin - dy * theta.cos + hourAngleRate * sight.cosHourAngle;
    sight.sinElevationRate =
        site_.sinLatitude * dz +
        site_.cosLatitude * (dx * theta.cos + dy * theta.sin - hourAngleRate * sight.sinHourAngle);
    return sight;
  }

  double sinElevation(double t) const noexcept { return at(t).sinElevation; }
  const Site& site() const noexcept { return site_; }

 private:
  Site site_;
  double start_, span_;
  double x_[4], y_[4], z_[4], theta_[4];
  double rateAtStart_[4] = {0.0, 0.0, 0.0, 0.0};  // only for a span of one instant
};

}  // namespace solvane::sun

#endif  // SOLVANE_SRC_ASTRO_SUNTRACK_H_
