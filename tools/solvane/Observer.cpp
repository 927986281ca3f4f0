#include "Observer.h"

#include <solvane/NSTimeZone+QVCLLocation.h>
#include <solvane/TimeZoneLocation.h>

#include <algorithm>
#include <charconv>

namespace solvane::cli {

Observer observerOf(const Place& place) {
  const Coordinate& coordinate = requireCoordinate(place);
  Observer observer{coordinate.degrees, place.zone.get(), coordinateText(coordinate.degrees),
                    coordinateText(coordinate.degrees)};
  if (place.atPlace) {
    observer.placeName = place.atPlace->name;
    observer.shortName = place.atPlace->name;
    if (const auto country = countryName(place.atPlace->countryCode)) {
      observer.placeName += ", " + *country;
    }
  } else if (place.people) {
    observer.placeName = "the people of " + place.listedZone;
    observer.shortName = place.listedZone;
  } else if (!place.fromAt && !place.listedZone.empty()) {
    // The city of the zone.tab zone, "Arctic/Longyearbyen" -> "Longyearbyen",
    // "America/Argentina/Rio_Gallegos" -> "Rio Gallegos", and its country.
    std::string city = place.listedZone.substr(place.listedZone.rfind('/') + 1);
    std::replace(city.begin(), city.end(), '_', ' ');
    observer.placeName = city;
    observer.shortName = city;
    if (const auto country = countryName(place.listedCountryCode)) {
      observer.placeName += ", " + *country;
    }
  }
  return observer;
}

double localClockSeconds(Instant instant, std::chrono::year_month_day day,
                         const NSTimeZone& zone) noexcept {
  const auto local = instant + std::chrono::seconds(zone.secondsFromGMTForDate(instant));
  return std::chrono::duration<double>(local - std::chrono::sys_days(day)).count();
}

void appendDigits(std::string& out, long long value, int width) {
  // Written right to left into a buffer and appended once: a calendar
  // writes some fifty thousand of these.
  char digits[24];
  char* const end = digits + sizeof digits;
  char* first = end;
  do {
    *--first = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && first > digits);
  while (end - first < width && first > digits) *--first = '0';
  out.append(first, end);
}

namespace {

// Two digits of `value` (0 to 99) at `at`.
void putTwoDigits(char* at, int value) noexcept {
  at[0] = static_cast<char>('0' + value / 10);
  at[1] = static_cast<char>('0' + value % 10);
}

}  // namespace

void appendClockTime(std::string& out, Instant instant, const NSTimeZone& zone) {
  using namespace std::chrono;
  int offset = zone.secondsFromGMTForDate(instant);
  // As rfc3339Text: RFC 3339 offsets have no seconds, and a time whose
  // offset has them (local mean time before 1900) is written in UTC.
  if (offset % 60 != 0) offset = 0;
  const auto local = floor<seconds>(instant) + seconds(offset);
  const int second = static_cast<int>((local - floor<days>(local)).count());
  const int magnitude = offset < 0 ? -offset : offset;
  // "04:12:31+02:00"; an offset is less than a day, so every field has two
  // digits.
  char text[14];
  putTwoDigits(text, second / 3600);
  text[2] = ':';
  putTwoDigits(text + 3, second / 60 % 60);
  text[5] = ':';
  putTwoDigits(text + 6, second % 60);
  text[8] = offset < 0 ? '-' : '+';
  putTwoDigits(text + 9, magnitude / 3600);
  text[11] = ':';
  putTwoDigits(text + 12, magnitude / 60 % 60);
  out.append(text, sizeof text);
}

void appendLocalDateTime(std::string& out, Instant instant, const NSTimeZone& zone) {
  using namespace std::chrono;
  int offset = zone.secondsFromGMTForDate(instant);
  if (offset % 60 != 0) offset = 0;  // as appendClockTime
  const year_month_day date(floor<days>(floor<seconds>(instant) + seconds(offset)));
  appendDigits(out, int(date.year()), 4);
  out += '-';
  appendDigits(out, unsigned(date.month()), 2);
  out += '-';
  appendDigits(out, unsigned(date.day()), 2);
  out += 'T';
  appendClockTime(out, instant, zone);
}

std::string clockTimeText(Instant instant, const NSTimeZone& zone) {
  std::string text;
  appendClockTime(text, instant, zone);
  return text;
}

std::optional<std::chrono::year> parseSunYear(std::string_view text) noexcept {
  int year = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), year);
  if (text.empty() || text.front() == '-' || error != std::errc() ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  if (year < int(kFirstSunYear) || year > int(kLastSunYear)) return std::nullopt;
  return std::chrono::year(year);
}

}  // namespace solvane::cli
