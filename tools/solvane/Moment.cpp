#include "Moment.h"

#include <solvane/Sun.h>

namespace solvane::cli {

Instant instantOption(std::string_view name, const std::string& text) {
  TextProblem problem = TextProblem::none;
  const auto parsed = parseInstant(text, &problem);
  if (parsed) return *parsed;
  if (problem == TextProblem::unsupported) {
    throw usageError(name, quotedInput(text) + " is outside the instants solvane answers for, " +
                               supportedInstantsText());
  }
  throw usageError(name, "not an instant: " + quotedInput(text) +
                             " (RFC 3339 such as 2026-12-24T18:00:00+01:00, or @SECONDS)");
}

std::chrono::year_month_day dateOption(std::string_view name, const std::string& text) {
  const auto date = parseDate(text);
  if (!date) throw usageError(name, "not a date: " + quotedInput(text) + " (expected YYYY-MM-DD)");
  if (std::chrono::sys_days(*date) < std::chrono::sys_days(kFirstSupportedDate) ||
      std::chrono::sys_days(*date) > std::chrono::sys_days(kLastSupportedDate)) {
    throw usageError(name, quotedInput(text) + " is outside the days solvane answers for, " +
                               dateText(kFirstSupportedDate) + " to " +
                               dateText(kLastSupportedDate));
  }
  return *date;
}

CommandError clockOutsideRangeError(std::string_view remedy) {
  return CommandError(kExitUsage, "the clock reads an instant outside those solvane answers for, " +
                                      supportedInstantsText() + "; " + std::string(remedy));
}

Instant clockNow(const Invocation& invocation) {
  const Instant now = invocation.clock();
  if (!isSupportedInstant(now)) throw clockOutsideRangeError("give the instant or date");
  return now;
}

Instant waitingClockNow(const Invocation& invocation) {
  const Instant now = invocation.clock();
  if (!isSupportedInstant(now)) throw clockOutsideRangeError(kSetTheClock);
  return now;
}

Instant momentOf(const Invocation& invocation) {
  if (const auto text = invocation.options.value("--time")) return instantOption("--time", *text);
  return clockNow(invocation);
}

}  // namespace solvane::cli
