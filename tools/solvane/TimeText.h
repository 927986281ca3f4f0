// Instants, dates, offsets and durations as the command reads and writes
// them: RFC 3339 instants with the zone's own offset, ISO 8601 dates,
// offsets ±HH:MM[:SS], local times of day HH:MM, durations in seconds.
#ifndef SOLVANE_TOOLS_TIMETEXT_H_
#define SOLVANE_TOOLS_TIMETEXT_H_

#include <solvane/NSTimeZone.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace solvane::cli {

using Instant = solvane::Instant;

// `instant` floored to the second, in `zone`'s local time with its offset
// at that instant (RFC 3339 section 5.6): "2025-12-22T06:47:12+09:00";
// "+00:00" for UTC.
std::string rfc3339Text(Instant instant, const NSTimeZone& zone);

// "06:47:12 +0900": the local time of day and offset, for text output.
std::string localTimeText(Instant instant, const NSTimeZone& zone);

// "+09:00" (colon) or "+0900".
std::string offsetText(int secondsFromGMT, bool colon);

std::string dateText(std::chrono::year_month_day date);

// RFC 3339 date-time: YYYY-MM-DD, "T" (or "t" or a blank), hh:mm:ss, an
// optional fraction, then "Z" or ±hh:mm. Also "@SECONDS", Unix seconds.
// nullopt for anything else, an invalid date or time, or an offset beyond
// 23:59.
std::optional<Instant> parseInstant(std::string_view text);

// YYYY-MM-DD, a valid Gregorian date.
std::optional<std::chrono::year_month_day> parseDate(std::string_view text);

// [+|-]HH:MM[:SS] with minutes and seconds below 60 and at most 24 hours.
std::optional<std::chrono::seconds> parseOffset(std::string_view text);

// HH:MM, 00:00 to 23:59: the time since local midnight.
std::optional<std::chrono::minutes> parseTimeOfDay(std::string_view text);

// A duration: whole seconds "30", or a number with a unit "30s", "5m", "2h";
// not negative, at most a year.
std::optional<std::chrono::seconds> parseDuration(std::string_view text);

// The local calendar day of `instant` in `zone`.
std::chrono::year_month_day localDate(Instant instant, const NSTimeZone& zone);

// The instant whose local time in `zone` is `date` at `sinceMidnight`. A
// local time skipped by a change is taken with the offset before the
// change (it falls after the change); a repeated one is its first.
Instant instantOfLocalTime(std::chrono::year_month_day date, std::chrono::seconds sinceMidnight,
                           const NSTimeZone& zone);

}  // namespace solvane::cli

#endif  // SOLVANE_TOOLS_TIMETEXT_H_
