// solvane calendar: the sun's events of a year, or of --days from --from, as
// an iCalendar file, CSV or JSON (Calendar.h).
#include <algorithm>
#include <array>

#include "Events.h"
#include "Jitter.h"
#include "Moment.h"
#include "Number.h"
#include "Observer.h"
#include "Output.h"
#include "Subcommands.h"
#include "SunText.h"
#include "render/CalendarFile.h"

namespace solvane::cli {

namespace {

constexpr int kMaxDays = 36600;          // a century of days
constexpr int kMaxAlarmMinutes = 10080;  // a week

const std::array kOptions{
    OptionRule{"--year", "YYYY", "the local days of this year (default: this year)"},
    OptionRule{"--from", "YYYY-MM-DD", "the first local day instead (default: today)"},
    OptionRule{"--days", "N", "this many days from --from, or from today (default 365)"},
    OptionRule{"--events", "LIST",
               "comma-separated events (above), or all: the sun's (default: sunrise,sunset)"},
    kJitterOption,
    OptionRule{"--format", "FORMAT", "ics (default), csv or json (as --json)", false,
               "ics csv json"},
    OptionRule{"--alarm", "MINUTES", "ics: a reminder this many minutes before each event"},
    OptionRule{"--output", "FILE",
               "write FILE instead of standard output (a file is replaced whole)"},
};

CalendarFormat calendarFormat(const ParsedOptions& options) {
  const std::string_view format = formatOf(options, {"ics", "csv", "json"});
  return format == "csv"    ? CalendarFormat::csv
         : format == "json" ? CalendarFormat::json
                            : CalendarFormat::ics;
}

}  // namespace

std::span<const OptionRule> calendarOptions() noexcept { return kOptions; }

std::string calendarEventList() {
  std::string text = "events (for --events, comma-separated; all: the sun's):\n";
  for (const EventKind& event : eventTable()) {
    text += padded(std::string("  ").append(event.name), 23) + " " +
            std::string(event.description) + "\n";
  }
  return text;
}

int runCalendar(Invocation& invocation) {
  using namespace std::chrono;
  const ParsedOptions& options = invocation.options;
  CalendarRequest request{};
  request.format = calendarFormat(options);
  refuseImageOutput(invocation, request.format == CalendarFormat::ics   ? "iCalendar"
                                : request.format == CalendarFormat::csv ? "CSV"
                                                                        : "JSON");

  const Place place = resolvePlace(options);
  const std::optional<std::string> yearText = options.value("--year");
  const std::optional<std::string> fromText = options.value("--from");
  const std::optional<std::string> daysText = options.value("--days");
  if (yearText && (fromText || daysText)) {
    throw usageError("--year", "give either --year or --from and --days");
  }
  if (yearText) {
    const auto year = parseSunYear(*yearText);
    if (!year)
      throw usageError("--year",
                       "not a year from " + supportedYearsText() + ": " + quotedInput(*yearText));
    request.first = *year / January / 1;
    request.days = static_cast<int>(
        (sys_days((*year + years(1)) / January / 1) - sys_days(request.first)).count());
  } else if (fromText || daysText) {
    if (fromText) {
      request.first = dateOption("--from", *fromText);
    } else {
      request.first = localDate(clockNow(invocation), *place.zone);
    }
    request.days = 365;
    if (daysText) {
      const auto days = parseInteger(*daysText, 1, kMaxDays);
      if (!days)
        throw usageError("--days",
                         "not a number of days from 1 to 36600: " + quotedInput(*daysText));
      request.days = static_cast<int>(*days);
    }
  } else {
    const year thisYear = localDate(clockNow(invocation), *place.zone).year();
    request.first = thisYear / January / 1;
    request.days = static_cast<int>(
        (sys_days((thisYear + years(1)) / January / 1) - sys_days(request.first)).count());
  }
  const sys_days last = sys_days(request.first) + days(request.days - 1);
  if (request.first.year() < kFirstSunYear || year_month_day(last).year() > kLastSunYear) {
    throw usageError(fromText ? "--from" : "--year", "the days must lie in the years " +
                                                         supportedYearsText() +
                                                         ", which the sun API answers for");
  }

  const std::string list = options.value("--events").value_or("sunrise,sunset");
  const auto events = sunEventList(list);
  if (!events) {
    throw usageError("--events", "not a list of events: " + quotedInput(list) +
                                     " (comma-separated names, or all; see solvane calendar "
                                     "--help)");
  }
  request.events = *events;
  request.jitter = jitterFromOptions(options);

  if (const auto alarm = options.value("--alarm")) {
    if (request.format != CalendarFormat::ics) throw usageError("--alarm", "only for --format ics");
    // One rule: a bare number is minutes, as it always was, and one over
    // the bound is refused (read as seconds it would pass: 10140 is 169
    // minutes); with a unit or as HH:MM[:SS], a duration as every duration
    // option takes it, in whole minutes.
    const bool bare = !alarm->empty() && std::all_of(alarm->begin(), alarm->end(),
                                                     [](char c) { return c >= '0' && c <= '9'; });
    if (bare) {
      if (const auto minutes = parseInteger(*alarm, 0, kMaxAlarmMinutes)) {
        request.alarmMinutes = static_cast<int>(*minutes);
      } else {
        throw usageError("--alarm", quotedInput(*alarm) +
                                        " minutes is more than a week, 10080 (a bare number "
                                        "is minutes)");
      }
    } else {
      const auto duration = parseDuration(*alarm, false, std::chrono::minutes(kMaxAlarmMinutes));
      if (duration && duration->count() % 60 == 0) {
        request.alarmMinutes = static_cast<int>(duration->count() / 60);
      }
    }
    if (!request.alarmMinutes) {
      throw usageError("--alarm",
                       "not a number of minutes from 0 to 10080: " + quotedInput(*alarm) +
                           " (N minutes, or whole minutes as N with s, m or h, or "
                           "HH:MM[:SS])");
    }
  }

  // Written as it is made, into --output's temporary or standard output.
  AnswerStream answer(invocation);
  writeCalendar(place, request, [&answer](std::string_view text) { answer.write(text); });
  answer.finish();
  return kExitTrue;
}

}  // namespace solvane::cli
