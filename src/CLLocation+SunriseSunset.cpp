// Sun events by the sunrise/sunset algorithm of the Almanac for Computers,
// 1990 (Nautical Almanac Office, United States Naval Observatory,
// Washington, DC), steps as numbered there. Every step is plain double
// arithmetic with the almanac's constants, named below, and its operands in
// the order written, which is kept so that results are bit-identical from
// one version of this file to the next; the file is built with
// -ffp-contract=off so that no multiply-add is fused and results are
// identical on every x86-64 build.
#include "solvane/CLLocation+SunriseSunset.h"

#include <cmath>

#include "Calendar.h"
#include "TimeZoneRules.h"

namespace solvane {

namespace {

using std::chrono::system_clock;

constexpr double kRadiansPerDegree = 0.017453292519943295;  // pi / 180
constexpr double kDegreesPerRadian = 57.29577951308232;     // 180 / pi

constexpr double rad(double degrees) { return degrees * kRadiansPerDegree; }
constexpr double deg(double radians) { return radians * kDegreesPerRadian; }

constexpr std::int32_t kRising = 0;             // the event kind that rises; every other kind sets
constexpr double kOfficialZenith = 90.0;        // degrees: the sun's centre on the horizon
constexpr double kSevenDegreesUpZenith = 83.0;  // degrees: its centre 7 degrees up

// Base hours of the first approximation of the event time (step 2): the
// sun rises near 6 h and sets near 18 h local mean time.
constexpr double kRisingBaseHour = 6.0;
constexpr double kSettingBaseHour = 18.0;

constexpr double kDegreesPerHour = 15.0;  // of the earth's turn, or of right ascension
constexpr double kHoursPerDay = 24.0;
constexpr double kDegreesPerTurn = 360.0;
constexpr double kDegreesPerQuadrant = 90.0;

// Step 3: the sun's mean anomaly grows by 360 degrees per anomalistic year
// (365.2596 days), and is 3.289 degrees short of 0 at day 0 of the year (the
// earth passes perihelion about 3.3 days later).
constexpr double kMeanDailyMotion = 0.9856;        // degrees per day
constexpr double kMeanAnomalyAtYearStart = 3.289;  // degrees, subtracted

// Step 4: the equation of centre, 2e sin M + (5/4) e^2 sin 2M in degrees for
// the earth's orbital eccentricity e = 0.0167, and the longitude of the
// earth's perihelion (102.634 degrees) plus 180, where the sun is seen from
// the earth at perigee.
constexpr double kCentreFirstCoefficient = 1.916;   // degrees
constexpr double kCentreSecondCoefficient = 0.02;   // degrees
constexpr double kSunLongitudeAtPerigee = 282.634;  // degrees

// Steps 5a and 6: the cosine and sine of the obliquity of the ecliptic,
// about 23.44 degrees, as the almanac gives them (its cosine is that of
// 23.42 degrees).
constexpr double kCosObliquity = 0.91764;
constexpr double kSinObliquity = 0.39782;

// Step 8: local mean time from the hour angle and right ascension. Sidereal
// time gains 0.06571 hours on solar time per day (24 h x 0.0027379), and
// mean sidereal time at Greenwich is 6.622 hours at 0 h UT of day 0 of the
// year.
constexpr double kSiderealGainPerDay = 0.06571;     // hours per day, subtracted
constexpr double kSiderealTimeAtYearStart = 6.622;  // hours, subtracted

constexpr double kSecondsPerHour = 3600.0;

// Brings `value` into [0, period) by adding or subtracting whole periods, as
// the almanac does.
double wrap(double value, double period) noexcept {
  while (value < 0.0) value += period;
  while (value >= period) value -= period;
  return value;
}

// wrap() for a value that may lie many periods out (from an enormous
// longitude): such a value is first reduced by division, so that the loops
// end at once; ordinary values never reach the division and keep the
// almanac's exact arithmetic.
double intoRange(double value, double period) noexcept {
  if (std::fabs(value) > 16.0 * period) value = std::fmod(value, period);
  return wrap(value, period);
}

// Local time in hours, in [0, 24), for `universalTime` at an offset of
// `secondsFromGMT`.
double localHours(double universalTime, int secondsFromGMT) noexcept {
  // Step 10 of the almanac: T = UT + localOffset, brought into [0, 24).
  // UT is in [0, 24) and a zone's offset within a day or so: no reduction
  // by division.
  const double offset = secondsFromGMT / kSecondsPerHour;
  return wrap(offset + universalTime, kHoursPerDay);
}

// The instant of `localTime` hours, in [0, 24), on the day of `components`,
// whose time of day it sets.
[[gnu::always_inline]] inline std::optional<platform::ZonedDate> instantAt(
    const platform::GregorianCalendar& calendar, platform::DateComponents& components,
    double localTime) noexcept {
  const int hour = static_cast<int>(localTime);  // trunc(localTime), as it is not negative
  const int seconds = static_cast<int>((localTime - hour) * kSecondsPerHour);  // toward zero
  const int minute = seconds / 60;
  components.hour = hour;
  components.minute = minute;
  components.second = seconds - 60 * minute;
  return calendar.dateFromComponents(components);
}

// An event's instant, if it happens. A plain pair, which stays in
// registers: GCC 12 passes an optional along in memory, storing its flag as
// one byte that a wider load then has to wait for (a failed store-to-load
// forwarding, some ten cycles each time). The public functions make their
// optional once, at the end.
struct EventInstant {
  bool happens;
  system_clock::time_point date;
};

constexpr EventInstant kNoEvent{false, {}};

std::optional<system_clock::time_point> asOptional(EventInstant event) noexcept {
  return event.happens ? std::optional<system_clock::time_point>(event.date) : std::nullopt;
}

// The event of dateForSunEvent, inlined into each caller so that the four
// fixed events fold their kind and zenith (cos(rad(90.0)) is a constant).
[[gnu::always_inline]] inline EventInstant sunEventDate(const CLLocation& location, bool rising,
                                                        double zenith) noexcept {
  const CLLocationCoordinate2D coordinate = location.coordinate();
  const double latitude = coordinate.latitude;
  const double longitude = coordinate.longitude;
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || !std::isfinite(zenith)) {
    return kNoEvent;
  }

  // The calendar day of the timestamp in the process's default zone.
  const platform::GregorianCalendar calendar(detail::defaultTimeZoneRef());
  platform::DateComponents day = calendar.components(location.timestamp());
  const double year = static_cast<double>(day.year);
  const double month = day.month;
  const double dayOfMonth = day.day;

  // Step 1: the day of the year, the almanac's integer formula for it.
  const double n1 = std::floor((275.0 * month) / 9.0);
  const double n2 = std::floor((month + 9.0) / 12.0);
  const double n3 = std::floor((std::floor(0.25 * year) * -4.0 + year + 2.0) / 3.0) + 1.0;
  const double n = n1 - n3 * n2 + dayOfMonth - 30.0;

  // Step 2: the longitude in hours and an approximate time of the event.
  const double lngHour = longitude / kDegreesPerHour;
  const double baseHour = rising ? kRisingBaseHour : kSettingBaseHour;
  const double t = (baseHour - lngHour) / kHoursPerDay + n;

  // Step 3: the sun's mean anomaly.
  const double meanAnomaly = kMeanDailyMotion * t - kMeanAnomalyAtYearStart;

  // Step 4: the sun's true longitude, into [0, 360).
  double trueLongitude = std::sin(rad(meanAnomaly)) * kCentreFirstCoefficient + meanAnomaly;
  trueLongitude =
      trueLongitude + std::sin(rad(meanAnomaly + meanAnomaly)) * kCentreSecondCoefficient;
  trueLongitude = trueLongitude + kSunLongitudeAtPerigee;
  trueLongitude = intoRange(trueLongitude, kDegreesPerTurn);

  // Step 5a: the sun's right ascension, into [0, 360); atan puts it within
  // [-90, 90] degrees, so it needs no reduction by division.
  double rightAscension = deg(std::atan(std::tan(rad(trueLongitude)) * kCosObliquity));
  rightAscension = wrap(rightAscension, kDegreesPerTurn);

  // Step 5b: the right ascension in the same quadrant as the true longitude;
  // step 5c: in hours.
  const double rightAscensionHours =
      (std::floor(trueLongitude / kDegreesPerQuadrant) * kDegreesPerQuadrant -
       std::floor(rightAscension / kDegreesPerQuadrant) * kDegreesPerQuadrant + rightAscension) /
      kDegreesPerHour;

  // Step 6: the sun's declination.
  const double sinDeclination = std::sin(rad(trueLongitude)) * kSinObliquity;
  const double cosDeclination = std::cos(rad(deg(std::asin(sinDeclination))));

  // Step 7a: the sun's local hour angle.
  const double cosHourAngle = (std::cos(rad(zenith)) - std::sin(rad(latitude)) * sinDeclination) /
                              (std::cos(rad(latitude)) * cosDeclination);
  // Above 1 the sun never rises that far that day, below -1 it never sets
  // that low; NaN (a degenerate pole) has no event either.
  if (!(cosHourAngle <= 1.0 && cosHourAngle >= -1.0)) return kNoEvent;

  // Step 7b: the hour angle in hours.
  double hourAngle = deg(std::acos(cosHourAngle));
  if (rising) hourAngle = kDegreesPerTurn - hourAngle;
  hourAngle = hourAngle / kDegreesPerHour;

  // Step 8: the local mean time of the event; step 9: in UT, into [0, 24).
  double universalTime = t * -kSiderealGainPerDay + (rightAscensionHours + hourAngle);
  universalTime = universalTime - kSiderealTimeAtYearStart;
  universalTime = universalTime - lngHour;
  universalTime = intoRange(universalTime, kHoursPerDay);

  // Step 10: local time, with the zone's offset at the timestamp. On a day
  // when the offset changes, an event on the other side of the change gets
  // the offset in force at the event instead.
  const std::optional<platform::ZonedDate> event =
      instantAt(calendar, day, localHours(universalTime, day.secondsFromGMT));
  if (!event) return kNoEvent;
  if (event->secondsFromGMT == day.secondsFromGMT) return {true, event->date};
  const std::optional<platform::ZonedDate> shifted =
      instantAt(calendar, day, localHours(universalTime, event->secondsFromGMT));
  if (!shifted) return kNoEvent;
  return {true, shifted->date};
}

}  // namespace

std::optional<system_clock::time_point> dateForSunEvent(const CLLocation& location,
                                                        std::int32_t sunEvent,
                                                        double zenith) noexcept {
  return asOptional(sunEventDate(location, sunEvent == kRising, zenith));
}

std::optional<system_clock::time_point> sunriseDate(const CLLocation& location) noexcept {
  return asOptional(sunEventDate(location, true, kOfficialZenith));
}

std::optional<system_clock::time_point> sunsetDate(const CLLocation& location) noexcept {
  return asOptional(sunEventDate(location, false, kOfficialZenith));
}

std::optional<system_clock::time_point> dawnDate(const CLLocation& location) noexcept {
  return asOptional(sunEventDate(location, true, kSevenDegreesUpZenith));
}

std::optional<system_clock::time_point> duskDate(const CLLocation& location) noexcept {
  return asOptional(sunEventDate(location, false, kSevenDegreesUpZenith));
}

}  // namespace solvane
