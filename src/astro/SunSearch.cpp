#include "astro/SunSearch.h"

#include <algorithm>
#include <cmath>

#include "astro/SunCrossings.h"
#include "astro/SunHourAngle.h"

namespace solvane::sun {

namespace {

// The sine of the geocentric elevation can only lie in [low, high] over a
// span in which the declination's sine stays between z0 and z1 (widened by
// kMargin): the extremes of sin h = cos(latitude - declination) and
// -cos(latitude + declination). By the library's own kernels, the same on
// every C library.
bool mayReach(const Site& site, double z0, double z1, double target) noexcept {
  constexpr double kMargin = 0.01;  // radians of declination, beyond a day's change
  const double latitude = astro::arcTangent(site.sinLatitude, site.cosLatitude);
  const double d0 = astro::arcSine(std::min(z0, z1)) - kMargin;
  const double d1 = astro::arcSine(std::max(z0, z1)) + kMargin;
  const double nearestToLatitude = std::clamp(latitude, d0, d1);
  const double high = astro::sinCos(latitude - nearestToLatitude).cos;
  const double nearestToAntipode = std::clamp(-latitude, d0, d1);
  const double low = -astro::sinCos(latitude + nearestToAntipode).cos;
  return target >= low - 1e-6 && target <= high + 1e-6;
}

// The common case of a search, in two ephemeris evaluations: where the
// elevation is crossed twice a day with room to spare, the next crossing
// lies where the hour angle next reaches +-H0, cos H0 = (sin h0 - sin phi
// sin delta) / (cos phi cos delta) (Meeus eq. 15.1); from there
// crossingNear (Newton's method on the table's sin h and its rate) finds
// the crossing. nullopt where that does not hold
// (near polar day or night, a crossing close to `from` or to a day away),
// for the full search to decide.
std::optional<SunCrossing> quickCrossing(const Site& site, Instant from, double origin,
                                         const HourCirclePlace& atOrigin, double target,
                                         std::optional<SunDirection> direction,
                                         bool forward) noexcept {
  // Nearer than this to a crossing, or to a day from it, the estimate's
  // error could put it on the wrong side.
  constexpr double kMargin = 3600.0;
  // The table's direction: x is cos(declination), z its sine (placeAt).
  auto cosHourAngleOfCrossing = [&](const HourCirclePlace& sun) -> double {
    const double denominator = site.cosLatitude * sun.x;
    if (denominator < 0.05) return astro::kNaN;
    const double cosH0 = (target - site.sinLatitude * sun.z) / denominator;
    return std::fabs(cosH0) <= kMaxCosHourAngle ? cosH0 : astro::kNaN;
  };
  const double cosH0 = cosHourAngleOfCrossing(atOrigin);
  if (std::isnan(cosH0)) return std::nullopt;
  const double h0 = astro::arcCosine(cosH0);
  const double hourAngle = astro::withinHalfTurn(atOrigin.hourAngle + site.longitude);
  auto distance = [&](double toward) {
    // Both angles lie in [-pi, pi]: one turn at most brings it into [0, 2 pi).
    double d = forward ? toward - hourAngle : hourAngle - toward;
    if (d < 0) d += astro::kTwoPi;
    if (d >= astro::kTwoPi) d -= astro::kTwoPi;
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
  if (ahead > astro::kSecondsPerDay - kMargin) return std::nullopt;
  double t = forward ? origin + ahead : origin - ahead;
  if (!sun::isSupportedSecond(t)) return std::nullopt;
  const double estimate = t;
  t = crossingNear(site, target, t, rising);
  if (std::isnan(t) || std::fabs(t - estimate) > 0.5 * kMargin) return std::nullopt;
  const Instant when = astro::instantOf(t);
  if (forward ? !(when > from + astro::kSameEvent) : !(when < from - astro::kSameEvent)) {
    return std::nullopt;
  }
  return SunCrossing{when, rising ? SunDirection::rising : SunDirection::setting};
}

}  // namespace

namespace {

// The full search, day by day, where the hour angle does not settle it: out
// of line, so that the common case does not carry its frame.
[[gnu::noinline]] std::optional<SunCrossing> searchDayByDay(const Site& site, Instant from,
                                                            double origin, double target,
                                                            std::optional<SunDirection> direction,
                                                            bool forward) noexcept {
  double nodeTime = origin;
  HourCircleMotion node = motionAt(origin);
  // Each window's nodes with their rates: the one it shares with the last
  // window, and the other.
  const auto crossingsIn = [&](double a, double b, astro::Crossings& crossings) {
    const double next = a == nodeTime ? b : a;
    const HourCircleMotion nextNode = motionAt(next);
    const HourCircleMotion& first = forward ? node : nextNode;
    const HourCircleMotion& last = forward ? nextNode : node;
    if (mayReach(site, first.at.z, last.at.z, target)) {
      const Track track(site, a, first, b, last);
      Profile profile;
      buildProfile(track, a, b, profile);
      // [a, b] with b included: the node instant itself is the next
      // window's first.
      crossingsOf(track, profile, target, a, b + astro::kTimeTolerance, crossings);
    }
    node = nextNode;
    nodeTime = next;
  };
  const auto found =
      astro::searchWindows(from, forward, astro::wantedOf(direction), kSunCrossingSearchDays,
                           astro::kSecondsPerDay, crossingsIn);
  if (!found) return std::nullopt;
  return SunCrossing{found->when, found->rising ? SunDirection::rising : SunDirection::setting};
}

}  // namespace

std::optional<SunCrossing> searchCrossing(CLLocationCoordinate2D place, Instant from,
                                          double elevation, std::optional<SunDirection> direction,
                                          bool forward) noexcept {
  const auto site = siteOf(place);
  if (!site || !isUsableElevation(elevation) || std::fabs(elevation) > 90.0) return std::nullopt;
  const double origin = astro::secondsOf(from);
  if (!sun::isSupportedSecond(origin)) return std::nullopt;
  const double target = targetSine(elevation);
  // The common case needs the rates at the estimate only.
  if (const auto quick =
          quickCrossing(*site, from, origin, placeAt(origin), target, direction, forward)) {
    return quick;
  }
  return searchDayByDay(*site, from, origin, target, direction, forward);
}

}  // namespace solvane::sun
