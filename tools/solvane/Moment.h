// The instants and days the command is asked about: the wall clock, --time,
// --after, and the date options, each checked against the span the sun API
// answers for before it is used.
#ifndef SOLVANE_TOOLS_MOMENT_H_
#define SOLVANE_TOOLS_MOMENT_H_

#include <chrono>
#include <string>
#include <string_view>

#include "Command.h"
#include "TimeText.h"

namespace solvane::cli {

inline constexpr OptionRule kTimeOption{
    .name = "--time",
    .value = "INSTANT",
    .help = "the sun at this RFC 3339 instant or @UNIX_SECONDS instead of now",
    .manual = R"roff(The sun at this instant instead of now (also for
.BR is ).)roff"};

// The instant `text` of option `name`; throws a usage error naming the
// option for a text that is no instant and for one outside the supported
// range (saying the range).
Instant instantOption(std::string_view name, const std::string& text);

// The date `text` (YYYY-MM-DD) of option `name`; throws a usage error
// naming the option for a text that is no date and for one outside
// 1800-01-01 through 2200-12-31.
std::chrono::year_month_day dateOption(std::string_view name, const std::string& text);

// The error of a clock that reads an instant outside the supported range
// (exit 2, saying the range), ending with what to do: "give the instant or
// date".
CommandError clockOutsideRangeError(std::string_view remedy);
inline constexpr std::string_view kSetTheClock = "set the clock";

// The invocation's clock for the subcommands that wait on it (wait, run,
// watch): the same error, saying the clock is to be set.
Instant waitingClockNow(const Invocation& invocation);

// The invocation's clock; throws a usage error when it reads an instant
// outside the supported range (a clock set far wrong).
Instant clockNow(const Invocation& invocation);

// --time's instant, else the invocation's clock.
Instant momentOf(const Invocation& invocation);

}  // namespace solvane::cli

#endif  // SOLVANE_TOOLS_MOMENT_H_
