#include "TimeText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <solvane/Sun.h>

namespace solvane::cli {

namespace {

using std::chrono::seconds;

// The unsigned decimal number of exactly `length` digits at `at`.
template <typename T>
bool digits(std::string_view text, std::size_t at, std::size_t length, T& value) {
  if (at + length > text.size()) return false;
  for (std::size_t i = at; i < at + length; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  const char* end = text.data() + at + length;
  auto [ptr, ec] = std::from_chars(text.data() + at, end, value);
  return ec == std::errc() && ptr == end;
}

}  // namespace

std::string offsetText(int secondsFromGMT, bool colon) {
  const int magnitude = std::abs(secondsFromGMT);
  char text[24];
  const char sign = secondsFromGMT < 0 ? '-' : '+';
  if (magnitude % 60 != 0) {
    std::snprintf(text, sizeof text, colon ? "%c%02d:%02d:%02d" : "%c%02d%02d%02d", sign,
                  magnitude / 3600, magnitude / 60 % 60, magnitude % 60);
  } else {
    std::snprintf(text, sizeof text, colon ? "%c%02d:%02d" : "%c%02d%02d", sign, magnitude / 3600,
                  magnitude / 60 % 60);
  }
  return text;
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
  // RFC 3339 offsets have no seconds: a time whose offset has them (local
  // mean time before 1900) is written in UTC.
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

std::string rfc3339Text(Instant instant, const NSTimeZone& zone) {
  std::string text;
  appendLocalDateTime(text, instant, zone);
  return text;
}

std::string localTimeText(Instant instant, const NSTimeZone& zone) {
  using namespace std::chrono;
  const int offset = zone.secondsFromGMTForDate(instant);
  const auto local = floor<seconds>(instant) + seconds(offset);
  const hh_mm_ss<seconds> time(local - floor<days>(local));
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d %s", int(time.hours().count()),
                int(time.minutes().count()), int(time.seconds().count()),
                offsetText(offset, false).c_str());
  return text;
}

std::string dateText(std::chrono::year_month_day date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()),
                unsigned(date.day()));
  return text;
}

std::optional<std::chrono::year_month_day> parseDate(std::string_view text) {
  int year = 0;
  unsigned month = 0, day = 0;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !digits(text, 0, 4, year) ||
      !digits(text, 5, 2, month) || !digits(text, 8, 2, day)) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month),
                                         std::chrono::day(day)};
  if (!date.ok()) return std::nullopt;
  return date;
}

std::string utcText(Instant instant) {
  const auto utc = NSTimeZone::timeZoneWithName("UTC");
  std::string text = rfc3339Text(instant, *utc);
  // "+00:00" as "Z": the form a reader types.
  return text.replace(text.size() - 6, 6, "Z");
}

std::string supportedInstantsText() {
  return utcText(kFirstSupportedInstant) + " to " + utcText(kEndSupportedInstant - seconds(1));
}

std::string supportedYearsText() {
  return std::to_string(SOLVANE_FIRST_YEAR) + " to " + std::to_string(SOLVANE_LAST_YEAR);
}

std::optional<Instant> parseInstant(std::string_view text, TextProblem* problem) {
  using namespace std::chrono;
  TextProblem ignored;
  TextProblem& why = problem ? *problem : ignored;
  why = TextProblem::malformed;
  // Seconds and the supported range are compared before a conversion to
  // Instant's nanoseconds, which would overflow for years beyond about
  // 1678 to 2262.
  auto supported = [&](sys_seconds whole, nanoseconds fraction) -> std::optional<Instant> {
    if (whole < floor<seconds>(kFirstSupportedInstant) ||
        whole >= floor<seconds>(kEndSupportedInstant)) {
      why = TextProblem::unsupported;
      return std::nullopt;
    }
    why = TextProblem::none;
    return Instant(whole) + fraction;
  };
  if (text.starts_with('@')) {
    long long unix = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data() + 1, end, unix);
    if (text.size() < 2 || ptr != end ||
        (ec != std::errc() && ec != std::errc::result_out_of_range)) {
      return std::nullopt;
    }
    if (ec == std::errc::result_out_of_range) {
      why = TextProblem::unsupported;
      return std::nullopt;
    }
    return supported(sys_seconds(seconds(unix)), nanoseconds(0));
  }
  // RFC 3339 section 5.6: full-date "T" full-time.
  if (text.size() < 20) return std::nullopt;
  const auto date = parseDate(text.substr(0, 10));
  const char separator = text[10];
  if (!date || (separator != 'T' && separator != 't' && separator != ' ')) return std::nullopt;
  int hour = 0, minute = 0, second = 0;
  if (!digits(text, 11, 2, hour) || text[13] != ':' || !digits(text, 14, 2, minute) ||
      text[16] != ':' || !digits(text, 17, 2, second) || hour > 23 || minute > 59 || second > 60) {
    return std::nullopt;
  }
  std::size_t at = 19;
  nanoseconds fraction{0};
  if (at < text.size() && text[at] == '.') {
    ++at;
    const std::size_t first = at;
    long long scale = 100'000'000;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      fraction += nanoseconds((text[at] - '0') * scale);
      scale /= 10;
      ++at;
    }
    if (at == first) return std::nullopt;
  }
  int offset = 0;
  const std::string_view zone = text.substr(at);
  if (zone == "Z" || zone == "z") {
    offset = 0;
  } else {
    int offsetHours = 0, offsetMinutes = 0;
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') ||
        !digits(zone, 1, 2, offsetHours) || zone[3] != ':' || !digits(zone, 4, 2, offsetMinutes) ||
        offsetHours > 23 || offsetMinutes > 59) {
      return std::nullopt;
    }
    offset = (zone[0] == '-' ? -1 : 1) * (offsetHours * 3600 + offsetMinutes * 60);
  }
  // A leap second (:60) is taken as the second after :59, as POSIX time has
  // none. Years 0000 to 9999 in seconds lie well within 64 bits.
  const sys_seconds local = sys_days(*date) + hours(hour) + minutes(minute) + seconds(second);
  return supported(local - seconds(offset), fraction);
}

std::optional<std::chrono::seconds> parseDuration(std::string_view text, bool signedAllowed,
                                                  std::chrono::seconds most) {
  long long sign = 1;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    if (!signedAllowed) return std::nullopt;
    sign = text[0] == '-' ? -1 : 1;
    text.remove_prefix(1);
  }
  long long total = 0;
  if (text.find(':') != std::string_view::npos) {
    // HH:MM[:SS]
    long long hours = 0, minutes = 0, secs = 0;
    if ((text.size() != 5 && text.size() != 8) || !digits(text, 0, 2, hours) || text[2] != ':' ||
        !digits(text, 3, 2, minutes) || minutes > 59) {
      return std::nullopt;
    }
    if (text.size() == 8 && (text[5] != ':' || !digits(text, 6, 2, secs) || secs > 59)) {
      return std::nullopt;
    }
    total = hours * 3600 + minutes * 60 + secs;
  } else {
    // N[s|m|h]
    long long unit = 1;
    if (!text.empty()) {
      switch (text.back()) {
        case 's':
          text.remove_suffix(1);
          break;
        case 'm':
          unit = 60;
          text.remove_suffix(1);
          break;
        case 'h':
          unit = 3600;
          text.remove_suffix(1);
          break;
        default:
          break;
      }
    }
    long long count = 0;
    // At most 12 digits: times an hour, far within 64 bits.
    if (text.empty() || text.size() > 12 || !digits(text, 0, text.size(), count)) {
      return std::nullopt;
    }
    total = count * unit;
  }
  if (total > most.count()) return std::nullopt;
  return seconds(sign * total);
}

std::optional<std::chrono::seconds> parseOffset(std::string_view text) {
  return parseDuration(text, true, std::chrono::hours(24));
}

std::optional<std::chrono::seconds> parseGrace(std::string_view text) {
  constexpr std::chrono::seconds kYear = std::chrono::days(366);  // a leap year
  return parseDuration(text, false, kYear);
}

std::optional<std::chrono::minutes> parseTimeOfDay(std::string_view text) {
  int hours = 0, minutes = 0;
  if (text.size() != 5 || !digits(text, 0, 2, hours) || text[2] != ':' ||
      !digits(text, 3, 2, minutes) || hours > 23 || minutes > 59) {
    return std::nullopt;
  }
  return std::chrono::minutes(hours * 60 + minutes);
}

std::chrono::year_month_day localDate(Instant instant, const NSTimeZone& zone) {
  using namespace std::chrono;
  return year_month_day(
      floor<days>(floor<seconds>(instant) + seconds(zone.secondsFromGMTForDate(instant))));
}

Instant instantOfLocalTime(std::chrono::year_month_day date, std::chrono::seconds sinceMidnight,
                           const NSTimeZone& zone) {
  using namespace std::chrono;
  const Instant local = sys_days(date) + sinceMidnight;
  // The offset at the local time read as UTC, then at the instant that
  // gives: two steps settle on the offset in force (tz offsets change at
  // most once within a day's distance).
  const Instant guess = local - seconds(zone.secondsFromGMTForDate(local));
  const Instant settled = local - seconds(zone.secondsFromGMTForDate(guess));
  // A repeated local time: the earlier instant of the two, when it also has
  // that local time.
  const Instant earlier = local - seconds(zone.secondsFromGMTForDate(settled - hours(3)));
  if (earlier < settled && earlier + seconds(zone.secondsFromGMTForDate(earlier)) == local) {
    return earlier;
  }
  return settled;
}

}  // namespace solvane::cli
