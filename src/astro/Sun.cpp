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

#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>

#include "astro/HorizonSearch.h"
#include "astro/LocalDay.h"
#include "astro/ObserverSight.h"
#include "astro/SunLocalDay.h"
#include "astro/SunPosition.h"
#include "astro/SunSearch.h"
#include "astro/Units.h"

namespace solvane {

using namespace sun;  // the sun API is built of the sun's internals

// The series' own bounds are the public ones.
static_assert(static_cast<double>(std::chrono::floor<std::chrono::seconds>(kFirstSupportedInstant)
                                      .time_since_epoch()
                                      .count()) == sun::kFirstSupportedSecond);
static_assert(static_cast<double>(std::chrono::floor<std::chrono::seconds>(kEndSupportedInstant)
                                      .time_since_epoch()
                                      .count()) == sun::kEndSupportedSecond);

namespace {

// nextSunCrossing and previousSunCrossing over a skyline look this many
// days ahead or back, as over a flat horizon.
constexpr int kSkylineSearchDays = 400;

// The sun's semidiameter in arcminutes for `sightline` about `seconds`:
// 16', or its value then (Meeus ch. 55, the radius of the Earth's series).
double semidiameterAt(const astro::Sightline& sightline, double seconds) noexcept {
  if (!sightline.trueSemidiameter || !sun::isSupportedSecond(seconds)) {
    return astro::kSunSemidiameterArcminutes;
  }
  return astro::kSunSemidiameterAtOneAu / sun::eclipticSun(sun::centuriesTt(seconds)).distance;
}

// The elevation of the observer's sunrise and sunset over a flat horizon
// about `seconds`, degrees.
double flatSunrise(const astro::Sightline& sightline, double seconds) noexcept {
  return astro::limbOnFlatHorizon(sightline, semidiameterAt(sightline, seconds));
}

// The sun's centre above the elevation at which its upper limb meets the
// observer's skyline at its azimuth, degrees.
struct AboveSkyline {
  const Site& site;
  const astro::Sightline& sightline;
  double semidiameter;
  double operator()(double t) const noexcept {
    const SunPosition p = positionOf(positionTerms(site, t));
    return p.elevation - astro::limbOnHorizon(sightline, p.azimuth, semidiameter);
  }
};

// Every sunrise and sunset over the observer's skyline in [a, b).
void skylineCrossings(const Site& site, const astro::Sightline& sightline, double a, double b,
                      astro::Crossings& crossings) noexcept {
  const AboveSkyline above{site, sightline, semidiameterAt(sightline, 0.5 * (a + b))};
  astro::horizonCrossings(above, a, b, crossings);
}

// The first sunrise and sunset of a day over the observer's skyline.
SunTimes skylineTimes(const Site& site, const astro::Sightline& sightline,
                      const astro::LocalDay& day, astro::Crossings& crossings) noexcept {
  skylineCrossings(site, sightline, day.start, day.end, crossings);
  SunTimes times{std::nullopt, std::nullopt, SunState::crosses};
  for (int i = 0; i < crossings.count; ++i) {
    auto& slot = crossings.at[i].rising ? times.rising : times.setting;
    if (!slot) slot = astro::instantOf(crossings.at[i].t);
  }
  if (crossings.count == 0) {
    const AboveSkyline above{site, sightline, semidiameterAt(sightline, day.start)};
    times.state = above(day.start) >= 0 ? SunState::alwaysAbove : SunState::alwaysBelow;
  }
  return times;
}

std::optional<SunCrossing> searchObserved(CLLocationCoordinate2D place, Instant from,
                                          const Observer& observer,
                                          std::optional<SunDirection> direction,
                                          bool forward) noexcept {
  const auto sightline = astro::sightlineOf(observer);
  const auto site = siteOf(place);
  if (!sightline || !site) return std::nullopt;
  if (sightline->flat()) {
    const double origin = astro::secondsOf(from);
    auto found = searchCrossing(place, from, flatSunrise(*sightline, origin), direction, forward);
    // The semidiameter of the crossing's own day, where it is not 16'.
    if (found && sightline->trueSemidiameter) {
      found = searchCrossing(place, from, flatSunrise(*sightline, astro::secondsOf(found->when)),
                             direction, forward);
    }
    return found;
  }
  const auto crossingsIn = [&](double a, double b, astro::Crossings& crossings) {
    skylineCrossings(*site, *sightline, a, b + astro::kTimeTolerance, crossings);
  };
  const astro::Wanted wanted = !direction                           ? astro::Wanted::either
                               : *direction == SunDirection::rising ? astro::Wanted::rising
                                                                    : astro::Wanted::setting;
  const auto found = astro::searchWindows(from, forward, wanted, kSkylineSearchDays,
                                          astro::kSecondsPerDay, crossingsIn);
  if (!found) return std::nullopt;
  return SunCrossing{found->when, found->rising ? SunDirection::rising : SunDirection::setting};
}

// sunDay, with the observer's sunrise and sunset (nullptr: the default
// observer's, kSunriseElevation).
SunDay observedDay(CLLocationCoordinate2D place, std::chrono::year_month_day day,
                   const NSTimeZone& zone, const astro::Sightline* sightline) noexcept;

}  // namespace

SunPosition sunPosition(CLLocationCoordinate2D place, Instant when) noexcept {
  const auto site = siteOf(place);
  const double seconds = astro::secondsOf(when);
  if (!site || !sun::isSupportedSecond(seconds)) return SunPosition{astro::kNaN, astro::kNaN};
  return positionOf(positionTerms(*site, seconds));
}

SunPosition sunPosition(CLLocationCoordinate2D place, Instant when, const Observer& observer,
                        bool apparent) noexcept {
  return astro::seenPosition(
      observer, apparent, [&] { return sunPosition(place, when); },
      SunPosition{astro::kNaN, astro::kNaN});
}

SunCoordinates sunCoordinates(Instant when) noexcept {
  const double seconds = astro::secondsOf(when);
  if (!sun::isSupportedSecond(seconds)) {
    return SunCoordinates{astro::kNaN, astro::kNaN, astro::kNaN, astro::kNaN};
  }
  const sun::TablePlace place = sun::tablePlace(seconds);
  // The right ascension: the apparent sidereal time less the Greenwich
  // hour angle, into [0, 2 pi).
  double ra =
      std::remainder(sun::earthOrientation(seconds).siderealTime - place.hourAngle, astro::kTwoPi);
  if (ra < 0.0) ra += astro::kTwoPi;
  // The equation of time: the hour angle plus a half turn (apparent solar
  // time) less the day's fraction of a turn (UT), within half a turn.
  const double dayFraction =
      (seconds - astro::kSecondsPerDay * std::floor(seconds / astro::kSecondsPerDay)) /
      astro::kSecondsPerDay;
  const double equation =
      std::remainder(place.hourAngle + astro::kPi - astro::kTwoPi * dayFraction, astro::kTwoPi);
  constexpr double kMinutesPerRadian = 1440.0 / astro::kTwoPi;
  double raDegrees = ra * astro::kDegreesPerRadian;
  if (!(raDegrees < 360.0)) raDegrees = 0.0;
  return SunCoordinates{
      raDegrees, std::atan2(place.sinDeclination, place.cosDeclination) * astro::kDegreesPerRadian,
      sun::eclipticSun(sun::centuriesTt(seconds)).distance, equation * kMinutesPerRadian};
}

SunPhase sunPhase(CLLocationCoordinate2D place, Instant when) noexcept {
  const auto site = siteOf(place);
  const double seconds = astro::secondsOf(when);
  if (!site || !sun::isSupportedSecond(seconds)) return SunPhase::night;
  // By the sine of the geocentric elevation against the thresholds' (the
  // topocentric elevation grows with it), without the arc tangents; within
  // kNear of a threshold's, by the elevation itself, as sunPosition gives it.
  constexpr double kNear = 1e-12;
  static constexpr std::pair<double, SunPhase> kThresholds[] = {
      {kSunriseElevation, SunPhase::day},
      {kCivilTwilightElevation, SunPhase::civilTwilight},
      {kNauticalTwilightElevation, SunPhase::nauticalTwilight},
      {kAstronomicalTwilightElevation, SunPhase::astronomicalTwilight}};
  static constexpr double kTargets[] = {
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
  const auto bounds = astro::localDay(zone, day);
  if (!bounds) return kNoSunTimes;
  // Beyond +-90 degrees: never reached, so always above or below.
  const double target = elevation > 90.0 ? 2.0 : elevation < -90.0 ? -2.0 : targetSine(elevation);
  LocalDayAt at(*site, bounds->start, bounds->end);
  return dayTimes(at, target);
}

namespace {

SunDay observedDay(CLLocationCoordinate2D place, std::chrono::year_month_day day,
                   const NSTimeZone& zone, const astro::Sightline* sightline) noexcept {
  SunDay result{Instant{},    Instant{},    kNoSunTimes, kNoSunTimes,
                kNoSunTimes,  kNoSunTimes,  kNoSunTimes, kNoSunTimes,
                std::nullopt, std::nullopt, astro::kNaN, std::chrono::seconds(0)};
  const auto site = siteOf(place);
  if (!site) return result;
  const auto bounds = astro::localDay(zone, day);
  if (!bounds) return result;
  const double start = bounds->start, end = bounds->end;
  result.start = astro::instantOf(start);
  result.end = astro::instantOf(end);
  LocalDayAt at(*site, start, end);

  astro::Crossings sunrises;
  bool above;
  if (!sightline || sightline->flat()) {
    const double sunriseTarget =
        targetSine(sightline ? flatSunrise(*sightline, 0.5 * (start + end)) : kSunriseElevation);
    dayCrossings(at, sunriseTarget, sunrises);
    result.sunrise = timesOf(*site, sunrises, sunriseTarget, start);
    above = exactSinElevation(*site, start) >= sunriseTarget;
  } else {
    result.sunrise = skylineTimes(*site, *sightline, *bounds, sunrises);
    above = AboveSkyline{*site, *sightline, semidiameterAt(*sightline, start)}(start) >= 0;
  }
  result.civilTwilight = dayTimes(at, targetSine(kCivilTwilightElevation));
  result.nauticalTwilight = dayTimes(at, targetSine(kNauticalTwilightElevation));
  result.astronomicalTwilight = dayTimes(at, targetSine(kAstronomicalTwilightElevation));
  result.goldenHour = dayTimes(at, targetSine(kGoldenHourElevation));
  result.blueHour = dayTimes(at, targetSine(kBlueHourElevation));

  const double noon = at.transit(true);
  if (!std::isnan(noon)) {
    result.solarNoon = astro::instantOf(noon);
    result.noonElevation = topocentricDegrees(exactSinElevation(*site, noon));
  }
  const double midnight = at.transit(false);
  if (!std::isnan(midnight)) result.solarMidnight = astro::instantOf(midnight);

  // Daylight: the spans between the sunrise elevation's crossings that lie
  // above it.
  const astro::Crossings& crossings = sunrises;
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

}  // namespace

SunDay sunDay(CLLocationCoordinate2D place, std::chrono::year_month_day day,
              const NSTimeZone& zone) noexcept {
  return observedDay(place, day, zone, nullptr);
}

SunDay sunDay(CLLocationCoordinate2D place, std::chrono::year_month_day day, const NSTimeZone& zone,
              const Observer& observer) noexcept {
  const auto sightline = astro::sightlineOf(observer);
  if (!sightline) return observedDay({astro::kNaN, astro::kNaN}, day, zone, nullptr);
  return observedDay(place, day, zone, &*sightline);
}

SunTimes sunTimes(CLLocationCoordinate2D place, std::chrono::year_month_day day,
                  const NSTimeZone& zone, const Observer& observer) noexcept {
  const auto sightline = astro::sightlineOf(observer);
  const auto site = siteOf(place);
  if (!sightline || !site) return kNoSunTimes;
  const auto bounds = astro::localDay(zone, day);
  if (!bounds) return kNoSunTimes;
  if (sightline->flat()) {
    return sunTimes(place, day, zone, flatSunrise(*sightline, 0.5 * (bounds->start + bounds->end)));
  }
  astro::Crossings crossings;
  return skylineTimes(*site, *sightline, *bounds, crossings);
}

std::optional<SunCrossing> nextSunCrossing(CLLocationCoordinate2D place, Instant after,
                                           const Observer& observer,
                                           std::optional<SunDirection> direction) noexcept {
  return searchObserved(place, after, observer, direction, true);
}

std::optional<SunCrossing> previousSunCrossing(CLLocationCoordinate2D place, Instant before,
                                               const Observer& observer,
                                               std::optional<SunDirection> direction) noexcept {
  return searchObserved(place, before, observer, direction, false);
}

std::size_t sunCrossings(CLLocationCoordinate2D place, std::chrono::year_month_day day,
                         const NSTimeZone& zone, double elevation,
                         std::span<SunCrossing> out) noexcept {
  static_assert(astro::kMaxCrossings <= kMaxSunCrossingsInADay);
  const auto site = siteOf(place);
  if (!site || !isUsableElevation(elevation) || std::fabs(elevation) > 90.0) return 0;
  const auto bounds = astro::localDay(zone, day);
  if (!bounds) return 0;
  LocalDayAt at(*site, bounds->start, bounds->end);
  astro::Crossings crossings;
  dayCrossings(at, targetSine(elevation), crossings);
  const auto count = static_cast<std::size_t>(crossings.count);
  for (std::size_t i = 0; i < count && i < out.size(); ++i) {
    out[i] = SunCrossing{astro::instantOf(crossings.at[i].t),
                         crossings.at[i].rising ? SunDirection::rising : SunDirection::setting};
  }
  return count;
}

std::size_t sunCrossings(CLLocationCoordinate2D place, std::chrono::year_month_day day,
                         const NSTimeZone& zone, const Observer& observer,
                         std::span<SunCrossing> out) noexcept {
  const auto sightline = astro::sightlineOf(observer);
  const auto site = siteOf(place);
  if (!sightline || !site) return 0;
  const auto bounds = astro::localDay(zone, day);
  if (!bounds) return 0;
  if (sightline->flat()) {
    return sunCrossings(place, day, zone,
                        flatSunrise(*sightline, 0.5 * (bounds->start + bounds->end)), out);
  }
  astro::Crossings crossings;
  skylineCrossings(*site, *sightline, bounds->start, bounds->end, crossings);
  const auto count = static_cast<std::size_t>(crossings.count);
  for (std::size_t i = 0; i < count && i < out.size(); ++i) {
    out[i] = SunCrossing{astro::instantOf(crossings.at[i].t),
                         crossings.at[i].rising ? SunDirection::rising : SunDirection::setting};
  }
  return count;
}

namespace {

std::optional<Instant> searchAzimuth(CLLocationCoordinate2D place, Instant from, double azimuth,
                                     bool forward) noexcept {
  const auto site = siteOf(place);
  const double origin = astro::secondsOf(from);
  if (!site || !std::isfinite(azimuth) || !sun::isSupportedSecond(origin)) return std::nullopt;
  const auto azimuthAt = [&site](double t) { return positionOf(positionTerms(*site, t)).azimuth; };
  const double t = astro::azimuthCrossing(azimuthAt, azimuth, origin, forward);
  if (std::isnan(t)) return std::nullopt;
  return astro::instantOf(t);
}

}  // namespace

std::optional<Instant> nextSunAzimuth(CLLocationCoordinate2D place, Instant after,
                                      double azimuth) noexcept {
  return searchAzimuth(place, after, azimuth, true);
}

std::optional<Instant> previousSunAzimuth(CLLocationCoordinate2D place, Instant before,
                                          double azimuth) noexcept {
  return searchAzimuth(place, before, azimuth, false);
}

std::optional<Instant> sunShadowTime(CLLocationCoordinate2D place, std::chrono::year_month_day day,
                                     const NSTimeZone& zone, double ratio) noexcept {
  const auto site = siteOf(place);
  if (!site || !std::isfinite(ratio) || !(ratio > 0.0)) return std::nullopt;
  const auto bounds = astro::localDay(zone, day);
  if (!bounds) return std::nullopt;
  LocalDayAt at(*site, bounds->start, bounds->end);
  const double noon = at.transit(true);
  if (std::isnan(noon)) return std::nullopt;
  const double noonElevation =
      topocentricDegrees(exactSinElevation(*site, noon)) * astro::kRadiansPerDegree;
  if (!(noonElevation > 0.0)) return std::nullopt;
  // An object of height 1 casts a shadow of cot(h); the shadow asked for is
  // ratio + cot(noon elevation) long, at elevation atan(1 / that).
  const double length = ratio + std::cos(noonElevation) / std::sin(noonElevation);
  const double elevation = std::atan(1.0 / length) * astro::kDegreesPerRadian;
  const auto found =
      searchCrossing(place, astro::instantOf(noon), elevation, SunDirection::setting, true);
  if (!found || astro::secondsOf(found->when) >= bounds->end) return std::nullopt;
  return found->when;
}

}  // namespace solvane
