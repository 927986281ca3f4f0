// Sun events by the sunrise/sunset algorithm of the Almanac for Computers,
// 1990 (Nautical Almanac Office, United States Naval Observatory,
// Washington, DC), steps as numbered there. Every step is plain double
// arithmetic with the almanac's constants, named below, and its operands in
// the order written, which is kept so that results are bit-identical from
// one version of this file to the next; the file is built with
// -ffp-contract=off so that no multiply-add is fused and results are
// identical on every x86-64 build.
#include "solvane/CLLocation+SunriseSunset.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "time/Calendar.h"
#include "time/ZoneOffsets.h"

namespace solvane {

namespace {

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
double wrapFarOut(double value, double period) noexcept {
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

// Seconds since local midnight of `localTime` hours, in [0, 24), as the
// almanac's clock reads them: whole hours, then whole seconds of the rest,
// each truncated toward zero.
int secondsOfDay(double localTime) noexcept {
  const int hour = static_cast<int>(localTime);  // trunc(localTime), as it is not negative
  const int seconds = static_cast<int>((localTime - hour) * kSecondsPerHour);  // toward zero
  return hour * 3600 + seconds;
}

// The instant of `localTime` hours, in [0, 24), on the day of `components`,
// whose time of day it sets.
std::optional<platform::ZonedDate> instantAt(const platform::GregorianCalendar& calendar,
                                             platform::DateComponents& components,
                                             double localTime) noexcept {
  const int hour = static_cast<int>(localTime);  // as in secondsOfDay
  const int seconds = static_cast<int>((localTime - hour) * kSecondsPerHour);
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
  Instant date;
};

constexpr EventInstant kNoEvent{false, {}};

std::optional<Instant> asOptional(EventInstant event) noexcept {
  return event.happens ? std::optional<Instant>(event.date) : std::nullopt;
}

// Longitudes up to this many degrees either way keep every value of the
// almanac's arithmetic within a few periods of its range: |t| < 370 days,
// the true longitude below 700 degrees and the event's UT within 150 hours
// of 0, so that wrap() ends after a few steps and wrapFarOut() would not
// divide. Any real longitude is within 180.
constexpr double kMaxOrdinaryLongitude = 1000.0;  // degrees

// Step 1 of the almanac, the day of the year by its integer formula:
// N1 = INT(275 month / 9), N2 = INT((month + 9) / 12),
// N3 = 1 + INT((year - 4 INT(year / 4) + 2) / 3), N = N1 - N2 N3 + day - 30.
// Every term is a small whole number, so computed in integers it is the
// same number as in doubles, where each quotient that INT truncates is at
// least 1/12 from a whole number or exactly one. N3 is 1 in a year
// divisible by 4 and 2 in any other: the almanac takes every fourth year as
// a leap year, 1900 and 2100 too. `month` is 1-12, `day` 1-31.
constexpr int dayOfYear(std::int64_t year, int month, int day) noexcept {
  const int n1 = (275 * month) / 9;
  const int n2 = (month + 9) / 12;
  const int n3 = year % 4 == 0 ? 1 : 2;
  return n1 - n3 * n2 + day - 30;
}
static_assert(dayOfYear(2024, 3, 1) == 61 && dayOfYear(2023, 12, 31) == 365 &&
              dayOfYear(1900, 3, 1) == 61 && dayOfYear(-3, 3, 1) == 60);

// Steps 2 to 9 of the almanac: the event's time in UT, hours in [0, 24), on
// day `n` of the year (step 1) at `latitude`, `longitude` (degrees, finite)
// for `zenith` (degrees, finite); NaN when the sun does not reach the zenith
// that day. With `kOrdinaryLongitude` the longitude is within
// kMaxOrdinaryLongitude, so that no value needs wrapFarOut()'s division.
template <bool kOrdinaryLongitude>
[[gnu::always_inline]] inline double universalTimeOfEvent(double latitude, double longitude,
                                                          double n, bool rising,
                                                          double zenith) noexcept {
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
  trueLongitude = kOrdinaryLongitude ? wrap(trueLongitude, kDegreesPerTurn)
                                     : wrapFarOut(trueLongitude, kDegreesPerTurn);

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
  if (!(cosHourAngle <= 1.0 && cosHourAngle >= -1.0)) {
    return std::numeric_limits<double>::quiet_NaN();
  }

  // Step 7b: the hour angle in hours.
  double hourAngle = deg(std::acos(cosHourAngle));
  if (rising) hourAngle = kDegreesPerTurn - hourAngle;
  hourAngle = hourAngle / kDegreesPerHour;

  // Step 8: the local mean time of the event; step 9: in UT, into [0, 24).
  double universalTime = t * -kSiderealGainPerDay + (rightAscensionHours + hourAngle);
  universalTime = universalTime - kSiderealTimeAtYearStart;
  universalTime = universalTime - lngHour;
  return kOrdinaryLongitude ? wrap(universalTime, kHoursPerDay)
                            : wrapFarOut(universalTime, kHoursPerDay);
}

// Step 10 by the calendar, for an event `universalTime` hours after 0 h UT
// on the civil day `day` (whose secondsFromGMT is the zone's offset at the
// timestamp): local time with that offset; on a day when the offset
// changes, an event on the other side of the change gets the offset in
// force at the event instead. Out of line: the common path takes the
// instant straight from the offset's span.
[[gnu::noinline]] EventInstant eventOnDay(const NSTimeZone& zone, platform::DateComponents day,
                                          double universalTime) noexcept {
  const platform::GregorianCalendar calendar(zone);
  const std::optional<platform::ZonedDate> event =
      instantAt(calendar, day, localHours(universalTime, day.secondsFromGMT));
  if (!event) return kNoEvent;
  if (event->secondsFromGMT == day.secondsFromGMT) return {true, event->date};
  const std::optional<platform::ZonedDate> shifted =
      instantAt(calendar, day, localHours(universalTime, event->secondsFromGMT));
  if (!shifted) return kNoEvent;
  return {true, shifted->date};
}

// The event by the calendar alone: for a timestamp outside the zone's
// offset table (before 1900, after 2100), where the calendar asks cctz, and
// for a longitude beyond kMaxOrdinaryLongitude.
[[gnu::noinline]] EventInstant eventByCalendar(const NSTimeZone& zone, double latitude,
                                               double longitude, Instant timestamp, bool rising,
                                               double zenith) noexcept {
  if (!std::isfinite(longitude)) return kNoEvent;
  const platform::DateComponents day = platform::GregorianCalendar(zone).components(timestamp);
  const double universalTime = universalTimeOfEvent<false>(
      latitude, longitude, dayOfYear(day.year, day.month, day.day), rising, zenith);
  if (std::isnan(universalTime)) return kNoEvent;
  return eventOnDay(zone, day, universalTime);
}

// The last whole second a time point holds (about 2262-04-11 with
// nanoseconds): a fixed-offset zone's span reaches past it, and an event
// there is left to the calendar, which has no answer for it.
constexpr std::int64_t kLastRepresentableSecond =
    std::chrono::duration_cast<std::chrono::seconds>(Instant::duration::max()).count() - 1;

// The event of dateForSunEvent, inlined into each caller so that the four
// fixed events fold their kind and zenith (cos(rad(90.0)) is a constant).
// The common path makes one search of the zone's offset table and one
// conversion from a day number to a civil date: the event's instant is its
// local seconds less the span's offset when the event lies in the span that
// holds the timestamp, more than a day from its ends, as
// GregorianCalendar::dateFromComponents would find it.
[[gnu::always_inline]] inline EventInstant sunEventDate(const CLLocation& location, bool rising,
                                                        double zenith) noexcept {
  // The timestamp and the zone first, the coordinate then: read after the
  // calls, it stays in registers for the arithmetic.
  const Instant timestamp = location.timestamp();
  const NSTimeZone& zone = detail::defaultTimeZoneRef();
  const CLLocationCoordinate2D coordinate = location.coordinate();
  const double latitude = coordinate.latitude;
  const double longitude = coordinate.longitude;
  if (!std::isfinite(latitude) || !std::isfinite(zenith)) return kNoEvent;
  if (!(std::fabs(longitude) <= kMaxOrdinaryLongitude)) {
    return eventByCalendar(zone, latitude, longitude, timestamp, rising, zenith);
  }

  // The calendar day of the timestamp in the process's default zone.
  const std::chrono::sys_seconds seconds = std::chrono::floor<std::chrono::seconds>(timestamp);
  const std::optional<OffsetSpan> found =
      platform::offsetSpanAt(zone, seconds.time_since_epoch().count());
  if (!found) return eventByCalendar(zone, latitude, longitude, timestamp, rising, zenith);
  const OffsetSpan span = *found;
  const std::chrono::sys_days localDay =
      std::chrono::floor<std::chrono::days>(seconds + std::chrono::seconds(span.secondsFromGMT));
  const std::chrono::year_month_day civil(localDay);
  const int year = static_cast<int>(civil.year());
  const int month = static_cast<int>(static_cast<unsigned>(civil.month()));
  const int dayOfMonth = static_cast<int>(static_cast<unsigned>(civil.day()));

  const double universalTime = universalTimeOfEvent<true>(
      latitude, longitude, dayOfYear(year, month, dayOfMonth), rising, zenith);
  if (std::isnan(universalTime)) return kNoEvent;

  // Step 10: local time, with the zone's offset at the timestamp.
  const std::int64_t local = std::chrono::sys_seconds(localDay).time_since_epoch().count() +
                             secondsOfDay(localHours(universalTime, span.secondsFromGMT));
  const std::int64_t instant = local - span.secondsFromGMT;
  if (platform::hasOneInstantIn(local, span) && instant <= kLastRepresentableSecond &&
      instant >= -kLastRepresentableSecond) {
    return {true, Instant(std::chrono::seconds(instant))};
  }
  return eventOnDay(zone,
                    platform::DateComponents{.year = year,
                                             .month = month,
                                             .day = dayOfMonth,
                                             .timeZone = &zone,
                                             .secondsFromGMT = span.secondsFromGMT,
                                             .spanZone = &zone,
                                             .span = span},
                    universalTime);
}

}  // namespace

std::optional<Instant> dateForSunEvent(const CLLocation& location, std::int32_t sunEvent,
                                       double zenith) noexcept {
  return asOptional(sunEventDate(location, sunEvent == kRising, zenith));
}

std::optional<Instant> sunriseDate(const CLLocation& location) noexcept {
  return asOptional(sunEventDate(location, true, kOfficialZenith));
}

std::optional<Instant> sunsetDate(const CLLocation& location) noexcept {
  return asOptional(sunEventDate(location, false, kOfficialZenith));
}

std::optional<Instant> dawnDate(const CLLocation& location) noexcept {
  return asOptional(sunEventDate(location, true, kSevenDegreesUpZenith));
}

std::optional<Instant> duskDate(const CLLocation& location) noexcept {
  return asOptional(sunEventDate(location, false, kSevenDegreesUpZenith));
}

}  // namespace solvane
