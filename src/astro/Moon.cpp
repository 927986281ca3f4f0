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
#include <cstdint>
#include <limits>

#include "astro/LunarSeries.h"
#include "astro/Search.h"
#include "astro/SolarSeries.h"
#include "time/Calendar.h"

namespace solvane {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kRadiansPerDegree = 0.017453292519943295;  // pi / 180
constexpr double kDegreesPerRadian = 57.29577951308232;     // 180 / pi
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSecondsPerDay = 86400.0;
constexpr double kAstronomicalUnit = 149597870.7;  // km (IAU 2012)

// Standard refraction at the horizon, radians: 34'.
constexpr double kHorizonRefraction = 34.0 / 60.0 * kRadiansPerDegree;
// Searches from different instants find one event within microseconds of
// each other: one this near the instant searched from is that instant's own.
constexpr std::chrono::milliseconds kSameEvent{10};
// Crossings and events are refined to this, seconds.
constexpr double kTimeTolerance = 1e-3;
// The elevation is sampled at most this far apart, seconds: a quarter of
// the shortest time between two of its extrema away from tangency (as for
// the sun, whose day is 50 minutes shorter).
constexpr double kSampleStep = 3600.0;
// Extrema only split the span into monotone pieces: a second is plenty.
constexpr double kExtremumTolerance = 1.0;
// Span of one search window, seconds, and how many windows a search of
// crossings takes at most (60 days).
constexpr double kWindow = kSecondsPerDay;
constexpr int kSearchWindows = 60;
// Ephemeris nodes per track: a cubic over at most 27 h.
constexpr int kTrackNodes = 4;
// The mean motion of the moon's elongation, radians per second (Meeus
// eq. 49.1: a synodic month of 29.530588861 days).
constexpr double kSynodicMonth = 29.530588861 * kSecondsPerDay;  // seconds
constexpr double kElongationRate = kTwoPi / kSynodicMonth;       // radians per second

// A place: its geodetic latitude's sine and cosine, its longitude in radians
// east, and its geocentric position in Earth equatorial radii on the
// ellipsoid at sea level (Meeus ch. 11: rho sin phi', rho cos phi').
struct Site {
  double sinLatitude, cosLatitude, longitude;
  double rhoSin, rhoCos;
};

std::optional<Site> siteOf(CLLocationCoordinate2D place) noexcept {
  if (!std::isfinite(place.latitude) || !std::isfinite(place.longitude) ||
      std::fabs(place.latitude) > 90.0) {
    return std::nullopt;
  }
  const double longitude = std::fabs(place.longitude) <= 180.0
                               ? place.longitude
                               : std::remainder(place.longitude, 360.0);
  const sun::SinCos latitude = sun::sinCos(place.latitude * kRadiansPerDegree);
  // tan u = (b / a) tan phi; rho sin phi' = (b / a) sin u, rho cos phi' =
  // cos u (Meeus p. 82, at height 0), with cos u = cos phi / n and sin u =
  // (b / a) sin phi / n, n = sqrt(cos^2 phi + (b / a)^2 sin^2 phi).
  constexpr double kRatio = moon::kEarthPolarRatio;
  const double n =
      std::sqrt(latitude.cos * latitude.cos + kRatio * kRatio * (latitude.sin * latitude.sin));
  return Site{latitude.sin, latitude.cos, longitude * kRadiansPerDegree,
              kRatio * kRatio * latitude.sin / n, latitude.cos / n};
}

double secondsOf(Instant when) noexcept {
  const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch());
  constexpr std::int64_t kPerSecond = 1'000'000'000;
  return static_cast<double>(ticks.count() / kPerSecond) +
         static_cast<double>(ticks.count() % kPerSecond) * 1e-9;
}

Instant instantOf(double seconds) noexcept {
  const double whole = std::floor(seconds);
  return Instant(std::chrono::seconds(static_cast<std::int64_t>(whole))) +
         std::chrono::round<Instant::duration>(std::chrono::duration<double>(seconds - whole));
}

// The moon seen from a site: topocentric, in the site's meridian frame.
struct Sight {
  double east;      // -cos(dec) sin(hour angle): toward the east point
  double meridian;  // cos(dec) cos(hour angle): toward the meridian
  double pole;      // sin(dec)
  double distance;  // Earth radii, from the observer
  double sinElevation;
};

// The topocentric sight of a geocentric position (Earth radii, of date)
// with the local apparent sidereal time: the observer's own position taken
// away (Meeus ch. 40, rigorous in both coordinates).
Sight sightOf(const Site& site, double x, double y, double z, double localSidereal) noexcept {
  const sun::SinCos theta = sun::sinCos(localSidereal);
  // The observer's position at sidereal angle theta: (rho cos phi' cos theta,
  // rho cos phi' sin theta, rho sin phi'); in the meridian frame it lies at
  // (rho cos phi', 0, rho sin phi').
  const double meridian = x * theta.cos + y * theta.sin - site.rhoCos;
  const double west = x * theta.sin - y * theta.cos;
  const double pole = z - site.rhoSin;
  const double distance = std::sqrt(meridian * meridian + west * west + pole * pole);
  const double scale = 1.0 / distance;
  Sight sight;
  sight.meridian = meridian * scale;
  sight.east = -west * scale;
  sight.pole = pole * scale;
  sight.distance = distance;
  sight.sinElevation = site.sinLatitude * sight.pole + site.cosLatitude * sight.meridian;
  return sight;
}

// Positive while the upper limb is above the horizon 34' down: sin h +
// sin(34' + s), h the centre's true elevation and s its topocentric
// semidiameter, which has the sign of h + 34' + s and the same roots.
// Small-angle series keep it free of inverse sines: 34' + s < 0.016 rad, so
// sin x = x - x^3 / 6 and asin y = y + y^3 / 6 leave below 1e-11.
double aboveMoonrise(const Sight& sight) noexcept {
  const double ratio = moon::kMoonRadius / (sight.distance * moon::kEarthRadius);
  const double x = kHorizonRefraction + ratio * (1.0 + ratio * ratio * (1.0 / 6.0));
  return sight.sinElevation + x * (1.0 - x * x * (1.0 / 6.0));
}

// The moon's geocentric position over [start, end], by Chebyshev
// interpolation through kTrackNodes evaluations of the series, and the
// sidereal time at the rate of the Earth's rotation plus nutation's drift.
class Track {
 public:
  Track(const Site& site, double start, double end) noexcept
      : site_(site), middle_(0.5 * (start + end)), halfSpan_(0.5 * (end - start)) {
    double nodeX[kTrackNodes], nodeY[kTrackNodes], nodeZ[kTrackNodes];
    double nodeTime[kTrackNodes], nodeSidereal[kTrackNodes];
    for (int k = 0; k < kTrackNodes; ++k) {
      const double s = std::cos(kPi * (k + 0.5) / kTrackNodes);
      nodeTime[k] = middle_ + halfSpan_ * s;
      const moon::ApparentMoon m = moon::apparentMoon(nodeTime[k]);
      nodeX[k] = m.x;
      nodeY[k] = m.y;
      nodeZ[k] = m.z;
      nodeSidereal[k] = m.earth.siderealTime;
    }
    // c_j = (2 / N) sum_k f_k cos(pi j (k + 1/2) / N), the first halved.
    for (int j = 0; j < kTrackNodes; ++j) {
      double cx = 0, cy = 0, cz = 0;
      for (int k = 0; k < kTrackNodes; ++k) {
        const double w = std::cos(kPi * j * (k + 0.5) / kTrackNodes);
        cx += nodeX[k] * w;
        cy += nodeY[k] * w;
        cz += nodeZ[k] * w;
      }
      const double scale = (j == 0 ? 1.0 : 2.0) / kTrackNodes;
      cx_[j] = cx * scale;
      cy_[j] = cy * scale;
      cz_[j] = cz * scale;
    }
    // The sidereal time at the first and last nodes; between them it gains
    // on the mean rate by nutation's drift, spread evenly.
    const int last = kTrackNodes - 1;
    siderealOrigin_ = nodeSidereal[0];
    siderealTime0_ = nodeTime[0];
    const double span = nodeTime[last] - nodeTime[0];
    double drift = nodeSidereal[last] - nodeSidereal[0] - sun::kSiderealRate * span;
    drift -= kTwoPi * std::nearbyint(drift * (1.0 / kTwoPi));
    siderealRate_ = sun::kSiderealRate + (span != 0 ? drift / span : 0.0);
  }

  Sight at(double t) const noexcept {
    const double s = halfSpan_ > 0 ? (t - middle_) / halfSpan_ : 0.0;
    // Clenshaw's recurrence for the three series at once.
    double bx1 = 0, bx2 = 0, by1 = 0, by2 = 0, bz1 = 0, bz2 = 0;
    for (int j = kTrackNodes - 1; j >= 1; --j) {
      const double bx = 2.0 * s * bx1 - bx2 + cx_[j];
      const double by = 2.0 * s * by1 - by2 + cy_[j];
      const double bz = 2.0 * s * bz1 - bz2 + cz_[j];
      bx2 = bx1, bx1 = bx, by2 = by1, by1 = by, bz2 = bz1, bz1 = bz;
    }
    const double x = s * bx1 - bx2 + cx_[0];
    const double y = s * by1 - by2 + cy_[0];
    const double z = s * bz1 - bz2 + cz_[0];
    const double sidereal = siderealOrigin_ + siderealRate_ * (t - siderealTime0_);
    return sightOf(site_, x, y, z, sidereal + site_.longitude);
  }

  double height(double t) const noexcept { return aboveMoonrise(at(t)); }

 private:
  Site site_;
  double middle_, halfSpan_;
  double cx_[kTrackNodes], cy_[kTrackNodes], cz_[kTrackNodes];
  double siderealOrigin_, siderealTime0_, siderealRate_;
};

// The root of `g` in [a, b], where ga and gb lie on either side of 0, by
// the Illinois variant of the false position method.
template <class Function>
double refineRoot(const Function& g, double a, double ga, double b, double gb) noexcept {
  int side = 0;
  for (int i = 0; i < 100 && b - a > kTimeTolerance; ++i) {
    double t = (a * gb - b * ga) / (gb - ga);
    if (!(t > a && t < b)) t = 0.5 * (a + b);
    const double gt = g(t);
    if (gt == 0) return t;
    if ((gt > 0) == (gb > 0)) {
      b = t;
      gb = gt;
      if (side == 1) ga *= 0.5;
      side = 1;
    } else {
      a = t;
      ga = gt;
      if (side == -1) gb *= 0.5;
      side = -1;
    }
  }
  return 0.5 * (a + b);
}

// The extremum of `g` between x1 and x3 about x2, where f2 = g(x2) is above
// (a maximum) or below both f1 and f3, by successive parabolic
// interpolation kept inside the bracket.
template <class Function>
void refineExtremum(const Function& g, double x1, double f1, double x2, double f2, double x3,
                    double f3, double& t, double& value) noexcept {
  const bool maximum = f2 >= f1;
  for (int i = 0; i < 8; ++i) {
    const double p = (x2 - x1) * (f2 - f3);
    const double q = (x2 - x3) * (f2 - f1);
    const double denominator = p - q;
    if (denominator == 0) break;
    const double xv = x2 - 0.5 * ((x2 - x1) * p - (x2 - x3) * q) / denominator;
    if (!(xv > x1 && xv < x3) || std::fabs(xv - x2) < kExtremumTolerance) break;
    const double fv = g(xv);
    const bool better = maximum ? fv > f2 : fv < f2;
    if (xv < x2) {
      if (better) {
        x3 = x2, f3 = f2, x2 = xv, f2 = fv;
      } else {
        x1 = xv, f1 = fv;
      }
    } else {
      if (better) {
        x1 = x2, f1 = f2, x2 = xv, f2 = fv;
      } else {
        x3 = xv, f3 = fv;
      }
    }
  }
  t = x2;
  value = f2;
}

struct Crossing {
  double t;
  bool rising;
};

constexpr int kMaxSamples = 64;  // a window of up to 30 h, at kSampleStep, and its margins
constexpr int kMaxCrossings = 16;

struct Crossings {
  int count = 0;
  Crossing at[kMaxCrossings];
};

// Every crossing in [a, b) on `track` (which covers [a - step, b + step]),
// in time order.
Crossings crossingsOf(const Track& track, double a, double b) noexcept {
  const int steps =
      std::clamp(static_cast<int>(std::ceil((b - a) / kSampleStep)), 1, kMaxSamples - 3);
  const double step = (b - a) / steps;
  const int samples = steps + 3;
  // Zeroed: GCC's sanitized builds cannot see that samples >= 4 fills the
  // first (-Wmaybe-uninitialized).
  double sampleT[kMaxSamples] = {}, sampleF[kMaxSamples] = {};
  for (int i = 0; i < samples; ++i) {
    sampleT[i] = a + (i - 1) * step;
    sampleF[i] = track.height(sampleT[i]);
  }
  // Nodes: the samples with each extremum between them inserted, so that
  // the height is monotone from node to node.
  double nodeT[2 * kMaxSamples], nodeF[2 * kMaxSamples];
  int nodes = 0;
  const auto height = [&](double t) { return track.height(t); };
  nodeT[nodes] = sampleT[0], nodeF[nodes++] = sampleF[0];
  for (int i = 1; i + 1 < samples; ++i) {
    const double before = sampleF[i] - sampleF[i - 1], after = sampleF[i + 1] - sampleF[i];
    const bool peak = before > 0 && after <= 0, trough = before < 0 && after >= 0;
    if (peak || trough) {
      double t, value;
      refineExtremum(height, sampleT[i - 1], sampleF[i - 1], sampleT[i], sampleF[i], sampleT[i + 1],
                     sampleF[i + 1], t, value);
      if (t < sampleT[i]) {
        nodeT[nodes] = t, nodeF[nodes++] = value;
        nodeT[nodes] = sampleT[i], nodeF[nodes++] = sampleF[i];
      } else {
        nodeT[nodes] = sampleT[i], nodeF[nodes++] = sampleF[i];
        nodeT[nodes] = t, nodeF[nodes++] = value;
      }
    } else {
      nodeT[nodes] = sampleT[i], nodeF[nodes++] = sampleF[i];
    }
  }
  nodeT[nodes] = sampleT[samples - 1], nodeF[nodes++] = sampleF[samples - 1];

  Crossings result;
  for (int j = 0; j + 1 < nodes && result.count < kMaxCrossings; ++j) {
    const double t0 = nodeT[j], t1 = nodeT[j + 1];
    if (t1 < a || t0 >= b) continue;
    const double g0 = nodeF[j], g1 = nodeF[j + 1];
    if ((g0 >= 0) == (g1 >= 0)) continue;
    const double root = refineRoot(height, t0, g0, t1, g1);
    if (root >= a && root < b) result.at[result.count++] = Crossing{root, g1 >= 0};
  }
  return result;
}

// A crossing found on a track, refined by one Newton step on the series
// itself: the track's error (0.3") then leaves microseconds, so that
// searches over different spans agree on the instant (see kSameEvent).
double polish(const Site& site, const Track& track, double t) noexcept {
  const moon::ApparentMoon m = moon::apparentMoon(t);
  const double g =
      aboveMoonrise(sightOf(site, m.x, m.y, m.z, m.earth.siderealTime + site.longitude));
  const double slope = track.height(t + 0.5) - track.height(t - 0.5);
  if (slope == 0) return t;
  const double step = -g / slope;
  return std::fabs(step) < 10.0 ? t + step : t;
}

// Crossings in [a, b): a track over the span and a sample step beyond it.
Crossings crossingsIn(const Site& site, double a, double b) noexcept {
  const Track track(site, a - kSampleStep, b + kSampleStep);
  Crossings crossings = crossingsOf(track, a, b);
  for (int i = 0; i < crossings.count; ++i) {
    crossings.at[i].t = polish(site, track, crossings.at[i].t);
  }
  return crossings;
}

std::optional<MoonCrossing> searchCrossing(CLLocationCoordinate2D place, Instant from,
                                           std::optional<Direction> direction,
                                           bool forward) noexcept {
  const auto site = siteOf(place);
  if (!site) return std::nullopt;
  const double origin = secondsOf(from);
  if (!sun::isSupportedSecond(origin)) return std::nullopt;
  double edge = origin;
  for (int k = 0; k < kSearchWindows; ++k) {
    double next = forward ? edge + kWindow : edge - kWindow;
    next = std::clamp(next, sun::kFirstSupportedSecond, sun::kEndSupportedSecond);
    if (next == edge) break;
    const double a = std::min(edge, next), b = std::max(edge, next);
    const Crossings crossings = crossingsIn(*site, a, b);
    for (int i = 0; i < crossings.count; ++i) {
      const Crossing& c = crossings.at[forward ? i : crossings.count - 1 - i];
      const Direction d = c.rising ? Direction::rising : Direction::setting;
      if (direction && *direction != d) continue;
      const Instant when = instantOf(c.t);
      if (forward ? when > from + kSameEvent : when < from - kSameEvent) {
        return MoonCrossing{when, d};
      }
    }
    edge = next;
  }
  return std::nullopt;
}

// The moon's apparent longitude less the sun's, radians, [0, 2 pi), in
// which the nutation cancels; with the pieces the illumination needs.
struct Elongation {
  double inLongitude;
  moon::EclipticMoon moon;
  sun::EclipticSun sun;
};

Elongation elongationAt(double seconds) noexcept {
  Elongation e;
  const double T = sun::centuriesTt(seconds);
  e.moon = moon::eclipticMoon(T);
  e.sun = sun::eclipticSun(T);
  const double d = e.moon.longitude - e.sun.longitude;
  double reduced = d - kTwoPi * sun::detail::nearestWhole(d * (1.0 / kTwoPi));
  if (reduced < 0.0) reduced += kTwoPi;
  e.inLongitude = reduced < kTwoPi ? reduced : 0.0;
  return e;
}

std::optional<MoonQuarterTime> searchQuarter(Instant from, std::optional<MoonQuarter> quarter,
                                             bool forward) noexcept {
  const double origin = secondsOf(from);
  if (!sun::isSupportedSecond(origin)) return std::nullopt;
  const auto elongation = [](double t) { return elongationAt(t).inLongitude; };
  const double now = elongation(origin);
  constexpr double kQuarterTurn = 0.5 * kPi;
  // The quarter counted in quarter turns of elongation from the new moon
  // at or before `origin`: index k is the angle k pi / 2.
  int k;
  if (quarter) {
    const double target = static_cast<int>(*quarter) * kQuarterTurn;
    k = static_cast<int>(*quarter);
    if (forward && target < now) k += 4;
    if (!forward && target > now) k -= 4;
  } else {
    k = static_cast<int>(std::floor(now / kQuarterTurn)) + (forward ? 1 : 0);
  }
  const int stride = quarter ? 4 : 1;
  for (int attempt = 0; attempt < 3; ++attempt, k += forward ? stride : -stride) {
    const double target = k * kQuarterTurn;
    const double estimate = origin + (target - now) / kElongationRate;
    const double t = astro::solveAngle(elongation, target, estimate, kElongationRate);
    if (std::isnan(t)) return std::nullopt;
    const Instant when = instantOf(t);
    if (forward ? when > from + kSameEvent : when < from - kSameEvent) {
      return MoonQuarterTime{when, static_cast<MoonQuarter>(((k % 4) + 4) % 4)};
    }
  }
  return std::nullopt;
}

}  // namespace

MoonPosition moonPosition(CLLocationCoordinate2D place, Instant when) noexcept {
  const auto site = siteOf(place);
  const double seconds = secondsOf(when);
  if (!site || !sun::isSupportedSecond(seconds)) return MoonPosition{kNaN, kNaN, kNaN, kNaN};
  const moon::ApparentMoon m = moon::apparentMoon(seconds);
  const Sight sight = sightOf(*site, m.x, m.y, m.z, m.earth.siderealTime + site->longitude);
  // Azimuth from the north through the east (Meeus eq. 13.5, turned by 180
  // degrees), from the topocentric hour angle and declination, and the
  // elevation from the same horizontal components.
  const double north = sight.pole * site->cosLatitude - sight.meridian * site->sinLatitude;
  double azimuth = sun::arcTangent(sight.east, north) * kDegreesPerRadian;
  if (azimuth < 0) azimuth += 360.0;
  if (azimuth >= 360.0) azimuth -= 360.0;
  // Parallactic angle, Meeus eq. 14.1, tan q = sin H / (tan phi cos dec -
  // sin dec cos H), both sides multiplied by cos phi cos dec.
  const double cosDeclinationSquared = sight.east * sight.east + sight.meridian * sight.meridian;
  const double parallactic = sun::arcTangent(-sight.east * site->cosLatitude,
                                             site->sinLatitude * cosDeclinationSquared -
                                                 site->cosLatitude * sight.pole * sight.meridian) *
                             kDegreesPerRadian;
  const double elevation =
      sun::arcTangent(sight.sinElevation, std::sqrt(sight.east * sight.east + north * north)) *
      kDegreesPerRadian;
  return MoonPosition{elevation, azimuth, sight.distance * moon::kEarthRadius, parallactic};
}

MoonIllumination moonIllumination(Instant when) noexcept {
  const double seconds = secondsOf(when);
  if (!sun::isSupportedSecond(seconds)) {
    return MoonIllumination{kNaN, kNaN, kNaN, MoonPhase::newMoon, false};
  }
  const Elongation e = elongationAt(seconds);
  // The geocentric elongation psi, cos psi = cos beta cos(lambda - lambda0)
  // (Meeus eq. 48.2), and the phase angle i, tan i = R sin psi / (Delta -
  // R cos psi) (eq. 48.3), R and Delta in km.
  const double cosLatitude = sun::detail::cosKernel(e.moon.latitude);  // |beta| < 5.3 degrees
  const double cosElongation = cosLatitude * sun::sinCos(e.inLongitude).cos;
  const double sinElongation = std::sqrt(std::max(0.0, 1.0 - cosElongation * cosElongation));
  const double sunDistance = e.sun.distance * kAstronomicalUnit;
  const double across = sunDistance * sinElongation;
  const double along = e.moon.distance - sunDistance * cosElongation;
  const double phaseAngle = sun::arcTangent(across, along);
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

MoonTimes moonTimes(CLLocationCoordinate2D place, std::chrono::year_month_day day,
                    const NSTimeZone& zone) noexcept {
  constexpr MoonTimes kNoMoonTimes{std::nullopt, std::nullopt, HorizonState::noAnswer};
  const auto site = siteOf(place);
  if (!site || !day.ok()) return kNoMoonTimes;
  // The day as the sun's (platform::localDayStart).
  const auto first = platform::localDayStart(zone, day);
  const auto next = platform::localDayStart(
      zone, std::chrono::year_month_day(std::chrono::sys_days(day) + std::chrono::days(1)));
  if (!first || !next || !(*next > *first)) return kNoMoonTimes;
  const double start = static_cast<double>(*first), end = static_cast<double>(*next);
  if (!sun::isSupportedSecond(start) || !sun::isSupportedSecond(end)) return kNoMoonTimes;
  const Track track(*site, start - kSampleStep, end + kSampleStep);
  const Crossings crossings = crossingsOf(track, start, end);
  MoonTimes times{std::nullopt, std::nullopt, HorizonState::crosses};
  for (int i = 0; i < crossings.count; ++i) {
    auto& slot = crossings.at[i].rising ? times.rising : times.setting;
    if (!slot) slot = instantOf(polish(*site, track, crossings.at[i].t));
  }
  if (crossings.count == 0) {
    times.state = track.height(start) >= 0 ? HorizonState::alwaysAbove : HorizonState::alwaysBelow;
  }
  return times;
}

}  // namespace solvane
