// solvane run EVENT -- COMMAND [ARGUMENT ...]: runs COMMAND at every
// occurrence of EVENT (plus an offset, within the local time window), for
// good; see Hooks.h for the loop, Wait.h for the sleep.
#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Hooks.h"
#include "Jitter.h"
#include "Moment.h"
#include "Place.h"
#include "Schedule.h"
#include "Subcommands.h"
#include "SunText.h"

namespace solvane::cli {

namespace {

const std::array kOptions{
    kOffsetOption,
    kNotBeforeOption,
    kNotAfterOption,
    kJitterOption,
    kGraceOption,
    OptionRule{.name = "--run-missed",
               .help = "run COMMAND also when the wake-up is later than the grace",
               .manual = R"roff(Run
.I COMMAND
also for an occurrence woken for later than the grace.)roff"},
    OptionRule{.name = "--count",
               .value = "N",
               .help = "stop after N occurrences, exit 0, 3 if one was missed, 4 if COMMAND failed",
               .manual = R"roff(Stop after
.I N
occurrences, missed ones too, and exit with the first status that holds:
4 when
.I COMMAND
failed at one or more (exited other than 0, was killed, could not be
started), 3 when one or more were missed, 1 when the event had no further
occurrence, else 0.)roff"},
    kElevationOption,
    kAzimuthOption,
    kRisingOption,
    kSettingOption,
};

constexpr const char* kSynopsis = "solvane run EVENT [OPTION ...] -- COMMAND [ARGUMENT ...]";

}  // namespace

std::span<const OptionRule> runOptions() noexcept { return kOptions; }

int runRun(Invocation& invocation) {
  const ParsedOptions& options = invocation.options;
  if (options.has("--json")) {
    throw usageError("--json", "run prints nothing; COMMAND finds the event in its environment");
  }
  if (!invocation.operandsBeforeEnd ||
      *invocation.operandsBeforeEnd == invocation.operands.size()) {
    throw usageError("COMMAND", std::string("missing: ") + kSynopsis);
  }
  const std::size_t before = *invocation.operandsBeforeEnd;
  if (before > 1)
    throw usageError(invocation.operands[1], "unexpected argument (COMMAND goes after --)");
  const std::vector<std::string> hook(invocation.operands.begin() + static_cast<long>(before),
                                      invocation.operands.end());
  if (!findProgram(hook.front())) {
    throw usageError("COMMAND",
                     "not an executable file, nor found on PATH: " + quotedInput(hook.front()));
  }
  // The schedule reads EVENT from the operands before "--" only.
  Invocation scheduled = invocation;
  scheduled.operands.resize(before);
  const EventSchedule schedule = scheduleFromInvocation(scheduled);
  const RunLoopSettings settings{waitSettingsFromOptions(options),
                                 countFromOptions(options, "occurrences")};
  const Place place = resolvePlace(options);
  const Coordinate& coordinate = requireCoordinate(place);
  const NSTimeZone& zone = *place.zone;
  waitingClockNow(invocation);
  const OccurrencePlanner planner = [&](Instant after) {
    return nextOccurrence(schedule, coordinate.degrees, zone, after);
  };
  const OccurrenceHandler handle =
      hookHandler(hook, schedule, zone, settings.wait, invocation.out, invocation.err);
  SystemWaitClock clock;
  const RunLoopResult result = runAtEveryOccurrence(planner, settings, clock, handle);
  if (result.clockOutside) throw clockOutsideRangeError(kSetTheClock);
  if (result.exhausted) {
    std::fputs(
        noOccurrenceMessage(schedule, coordinate.degrees, result.searchedAfter, zone).c_str(),
        invocation.err);
  }
  // The first that holds: a COMMAND that failed, an occurrence missed, no
  // further occurrence.
  if (result.failed > 0) return kExitFailed;
  if (result.missed > 0) return kExitMissed;
  return result.exhausted ? kExitFalse : kExitTrue;
}

}  // namespace solvane::cli
