// The moon API: positions from LunarSeries, phases and seasons by search
// on the apparent longitudes, crossings by search on the elevation.
//
// Over a span of about a day the moon's geocentric position (a vector in
// Earth radii, of date) is interpolated by a Chebyshev polynomial through
// kTrackNodes evaluations of the series: the moon's fastest motions
// (the month, the variation and the evection) leave it within 0.3" of the
// series over 27 h. The observer is added exactly at each instant, so the
// parallax is rigorous. The elevation is sampled every hour, a quarter of
// the shortest time between two of its extrema away from tangency; each
// extremum between samples is located by successive parabolic
// interpolation, and each
// monotone piece between extrema holds one crossing when its ends lie on
// either side, refined by the Illinois method to a millisecond.
#include "solvane/Moon.h"

#include <algorithm>
#include <cmath>

#include "astro/HorizonSearch.h"
#include "astro/LocalDay.h"
#include "astro/LunarSeries.h"
#include "astro/Maths.h"
#include "astro/ObserverSight.h"
#include "astro/Search.h"
#include "astro/Sight.h"
#include "astro/SolarSeries.h"
#include "astro/SunTable.h"
#include "astro/Units.h"

namespace solvane {

namespace {

using astro::kDegreesPerRadian;
using astro::kNaN;
using astro::kPi;
using astro::kRadiansPerDegree;
using astro::kSecondsPerDay;
using astro::kTwoPi;
constexpr double kAstronomicalUnit = 149597870.7;  // km (IAU 2012)

// Standard refraction at the horizon, radians: 34'.
constexpr double kHorizonRefraction = 34.0 / 60.0 * kRadiansPerDegree;
// Ephemeris nodes per track: a cubic over at most 27 h.
constexpr int kTrackNodes = 4;
// The mean motion of the moon's elongation, radians per second (Meeus
// eq. 49.1: a synodic month of 29.530588861 days).
constexpr double kSynodicMonth = 29.530588861 * kSecondsPerDay;  // seconds
constexpr double kElongationRate = kTwoPi / kSynodicMonth;       // radians per second
// moon::elongationEstimate's error, radians: 0.058 degree at most over
// 1800-2200 (sampled every 0.731 days), with a margin.
constexpr double kEstimateError = 0.1 * kRadiansPerDegree;
// The elongation's second derivative over its first, per second: at most
// 1.21e-12 rad/s^2 over 2.17e-6 rad/s (sampled every 0.37 days over
// 1800-2200), with a margin (astro::solveAngle).
constexpr double kElongationCurvature = 1e-6;

// A site (astro/Sight.h) with its geocentric position in Earth equatorial
// radii on the ellipsoid at sea level (Meeus ch. 11: rho sin phi', rho cos
// phi').
struct Site : astro::Site {
  double rhoSin, rhoCos;
};

std::optional<Site> siteOf(CLLocationCoordinate2D place) noexcept {
  const auto site = astro::siteOf(place);
  if (!site) return std::nullopt;
  // tan u = (b / a) tan phi; rho sin phi' = (b / a) sin u, rho cos phi' =
  // cos u (Meeus p. 82, at height 0), with cos u = cos phi / n and sin u =
  // (b / a) sin phi / n, n = sqrt(cos^2 phi + (b / a)^2 sin^2 phi).
  constexpr double kRatio = moon::kEarthPolarRatio;
  const double sine = site->sinLatitude, cosine = site->cosLatitude;
  const double n = std::sqrt(cosine * cosine + kRatio * kRatio * (sine * sine));
  return Site{*site, kRatio * kRatio * sine / n, cosine / n};
}

// The moon seen from a site: topocentric, in the site's meridian frame,
// with its distance.
struct Sight : astro::Sight {
  double distance;  // Earth radii, from the observer
};

// The observer's position taken away from a geocentric one (Earth radii,
// of date) at the local apparent sidereal time theta, in the meridian
// frame: the observer lies at (rho cos phi', 0, rho sin phi') there.
struct Topocentric {
  double meridian, west, pole;
};

Topocentric topocentricOf(const Site& site, double x, double y, double z,
                          astro::Pair theta) noexcept {
  return Topocentric{x * theta[0] + y * theta[1] - site.rhoCos, x * theta[1] - y * theta[0],
                     z - site.rhoSin};
}

Sight sightOf(const Site& site, const Topocentric& v) noexcept {
  const double distance = std::sqrt(v.meridian * v.meridian + v.west * v.west + v.pole * v.pole);
  const double scale = 1.0 / distance;
  Sight sight;
  sight.cosHourAngle = v.meridian * scale;
  sight.sinHourAngle = v.west * scale;
  sight.sinDeclination = v.pole * scale;
  sight.distance = distance;
  sight.sinElevation =
      site.sinLatitude * sight.sinDeclination + site.cosLatitude * sight.cosHourAngle;
  return sight;
}

// The topocentric sight of a geocentric position (Earth radii, of date)
// with the local apparent sidereal time: the observer's own position taken
// away (Meeus ch. 40, rigorous in both coordinates).
Sight sightOf(const Site& site, double x, double y, double z, double localSidereal) noexcept {
  return sightOf(site, topocentricOf(site, x, y, z, astro::phasorOf(localSidereal)));
}

// Positive while the upper limb is above the horizon 34' down: sin h +
// sin(34' + s), h the centre's true elevation and s its topocentric
// semidiameter, which has the sign of h + 34' + s and the same roots.
// Small-angle series keep it free of inverse sines: 34' + s < 0.016 rad, so
// sin x = x - x^3 / 6 and asin y = y + y^3 / 6 leave below 1e-11.
// `depression` is the horizon's in radians, 34' or an observer's 34' s +
// dip (astro::Sightline), below 0.02 rad for any height below 6 km.
double aboveMoonrise(const Sight& sight, double depression) noexcept {
  const double ratio = moon::kMoonRadius / (sight.distance * moon::kEarthRadius);
  const double x = depression + ratio * (1.0 + ratio * ratio * (1.0 / 6.0));
  return sight.sinElevation + x * (1.0 - x * x * (1.0 / 6.0));
}

// The Chebyshev nodes cos(pi (k + 1/2) / N) and the weights cos(pi j (k +
// 1/2) / N), worked out where compiled.
struct ChebyshevNodes {
  double x[kTrackNodes];
  double w[kTrackNodes][kTrackNodes];
};

constexpr ChebyshevNodes makeNodes() {
  ChebyshevNodes nodes{};
  for (int k = 0; k < kTrackNodes; ++k) {
    nodes.x[k] = astro::sinCos(kPi * (k + 0.5) / kTrackNodes).cos;
    for (int j = 0; j < kTrackNodes; ++j) {
      nodes.w[j][k] = astro::sinCos(kPi * j * (k + 0.5) / kTrackNodes).cos;
    }
  }
  return nodes;
}

constexpr ChebyshevNodes kNodes = makeNodes();

// The moon's geocentric position over [start, end], by Chebyshev
// interpolation through kTrackNodes evaluations of the series, and the
// sidereal time at the rate of the Earth's rotation plus nutation's drift.
class Track {
 public:
  Track(const Site& site, double start, double end, double depression = kHorizonRefraction) noexcept
      : site_(site),
        middle_(0.5 * (start + end)),
        halfSpan_(0.5 * (end - start)),
        depression_(depression) {
    double nodeX[kTrackNodes], nodeY[kTrackNodes], nodeZ[kTrackNodes];
    double nodeTime[kTrackNodes], nodeSidereal[kTrackNodes];
    // The Earth's orientation at the first and last nodes; between them,
    // where the nutation's terms of 13.7 days and more bend less than 0.01"
    // from a line over 29 h, by linear interpolation.
    for (int k = 0; k < kTrackNodes; ++k) nodeTime[k] = middle_ + halfSpan_ * kNodes.x[k];
    const int last = kTrackNodes - 1;
    first_ = sun::earthOrientation(nodeTime[0]);
    final_ = sun::earthOrientation(nodeTime[last]);
    siderealTime0_ = nodeTime[0];
    orientationSpan_ = nodeTime[last] - nodeTime[0];
    for (int k = 0; k < kTrackNodes; ++k) {
      const moon::ApparentMoon m = moon::apparentMoon(k == 0      ? first_
                                                      : k == last ? final_
                                                                  : orientationAt(nodeTime[k]));
      nodeX[k] = m.x;
      nodeY[k] = m.y;
      nodeZ[k] = m.z;
      nodeSidereal[k] = m.earth.siderealTime;
    }
    // c_j = (2 / N) sum_k f_k cos(pi j (k + 1/2) / N), the first halved.
    for (int j = 0; j < kTrackNodes; ++j) {
      double cx = 0, cy = 0, cz = 0;
      for (int k = 0; k < kTrackNodes; ++k) {
        const double w = kNodes.w[j][k];
        cx += nodeX[k] * w;
        cy += nodeY[k] * w;
        cz += nodeZ[k] * w;
      }
      const double scale = (j == 0 ? 1.0 : 2.0) / kTrackNodes;
      c_[0][j] = cx * scale;
      c_[1][j] = cy * scale;
      c_[2][j] = cz * scale;
    }
    // The sidereal time at the first and last nodes; between them it gains
    // on the mean rate by nutation's drift, spread evenly.
    siderealOrigin_ = nodeSidereal[0];
    const double span = orientationSpan_;
    const double drift = sun::siderealDrift(nodeSidereal[0], nodeSidereal[last], span);
    siderealRate_ = sun::kSiderealRate + (span != 0 ? drift / span : 0.0);
  }

  double height(double t) const noexcept { return aboveMoonrise(sightAt(t), depression_); }

  // The moon seen from the site at `t`, from the track.
  Sight sightAt(double t) const noexcept {
    double p[3];
    astro::chebyshevSums<kTrackNodes>(scaled(t), coefficients(), p);
    return sightOf(site_, topocentricOf(site_, p[0], p[1], p[2], astro::phasorOf(sidereal(t))));
  }

  // The height and its rate, per second: the sums' slopes and the frame's
  // rotation. The semidiameter's rate (below 1e-9 of the height's) is left
  // out: the rate only steers Newton's method to the height's own root.
  astro::ValueAndSlope heightAndRate(double t) const noexcept {
    double p[3], slope[3];
    astro::chebyshevSumsAndSlopes<kTrackNodes>(scaled(t), coefficients(), p, slope);
    const double x = p[0], y = p[1], z = p[2];
    const double perSecond = halfSpan_ > 0 ? 1.0 / halfSpan_ : 0.0;
    const double xRate = slope[0] * perSecond;
    const double yRate = slope[1] * perSecond;
    const double zRate = slope[2] * perSecond;
    const astro::Pair theta = astro::phasorOf(sidereal(t));
    const Topocentric v = topocentricOf(site_, x, y, z, theta);
    const Sight sight = sightOf(site_, v);
    // d/dt of the meridian frame's components, theta' the sidereal rate.
    const double meridianRate = xRate * theta[0] + yRate * theta[1] - siderealRate_ * v.west;
    const double westRate =
        xRate * theta[1] - yRate * theta[0] + siderealRate_ * (v.meridian + site_.rhoCos);
    const double along =
        (v.meridian * meridianRate + v.west * westRate + v.pole * zRate) / sight.distance;
    const double rate = ((site_.sinLatitude * zRate + site_.cosLatitude * meridianRate) -
                         sight.sinElevation * along) /
                        sight.distance;
    return astro::ValueAndSlope{aboveMoonrise(sight, depression_), rate};
  }

  // The Earth's orientation at `t` between the first and last nodes' (its
  // sidereal time unused), by linear interpolation.
  sun::EarthOrientation orientationAt(double t) const noexcept {
    const double u = orientationSpan_ != 0 ? (t - siderealTime0_) / orientationSpan_ : 0.0;
    const auto along = [u](double a, double b) { return a + u * (b - a); };
    sun::EarthOrientation earth = first_;
    earth.centuriesTt = along(first_.centuriesTt, final_.centuriesTt);
    earth.nutationInLongitude = along(first_.nutationInLongitude, final_.nutationInLongitude);
    earth.obliquity = {along(first_.obliquity.sin, final_.obliquity.sin),
                       along(first_.obliquity.cos, final_.obliquity.cos)};
    return earth;
  }

  const Site& site() const noexcept { return site_; }
  double depression() const noexcept { return depression_; }

  // The sidereal angle of the local meridian at `t`.
  double sidereal(double t) const noexcept {
    return siderealOrigin_ + siderealRate_ * (t - siderealTime0_) + site_.longitude;
  }

 private:
  double scaled(double t) const noexcept { return halfSpan_ > 0 ? (t - middle_) / halfSpan_ : 0.0; }
  // The three series' coefficients, lane by lane (x, y, z).
  struct Coefficients {
    const double (&c)[3][kTrackNodes];
    double operator()(int lane, int j) const noexcept { return c[lane][j]; }
  };
  Coefficients coefficients() const noexcept { return Coefficients{c_}; }
  Site site_;
  double middle_, halfSpan_;
  double c_[3][kTrackNodes];  // x, y, z
  double siderealOrigin_, siderealTime0_, siderealRate_;
  double depression_;
  sun::EarthOrientation first_, final_;
  double orientationSpan_;
};

// A crossing found on a track, refined by one Newton step on the series
// itself with the track's rate there: the track's error (0.3") then leaves
// microseconds, so that searches over different spans agree on the instant
// (see astro::kSameEvent).
double polish(const Site& site, double depression, double t, double slope) noexcept {
  const moon::ApparentMoon m = moon::apparentMoon(t);
  const double g = aboveMoonrise(
      sightOf(site, m.x, m.y, m.z, m.earth.siderealTime + site.longitude), depression);
  if (!(slope != 0)) return t;
  const double step = -g / slope;
  return std::fabs(step) < 10.0 ? t + step : t;
}

// Every crossing of the horizon in [a, b) on `track` (which covers
// [a - step, b + step]), in time order, each made the series' own (polish).
void crossingsOf(const Track& track, double a, double b, astro::Crossings& result) noexcept {
  const auto height = [&track](double t) { return track.height(t); };
  astro::Profile profile;
  astro::buildProfile(
      a, b, [&height](int, double t) { return height(t); }, height, profile);
  const auto withRate = [&track](double t) { return track.heightAndRate(t); };
  const auto polished = [&track](double t, double slope, double, double, bool) {
    return polish(track.site(), track.depression(), t, slope);
  };
  astro::crossingsOf(profile, 0.0, a, b, withRate, polished, result);
}

// The horizon's depression for the moon over an observer's flat horizon,
// radians: 34' s + dip, the same bits as kHorizonRefraction for the
// default observer.
double depressionOf(const astro::Sightline& sightline) noexcept {
  return (astro::kHorizonRefractionArcminutes * sightline.refractionScale + sightline.dip) / 60.0 *
         kRadiansPerDegree;
}

// The moon's centre above the elevation at which its upper limb meets the
// observer's skyline at its azimuth, degrees.
double aboveSkyline(const Site& site, const astro::Sightline& sightline,
                    const Sight& sight) noexcept {
  const double north =
      sight.sinDeclination * site.cosLatitude - sight.cosHourAngle * site.sinLatitude;
  const double azimuth = astro::azimuthDegrees(-sight.sinHourAngle, north);
  const double elevation =
      astro::arcTangent(sight.sinElevation,
                        std::sqrt(sight.sinHourAngle * sight.sinHourAngle + north * north)) *
      kDegreesPerRadian;
  const double ratio = moon::kMoonRadius / (sight.distance * moon::kEarthRadius);
  const double semidiameter = astro::arcSine(ratio) * kDegreesPerRadian * 60.0;
  return elevation - astro::limbOnHorizon(sightline, azimuth, semidiameter);
}

// Every moonrise and moonset in [a, b) over the observer's skyline, on
// `track` (covering [a, b]).
void skylineCrossingsOf(const Track& track, const astro::Sightline& sightline, double a, double b,
                        astro::Crossings& result) noexcept {
  const auto above = [&](double t) {
    return aboveSkyline(track.site(), sightline, track.sightAt(t));
  };
  astro::horizonCrossings(above, a, b, result);
}

// The crossings of [a, b) seen by `sightline` (nullptr: the default
// observer), on a track over [a - kSampleStep, b + kSampleStep]; with the
// track, for the state of a day without any.
void observedCrossings(const Site& site, const astro::Sightline* sightline, double a, double b,
                       astro::Crossings& crossings, bool* aboveAtStart) noexcept {
  const double depression =
      sightline && sightline->flat() ? depressionOf(*sightline) : kHorizonRefraction;
  const Track track(site, a - astro::kSampleStep, b + astro::kSampleStep, depression);
  if (sightline && !sightline->flat()) {
    skylineCrossingsOf(track, *sightline, a, b, crossings);
    if (aboveAtStart) *aboveAtStart = aboveSkyline(site, *sightline, track.sightAt(a)) >= 0;
  } else {
    crossingsOf(track, a, b, crossings);
    if (aboveAtStart) *aboveAtStart = track.height(a) >= 0;
  }
}

std::optional<MoonCrossing> searchCrossing(CLLocationCoordinate2D place, Instant from,
                                           std::optional<Direction> direction, bool forward,
                                           const astro::Sightline* sightline = nullptr) noexcept {
  const auto site = siteOf(place);
  if (!site) return std::nullopt;
  // [a, b] with b included, as the sun's: a track over the window and a
  // sample step beyond it.
  const auto crossingsIn = [&site, sightline](double a, double b, astro::Crossings& crossings) {
    observedCrossings(*site, sightline, a, b + astro::kTimeTolerance, crossings, nullptr);
  };
  const auto found = astro::searchWindows(from, forward, astro::wantedOf(direction),
                                          kMoonCrossingSearchDays, kSecondsPerDay, crossingsIn);
  if (!found) return std::nullopt;
  return MoonCrossing{found->when, found->rising ? Direction::rising : Direction::setting};
}

// The moon's apparent longitude less the sun's, radians, [0, 2 pi), in
// which the nutation cancels; with the pieces the illumination needs.
struct Elongation {
  double inLongitude;
  moon::EclipticMoon moon;
  sun::EclipticSun sun;
  double centuriesTt;
};

Elongation elongationAt(double seconds) noexcept {
  Elongation e;
  const double T = sun::centuriesTt(seconds);
  e.centuriesTt = T;
  e.moon = moon::eclipticMoon(T);
  e.sun = sun::eclipticSun(T);
  const double d = e.moon.longitude - e.sun.longitude;
  e.inLongitude = astro::withinTurn(d);
  return e;
}

std::optional<MoonQuarterTime> searchQuarter(Instant from, std::optional<MoonQuarter> quarter,
                                             bool forward) noexcept {
  const double origin = astro::secondsOf(from);
  if (!sun::isSupportedSecond(origin)) return std::nullopt;
  const auto elongation = [](double t) { return elongationAt(t).inLongitude; };
  const auto estimate = [](double t) { return moon::elongationEstimate(sun::centuriesTt(t)); };
  // The estimate's elongation at `origin`, unreduced and in [0, 2 pi).
  const moon::ElongationEstimate atOrigin = estimate(origin);
  const double now = astro::intoRange(atOrigin.angle, kTwoPi);
  constexpr double kQuarterTurn = 0.5 * kPi;
  // The quarter counted in quarter turns of elongation from the new moon
  // at or before `origin`: index k is the angle k pi / 2. The estimate is
  // within kEstimateError of the series: a quarter that near on the near
  // side is tried too (and passed over when it is not on the far side).
  const double nearSide = forward ? now - kEstimateError : now + kEstimateError;
  int k;
  if (quarter) {
    const double target = static_cast<int>(*quarter) * kQuarterTurn;
    k = static_cast<int>(*quarter);
    if (forward && target < nearSide) k += 4;
    if (!forward && target > nearSide) k -= 4;
  } else {
    k = static_cast<int>(std::floor(nearSide / kQuarterTurn)) + (forward ? 1 : 0);
  }
  const int stride = quarter ? 4 : 1;
  for (int attempt = 0; attempt < 3; ++attempt, k += forward ? stride : -stride) {
    const double target = k * kQuarterTurn;
    // Newton's method on the estimate (three steps leave well under a
    // second from a week away), then the secant method on the series from
    // there: the estimate's 0.06 degree is seven minutes, which two
    // evaluations of the series bring within kTimeTolerance.
    const double unreduced = atOrigin.angle + (target - now);
    double rate = kElongationRate;
    const auto newtonStep = [&](double t) {
      if (!sun::isSupportedSecond(t)) return astro::kGiveUp;
      const moon::ElongationEstimate e = estimate(t);
      rate = e.rate;
      return astro::Step{-((e.angle - unreduced) / rate)};
    };
    constexpr int kEstimateSteps = 3;
    double t =
        astro::iterate(newtonStep, origin + (target - now) / kElongationRate, kEstimateSteps).t;
    t = astro::solveAngle(elongation, target, t, rate, nullptr, kElongationCurvature);
    if (std::isnan(t)) return std::nullopt;
    const Instant when = astro::instantOf(t);
    if (forward ? when > from + astro::kSameEvent : when < from - astro::kSameEvent) {
      return MoonQuarterTime{when, static_cast<MoonQuarter>(((k % 4) + 4) % 4)};
    }
  }
  return std::nullopt;
}

// The position angle, radians (-pi, pi], at the moon's direction `m` of
// the great circle toward the sun's `s`, measured from the direction toward
// the pole `n` through the east (all unit vectors in one frame): Meeus eq.
// 48.5 as vectors, tan chi = n . (m x s) / (n . s - (n . m)(m . s)), both
// sides multiplied by cos(declination).
double positionAngle(const double (&n)[3], const double (&m)[3], const double (&s)[3]) noexcept {
  const double across = n[0] * (m[1] * s[2] - m[2] * s[1]) + n[1] * (m[2] * s[0] - m[0] * s[2]) +
                        n[2] * (m[0] * s[1] - m[1] * s[0]);
  const double nm = n[0] * m[0] + n[1] * m[1] + n[2] * m[2];
  const double ms = m[0] * s[0] + m[1] * s[1] + m[2] * s[2];
  const double along = n[0] * s[0] + n[1] * s[1] + n[2] * s[2] - nm * ms;
  return astro::arcTangent(across, along);
}

// The bright limb's position angle from the moon's geocentric position `m`
// (true equator and equinox of date, any unit) at `seconds`, radians: the
// sun's direction from its table (declination and Greenwich hour angle,
// turned by the apparent sidereal time `sidereal`).
double brightLimbOf(double x, double y, double z, double sidereal, double seconds) noexcept {
  const sun::TablePlace place = sun::tablePlace(seconds);
  const astro::Pair ra = astro::phasorOf(sidereal - place.hourAngle);
  const double s[3] = {place.cosDeclination * ra[0], place.cosDeclination * ra[1],
                       place.sinDeclination};
  const double scale = 1.0 / std::sqrt(x * x + y * y + z * z);
  const double m[3] = {x * scale, y * scale, z * scale};
  constexpr double kPole[3] = {0.0, 0.0, 1.0};
  return positionAngle(kPole, m, s);
}

}  // namespace

namespace {

// The moon seen from `site`, its apparent place `m` given.
MoonPosition positionOf(const Site* site, const moon::ApparentMoon& m) noexcept {
  const Sight sight = sightOf(*site, m.x, m.y, m.z, m.earth.siderealTime + site->longitude);
  // Azimuth from the north through the east (Meeus eq. 13.5, turned by 180
  // degrees), from the topocentric hour angle and declination, and the
  // elevation from the same horizontal components.
  const double north =
      sight.sinDeclination * site->cosLatitude - sight.cosHourAngle * site->sinLatitude;
  const double azimuth = astro::azimuthDegrees(-sight.sinHourAngle, north);
  // Parallactic angle, Meeus eq. 14.1, tan q = sin H / (tan phi cos dec -
  // sin dec cos H), both sides multiplied by cos phi cos dec.
  const double cosDeclinationSquared =
      sight.sinHourAngle * sight.sinHourAngle + sight.cosHourAngle * sight.cosHourAngle;
  const double parallactic =
      astro::arcTangent(sight.sinHourAngle * site->cosLatitude,
                        site->sinLatitude * cosDeclinationSquared -
                            site->cosLatitude * sight.sinDeclination * sight.cosHourAngle) *
      kDegreesPerRadian;
  const double elevation =
      astro::arcTangent(sight.sinElevation,
                        std::sqrt(sight.sinHourAngle * sight.sinHourAngle + north * north)) *
      kDegreesPerRadian;
  return MoonPosition{elevation, azimuth, sight.distance * moon::kEarthRadius, parallactic};
}

}  // namespace

MoonPosition moonPosition(CLLocationCoordinate2D place, Instant when) noexcept {
  const auto site = siteOf(place);
  const double seconds = astro::secondsOf(when);
  if (!site || !sun::isSupportedSecond(seconds)) return MoonPosition{kNaN, kNaN, kNaN, kNaN};
  return positionOf(&*site, moon::apparentMoon(seconds));
}

double moonBrightLimbZenithAngle(CLLocationCoordinate2D place, Instant when) noexcept {
  const auto site = siteOf(place);
  const double seconds = astro::secondsOf(when);
  if (!site || !sun::isSupportedSecond(seconds)) return kNaN;
  const moon::ApparentMoon m = moon::apparentMoon(seconds);
  const double parallactic = positionOf(&*site, m).parallacticAngle;
  // chi - q, into (-180, 180].
  const double chi = brightLimbOf(m.x, m.y, m.z, m.earth.siderealTime, seconds) * kDegreesPerRadian;
  double zenithAngle = chi - parallactic;
  if (zenithAngle > 180.0) zenithAngle -= 360.0;
  if (zenithAngle <= -180.0) zenithAngle += 360.0;
  return zenithAngle;
}

MoonPosition moonPosition(CLLocationCoordinate2D place, Instant when, const Observer& observer,
                          bool apparent) noexcept {
  return astro::seenPosition(
      observer, apparent, [&] { return moonPosition(place, when); },
      MoonPosition{kNaN, kNaN, kNaN, kNaN});
}

MoonIllumination moonIllumination(Instant when) noexcept {
  const double seconds = astro::secondsOf(when);
  if (!sun::isSupportedSecond(seconds)) {
    return MoonIllumination{kNaN, kNaN, kNaN, MoonPhase::newMoon, false};
  }
  const Elongation e = elongationAt(seconds);
  // The geocentric elongation psi, cos psi = cos beta cos(lambda - lambda0)
  // (Meeus eq. 48.2), and the phase angle i, tan i = R sin psi / (Delta -
  // R cos psi) (eq. 48.3), R and Delta in km.
  const astro::TwoPhasors both = astro::phasorsOf(e.inLongitude, e.moon.latitude);
  const double cosElongation = both.second[0] * both.first[0];
  const double sinElongation = std::sqrt(std::max(0.0, 1.0 - cosElongation * cosElongation));
  const double sunDistance = e.sun.distance * kAstronomicalUnit;
  const double across = sunDistance * sinElongation;
  const double along = e.moon.distance - sunDistance * cosElongation;
  const double phaseAngle = astro::arcTangent(across, along);
  MoonIllumination result;
  // eq. 48.1, with cos i from the same two components.
  result.fraction = 0.5 * (1.0 + along / std::sqrt(across * across + along * along));
  result.phaseAngle = phaseAngle * kDegreesPerRadian;
  result.cycle = e.inLongitude * (1.0 / kTwoPi);
  if (!(result.cycle < 1.0)) result.cycle = 0.0;
  const int octant = static_cast<int>(std::floor(result.cycle * 8.0 + 0.5)) % 8;
  result.phase = static_cast<MoonPhase>(octant);
  result.waxing = result.cycle < 0.5;
  return result;
}

double moonBrightLimbAngle(Instant when) noexcept {
  const double seconds = astro::secondsOf(when);
  if (!sun::isSupportedSecond(seconds)) return kNaN;
  const Elongation e = elongationAt(seconds);
  const astro::TwoPhasors both = astro::phasorsOf(e.inLongitude, e.moon.latitude);
  // The bright limb in the ecliptic frame turned so that the sun (whose
  // latitude, below 1", is left out) lies on x: the moon at elongation
  // (lambda - lambda0, beta), the equator's pole at longitude 90 degrees and
  // latitude 90 - epsilon, turned by lambda0. Both longitudes are without
  // the nutation, so epsilon is the mean obliquity (Meeus eq. 22.2).
  const double T = e.centuriesTt;
  const double obliquity =
      (23.0 + 26.0 / 60.0 + (21.448 - T * (46.8150 + T * (0.00059 - T * 0.001813))) / 3600.0) *
      kRadiansPerDegree;
  const astro::TwoPhasors sunAndObliquity = astro::phasorsOf(e.sun.longitude, obliquity);
  const astro::Pair l0 = sunAndObliquity.first, eps = sunAndObliquity.second;
  const double pole[3] = {eps[1] * l0[1], eps[1] * l0[0], eps[0]};
  const double moonDirection[3] = {both.second[0] * both.first[0], both.second[0] * both.first[1],
                                   both.second[1]};
  constexpr double kSun[3] = {1.0, 0.0, 0.0};
  double chi = positionAngle(pole, moonDirection, kSun) * kDegreesPerRadian;
  if (chi < 0.0) chi += 360.0;
  return chi < 360.0 ? chi : 0.0;
}

std::optional<MoonQuarterTime> nextMoonQuarter(Instant after,
                                               std::optional<MoonQuarter> quarter) noexcept {
  return searchQuarter(after, quarter, true);
}

std::optional<MoonQuarterTime> previousMoonQuarter(Instant before,
                                                   std::optional<MoonQuarter> quarter) noexcept {
  return searchQuarter(before, quarter, false);
}

std::optional<MoonCrossing> nextMoonCrossing(CLLocationCoordinate2D place, Instant after,
                                             std::optional<Direction> direction) noexcept {
  return searchCrossing(place, after, direction, true);
}

std::optional<MoonCrossing> previousMoonCrossing(CLLocationCoordinate2D place, Instant before,
                                                 std::optional<Direction> direction) noexcept {
  return searchCrossing(place, before, direction, false);
}

namespace {

constexpr MoonTimes kNoMoonTimes{std::nullopt, std::nullopt, HorizonState::noAnswer};

MoonTimes observedTimes(CLLocationCoordinate2D place, std::chrono::year_month_day day,
                        const NSTimeZone& zone, const astro::Sightline* sightline) noexcept {
  const auto site = siteOf(place);
  if (!site) return kNoMoonTimes;
  const auto bounds = astro::localDay(zone, day);
  if (!bounds) return kNoMoonTimes;
  astro::Crossings crossings;
  bool above = false;
  observedCrossings(*site, sightline, bounds->start, bounds->end, crossings, &above);
  return astro::timesOf<MoonTimes>(crossings, [above] { return above; });
}

}  // namespace

MoonTimes moonTimes(CLLocationCoordinate2D place, std::chrono::year_month_day day,
                    const NSTimeZone& zone) noexcept {
  return observedTimes(place, day, zone, nullptr);
}

MoonTimes moonTimes(CLLocationCoordinate2D place, std::chrono::year_month_day day,
                    const NSTimeZone& zone, const Observer& observer) noexcept {
  const auto sightline = astro::sightlineOf(observer);
  if (!sightline) return kNoMoonTimes;
  return observedTimes(place, day, zone, &*sightline);
}

std::optional<MoonCrossing> nextMoonCrossing(CLLocationCoordinate2D place, Instant after,
                                             const Observer& observer,
                                             std::optional<Direction> direction) noexcept {
  const auto sightline = astro::sightlineOf(observer);
  if (!sightline) return std::nullopt;
  return searchCrossing(place, after, direction, true, &*sightline);
}

std::optional<MoonCrossing> previousMoonCrossing(CLLocationCoordinate2D place, Instant before,
                                                 const Observer& observer,
                                                 std::optional<Direction> direction) noexcept {
  const auto sightline = astro::sightlineOf(observer);
  if (!sightline) return std::nullopt;
  return searchCrossing(place, before, direction, false, &*sightline);
}

namespace {

// The moon's azimuth from a sight, degrees [0, 360).
double azimuthOf(const Site& site, const Sight& sight) noexcept {
  const double north =
      sight.sinDeclination * site.cosLatitude - sight.cosHourAngle * site.sinLatitude;
  return astro::azimuthDegrees(-sight.sinHourAngle, north);
}

// The moon's sight at `t` on a track of the day about it, made anew each
// time the search moves out of the one it has.
class TrackedSight {
 public:
  explicit TrackedSight(const Site& site) noexcept : site_(site) {}
  Sight at(double t) noexcept {
    if (!track_ || t < start_ || t > start_ + kSecondsPerDay) {
      start_ = t - 0.5 * kSecondsPerDay;
      track_.emplace(site_, start_ - astro::kSampleStep,
                     start_ + kSecondsPerDay + astro::kSampleStep);
    }
    return track_->sightAt(t);
  }

 private:
  Site site_;
  std::optional<Track> track_;
  double start_ = 0.0;
};

std::optional<Instant> searchAzimuth(CLLocationCoordinate2D place, Instant from, double azimuth,
                                     bool forward) noexcept {
  const auto site = siteOf(place);
  const double origin = astro::secondsOf(from);
  if (!site || !std::isfinite(azimuth) || !sun::isSupportedSecond(origin)) return std::nullopt;
  TrackedSight tracked(*site);
  const auto azimuthAt = [&](double t) { return azimuthOf(*site, tracked.at(t)); };
  const double t = astro::azimuthCrossing(azimuthAt, azimuth, origin, forward);
  if (std::isnan(t)) return std::nullopt;
  return astro::instantOf(t);
}

// The moon's geocentric distance, km, at `seconds`.
double distanceAt(double seconds) noexcept {
  return moon::eclipticMoon(sun::centuriesTt(seconds)).distance;
}

}  // namespace

std::optional<Instant> nextMoonAzimuth(CLLocationCoordinate2D place, Instant after,
                                       double azimuth) noexcept {
  return searchAzimuth(place, after, azimuth, true);
}

std::optional<Instant> previousMoonAzimuth(CLLocationCoordinate2D place, Instant before,
                                           double azimuth) noexcept {
  return searchAzimuth(place, before, azimuth, false);
}

std::optional<MoonTransit> nextMoonTransit(CLLocationCoordinate2D place, Instant after,
                                           bool lower) noexcept {
  const auto site = siteOf(place);
  const double origin = astro::secondsOf(after);
  if (!site || !sun::isSupportedSecond(origin)) return std::nullopt;
  // The topocentric hour angle through 0 (upper) or 180 degrees (lower):
  // cos(dec) sin(H) rises through 0 with cos(dec) cos(H) positive, or falls
  // through 0 with it negative.
  // Over two days, on one track a day, samples an hour apart.
  constexpr double kStep = 3600.0;
  const double start = origin + 0.1;  // as astro::azimuthCrossing's

  for (int day = 0; day < 2; ++day) {
    const double a = start + day * kSecondsPerDay, b = a + kSecondsPerDay;
    if (!sun::isSupportedSecond(b)) return std::nullopt;
    const Track track(*site, a - kStep, b + kStep);
    const auto east = [&track, lower](double t) {
      const double west = track.sightAt(t).sinHourAngle;
      return lower ? west : -west;
    };
    double t0 = a, g0 = east(a);
    for (double t1 = a + kStep; t0 < b; t1 += kStep) {
      const double g1 = east(t1);
      if (g0 > 0 && g1 <= 0) {
        const double t = astro::rootIn(east, t0, g0, t1, g1);
        const Sight sight = track.sightAt(t);
        if ((sight.cosHourAngle > 0) != lower) {
          const Instant when = astro::instantOf(t);
          return MoonTransit{when, moonPosition(place, when).elevation};
        }
      }
      t0 = t1;
      g0 = g1;
    }
  }
  return std::nullopt;
}

std::optional<MoonApsis> nextMoonApsis(Instant after) noexcept {
  const double origin = astro::secondsOf(after);
  if (!sun::isSupportedSecond(origin)) return std::nullopt;
  // The distance's rate by a central difference (over two minutes, where
  // the rate changes by 1e-4 of itself), sampled every 12 hours over 20
  // days (an apsis comes every 14 days or so), its first change of sign
  // refined: a perigee where it rises through 0.
  constexpr double kHalfStep = 60.0;
  constexpr double kStep = 12.0 * 3600.0;
  const auto rate = [](double t) { return distanceAt(t + kHalfStep) - distanceAt(t - kHalfStep); };
  const double start = origin + 0.01;
  double t0 = start, g0 = rate(start);
  for (int i = 1; i <= 40; ++i) {
    const double t1 = start + i * kStep;
    if (!sun::isSupportedSecond(t1)) return std::nullopt;
    const double g1 = rate(t1);
    if ((g0 >= 0) != (g1 >= 0)) {
      const double t = astro::rootIn(rate, t0, g0, t1, g1);
      const double distance = distanceAt(t);
      const double diameter =
          2.0 * astro::arcSine(moon::kMoonRadius / distance) * kDegreesPerRadian;
      return MoonApsis{astro::instantOf(t), g1 >= 0, distance, diameter};
    }
    t0 = t1;
    g0 = g1;
  }
  return std::nullopt;
}

}  // namespace solvane
