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

// Turns the options of the calendar command into one CalendarRequest and streams the calendar
// written from it. runCalendar settles the format first, then the place, whose zone decides which
// day is today, then the span of days, the events, the jitter and the alarm. Options it cannot
// accept end in a usageError, and these checks come before the answer stream is made, so a refused
// command line starts no answer. The option table and the event list serve the help and manual
// texts.
constexpr int kMaxDays = 36600;          // a century of days
// 7 × 24 × 60. The manual text and the refusals below spell out 10080, as they do 36600 for the
// days, so a changed bound has to be changed there too.
constexpr int kMaxAlarmMinutes = 10080;  // a week

// runCalendar looks options up by these same names, so a renamed option must be renamed in both
// places. The defaultValue texts only describe: the defaults themselves are applied in runCalendar
// and calendarFormat.
const std::array kOptions{
    OptionRule{
        .name = "--year",
        .value = "YYYY",
        .help = "the local days of this year",
        .defaultValue = "this year",
        .manual =
            R"roff(The days of this year, 1800 to 2200 (default: this year in the zone).)roff"},
    OptionRule{.name = "--from",
               .value = "YYYY-MM-DD",
               .help = "the first local day instead",
               .defaultValue = "today",
               .entryWithNext = true},
    OptionRule{.name = "--days",
               .value = "N",
               .help = "this many days from --from, or from today",
               .defaultValue = "365",
               .manual = R"roff(Instead:
.I N
days (default 365, at most 36600) from that day (default: today).)roff"},
    OptionRule{.name = "--events",
               .value = "LIST",
               .help = "comma-separated events (above), or all: the sun's",
               .defaultValue = "sunrise,sunset",
               .manual = R"roff(Comma-separated names of events (see
.BR EVENTS ):
the sun's, the moon's and the seasons'
.RB ( full\-moon,new\-moon,march\-equinox ),
each at its instant on the day it falls in (with ics, one event at the
instant); or
.BR all ,
the sun's from
.B astronomical\-dawn
to
.BR solar\-midnight ;
default:
.BR sunrise,sunset .)roff",
               .completion = ValueCompletion::listedOrAll},
    kJitterOption,
    OptionRule{
        .name = "--format",
        .value = "FORMAT",
        .help = "ics, csv or json (as --json)",
        .defaultValue = "ics",
        .choices = "ics csv json",
        .manual = R"roff(.BR ics " (the default), " csv " or " json " (also " \-\-json ).)roff"},
    OptionRule{
        .name = "--alarm",
        .value = "MINUTES",
        .help = "ics: a reminder this many minutes before each event",
        .manual = R"roff(With ics: a reminder that many minutes (0 to 10080) before each event;
also a
.I DURATION
of whole minutes
.RB ( 1h ).
A bare number is always minutes: one over 10080 is refused.)roff"},
    OptionRule{.name = "--output",
               .value = "FILE",
               .help = "write FILE instead of standard output (a file is replaced whole)",
               .manual = R"roff(Write
.I FILE
instead of standard output.
A regular file (or none yet) is replaced whole: the answer goes to a new
file beside it (named
.BR .solvane\-XXXXXX ),
then takes its name, so that a web server or a
synchronised folder never gives out half a file; the file keeps its
permission bits and, where the writer may set them, its owner and group.
A replaced file is a new file: its other hard links keep what it held.
SIGHUP, SIGINT or SIGTERM while it is written removes the new file.
What a shell's
.B >
would refuse is refused: a read-only file, another user's file the
writer may not write.
Where
.B >
writes but no rename can replace (a writable file in a read-only folder,
another user's writable file in a sticky folder), the file is truncated
and written in place, as
.B >
writes it, and standard error says so.
A symbolic link is written through to its target; a FIFO, a character
device
.RI ( /dev/null )
or one of the process's own descriptors
.RI ( /dev/stdout ,
.IR /dev/fd/3 )
is written straight into; anything else (a directory) is refused.
A name ending in .png is refused.)roff",
               .completion = ValueCompletion::fileName},
};

// Whatever is neither csv nor json falls through to ics, the default. A format added to the list
// therefore needs its own branch here, or it would be written as iCalendar.
CalendarFormat calendarFormat(const ParsedOptions& options) {
  const std::string_view format = formatOf(options, {"ics", "csv", "json"});
  return format == "csv"    ? CalendarFormat::csv
         : format == "json" ? CalendarFormat::json
                            : CalendarFormat::ics;
}

}  // namespace

// The span refers to kOptions, which lives as long as the program, so a caller may keep it.
std::span<const OptionRule> calendarOptions() noexcept { return kOptions; }

// Built from eventTable, so an event added there shows up here without a change. The blank after
// the padded column keeps a name that fills all 23 places apart from its description.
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
  // The format has to be known by now, because the refusal is given its name.
  refuseImageOutput(invocation, request.format == CalendarFormat::ics   ? "iCalendar"
                                : request.format == CalendarFormat::csv ? "CSV"
                                                                        : "JSON");

  // Resolved before the dates, since without --year or --from the first day is read from the clock
  // in this place's zone.
  const Place place = resolvePlace(options);
  const std::optional<std::string> yearText = options.value("--year");
  const std::optional<std::string> fromText = options.value("--from");
  const std::optional<std::string> daysText = options.value("--days");
  // --year fixes both ends of the span, so neither of the other two can be combined with it, even
  // where they would agree.
  if (yearText && (fromText || daysText)) {
    throw usageError("--year", "give either --year or --from and --days");
  }
  if (yearText) {
    const auto year = parseSunYear(*yearText);
    if (!year)
      throw usageError("--year",
                       "not a year from " + supportedYearsText() + ": " + quotedInput(*yearText));
    request.first = *year / January / 1;
    // The distance between two New Year's Days, which gets leap years right: 366 for 2024, 365 for
    // 2025. For 2200 it uses 2201-01-01, but only as the exclusive end, so the range check below
    // still passes.
    request.days = static_cast<int>(
        (sys_days((*year + years(1)) / January / 1) - sys_days(request.first)).count());
  } else if (fromText || daysText) {
    if (fromText) {
      request.first = dateOption("--from", *fromText);
    } else {
      request.first = localDate(clockNow(invocation), *place.zone);
    }
    // A fixed count, not a calendar year: from 2024-01-01 it ends on 2024-12-30. Either option may
    // stand alone: --from takes this count, --days starts today.
    request.days = 365;
    if (daysText) {
      // The lower bound of 1 keeps the last day, first + days - 1, from falling before the first;
      // the upper one makes the cast to int lossless.
      const auto days = parseInteger(*daysText, 1, kMaxDays);
      if (!days)
        throw usageError("--days",
                         "not a number of days from 1 to 36600: " + quotedInput(*daysText));
      request.days = static_cast<int>(*days);
    }
  } else {
    // The year comes from the local date, not the UTC one: around New Year the two can differ by a
    // year.
    const year thisYear = localDate(clockNow(invocation), *place.zone).year();
    request.first = thisYear / January / 1;
    request.days = static_cast<int>(
        (sys_days((thisYear + years(1)) / January / 1) - sys_days(request.first)).count());
  }
  // The last day is inclusive, hence the - 1: one day from 2200-12-31 passes, two would end on
  // 2201-01-01 and are refused. Both ends are checked because --from and --days are bounded
  // separately and only their sum can run past the last year.
  const sys_days last = sys_days(request.first) + days(request.days - 1);
  if (request.first.year() < kFirstSunYear || year_month_day(last).year() > kLastSunYear) {
    throw usageError(fromText ? "--from" : "--year", "the days must lie in the years " +
                                                         supportedYearsText() +
                                                         ", which the sun API answers for");
  }

  // This default is also written in kOptions for the help; the two must stay the same.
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
      // The text holds digits alone here, so a failure can only mean a number above the bound,
      // which is why the refusal can say "more than a week".
      if (const auto minutes = parseInteger(*alarm, 0, kMaxAlarmMinutes)) {
        request.alarmMinutes = static_cast<int>(*minutes);
      } else {
        throw usageError("--alarm", quotedInput(*alarm) +
                                        " minutes is more than a week, 10080 (a bare number "
                                        "is minutes)");
      }
    } else {
      // Signs are not allowed, so "-5" fails here, as does an empty text. "1h" is 3600 s and gives
      // 60; "168h" is exactly the bound and passes; "90s" leaves 30 s over a whole minute and sets
      // nothing.
      const auto duration = parseDuration(*alarm, false, std::chrono::minutes(kMaxAlarmMinutes));
      if (duration && duration->count() % 60 == 0) {
        request.alarmMinutes = static_cast<int>(duration->count() / 60);
      }
    }
    // Durations that did not parse or were not whole minutes set nothing above, and are refused
    // here with one message.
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
  // Reached only once writeCalendar has returned: an exception midway skips it, and the answer is
  // not finished as if it were whole.
  answer.finish();
  return kExitTrue;
}

}  // namespace solvane::cli
