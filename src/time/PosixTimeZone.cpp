/*
 * Reads a POSIX TZ rule string into a PosixTimeZone, writes rules and times back as text, and
 * works out the instant at which a rule falls in a given year. The take helpers share one
 * string_view and consume their field from its front, so parsePosixTimeZone calls them in the
 * order of the grammar. A helper that fails may already have consumed part of the text, so its
 * caller gives up with nullopt instead of trying another reading.
 */
#include "time/PosixTimeZone.h"

#include <chrono>
#include <cstdint>
#include <initializer_list>

namespace solvane::platform {

namespace {

bool isAlpha(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// POSIX.1-2017 section 8.3, TZ: a std or dst name is three or more letters,
// or three or more letters, digits, "+" and "-" between "<" and ">".
std::optional<std::string> takeName(std::string_view& text) {
  std::size_t length = 0;
  if (!text.empty() && text.front() == '<') {
    const std::size_t close = text.find('>');
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view name = text.substr(1, close - 1);
    for (char c : name) {
      if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-') return std::nullopt;
    }
    // The length counts without the brackets: "<+03>" passes with three characters, "<>" and
    // "<ab>" do not.
    if (name.size() < 3) return std::nullopt;
    text.remove_prefix(close + 1);
    return std::string(name);
  }
  while (length < text.size() && isAlpha(text[length])) ++length;
  if (length < 3) return std::nullopt;
  std::string name(text.substr(0, length));
  text.remove_prefix(length);
  return name;
}

// A number of one to `maxDigits` digits.
std::optional<int> takeNumber(std::string_view& text, std::size_t maxDigits) {
  std::size_t length = 0;
  int value = 0;
  // Digits past the limit stay in the text for the caller to meet: with a limit of 3, "1234" gives
  // 123 and leaves "4". Limits of at most 3 keep the value far from overflowing.
  while (length < text.size() && length < maxDigits && isDigit(text[length])) {
    value = value * 10 + (text[length] - '0');
    ++length;
  }
  if (length == 0) return std::nullopt;
  text.remove_prefix(length);
  return value;
}

// [+-]hh[:mm[:ss]] in seconds, the sign applied, with hh at most `maxHours`.
std::optional<int> takeTime(std::string_view& text, int maxHours) {
  // The sign is kept apart so that it covers minutes and seconds too: "-3:30" is -(10800 + 1800) =
  // -12600.
  int sign = 1;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    sign = text.front() == '-' ? -1 : 1;
    text.remove_prefix(1);
  }
  const std::optional<int> hours = takeNumber(text, 3);
  if (!hours || *hours > maxHours) return std::nullopt;
  int seconds = *hours * 3600;
  // Minutes, then seconds. A missing colon ends the time early, but a colon without a number after
  // it is refused.
  for (int unit : {60, 1}) {
    if (text.empty() || text.front() != ':') break;
    text.remove_prefix(1);
    const std::optional<int> part = takeNumber(text, 2);
    if (!part || *part > 59) return std::nullopt;
    seconds += *part * unit;
  }
  return sign * seconds;
}

}  // namespace

std::string posixTimeText(int seconds) {
  // The sign is written first because the hours alone can lose it: -1800 seconds has 0 hours and
  // becomes "-0:30:00".
  std::string text = seconds < 0 ? "-" : "";
  const int magnitude = seconds < 0 ? -seconds : seconds;
  // H:MM:SS, the hours as many digits as they take.
  text += std::to_string(magnitude / 3600);
  for (const int value : {magnitude / 60 % 60, magnitude % 60}) {
    text += ':';
    text += static_cast<char>('0' + value / 10);
    text += static_cast<char>('0' + value % 10);
  }
  return text;
}

namespace {

// A rule: a date (Jn, n or Mm.w.d) and an optional /time.
std::optional<PosixRule> takeRule(std::string_view& text) {
  PosixRule rule;
  if (!text.empty() && text.front() == 'J') {
    text.remove_prefix(1);
    const std::optional<int> day = takeNumber(text, 3);
    if (!day || *day < 1 || *day > 365) return std::nullopt;
    rule.kind = PosixRule::Kind::kJulianDay;
    rule.day = *day;
  } else if (!text.empty() && text.front() == 'M') {
    text.remove_prefix(1);
    const std::optional<int> month = takeNumber(text, 2);
    if (!month || *month < 1 || *month > 12 || text.empty() || text.front() != '.') {
      return std::nullopt;
    }
    text.remove_prefix(1);
    const std::optional<int> week = takeNumber(text, 1);
    if (!week || *week < 1 || *week > 5 || text.empty() || text.front() != '.') return std::nullopt;
    text.remove_prefix(1);
    const std::optional<int> weekday = takeNumber(text, 1);
    if (!weekday || *weekday > 6) return std::nullopt;
    rule.kind = PosixRule::Kind::kMonthWeekDay;
    rule.month = *month;
    rule.week = *week;
    rule.weekday = *weekday;
  } else {
    // Text that starts with neither J nor M must be a plain day number; anything else fails here
    // for want of a digit.
    const std::optional<int> day = takeNumber(text, 3);
    if (!day || *day > 365) return std::nullopt;
    rule.kind = PosixRule::Kind::kZeroBasedDay;
    rule.day = *day;
  }
  rule.time = 2 * 3600;  // 02:00 local time unless given
  if (!text.empty() && text.front() == '/') {
    text.remove_prefix(1);
    // RFC 8536 section 3.3.1 allows -167 to 167 hours, as glibc does.
    const std::optional<int> given = takeTime(text, 167);
    if (!given) return std::nullopt;
    rule.time = *given;
  }
  return rule;
}

}  // namespace

std::int64_t PosixRule::instantInYear(int year, int secondsFromGMT) const noexcept {
  using namespace std::chrono;
  const auto january1 = sys_days(std::chrono::year(year) / January / 1);
  const bool leap = std::chrono::year(year).is_leap();
  sys_days date = january1;
  switch (kind) {
    case Kind::kJulianDay:  // February 29 is never counted: J60 is March 1
      // In a leap year J59 is still February 28, while J60 moves 59 + 1 days on from January 1, to
      // March 1.
      date += days(day - 1 + (leap && day >= 60 ? 1 : 0));
      break;
    case Kind::kZeroBasedDay:
      // Here February 29 counts: day 59 is February 29 in a leap year and March 1 in others. Day
      // 365 of a common year is the next January 1.
      date += days(day);
      break;
    case Kind::kMonthWeekDay: {
      const auto month1 =
          sys_days(std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month)) / 1);
      const unsigned first = std::chrono::weekday(month1).c_encoding();
      // Adding 7 keeps the remainder from being negative. March 2024 begins on a Friday (5), so
      // for Sunday (0) this is (0 - 5 + 7) % 7 = 2, and week 2 falls on March 10.
      const int toWeekday = (weekday - static_cast<int>(first) + 7) % 7;
      // Week 5 can overshoot the month: for M10.5.0 in 2024 this gives November 3, which the loop
      // below takes back to October 27.
      date = month1 + days(toWeekday + 7 * (week - 1));
      // Week 5 is the last such weekday of the month.
      const auto monthEnd = sys_days(std::chrono::year(year) /
                                     std::chrono::month(static_cast<unsigned>(month)) / last);
      while (date > monthEnd) date -= days(7);
      break;
    }
  }
  // Subtracting the offset turns local time into UTC: 02:00 at -18000 is 07:00 UTC. The 64-bit
  // factor keeps the product from overflowing an int from 2038 on.
  return date.time_since_epoch().count() * std::int64_t{86400} + time - secondsFromGMT;
}

std::string PosixRule::text() const {
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on
  // "literal" + std::string at -O3.
  std::string date;
  switch (kind) {
    case Kind::kJulianDay:
      date.append("J").append(std::to_string(day));
      break;
    case Kind::kZeroBasedDay:
      date.append(std::to_string(day));
      break;
    case Kind::kMonthWeekDay:
      date.append("M").append(std::to_string(month)).append(".").append(std::to_string(week));
      date.append(".").append(std::to_string(weekday));
      break;
  }
  return date.append("/").append(posixTimeText(time));
}

std::optional<PosixTimeZone> parsePosixTimeZone(std::string_view text) {
  try {
    PosixTimeZone zone;
    std::optional<std::string> name = takeName(text);
    if (!name) return std::nullopt;
    zone.standardName = std::move(*name);
    // A standard offset is required, so a bare name such as "UTC" is no rule string.
    if (text.empty() || !(text.front() == '+' || text.front() == '-' || isDigit(text.front()))) {
      return std::nullopt;
    }
    // POSIX offsets count hours west of Greenwich.
    const std::optional<int> standard = takeTime(text, 24);
    if (!standard) return std::nullopt;
    // The sign flips to seconds east: "JST-9" gives 32400 and "EST5" gives -18000.
    zone.standardSecondsFromGMT = -*standard;
    // The empty daylightName left here is what tells zoneFromRules to make a zone of one fixed
    // offset.
    if (text.empty()) return zone;

    name = takeName(text);
    if (!name) return std::nullopt;
    zone.daylightName = std::move(*name);
    zone.daylightSecondsFromGMT = zone.standardSecondsFromGMT + 3600;
    if (!text.empty() && (text.front() == '+' || text.front() == '-' || isDigit(text.front()))) {
      const std::optional<int> daylight = takeTime(text, 24);
      if (!daylight) return std::nullopt;
      zone.daylightSecondsFromGMT = -*daylight;
    }
    // A lone comma after the daylight part counts as no rules given.
    if (text.empty() || text == ",") {
      // glibc's rules when none are given (a posixrules file aside): the
      // United States' since 2007, at 02:00.
      zone.start = PosixRule{PosixRule::Kind::kMonthWeekDay, 0, 3, 2, 0, 2 * 3600};
      // The values follow PosixRule's field order: kind, day, month, week, weekday, time.
      zone.end = PosixRule{PosixRule::Kind::kMonthWeekDay, 0, 11, 1, 0, 2 * 3600};
      return zone;
    }
    if (text.front() != ',') return std::nullopt;
    text.remove_prefix(1);
    const std::optional<PosixRule> start = takeRule(text);
    if (!start || text.empty() || text.front() != ',') return std::nullopt;
    text.remove_prefix(1);
    const std::optional<PosixRule> end = takeRule(text);
    // Text left after the second rule refuses the whole string, which also catches numbers with
    // too many digits.
    if (!end || !text.empty()) return std::nullopt;
    zone.start = *start;
    zone.end = *end;
    return zone;
  } catch (...) {
    // Copying the names can throw when memory runs out; the caller then gets nullopt, as for text
    // that does not parse.
    return std::nullopt;
  }
}

}  // namespace solvane::platform
