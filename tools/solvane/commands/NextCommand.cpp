// solvane next EVENT: the instant of the next EVENT (plus an offset, within
// the local time window) strictly after now or --after.
#include <array>
#include <cstdio>

#include "Jitter.h"
#include "Moment.h"
#include "Output.h"
#include "Place.h"
#include "Schedule.h"
#include "Subcommands.h"
#include "SunText.h"
#include "render/Json.h"

namespace solvane::cli {

namespace {

// The choices of --format are repeated in runNext's call of formatOf, and runNext tests for
// "epoch" by name, so a new format has to be added in all three places.
const std::array kOptions{
    OptionRule{.name = "--after",
               .value = "INSTANT",
               .help = "search after this RFC 3339 instant or @UNIX_SECONDS",
               .defaultValue = "now",
               .manual = R"roff(Search after this instant: RFC\~3339
.RI ( 2026\-12\-24T18:00:00+01:00 ,
.I Z
for UTC) or
.BI @ SECONDS
(Unix seconds).
After the whole second: an answer fed back as
.B \-\-after
gives the next occurrence.)roff"},
    OptionRule{.name = "--format",
               .value = "FORMAT",
               .help = "rfc3339 or epoch: Unix seconds",
               .defaultValue = "rfc3339",
               .choices = "rfc3339 epoch",
               .manual = R"roff(.B rfc3339
(the default) or
.BR epoch :
Unix seconds, for shell arithmetic.)roff"},
    kOffsetOption,
    kNotBeforeOption,
    kNotAfterOption,
    kJitterOption,
    kElevationOption,
    kAzimuthOption,
    kRisingOption,
    kSettingOption,
};

}  // namespace

std::span<const OptionRule> nextOptions() noexcept { return kOptions; }

// Finds the occurrence first and then reports it: the answer goes to stdout, and a search without
// one also puts a message on stderr and exits with kExitFalse. The search start and the instant
// shown to the user are kept apart, as after and searchAfter.
int runNext(Invocation& invocation) {
  const ParsedOptions& options = invocation.options;
  const EventSchedule schedule = scheduleFromInvocation(invocation);
  const std::string_view format = formatOf(options, {"rfc3339", "epoch"});
  // --after T: after the whole second T, as the answers are printed, so
  // that an answer fed back gives the next occurrence.
  const std::optional<std::string> afterText = options.value("--after");
  const Instant after = afterText ? instantOption("--after", *afterText) : clockNow(invocation);
  // The last tick before the next whole second. For --after 18:00:00.25 the search starts one tick
  // short of 18:00:01: an occurrence at 18:00:00.6, which epoch prints as 18:00:00, is not given
  // again, while one at exactly 18:00:01 is still found. The clock's own instant is used
  // unrounded.
  const Instant searchAfter = afterText ? std::chrono::floor<std::chrono::seconds>(after) +
                                              std::chrono::seconds(1) - Instant::duration(1)
                                        : after;
  const Place place = resolvePlace(options);
  const Coordinate& coordinate = requireCoordinate(place);
  const NSTimeZone& zone = *place.zone;
  const auto occurrence = nextOccurrence(schedule, coordinate.degrees, zone, searchAfter);

  if (options.has("--json")) {
    JsonWriter json;
    json.beginObject();
    writeEvent(json, schedule);
    writeZoneAndPlace(json, place);
    // The instant as given, not searchAfter, whose last-tick value would only puzzle a reader.
    json.key("after").string(rfc3339Text(after, zone));
    json.key("offset_seconds").integer(schedule.offset.count());
    json.key("jitter_seconds").integer(occurrence ? occurrence->jitter.count() : 0);
    // event_time is the event itself, and time is the instant the command answers with, the one
    // the text form prints.
    json.key("event_time")
        .string(occurrence ? std::optional(rfc3339Text(occurrence->event, zone)) : std::nullopt);
    json.key("time").string(occurrence ? std::optional(rfc3339Text(occurrence->when, zone))
                                       : std::nullopt);
    json.key("epoch");
    if (occurrence) {
      // Floor and not a cast, which would round towards zero: half a second before 1970 is -1
      // here, not 0. The text form below does the same, so both give one number.
      json.integer(
          std::chrono::floor<std::chrono::seconds>(occurrence->when.time_since_epoch()).count());
    } else {
      json.null();
    }
    json.endObject();
    // Written without an occurrence too, with empty times and a null epoch; the message and exit
    // status follow below.
    std::fputs(json.text().c_str(), invocation.out);
  } else if (occurrence) {
    if (format == "epoch") {
      std::fprintf(invocation.out, "%lld\n",
                   static_cast<long long>(
                       std::chrono::floor<std::chrono::seconds>(occurrence->when.time_since_epoch())
                           .count()));
    } else {
      std::fprintf(invocation.out, "%s\n", rfc3339Text(occurrence->when, zone).c_str());
    }
  }
  // In the text form stdout stays empty in this case, so a script can go by the exit status or by
  // the empty answer.
  if (!occurrence) {
    std::fputs(noOccurrenceMessage(schedule, coordinate.degrees, after, zone).c_str(),
               invocation.err);
    return kExitFalse;
  }
  return kExitTrue;
}

}  // namespace solvane::cli
