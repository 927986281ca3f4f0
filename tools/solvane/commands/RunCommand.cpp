// solvane run EVENT -- COMMAND [ARGUMENT ...]: runs COMMAND at every
// occurrence of EVENT (plus an offset, within the local time window), for
// good; see Hooks.h for the loop, Wait.h for the sleep.
#include <array>
#include <charconv>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Hooks.h"
#include "Jitter.h"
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
    OptionRule{"--run-missed", "", "run COMMAND also when the wake-up is later than the grace"},
    OptionRule{"--count", "N", "stop after N occurrences (default: run until stopped)"},
    kElevationOption,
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
  RunLoopSettings settings{waitSettingsFromOptions(options), std::nullopt};
  if (const auto text = options.value("--count")) {
    long long count = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), count);
    if (text->empty() || error != std::errc() || end != text->data() + text->size() || count < 1) {
      throw usageError("--count", "not a number of occurrences, 1 or more: " + quotedInput(*text));
    }
    settings.count = count;
  }
  const Place place = resolvePlace(options);
  const Coordinate& coordinate = requireCoordinate(place);
  const NSTimeZone& zone = *place.zone;
  const OccurrencePlanner planner = [&](Instant after) {
    return nextOccurrence(schedule, coordinate.degrees, zone, after);
  };
  const OccurrenceHandler handle =
      hookHandler(hook, schedule, zone, settings.wait, invocation.out, invocation.err);
  SystemWaitClock clock;
  const RunLoopResult result = runAtEveryOccurrence(planner, settings, clock, handle);
  if (result.exhausted) {
    std::fputs(
        noOccurrenceMessage(schedule, coordinate.degrees, result.searchedAfter, zone).c_str(),
        invocation.err);
    return kExitFalse;
  }
  return kExitTrue;
}

}  // namespace solvane::cli
