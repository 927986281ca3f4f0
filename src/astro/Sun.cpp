// The sun API: positions from the precomputed ephemeris (SunTable.h),
// crossings and days by the hour angle, and by search where that does not
// settle them.
//
// A crossing is a root of sin h(t) - sin h0, h the geocentric elevation and
// h0 the elevation asked for raised by the sun's parallax. Where the
// elevation is crossed twice a day with room to spare (|cos H0| <= 0.9),
// each crossing lies where the hour angle reaches -+H0 (Meeus eq. 15.1): a
// step there from the table's place, then Newton's method on the table's
// own sin h and its rate, settles it to within 20 microseconds of the
// position's root (crossingNear); a local day holds the crossing of each
// direction nearest its middle, and the neighbours a day away of one near
// its ends (crossingsByHourAngle). Elsewhere, over a span of up to a day
// and a bit, the sun's apparent direction is interpolated between two
// table nodes (cubic Hermite from their values and rates, then
// normalised), and the elevation is sampled at most an hour apart. Between
// two samples it has at most one extremum, which is located by successive
// parabolic interpolation; the pieces between extrema are monotone, so each
// holds exactly one crossing of an elevation when its ends lie on either
// side, and none otherwise, refined by Newton's method inside the piece and
// then on the table itself (onEphemeris). That finds every crossing that
// happens, also a pair of one kind near polar day, save a grazing one
// within about 0.0001 degree of the day's extreme elevation. A search from
// an instant first tries the hour angle, and otherwise goes day by day.
#include "solvane/Sun.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <utility>

#include "astro/SolarSeries.h"
#include "astro/SunTable.h"
#include "time/Calendar.h"

namespace solvane {

namespace {


// The series' own bounds are the public ones.
static_assert(static_cast<double>(std::chrono::floor<std::chrono::seconds>(kFirstSupportedInstant)
                                      .time_since_epoch()
                                      .count()) == sun::kFirstSupportedSecond);
static_assert(static_cast<double>(std::chrono::floor<std::chrono::seconds>(kEndSupportedInstant)
                                      .time_since_epoch()
                                      .count()) == sun::kEndSupportedSecond);

constexpr double kRadiansPerDegree = 0.017453292519943295;  // pi / 180
constexpr double kDegreesPerRadian = 57.29577951308232;     // 180 / pi
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSecondsPerDay = 86400.0;

// The Greenwich hour angle's mean rate, radians per second.
constexpr double kSolarRate = 6.283185307179586 / kSecondsPerDay;

// Samples of the elevation lie at most this far apart, seconds: a quarter of
// the shortest time between two extrema of the elevation away from the
// poles, so that a sample pattern shows each extremum.
constexpr double kSampleStep = 3600.0;
// Crossings and transits are refined to this, seconds.
constexpr double kTimeTolerance = 1e-3;
// Every function finds a crossing within a fraction of a millisecond of the
// ephemeris' own (see onEphemeris): a crossing this near the instant
// searched from is that instant's own, so that searching from a crossing
// found gives the next.
constexpr std::chrono::milliseconds kSameCrossing{10};
// Extrema only split the span into monotone pieces; their time matters to
// the second order (a minute off changes the extreme by 1e-6 degree).
constexpr double kExtremumTolerance = 1.0;
// nextSunCrossing and previousSunCrossing look this many days ahead or back.
constexpr int kSearchDays = 400;

// A place with its latitude's sine and cosine and its longitude in radians
// east, in [-pi, pi].
struct Site {
  double sinLatitude, cosLatitude, longitude;
};

inline std::optional<Site> siteOf(CLLocationCoordinate2D place) noexcept {
  if (!std::isfinite(place.latitude) || !std::isfinite(place.longitude) ||
      std::fabs(place.latitude) > 90.0) {
    return std::nullopt;
  }
  // remainder is exact for every finite value, however large.
  const double longitude = std::fabs(place.longitude) <= 180.0
                               ? place.longitude
                               : std::remainder(place.longitude, 360.0);
  // From the sine and cosine of half the latitude, within [-pi/4, pi/4],
  // where the series need no reduction: sin = 2 s c, cos = (c - s)(c + s),
  // not below 0 at a pole.
  const double half = place.latitude * (0.5 * kRadiansPerDegree);
  const double s = sun::detail::sinKernel(half), c = sun::detail::cosKernel(half);
  return Site{2.0 * s * c, std::max(0.0, (c - s) * (c + s)), longitude * kRadiansPerDegree};
}

// `radians` less whole turns, into [-pi, pi], without the C library's
// remainder (exact, and slow): one rounding, good to 1e-15 for the angles of
// a few turns met here.
double withinHalfTurn(double radians) noexcept {
  constexpr double kTwoPi = 6.283185307179586;
  constexpr double kRounder = 6755399441055744.0;  // 1.5 * 2^52: rounds to a whole number
  const double turns = (radians * (1.0 / kTwoPi) + kRounder) - kRounder;
  return radians - turns * kTwoPi;
}

// Whole seconds and their fraction apart, so that a double keeps
// microseconds; integer division, which cannot overflow at the clock's ends.
double secondsOf(Instant when) noexcept {
  const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch());
  constexpr std::int64_t kPerSecond = 1'000'000'000;
  return static_cast<double>(ticks.count() / kPerSecond) +
         static_cast<double>(ticks.count() % kPerSecond) * 1e-9;
}

// The instant nearest `seconds`, to the clock's tick, ties to even: the
// whole seconds by truncation, one less below zero, and the fraction's ticks
// rounded by nearestWhole, as std::chrono::round rounds them, without its
// calls and comparisons.
Instant instantOf(double seconds) noexcept {
  using Period = Instant::period;
  static_assert(Period::num == 1, "a whole number of ticks a second");
  constexpr double kTicksPerSecond = static_cast<double>(Period::den);
  auto whole = static_cast<std::int64_t>(seconds);
  if (static_cast<double>(whole) > seconds) --whole;
  const double ticks =
      sun::detail::nearestWhole((seconds - static_cast<double>(whole)) * kTicksPerSecond);
  return Instant(std::chrono::seconds(whole)) +
         Instant::duration(static_cast<Instant::rep>(ticks));
}

// acos c, [0, pi], as atan2(sqrt((1 - c)(1 + c)), c): within 1e-15 for c
// in [-1, 1], and cheaper than the C library's.
double arcCosine(double c) noexcept { return sun::arcTangent(std::sqrt((1.0 - c) * (1.0 + c)), c); }

// The sine of the geocentric elevation h at which the topocentric elevation
// is `degrees` (h0): the root of h - p cos h = h0, the inverse of
// topocentricDegrees. Two fixed-point steps give h = h0 + d with
// d = p cos h0 - p^2 sin h0 cos h0, to within p^3 (1e-13); then
// sin h = sin h0 (1 - d^2 / 2) + cos h0 d, to within d^3 / 6. Exact to the
// last few bits, as a crossing near polar day, where the elevation changes
// slowly, moves by seconds for each 1e-9 of error here.
constexpr double targetSineOf(double degrees) noexcept {
  const sun::SinCos h0 = sun::sinCos(degrees * kRadiansPerDegree);
  constexpr double p = sun::kSolarParallax;
  const double d = p * h0.cos - p * p * h0.sin * h0.cos;
  return h0.sin * (1.0 - 0.5 * d * d) + h0.cos * d;
}

// The named elevations' are worked out where the library is compiled, by
// the same arithmetic, rounded alike.
double targetSine(double degrees) noexcept {
  constexpr double kNamed[] = {kSunriseElevation,          kCivilTwilightElevation,
                               kNauticalTwilightElevation, kAstronomicalTwilightElevation,
                               kGoldenHourElevation,       kBlueHourElevation};
  constexpr double kNamedTargets[] = {targetSineOf(kNamed[0]), targetSineOf(kNamed[1]),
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
double topocentricDegrees(double sinElevation) noexcept {
  const double clamped = std::clamp(sinElevation, -1.0, 1.0);
  const double cosElevation = std::sqrt(1.0 - clamped * clamped);
  const double h = sun::arcTangent(clamped, cosElevation);
  return (h - sun::kSolarParallax * cosElevation) * kDegreesPerRadian;
}

// The sun seen from a site at one instant, in the site's meridian frame.
struct Sight {
  double sinElevation;  // geocentric
  double sinHourAngle;  // cos(declination) sin(hour angle)
  double cosHourAngle;  // cos(declination) cos(hour angle)
  double sinDeclination;
  double sinElevationRate = 0.0;  // per second, on a Track
  double sinHourAngleRate = 0.0;
};

Sight sightOf(const Site& site, double x, double y, double z, double localSidereal) noexcept {
  const sun::SinCos theta = sun::sinCos(localSidereal);
  Sight sight;
  sight.cosHourAngle = x * theta.cos + y * theta.sin;
  sight.sinHourAngle = x * theta.sin - y * theta.cos;
  sight.sinDeclination = z;
  sight.sinElevation = site.sinLatitude * z + site.cosLatitude * sight.cosHourAngle;
  return sight;
}

// The sun from the precomputed ephemeris (SunTable.h) as a direction in
// the frame of its own hour circle: x toward where that circle meets the
// equator, y = 0, z toward the north pole; its "sidereal time" is then its
// Greenwich hour angle, so that sightOf and Track serve it unchanged.
sun::ApparentSun placeAt(double seconds) noexcept {
  const sun::TablePlace p = sun::tablePlace(seconds);
  return sun::ApparentSun{p.cosDeclination, 0.0, p.sinDeclination, p.hourAngle, kNaN, kNaN};
}

sun::ApparentSunMotion motionAt(double seconds) noexcept {
  const sun::TableMotion m = sun::tableMotion(seconds);
  sun::ApparentSunMotion motion{};
  motion.at =
      sun::ApparentSun{m.at.cosDeclination, 0.0, m.at.sinDeclination, m.at.hourAngle, kNaN, kNaN};
  motion.dz = m.sinDeclinationRate;
  motion.dx = -m.at.sinDeclination * m.sinDeclinationRate / m.at.cosDeclination;
  motion.dy = 0.0;
  motion.siderealRate = m.hourAngleRate;
  return motion;
}

// A node of a track with no rates known.
sun::ApparentSunMotion withoutRates(const sun::ApparentSun& at) noexcept {
  return sun::ApparentSunMotion{at, kNaN, kNaN, kNaN, kNaN};
}

// The sun's direction between two ephemeris nodes: a cubic Hermite
// interpolation of its direction and of the sidereal time from their values
// and rates at both nodes, the direction normalised. Over a day its error
// is a term in the fourth power of the span (the lunar term of the Earth's
// longitude, 6.5" with a 29.5-day period, the largest): within 1e-4" of the
// ephemeris at every instant of a span of up to 27 hours, so that a crossing
// on it is the ephemeris' own to 0.1 ms wherever the elevation changes by
// two degrees an hour or faster (see onEphemeris for the others).
class Track {
 public:
  Track(const Site& site, double start, const sun::ApparentSunMotion& first, double end,
        const sun::ApparentSunMotion& last) noexcept
      : site_(site), start_(start), span_(end - start) {
    constexpr double kTwoPi = 6.283185307179586;
    const double h = span_ > 0 ? span_ : 0.0;
    // Power-basis coefficients in s = (t - start) / span of the Hermite
    // polynomial through values v0, v1 with rates r0, r1; a rate not known
    // (NaN: a node from apparentSun alone) leaves a quadratic, or a line.
    auto fit = [h](double v0, double r0, double v1, double r1, double(&c)[4]) {
      const double difference = v1 - v0;
      c[0] = v0;
      c[3] = 0.0;
      if (std::isnan(r0) && std::isnan(r1)) {
        c[1] = difference;
        c[2] = 0.0;
      } else if (std::isnan(r0)) {
        c[1] = 2.0 * difference - h * r1;
        c[2] = h * r1 - difference;
      } else if (std::isnan(r1)) {
        c[1] = h * r0;
        c[2] = difference - h * r0;
      } else {
        c[1] = h * r0;
        c[2] = 3.0 * difference - h * (2.0 * r0 + r1);
        c[3] = -2.0 * difference + h * (r0 + r1);
      }
    };
    fit(first.at.x, first.dx, last.at.x, last.dx, x_);
    fit(first.at.y, first.dy, last.at.y, last.dy, y_);
    fit(first.at.z, first.dz, last.at.z, last.dz, z_);
    // The sidereal time's growth over the span: whole turns at the mean
    // rate, the rest from the two values.
    double drift = last.at.siderealTime - first.at.siderealTime - sun::kSiderealRate * h;
    drift -= kTwoPi * std::nearbyint(drift * (1.0 / kTwoPi));
    fit(0.0, first.siderealRate, sun::kSiderealRate * h + drift, last.siderealRate, theta_);
    theta_[0] = first.at.siderealTime + site.longitude;
    if (!(span_ > 0)) {
      // One instant: its own direction, its own rates.
      for (double* c : {x_, y_, z_, theta_}) c[1] = c[2] = c[3] = 0.0;
      rateAtStart_[0] = first.dx, rateAtStart_[1] = first.dy, rateAtStart_[2] = first.dz;
      rateAtStart_[3] = first.siderealRate;
      for (double& rate : rateAtStart_) {
        if (std::isnan(rate)) rate = 0.0;
      }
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
    const double siderealRate = rate(theta_) + rateAtStart_[3];
    const sun::SinCos theta = sun::sinCos(value(theta_));
    Sight sight;
    sight.cosHourAngle = x * theta.cos + y * theta.sin;
    sight.sinHourAngle = x * theta.sin - y * theta.cos;
    sight.sinDeclination = z;
    sight.sinElevation = site_.sinLatitude * z + site_.cosLatitude * sight.cosHourAngle;
    sight.sinHourAngleRate = dx * theta.sin - dy * theta.cos + siderealRate * sight.cosHourAngle;
    sight.sinElevationRate =
        site_.sinLatitude * dz +
        site_.cosLatitude * (dx * theta.cos + dy * theta.sin - siderealRate * sight.sinHourAngle);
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

// The root of a function in [a, b] where its values ga and gb lie on either
// side of 0, by Newton's method kept inside the bracket, with bisection
// where a step would leave it. `g(t)` gives the value and its derivative;
// `*lastSlope` (when given) is the derivative at the last point evaluated,
// within a step of kTimeTolerance of the root.
template <class Function>
double refineRoot(const Function& g, double a, double ga, double b, double gb,
                  double* lastSlope = nullptr) noexcept {
  double t = a + (b - a) * ga / (ga - gb);
  if (!(t > a && t < b)) t = 0.5 * (a + b);
  for (int i = 0; i < 60; ++i) {
    const auto [value, slope] = g(t);
    if (lastSlope) *lastSlope = slope;
    if (value == 0) return t;
    if ((value >= 0) == (gb >= 0)) {
      b = t;
      gb = value;
    } else {
      a = t;
      ga = value;
    }
    const double step = slope != 0 ? -value / slope : kNaN;
    if (std::fabs(step) < kTimeTolerance) return std::clamp(t + step, a, b);
    double next = t + step;
    if (!(next > a && next < b)) next = 0.5 * (a + b);
    if (b - a < kTimeTolerance) return next;
    t = next;
  }
  return t;
}

struct ValueAndSlope {
  double value, slope;
};

// The elevation over a span as monotone pieces: node times and the sine of
// the geocentric elevation at them, the extrema among them.
constexpr int kMaxSamples = 32;
constexpr int kMaxNodes = 2 * kMaxSamples;

struct Profile {
  int count = 0;
  double t[kMaxNodes];
  double f[kMaxNodes];
  // Samples, for the transits.
  int samples = 0;
  double sampleT[kMaxSamples];
  double sinHourAngle[kMaxSamples];
  double cosHourAngle[kMaxSamples];
};

// The extremum of the elevation between x1 and x3, where the sample at x2
// is higher (or lower) than both: successive parabolic interpolation.
void refineExtremum(const Track& track, double x1, double f1, double x2, double f2, double x3,
                    double f3, double& t, double& f) noexcept {
  const bool maximum = f2 >= f1;
  for (int i = 0; i < 8; ++i) {
    const double p = (x2 - x1) * (f2 - f3);
    const double q = (x2 - x3) * (f2 - f1);
    const double denominator = p - q;
    if (denominator == 0) break;
    const double xv = x2 - 0.5 * ((x2 - x1) * p - (x2 - x3) * q) / denominator;
    if (!(xv > x1 && xv < x3) || std::fabs(xv - x2) < kExtremumTolerance) break;
    const double fv = track.sinElevation(xv);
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
  f = f2;
}

// Samples [a - step, b + step] and splits it at the extrema.
void buildProfile(const Track& track, double a, double b, Profile& profile) noexcept {
  const int steps =
      std::clamp(static_cast<int>(std::ceil((b - a) / kSampleStep)), 1, kMaxSamples - 3);
  const double step = (b - a) / steps;
  double f[kMaxSamples];
  profile.samples = steps + 3;
  for (int i = 0; i < profile.samples; ++i) {
    const double t = a + (i - 1) * step;
    const Sight sight = track.at(t);
    profile.sampleT[i] = t;
    f[i] = sight.sinElevation;
    profile.sinHourAngle[i] = sight.sinHourAngle;
    profile.cosHourAngle[i] = sight.cosHourAngle;
  }
  profile.count = 0;
  auto add = [&](double t, double value) {
    profile.t[profile.count] = t;
    profile.f[profile.count] = value;
    ++profile.count;
  };
  add(profile.sampleT[0], f[0]);
  for (int i = 1; i + 1 < profile.samples; ++i) {
    const double before = f[i] - f[i - 1], after = f[i + 1] - f[i];
    if ((before > 0 && after <= 0) || (before < 0 && after >= 0)) {
      double t, value;
      refineExtremum(track, profile.sampleT[i - 1], f[i - 1], profile.sampleT[i], f[i],
                     profile.sampleT[i + 1], f[i + 1], t, value);
      if (t < profile.sampleT[i]) {
        add(t, value);
        add(profile.sampleT[i], f[i]);
      } else if (t > profile.sampleT[i]) {
        add(profile.sampleT[i], f[i]);
        add(t, value);
      } else {
        add(t, value);
      }
    } else {
      add(profile.sampleT[i], f[i]);
    }
  }
  add(profile.sampleT[profile.samples - 1], f[profile.samples - 1]);
}

struct Crossing {
  double t;
  bool rising;
};

constexpr int kMaxCrossings = 16;

struct Crossings {
  int count = 0;
  Crossing at[kMaxCrossings];
};

// The sine of the geocentric elevation at `t` from the ephemeris itself.
double exactSinElevation(const Site& site, double t) noexcept {
  const sun::ApparentSun exact = placeAt(t);
  return sightOf(site, exact.x, exact.y, exact.z, exact.siderealTime + site.longitude).sinElevation;
}

// The crossing of `target` (a sine of the geocentric elevation) in
// `direction` nearest `guess` where the elevation is crossed twice a day
// with room to spare, on the table itself, without a track: steps on the
// hour angle toward -+H0, cos H0 = (sin h0 - sin phi sin delta) /
// (cos phi cos delta) (Meeus eq. 15.1), while they are long, then Newton's
// method on sin h, whose rate is the table's own, until a step is below
// kHolds. Each step costs one evaluation of the table with its rates. NaN
// where |cos H0| exceeds kMaxCosHourAngle on the way (near polar day or
// night, or a pole) or the steps do not settle: the caller's search then
// decides.
constexpr double kMaxCosHourAngle = 0.9;

// A start for crossingNear within half a day of an instant `time`: the
// table's place there as quadratics (SunTable.h: tableQuadratic), and the
// hour angle of the crossing at `time`, h0 with its cosine and sine, from
// which the first step's follows without an arc cosine.
struct CrossingStart {
  const sun::TableQuadratic& place;
  double time;
  double cosH0, sinH0, h0;
};

// `start` (kFromStart) stands in for the table and the arc cosine in the
// first step; a template, so that neither form carries the other's tests.
template <bool kFromStart>
double crossingFrom(const Site& site, double target, double guess, bool rising,
                    const CrossingStart* start) noexcept {
  constexpr double kHourAngleSteps = 30.0;  // seconds: longer steps go by the hour angle
  // seconds: where |cos H0| <= kMaxCosHourAngle, the second derivative of
  // sin h over its first is below 1.5e-4 per second (omega cot H), so that
  // the error left after a Newton step s is below 0.75e-4 s^2: under 20
  // microseconds after a step below kHolds.
  constexpr double kHolds = 0.5;
  constexpr double kReach = 3.0 * 3600.0;  // seconds from the guess at most
  double t = guess;
  {
    // A first step on the hour angle from the table's place alone, at the
    // mean rate: a guess minutes off comes within a fraction of a second,
    // where Newton's method settles it in one step.
    if (!(t >= sun::tableFirstSecond() && t < sun::tableEndSecond())) return kNaN;
    sun::TablePlace p;
    if constexpr (kFromStart) {
      p = sun::placeFrom(start->place, t - start->time);
    } else {
      p = sun::tablePlace(t);
    }
    const double denominator = site.cosLatitude * p.cosDeclination;
    if (!(denominator > 0.05)) return kNaN;
    const double cosH0 = (target - site.sinLatitude * p.sinDeclination) / denominator;
    if (!(std::fabs(cosH0) <= kMaxCosHourAngle)) return kNaN;
    double h0;
    if constexpr (kFromStart) {
      // acos by its Taylor series about the start's, to the second order:
      // d acos c / dc = -1 / sin h0, d^2 acos c / dc^2 = -cos h0 / sin^3 h0.
      // The third-order term is at most 28 dc^3 where |cos H0| <= 0.9: below
      // 3e-5 rad (0.4 s) for the dc of 0.01 that half a day brings at middle
      // latitudes. Newton's method takes what is left, with a step more
      // where that is more.
      const double dc = cosH0 - start->cosH0;
      const double perSine = 1.0 / start->sinH0;
      h0 = start->h0 - dc * perSine * (1.0 + 0.5 * start->cosH0 * dc * perSine * perSine);
    } else {
      h0 = arcCosine(cosH0);
    }
    const double toward = rising ? -h0 : h0;
    t += withinHalfTurn(toward - (p.hourAngle + site.longitude)) / kSolarRate;
  }
  for (int i = 0; i < 8; ++i) {
    if (!(t >= sun::tableFirstSecond() && t < sun::tableEndSecond())) return kNaN;
    const sun::TableMotion m = sun::tableMotion(t);
    const double denominator = site.cosLatitude * m.at.cosDeclination;
    if (!(denominator > 0.05)) return kNaN;
    const double cosH0 = (target - site.sinLatitude * m.at.sinDeclination) / denominator;
    if (!(std::fabs(cosH0) <= kMaxCosHourAngle)) return kNaN;
    const double hourAngle = m.at.hourAngle + site.longitude;
    const sun::SinCos h = sun::sinCos(hourAngle);
    // sin h and its rate: sin phi sin delta + cos phi cos delta cos H.
    const double cosDeclinationRate =
        -m.at.sinDeclination * m.sinDeclinationRate / m.at.cosDeclination;
    const double sinElevation =
        site.sinLatitude * m.at.sinDeclination + site.cosLatitude * (m.at.cosDeclination * h.cos);
    const double rate = site.sinLatitude * m.sinDeclinationRate +
                        site.cosLatitude * (cosDeclinationRate * h.cos -
                                            m.at.cosDeclination * h.sin * m.hourAngleRate);
    double step = -(sinElevation - target) / rate;
    if (!((rate > 0) == rising) || !(std::fabs(step) < kHourAngleSteps)) {
      // Toward the hour angle of the crossing, within half a turn.
      const double h0 = arcCosine(cosH0);
      const double toward = rising ? -h0 : h0;
      step = withinHalfTurn(toward - hourAngle) / m.hourAngleRate;
    } else if (std::fabs(step) < kHolds) {
      return t + step;
    }
    t += step;
    if (!(std::fabs(t - guess) <= kReach)) return kNaN;
  }
  return kNaN;
}

[[gnu::noinline]] double crossingNear(const Site& site, double target, double guess,
                                      bool rising) noexcept {
  return crossingFrom<false>(site, target, guess, rising, nullptr);
}

[[gnu::noinline]] double crossingNear(const Site& site, double target, double guess, bool rising,
                                      const CrossingStart& start) noexcept {
  return crossingFrom<true>(site, target, guess, rising, &start);
}

// A crossing `t` found on a track, in a piece [lo, hi] over which the
// elevation rises (or sets) through `target`, made the ephemeris' own: the
// track follows the table's own short-period terms only to about 1e-8 in
// sin h, so the crossing is refined on the table itself (one evaluation
// where the elevation changes steadily, a few near polar day or night and
// at grazing crossings), by Newton's method kept inside the piece by
// bisection, until it holds to a microsecond.
double onEphemeris(const Track& track, double t, double slope, double target, double lo, double hi,
                   bool rising) noexcept {
  // sin h per second: the track's rate is the table's to within 1e-10.
  // A Newton step of at most kNear with a rate of at least kSteadyRate then
  // lands within 0.1 microsecond of the root.
  constexpr double kSteadyRate = 1e-6;
  constexpr double kNear = 1e-3;   // seconds
  constexpr double kHolds = 1e-6;  // seconds
  // The first step with the track's slope, the others by secants through
  // the ephemeris' values.
  double previous = kNaN, previousG = kNaN;
  for (int i = 0; i < 60; ++i) {
    const double g = exactSinElevation(track.site(), t) - target;
    if (g == 0) return t;
    // Before a rising crossing the sun is below the target.
    if ((g < 0) == rising) {
      lo = t;
    } else {
      hi = t;
    }
    if (i > 0) slope = (g - previousG) / (t - previous);
    const double step = (slope > 0) == rising && slope != 0 ? -g / slope : kNaN;
    if (std::fabs(step) < kHolds ||
        (i == 0 && std::fabs(step) < kNear && std::fabs(slope) >= kSteadyRate)) {
      return std::clamp(t + step, lo, hi);
    }
    double next = t + step;
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    if (hi - lo < kHolds) return next;
    previous = t;
    previousG = g;
    t = next;
  }
  return t;
}

// Every crossing of `target` (a sine of the geocentric elevation) in [a, b),
// into `result` (written in place: a Crossings is some 260 bytes, and each
// copy of one costs more than the arithmetic of a crossing's last step).
void crossingsOf(const Track& track, const Profile& profile, double target, double a, double b,
                 Crossings& result) noexcept {
  result.count = 0;
  const auto g = [&](double t) {
    const Sight sight = track.at(t);
    return ValueAndSlope{sight.sinElevation - target, sight.sinElevationRate};
  };
  for (int j = 0; j + 1 < profile.count && result.count < kMaxCrossings; ++j) {
    const double t0 = profile.t[j], t1 = profile.t[j + 1];
    if (t1 < a || t0 >= b) continue;
    const double g0 = profile.f[j] - target, g1 = profile.f[j + 1] - target;
    const bool above0 = g0 >= 0, above1 = g1 >= 0;
    if (above0 == above1) continue;
    double slope = 0.0;
    const double onTrack = refineRoot(g, t0, g0, t1, g1, &slope);
    const double root = onEphemeris(track, onTrack, slope, target, t0, t1, above1);
    if (root >= a && root < b) result.at[result.count++] = Crossing{root, above1};
  }
}

// The first upper (H = 0) or lower (H = 180 degrees) transit in [a, b), NaN
// when there is none.
double firstTransit(const Track& track, const Profile& profile, bool upper, double a,
                    double b) noexcept {
  for (int i = 0; i + 1 < profile.samples; ++i) {
    const double t0 = profile.sampleT[i], t1 = profile.sampleT[i + 1];
    if (t1 < a || t0 >= b) continue;
    const double s0 = profile.sinHourAngle[i], s1 = profile.sinHourAngle[i + 1];
    // The hour angle grows: through 0 sin H turns positive with cos H > 0,
    // through 180 degrees it turns negative with cos H < 0.
    const bool passes = upper ? (s0 < 0 && s1 >= 0) : (s0 > 0 && s1 <= 0);
    const double cosine = profile.cosHourAngle[i] + profile.cosHourAngle[i + 1];
    if (!passes || (upper ? cosine <= 0 : cosine >= 0)) continue;
    const auto g = [&](double t) {
      const Sight sight = track.at(t);
      return ValueAndSlope{sight.sinHourAngle, sight.sinHourAngleRate};
    };
    const double root = refineRoot(g, t0, s0, t1, s1);
    if (root >= a && root < b) return root;
  }
  return kNaN;
}

struct LocalDay {
  double start, end;
};

// The local dates answered: 1800-01-01 to 2200-12-31 in every zone. Their
// instants reach up to a day and a bit past the supported ones (local time
// is at most 26 hours from UTC, a day at most 27 hours long), over which
// the series stay as good as within them: a day straddling an edge keeps
// its crossings.
constexpr std::chrono::year_month_day kFirstAnsweredDay = std::chrono::year(1800) / 1 / 1;
constexpr std::chrono::year_month_day kLastAnsweredDay = std::chrono::year(2200) / 12 / 31;
constexpr double kDayMargin = 2.0 * kSecondsPerDay;

std::optional<LocalDay> localDay(const NSTimeZone& zone, std::chrono::year_month_day day) noexcept {
  // The answered dates are the ok() dates of their years.
  if (!day.ok() || day.year() < kFirstAnsweredDay.year() || day.year() > kLastAnsweredDay.year()) {
    return std::nullopt;
  }
  const auto first = platform::localDayStart(zone, day);
  if (!first) return std::nullopt;
  // Where one offset holds from a day before the day's start to two days
  // after it, the start is local midnight and the next one is the instant a
  // day later: any other instant of either local time would lie within a
  // day of it, at the same offset. One lookup in the zone's table, in place
  // of a date conversion and two.
  constexpr std::int64_t kDay = 86400;
  std::optional<std::int64_t> next;
  const auto span = detail::TimeZoneRulesAccess::rules(zone).spanAt(*first);
  if (span && *first >= span->start + kDay && *first + 2 * kDay < span->end) {
    next = *first + kDay;
  } else {
    next = platform::localDayStart(
        zone, std::chrono::year_month_day(std::chrono::sys_days(day) + std::chrono::days(1)));
  }
  // A date the zone skipped (its local midnight and the next both at one
  // transition) is no day.
  if (!next || !(*next > *first)) return std::nullopt;
  const double start = static_cast<double>(*first), end = static_cast<double>(*next);
  if (start < sun::kFirstSupportedSecond - kDayMargin ||
      end > sun::kEndSupportedSecond + kDayMargin) {
    return std::nullopt;
  }
  return LocalDay{start, end};
}

// What a day without an answer gives.
constexpr SunTimes kNoSunTimes{std::nullopt, std::nullopt, SunState::noAnswer};

SunTimes timesOf(const Site& site, const Crossings& crossings, double target,
                 double start) noexcept {
  SunTimes times{std::nullopt, std::nullopt, SunState::crosses};
  for (int i = 0; i < crossings.count; ++i) {
    auto& slot = crossings.at[i].rising ? times.rising : times.setting;
    if (!slot) slot = instantOf(crossings.at[i].t);
  }
  if (crossings.count == 0) {
    times.state =
        exactSinElevation(site, start) >= target ? SunState::alwaysAbove : SunState::alwaysBelow;
  }
  return times;
}

// A crossing or transit nearer than this to an end of a local day, beyond
// the day's difference from 24 hours, may have a twin inside the day, or
// none: the profile decides there.
constexpr double kDayEdgeMargin = 3600.0;  // seconds

double dayEdgeMargin(double start, double end) noexcept {
  return kDayEdgeMargin + std::fabs(end - start - kSecondsPerDay);
}

// A day's crossings of `target` by the hour angle (crossingNear), where the
// elevation is crossed twice a day with room to spare: the crossing of each
// direction nearest the day's middle, and where that lies near an end of
// the day, its neighbour a day beyond, which may fall inside a day of more
// than 24 hours or in place of one outside it; those in [start, end).
// false where the hour angle does not settle one of them (`result` is then
// left partly written). `middle` is the table's place as quadratics about
// the day's middle, `mid` (tableQuadratic).
bool crossingsByHourAngle(const Site& site, double target, double start, double end, double mid,
                          const sun::TableQuadratic& middle, Crossings& result) noexcept {
  const sun::TablePlace sun = sun::placeFrom(middle, 0.0);
  const double denominator = site.cosLatitude * sun.cosDeclination;
  if (!(denominator > 0.05)) return false;
  const double cosH0 = (target - site.sinLatitude * sun.sinDeclination) / denominator;
  if (!(std::fabs(cosH0) <= kMaxCosHourAngle)) return false;
  const double h0 = arcCosine(cosH0);
  const CrossingStart fromMiddle{middle, mid, cosH0, std::sqrt((1.0 - cosH0) * (1.0 + cosH0)), h0};
  const double hourAngle = sun.hourAngle + site.longitude;
  const double margin = dayEdgeMargin(start, end);
  result.count = 0;
  auto keep = [&](double t, bool rising) {
    if (t >= start && t < end) result.at[result.count++] = Crossing{t, rising};
  };
  for (const bool rising : {true, false}) {
    const double toward = rising ? -h0 : h0;
    const double guess = mid + withinHalfTurn(toward - hourAngle) / kSolarRate;
    const double t = crossingNear(site, target, guess, rising, fromMiddle);
    if (std::isnan(t)) return false;
    keep(t, rising);
    for (const double side : {-1.0, 1.0}) {
      // The neighbour toward an end that t lies near.
      if (side < 0 ? end - t >= margin : t - start >= margin) continue;
      const double neighbour = crossingNear(site, target, t + side * kSecondsPerDay, rising);
      if (std::isnan(neighbour)) return false;
      keep(neighbour, rising);
    }
  }
  std::sort(result.at, result.at + result.count,
            [](const Crossing& a, const Crossing& b) { return a.t < b.t; });
  return true;
}

// The upper (H = 0) or lower (H = 180 degrees) transit nearest `guess` by
// fixed-point steps on the hour angle (its rate is within a part in 10^3 of
// its mean, so each step gains three digits). NaN outside the table.
double transitNear(const Site& site, bool upper, double guess) noexcept {
  constexpr double kPi = 3.141592653589793;
  constexpr double kHolds = 1e-2;  // seconds; the next step would be below 1e-5 s
  double t = guess;
  for (int i = 0; i < 6 && t >= sun::tableFirstSecond() && t < sun::tableEndSecond(); ++i) {
    const double hourAngle = sun::tableHourAngle(t) + site.longitude;
    const double step = -withinHalfTurn(hourAngle - (upper ? 0.0 : kPi)) / kSolarRate;
    t += step;
    if (std::fabs(step) < kHolds) return t;
  }
  return kNaN;
}

// The day's first upper or lower transit by the hour angle: the one nearest
// the day's middle, and its neighbours a day away where it lies near an
// end of the day; NaN when none lies in [start, end), nullopt when the
// steps do not settle.
std::optional<double> transitByHourAngle(const Site& site, bool upper, double start,
                                         double end) noexcept {
  const double t = transitNear(site, upper, 0.5 * (start + end));
  if (std::isnan(t)) return std::nullopt;
  const double margin = dayEdgeMargin(start, end);
  double first = t >= start && t < end ? t : kNaN;
  for (const double side : {-1.0, 1.0}) {
    if (side < 0 ? end - t >= margin : t - start >= margin) continue;
    const double neighbour = transitNear(site, upper, t + side * kSecondsPerDay);
    if (std::isnan(neighbour)) return std::nullopt;
    if (neighbour >= start && neighbour < end && !(neighbour >= first)) first = neighbour;
  }
  return first;
}

// One local day [start, end) at a site: its transits by the hour angle and
// its track and profile, each found on first use, so that only what the
// hour angle does not settle pays for the profile.
class LocalDayAt {
 public:
  LocalDayAt(const Site& site, double start, double end) noexcept
      : site_(site), start_(start), end_(end) {}

  const Site& site() const noexcept { return site_; }
  double start() const noexcept { return start_; }
  double end() const noexcept { return end_; }
  double mid() const noexcept { return 0.5 * (start_ + end_); }

  // The table's place about the day's middle as quadratics, shared by the
  // elevations; nullptr outside the table.
  const sun::TableQuadratic* middle() noexcept {
    if (!middleKnown_) {
      const double t = mid();
      if (t >= sun::tableFirstSecond() && t < sun::tableEndSecond()) {
        middle_ = sun::tableQuadratic(t);
      }
      middleKnown_ = true;
    }
    return middle_ ? &*middle_ : nullptr;
  }

  const Track& track() noexcept {
    build();
    return *track_;
  }
  const Profile& profile() noexcept {
    build();
    return profile_;
  }

  // The first upper or lower transit in the day, NaN when there is none.
  double transit(bool upper) noexcept {
    const std::optional<double> t = quickTransit(upper);
    return t ? *t : firstTransit(track(), profile(), upper, start_, end_);
  }

  // Whether `target` lies beyond the elevations of the whole day: the day's
  // extremes lie at its ends or within a few seconds of its transits, where
  // the elevation differs from the transit's by less than kExtremeMargin
  // (the declination's change over those seconds, with cos phi cos delta
  // at least 0.05). nullopt when that cannot be told without the profile.
  std::optional<SunState> outOfReach(double target) noexcept {
    constexpr double kExtremeMargin = 1e-6;  // in sin h
    const std::optional<double> upper = quickTransit(true), lower = quickTransit(false);
    // Both in the day: its extremes lie near them or at its ends.
    if (!upper || !lower || std::isnan(*upper) || std::isnan(*lower)) return std::nullopt;
    const double noon = *upper, midnight = *lower;
    // Each the day's only one of its kind.
    const double margin = dayEdgeMargin(start_, end_);
    for (const double t : {noon, midnight}) {
      if (!(t >= start_ + margin && t <= end_ - margin)) return std::nullopt;
    }
    const sun::TablePlace atNoon = sun::tablePlace(noon);
    if (!(site_.cosLatitude * atNoon.cosDeclination > 0.05)) return std::nullopt;
    const double atStart = exactSinElevation(site_, start_);
    const double atEnd = exactSinElevation(site_, end_);
    const double highest = std::max({atStart, atEnd, exactSinElevation(site_, noon)});
    const double lowest = std::min({atStart, atEnd, exactSinElevation(site_, midnight)});
    if (target > highest + kExtremeMargin) return SunState::alwaysBelow;
    if (target < lowest - kExtremeMargin) return SunState::alwaysAbove;
    return std::nullopt;
  }

 private:
  // nullopt when the hour angle does not settle it, NaN for none.
  std::optional<double> quickTransit(bool upper) noexcept {
    std::optional<double>& t = upper ? noon_ : midnight_;
    bool& known = upper ? noonKnown_ : midnightKnown_;
    if (!known) {
      t = transitByHourAngle(site_, upper, start_, end_);
      known = true;
    }
    return t;
  }

  void build() noexcept {
    if (track_) return;
    track_.emplace(site_, start_, motionAt(start_), end_, motionAt(end_));
    buildProfile(*track_, start_, end_, profile_);
  }

  Site site_;
  double start_, end_;
  std::optional<double> noon_, midnight_;
  std::optional<sun::TableQuadratic> middle_;
  bool middleKnown_ = false;
  bool noonKnown_ = false, midnightKnown_ = false;
  std::optional<Track> track_;
  Profile profile_;
};

// Every crossing of `target` in the day: by the hour angle where that
// settles them, none where the target is out of the day's reach, otherwise
// from the day's profile.
// Into `result`, in place.
void dayCrossings(LocalDayAt& day, double target, Crossings& result) noexcept {
  const sun::TableQuadratic* middle = day.middle();
  if (middle) {
    if (crossingsByHourAngle(day.site(), target, day.start(), day.end(), day.mid(), *middle,
                             result)) {
      return;
    }
    if (day.outOfReach(target)) {
      result.count = 0;
      return;
    }
  }
  crossingsOf(day.track(), day.profile(), target, day.start(), day.end(), result);
}

SunTimes dayTimes(LocalDayAt& day, double target) noexcept {
  Crossings crossings;
  dayCrossings(day, target, crossings);
  return timesOf(day.site(), crossings, target, day.start());
}

bool isUsableElevation(double elevation) noexcept { return std::isfinite(elevation); }

// The sine of the geocentric elevation can only lie in [low, high] over a
// span in which the declination's sine stays between z0 and z1 (widened by
// kMargin): the extremes of sin h = cos(latitude - declination) and
// -cos(latitude + declination).
bool mayReach(const Site& site, double z0, double z1, double target) noexcept {
  constexpr double kMargin = 0.01;  // radians of declination, beyond a day's change
  const double latitude = std::atan2(site.sinLatitude, site.cosLatitude);
  const double d0 = std::asin(std::min(z0, z1)) - kMargin;
  const double d1 = std::asin(std::max(z0, z1)) + kMargin;
  const double nearestToLatitude = std::clamp(latitude, d0, d1);
  const double high = std::cos(latitude - nearestToLatitude);
  const double nearestToAntipode = std::clamp(-latitude, d0, d1);
  const double low = -std::cos(latitude + nearestToAntipode);
  return target >= low - 1e-6 && target <= high + 1e-6;
}

// The common case of a search, in two ephemeris evaluations: where the
// elevation is crossed twice a day with room to spare, the next crossing
// lies where the hour angle next reaches +-H0, cos H0 = (sin h0 - sin phi
// sin delta) / (cos phi cos delta) (Meeus eq. 15.1); Newton's method on
// the track from there to the crossing. nullopt where that does not hold
// (near polar day or night, a crossing close to `from` or to a day away),
// for the full search to decide.
std::optional<SunCrossing> quickCrossing(const Site& site, Instant from, double origin,
                                         const sun::ApparentSunMotion& atOrigin, double target,
                                         std::optional<SunDirection> direction,
                                         bool forward) noexcept {
  constexpr double kTwoPi = 6.283185307179586;
  // Nearer than this to a crossing, or to a day from it, the estimate's
  // error could put it on the wrong side.
  constexpr double kMargin = 3600.0;
  // The table's direction: x is cos(declination), z its sine, and the
  // "sidereal time" the Greenwich hour angle (placeAt).
  auto cosHourAngleOfCrossing = [&](const sun::ApparentSun& sun) -> double {
    const double denominator = site.cosLatitude * sun.x;
    if (denominator < 0.05) return kNaN;
    const double cosH0 = (target - site.sinLatitude * sun.z) / denominator;
    return std::fabs(cosH0) <= kMaxCosHourAngle ? cosH0 : kNaN;
  };
  const double cosH0 = cosHourAngleOfCrossing(atOrigin.at);
  if (std::isnan(cosH0)) return std::nullopt;
  const double h0 = arcCosine(cosH0);
  const double hourAngle = withinHalfTurn(atOrigin.at.siderealTime + site.longitude);
  auto distance = [&](double toward) {
    // Both angles lie in [-pi, pi]: one turn at most brings it into [0, 2 pi).
    double d = forward ? toward - hourAngle : hourAngle - toward;
    if (d < 0) d += kTwoPi;
    if (d >= kTwoPi) d -= kTwoPi;
    return d / kSolarRate;
  };
  const double toRising = distance(-h0), toSetting = distance(h0);
  bool rising;
  double ahead;
  if (direction) {
    rising = *direction == SunDirection::rising;
    ahead = rising ? toRising : toSetting;
  } else {
    rising = toRising < toSetting;
    ahead = std::min(toRising, toSetting);
    if (std::fabs(toRising - toSetting) < kMargin) return std::nullopt;
  }
  if (ahead > kSecondsPerDay - kMargin) return std::nullopt;
  double t = forward ? origin + ahead : origin - ahead;
  if (!sun::isSupportedSecond(t)) return std::nullopt;
  const double estimate = t;
  t = crossingNear(site, target, t, rising);
  if (std::isnan(t) || std::fabs(t - estimate) > 0.5 * kMargin) return std::nullopt;
  const Instant when = instantOf(t);
  if (forward ? !(when > from + kSameCrossing) : !(when < from - kSameCrossing)) {
    return std::nullopt;
  }
  return SunCrossing{when, rising ? SunDirection::rising : SunDirection::setting};
}

std::optional<SunCrossing> searchCrossing(CLLocationCoordinate2D place, Instant from,
                                          double elevation, std::optional<SunDirection> direction,
                                          bool forward) noexcept {
  const auto site = siteOf(place);
  if (!site || !isUsableElevation(elevation) || std::fabs(elevation) > 90.0) return std::nullopt;
  const double origin = secondsOf(from);
  if (!sun::isSupportedSecond(origin)) return std::nullopt;
  const double target = targetSine(elevation);

  double nodeTime = origin;
  // The common case needs the rates at the estimate only.
  sun::ApparentSunMotion node = withoutRates(placeAt(origin));
  if (const auto quick = quickCrossing(*site, from, origin, node, target, direction, forward)) {
    return quick;
  }
  node = motionAt(origin);
  for (int k = 0; k < kSearchDays; ++k) {
    double next = forward ? nodeTime + kSecondsPerDay : nodeTime - kSecondsPerDay;
    next = std::clamp(next, sun::kFirstSupportedSecond, sun::kEndSupportedSecond - 1.0);
    if (next == nodeTime) break;
    const sun::ApparentSunMotion nextNode = motionAt(next);
    const double a = std::min(nodeTime, next), b = std::max(nodeTime, next);
    const sun::ApparentSunMotion& first = forward ? node : nextNode;
    const sun::ApparentSunMotion& last = forward ? nextNode : node;
    if (mayReach(*site, first.at.z, last.at.z, target)) {
      const Track track(*site, a, first, b, last);
      Profile profile;
      buildProfile(track, a, b, profile);
      // [a, b] with b included: the node instant itself is the next
      // window's first.
      Crossings crossings;
      crossingsOf(track, profile, target, a, b + kTimeTolerance, crossings);
      const int count = crossings.count;
      for (int i = 0; i < count; ++i) {
        const Crossing& c = crossings.at[forward ? i : count - 1 - i];
        const SunDirection d = c.rising ? SunDirection::rising : SunDirection::setting;
        if (direction && *direction != d) continue;
        const Instant when = instantOf(c.t);
        if (forward ? when > from + kSameCrossing : when < from - kSameCrossing) {
          return SunCrossing{when, d};
        }
      }
    }
    node = nextNode;
    nodeTime = next;
  }
  return std::nullopt;
}

}  // namespace

namespace {

// sunPosition's arithmetic in two parts, shared by sunPositions so that
// both give the same bits: the terms, without a branch or a call, so that a
// loop over many instants can be vectorised; then the angles.
struct PositionTerms {
  double sinElevation;        // geocentric
  double azimuthY, azimuthX;  // of atan2, Meeus eq. 13.5 turned by 180 degrees
};

inline PositionTerms positionTerms(const Site& site, double seconds) noexcept {
  const sun::TablePlace sun = sun::tablePlace(seconds);
  // The local hour angle H and the elevation, sin h = sin phi sin delta +
  // cos phi cos delta cos H (Meeus eq. 13.6).
  const sun::SinCos hourAngle = sun::sinCos(sun.hourAngle + site.longitude);
  const double cosHourAngle = sun.cosDeclination * hourAngle.cos;
  const double sinHourAngle = sun.cosDeclination * hourAngle.sin;
  return PositionTerms{site.sinLatitude * sun.sinDeclination + site.cosLatitude * cosHourAngle,
                       -sinHourAngle,
                       sun.sinDeclination * site.cosLatitude - cosHourAngle * site.sinLatitude};
}

inline SunPosition positionOf(const PositionTerms& terms) noexcept {
  // Azimuth from the north through the east.
  double azimuth = sun::arcTangent(terms.azimuthY, terms.azimuthX) * kDegreesPerRadian;
  azimuth = azimuth < 0 ? azimuth + 360.0 : azimuth;
  azimuth = azimuth >= 360.0 ? azimuth - 360.0 : azimuth;
  return SunPosition{topocentricDegrees(terms.sinElevation), azimuth};
}

// Not under AddressSanitizer or ThreadSanitizer, whose runtimes are not set
// up yet when the loader runs the clones' (instrumented) resolver.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SOLVANE_NO_TARGET_CLONES
#endif
#endif
// GCC only: clang 14 gives the clones' resolver default visibility even in
// an anonymous namespace, where it may not be hidden, so the library would
// export it; a clang build has the baseline loop alone (the same results).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && \
    !defined(SOLVANE_NO_TARGET_CLONES)
// One binary for every x86-64, with AVX2 where the machine has it (function
// multi-versioning, chosen once by the loader).
#define SOLVANE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define SOLVANE_VECTOR_CLONES
#endif

// sunPositions' loop, in blocks: the instants' seconds (an integer
// division each), then the positions (vectorised where the target allows),
// then the answers.
SOLVANE_VECTOR_CLONES void positionsAt(const Site& site, const Instant* when, std::size_t count,
                                       SunPosition* out) noexcept {
  constexpr std::size_t kBlock = 256;
  double seconds[kBlock];
  bool supported[kBlock];
  double elevation[kBlock], azimuth[kBlock];
  for (std::size_t base = 0; base < count; base += kBlock) {
    const std::size_t n = std::min(kBlock, count - base);
    for (std::size_t i = 0; i < n; ++i) {
      // An unsupported instant is looked up at the first supported one, and
      // its answer replaced below.
      const double t = secondsOf(when[base + i]);
      supported[i] = sun::isSupportedSecond(t);
      seconds[i] = supported[i] ? t : sun::kFirstSupportedSecond;
    }
    for (std::size_t i = 0; i < n; ++i) {
      const SunPosition p = positionOf(positionTerms(site, seconds[i]));
      elevation[i] = p.elevation;
      azimuth[i] = p.azimuth;
    }
    for (std::size_t i = 0; i < n; ++i) {
      out[base + i] =
          supported[i] ? SunPosition{elevation[i], azimuth[i]} : SunPosition{kNaN, kNaN};
    }
  }
}

}  // namespace

SunPosition sunPosition(CLLocationCoordinate2D place, Instant when) noexcept {
  const auto site = siteOf(place);
  const double seconds = secondsOf(when);
  if (!site || !sun::isSupportedSecond(seconds)) return SunPosition{kNaN, kNaN};
  return positionOf(positionTerms(*site, seconds));
}

void sunPositions(CLLocationCoordinate2D place, std::span<const Instant> when,
                  std::span<SunPosition> out) noexcept {
  const auto site = siteOf(place);
  if (!site || when.size() != out.size()) {
    std::fill(out.begin(), out.end(), SunPosition{kNaN, kNaN});
    return;
  }
  positionsAt(*site, when.data(), when.size(), out.data());
}

SunPhase sunPhase(CLLocationCoordinate2D place, Instant when) noexcept {
  const auto site = siteOf(place);
  const double seconds = secondsOf(when);
  if (!site || !sun::isSupportedSecond(seconds)) return SunPhase::night;
  // By the sine of the geocentric elevation against the thresholds' (the
  // topocentric elevation grows with it), without the arc tangents; within
  // kNear of a threshold's, by the elevation itself, as sunPosition gives it.
  constexpr double kNear = 1e-12;
  constexpr std::pair<double, SunPhase> kThresholds[] = {
      {kSunriseElevation, SunPhase::day},
      {kCivilTwilightElevation, SunPhase::civilTwilight},
      {kNauticalTwilightElevation, SunPhase::nauticalTwilight},
      {kAstronomicalTwilightElevation, SunPhase::astronomicalTwilight}};
  constexpr double kTargets[] = {
      targetSineOf(kThresholds[0].first), targetSineOf(kThresholds[1].first),
      targetSineOf(kThresholds[2].first), targetSineOf(kThresholds[3].first)};
  const double sinElevation = positionTerms(*site, seconds).sinElevation;
  for (std::size_t i = 0; i < std::size(kThresholds); ++i) {
    const auto& [degrees, phase] = kThresholds[i];
    const double target = kTargets[i];
    if (std::fabs(sinElevation - target) < kNear) {
      if (topocentricDegrees(sinElevation) >= degrees) return phase;
      continue;  // the next threshold lies degrees lower
    }
    if (sinElevation > target) return phase;
  }
  return SunPhase::night;
}

std::optional<SunCrossing> nextSunCrossing(CLLocationCoordinate2D place, Instant after,
                                           double elevation,
                                           std::optional<SunDirection> direction) noexcept {
  return searchCrossing(place, after, elevation, direction, true);
}

std::optional<SunCrossing> previousSunCrossing(CLLocationCoordinate2D place, Instant before,
                                               double elevation,
                                               std::optional<SunDirection> direction) noexcept {
  return searchCrossing(place, before, elevation, direction, false);
}

SunTimes sunTimes(CLLocationCoordinate2D place, std::chrono::year_month_day day,
                  const NSTimeZone& zone, double elevation) noexcept {
  const auto site = siteOf(place);
  if (!site || !isUsableElevation(elevation)) return kNoSunTimes;
  const auto bounds = localDay(zone, day);
  if (!bounds) return kNoSunTimes;
  // Beyond +-90 degrees: never reached, so always above or below.
  const double target = elevation > 90.0 ? 2.0 : elevation < -90.0 ? -2.0 : targetSine(elevation);
  LocalDayAt at(*site, bounds->start, bounds->end);
  return dayTimes(at, target);
}

SunDay sunDay(CLLocationCoordinate2D place, std::chrono::year_month_day day,
              const NSTimeZone& zone) noexcept {
  SunDay result{Instant{},    Instant{},    kNoSunTimes, kNoSunTimes,
                kNoSunTimes,  kNoSunTimes,  kNoSunTimes, kNoSunTimes,
                std::nullopt, std::nullopt, kNaN,        std::chrono::seconds(0)};
  const auto site = siteOf(place);
  if (!site) return result;
  const auto bounds = localDay(zone, day);
  if (!bounds) return result;
  const double start = bounds->start, end = bounds->end;
  result.start = instantOf(start);
  result.end = instantOf(end);
  LocalDayAt at(*site, start, end);

  const double sunriseTarget = targetSine(kSunriseElevation);
  Crossings sunrises;
  dayCrossings(at, sunriseTarget, sunrises);
  result.sunrise = timesOf(*site, sunrises, sunriseTarget, start);
  result.civilTwilight = dayTimes(at, targetSine(kCivilTwilightElevation));
  result.nauticalTwilight = dayTimes(at, targetSine(kNauticalTwilightElevation));
  result.astronomicalTwilight = dayTimes(at, targetSine(kAstronomicalTwilightElevation));
  result.goldenHour = dayTimes(at, targetSine(kGoldenHourElevation));
  result.blueHour = dayTimes(at, targetSine(kBlueHourElevation));

  const double noon = at.transit(true);
  if (!std::isnan(noon)) {
    result.solarNoon = instantOf(noon);
    result.noonElevation = topocentricDegrees(exactSinElevation(*site, noon));
  }
  const double midnight = at.transit(false);
  if (!std::isnan(midnight)) result.solarMidnight = instantOf(midnight);

  // Daylight: the spans between the sunrise elevation's crossings that lie
  // above it.
  const Crossings& crossings = sunrises;
  bool above = exactSinElevation(*site, start) >= sunriseTarget;
  double since = start, daylight = 0.0;
  for (int i = 0; i < crossings.count; ++i) {
    if (crossings.at[i].rising) {
      since = crossings.at[i].t;
      above = true;
    } else {
      if (above) daylight += crossings.at[i].t - since;
      above = false;
    }
  }
  if (above) daylight += end - since;
  result.daylight = std::chrono::seconds(static_cast<std::int64_t>(std::llround(daylight)));
  return result;
}

std::size_t sunCrossings(CLLocationCoordinate2D place, std::chrono::year_month_day day,
                         const NSTimeZone& zone, double elevation,
                         std::span<SunCrossing> out) noexcept {
  static_assert(kMaxCrossings <= kMaxSunCrossingsInADay);
  const auto site = siteOf(place);
  if (!site || !isUsableElevation(elevation) || std::fabs(elevation) > 90.0) return 0;
  const auto bounds = localDay(zone, day);
  if (!bounds) return 0;
  LocalDayAt at(*site, bounds->start, bounds->end);
  Crossings crossings;
  dayCrossings(at, targetSine(elevation), crossings);
  const auto count = static_cast<std::size_t>(crossings.count);
  for (std::size_t i = 0; i < count && i < out.size(); ++i) {
    out[i] = SunCrossing{instantOf(crossings.at[i].t),
                         crossings.at[i].rising ? SunDirection::rising : SunDirection::setting};
  }
  return count;
}

}  // namespace solvane
