// Instants, dates, offsets and durations as the command reads and writes
// them: RFC 3339 instants with the zone's own offset, ISO 8601 dates, local
// times of day HH:MM, and durations, one way for every option that takes
// one: [±]N with an optional unit s, m or h, or [±]HH:MM[:SS].
#ifndef SOLVANE_TOOLS_TIMETEXT_H_
#define SOLVANE_TOOLS_TIMETEXT_H_

#include <solvane/NSTimeZone.h>
#include <solvane/Sun.h>  // SOLVANE_FIRST_YEAR, SOLVANE_LAST_YEAR

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace solvane::cli {

using Instant = solvane::Instant;

// `instant` floored to the second, in `zone`'s local time with its offset
// at that instant (RFC 3339 section 5.6): "2025-12-22T06:47:12+09:00";
// "+00:00" for UTC, and for an offset with seconds (local mean time before
// 1900), which RFC 3339 cannot write. appendLocalDateTime's text.
std::string rfc3339Text(Instant instant, const NSTimeZone& zone);

// "04:12:31+02:00": the local time of day, floored to the second, with the
// offset of that instant, as ISO 8601 writes a local time that cannot be
// misread in the repeated hour of a change day.
std::string clockTimeText(Instant instant, const NSTimeZone& zone);

// The same appended to `out`. A calendar writes thousands of these: this
// takes no allocation beyond `out`'s own and no printf.
void appendClockTime(std::string& out, Instant instant, const NSTimeZone& zone);

// "2026-03-28T06:55:30+01:00": the local date and time of day, floored to
// the second, with the offset of that instant (RFC 3339), appended to `out`
// as appendClockTime does: the command's one RFC 3339 writer.
void appendLocalDateTime(std::string& out, Instant instant, const NSTimeZone& zone);

// `value` (0 or more) in decimal, zero-padded to `width` digits.
void appendDigits(std::string& out, long long value, int width);

// "06:47:12 +0900": the local time of day and offset, for text output.
std::string localTimeText(Instant instant, const NSTimeZone& zone);

// "+09:00" (colon) or "+0900".
std::string offsetText(int secondsFromGMT, bool colon);

std::string dateText(std::chrono::year_month_day date);

// Why a text is not taken as an instant or a date.
enum class TextProblem {
  none,
  malformed,
  // Well formed, but outside the instants the sun API answers for
  // (kFirstSupportedInstant to kEndSupportedInstant, 1800 to 2200).
  unsupported,
};

// RFC 3339 date-time: YYYY-MM-DD, "T" (or "t" or a blank), hh:mm:ss, an
// optional fraction, then "Z" or ±hh:mm. Also "@SECONDS", Unix seconds.
// nullopt, with `problem` (when given) set to why, for anything else, an
// invalid date or time, an offset beyond 23:59, or an instant outside the
// supported range, which is checked before any conversion to nanoseconds
// (Instant's span, about 1678 to 2262, is narrower than the text's).
std::optional<Instant> parseInstant(std::string_view text, TextProblem* problem = nullptr);

// YYYY-MM-DD, a valid Gregorian date.
std::optional<std::chrono::year_month_day> parseDate(std::string_view text);

// The local days the sun API answers for: those of the years
// SOLVANE_FIRST_YEAR to SOLVANE_LAST_YEAR (Sun.h), 1800-01-01 through
// 2200-12-31.
inline constexpr std::chrono::year_month_day kFirstSupportedDate{
    std::chrono::year(SOLVANE_FIRST_YEAR), std::chrono::January, std::chrono::day(1)};
inline constexpr std::chrono::year_month_day kLastSupportedDate{
    std::chrono::year(SOLVANE_LAST_YEAR), std::chrono::December, std::chrono::day(31)};

// "2200-12-31T23:59:59Z": an instant in UTC as a reader types it.
std::string utcText(Instant instant);

// "1800-01-01T00:00:00Z to 2200-12-31T23:59:59Z", for messages.
std::string supportedInstantsText();

// "1800 to 2200", for messages.
std::string supportedYearsText();

// A duration as every duration option takes it: [+|-]N with an optional
// unit s (the default), m or h ("30", "90s", "5m", "-2h"), or
// [+|-]HH:MM[:SS] with minutes and seconds below 60 ("01:30", "-00:10:05").
// nullopt for anything else, a sign when `signedAllowed` is false, and a
// magnitude beyond `most`.
std::optional<std::chrono::seconds> parseDuration(std::string_view text, bool signedAllowed,
                                                  std::chrono::seconds most);

// --offset: a signed duration of at most 24 hours.
std::optional<std::chrono::seconds> parseOffset(std::string_view text);

// --grace: a duration, not negative, of at most a year.
std::optional<std::chrono::seconds> parseGrace(std::string_view text);

// HH:MM, 00:00 to 23:59: the time since local midnight.
std::optional<std::chrono::minutes> parseTimeOfDay(std::string_view text);

// The local calendar day of `instant` in `zone`.
std::chrono::year_month_day localDate(Instant instant, const NSTimeZone& zone);

// The instant whose local time in `zone` is `date` at `sinceMidnight`. A
// local time skipped by a change is taken with the offset before the
// change (it falls after the change); a repeated one is its first.
Instant instantOfLocalTime(std::chrono::year_month_day date, std::chrono::seconds sinceMidnight,
                           const NSTimeZone& zone);

}  // namespace solvane::cli

#endif  // SOLVANE_TOOLS_TIMETEXT_H_
