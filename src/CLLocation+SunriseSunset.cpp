// Sun events by the sunrise/sunset algorithm of the Almanac for Computers,
// 1990 (Nautical Almanac Office, U.S. Naval Observatory, Washington, DC),
// steps as numbered there. Every step is plain double arithmetic in the
// order written; this file is built with -ffp-contract=off so that no
// multiply-add is fused and results are identical on every x86-64 build.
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

// Base hour of the first approximation of the event time: 6 h for a rising
// event, 18 h for a setting one, indexed by whether the event kind is 0.
constexpr double kBaseHour[2] = {18.0, 6.0};

constexpr std::int32_t kRising = 0;
constexpr std::int32_t kSetting = 1;
constexpr double kOfficialZenith = 90.0;
constexpr double kSevenDegreesUpZenith = 83.0;

// Brings `value` into [0, period) by adding or subtracting whole periods, as
// the almanac does. A value many periods out (an enormous longitude) is
// first reduced by division, so that the loops end at once; ordinary values
// never reach the division and keep the almanac's exact arithmetic.
double intoRange(double value, double period) noexcept {
  if (std::fabs(value) > 16.0 * period) value = std::fmod(value, period);
  while (value < 0.0) value += period;
  while (value >= period) value -= period;
  return value;
}

// Local time in hours for `universalTime` at an offset of `secondsFromGMT`.
double localHours(double universalTime, int secondsFromGMT) noexcept {
  // Step 10 of the almanac: T = UT + localOffset, brought into [0, 24).
  const double offset = secondsFromGMT / 3600.0;
  return intoRange(offset + universalTime, 24.0);
}

// The instant of `localTime` hours on the day of `components`.
std::optional<platform::ZonedDate> instantAt(const platform::GregorianCalendar& calendar,
                                             platform::DateComponents components,
                                             double localTime) noexcept {
  if (!(localTime >= 0.0 && localTime < 24.0)) return std::nullopt;
  const int hour = static_cast<int>(std::trunc(localTime));
  const int seconds = static_cast<int>((localTime - hour) * 3600);  // toward zero
  const int minute = seconds / 60;
  components.hour = hour;
  components.minute = minute;
  components.second = seconds - 60 * minute;
  return calendar.dateFromComponents(components);
}

}  // namespace

std::optional<system_clock::time_point> dateForSunEvent(const CLLocation& location,
                                                        std::int32_t sunEvent,
                                                        double zenith) noexcept {
  const CLLocationCoordinate2D coordinate = location.coordinate();
  const double latitude = coordinate.latitude;
  const double longitude = coordinate.longitude;
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || !std::isfinite(zenith)) {
    return std::nullopt;
  }

  // The calendar day of the timestamp in the process's default zone.
  const platform::GregorianCalendar calendar(detail::defaultTimeZoneRef());
  const platform::DateComponents day = calendar.components(location.timestamp());
  const double year = static_cast<double>(day.year);
  const double month = day.month;
  const double dayOfMonth = day.day;

  // Step 1: the day of the year.
  const double n1 = std::floor((275.0 * month) / 9.0);
  const double n2 = std::floor((month + 9.0) / 12.0);
  const double n3 = std::floor((std::floor(0.25 * year) * -4.0 + year + 2.0) / 3.0) + 1.0;
  const double n = n1 - n3 * n2 + dayOfMonth - 30.0;

  // Step 2: the longitude in hours and an approximate time of the event.
  const double lngHour = longitude / 15.0;
  const double t = (kBaseHour[sunEvent == kRising] - lngHour) / 24.0 + n;

  // Step 3: the sun's mean anomaly.
  const double meanAnomaly = 0.9856 * t - 3.289;

  // Step 4: the sun's true longitude, into [0, 360).
  double trueLongitude = std::sin(rad(meanAnomaly)) * 1.916 + meanAnomaly;
  trueLongitude = trueLongitude + std::sin(rad(meanAnomaly + meanAnomaly)) * 0.02;
  trueLongitude = trueLongitude + 282.634;
  trueLongitude = intoRange(trueLongitude, 360.0);

  // Step 5a: the sun's right ascension, into [0, 360).
  double rightAscension = deg(std::atan(std::tan(rad(trueLongitude)) * 0.91764));
  rightAscension = intoRange(rightAscension, 360.0);

  // Step 5b: the right ascension in the same quadrant as the true longitude;
  // step 5c: in hours.
  const double rightAscensionHours = (std::floor(trueLongitude / 90.0) * 90.0 -
                                      std::floor(rightAscension / 90.0) * 90.0 + rightAscension) /
                                     15.0;

  // Step 6: the sun's declination.
  const double sinDeclination = std::sin(rad(trueLongitude)) * 0.39782;
  const double cosDeclination = std::cos(rad(deg(std::asin(sinDeclination))));

  // Step 7a: the sun's local hour angle.
  const double cosHourAngle = (std::cos(rad(zenith)) - std::sin(rad(latitude)) * sinDeclination) /
                              (std::cos(rad(latitude)) * cosDeclination);
  // Above 1 the sun never rises that far that day, below -1 it never sets
  // that low; NaN (a degenerate pole) has no event either.
  if (!(cosHourAngle <= 1.0 && cosHourAngle >= -1.0)) return std::nullopt;

  // Step 7b: the hour angle in hours.
  double hourAngle = deg(std::acos(cosHourAngle));
  if (sunEvent == kRising) hourAngle = 360.0 - hourAngle;
  hourAngle = hourAngle / 15.0;

  // Step 8: the local mean time of the event; step 9: in UT, into [0, 24).
  double universalTime = t * -0.06571 + (rightAscensionHours + hourAngle);
  universalTime = universalTime - 6.622;
  universalTime = universalTime - lngHour;
  universalTime = intoRange(universalTime, 24.0);

  // Step 10: local time, with the zone's offset at the timestamp. On a day
  // when the offset changes, an event on the other side of the change gets
  // the offset in force at the event instead.
  std::optional<platform::ZonedDate> event =
      instantAt(calendar, day, localHours(universalTime, day.secondsFromGMT));
  if (event && event->secondsFromGMT != day.secondsFromGMT) {
    event = instantAt(calendar, day, localHours(universalTime, event->secondsFromGMT));
  }
  if (!event) return std::nullopt;
  return event->date;
}

std::optional<system_clock::time_point> sunriseDate(const CLLocation& location) noexcept {
  return dateForSunEvent(location, kRising, kOfficialZenith);
}

std::optional<system_clock::time_point> sunsetDate(const CLLocation& location) noexcept {
  return dateForSunEvent(location, kSetting, kOfficialZenith);
}

std::optional<system_clock::time_point> dawnDate(const CLLocation& location) noexcept {
  return dateForSunEvent(location, kRising, kSevenDegreesUpZenith);
}

std::optional<system_clock::time_point> duskDate(const CLLocation& location) noexcept {
  return dateForSunEvent(location, kSetting, kSevenDegreesUpZenith);
}

}  // namespace solvane
