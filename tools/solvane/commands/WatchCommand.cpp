// solvane watch [-- COMMAND [ARGUMENT ...]]: the hooks of the light or dark
// state run at start and at each change, until stopped; see LightDark.h
// for the states, Hooks.h for the loop and the hooks.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "Hooks.h"
#include "Jitter.h"
#include "LightDark.h"
#include "Moment.h"
#include "Place.h"
#include "Schedule.h"
#include "Subcommands.h"
#include "SunText.h"

namespace solvane::cli {

namespace {

const std::array kOptions{
    kLightOption,
    kDarkOption,
    kStateElevationOption,
    kJitterOption,
    OptionRule{.name = "--count",
               .value = "N",
               .help = "stop after N runs of the hooks, exit 0, 4 if a hook failed",
               .manual = R"roff(Stop after
.I N
runs of the hooks, and exit 4 when a hook failed in one or more, else 0.)roff"},
};

}  // namespace

std::span<const OptionRule> watchOptions() noexcept { return kOptions; }

int runWatch(Invocation& invocation) {
  const ParsedOptions& options = invocation.options;
  if (options.has("--json")) {
    throw usageError("--json",
                     "watch prints nothing; the hooks find the state in their "
                     "environment (solvane state --json prints it)");
  }
  const std::size_t before = invocation.operandsBeforeEnd.value_or(invocation.operands.size());
  if (before > 0) {
    throw usageError(invocation.operands.front(), "unexpected argument (COMMAND goes after --)");
  }
  const std::vector<std::string> command(invocation.operands.begin(), invocation.operands.end());
  if (invocation.operandsBeforeEnd && command.empty()) {
    throw usageError("COMMAND", "missing after --");
  }
  if (!command.empty() && !findProgram(command.front())) {
    throw usageError("COMMAND",
                     "not an executable file, nor found on PATH: " + quotedInput(command.front()));
  }
  const StateRule rule = stateRuleFromOptions(options);
  const std::optional<long long> count = countFromOptions(options, "runs");
  const Place place = resolvePlace(options);
  const Coordinate& coordinate = requireCoordinate(place);
  const NSTimeZone& zone = *place.zone;
  waitingClockNow(invocation);

  const StateFunction state = [&](Instant when) {
    return stateAt(rule, coordinate.degrees, zone, when);
  };
  SystemWaitClock clock;
  const WatchResult result = watchStates(
      state, count, clock, stateHookHandler(command, zone, invocation.out, invocation.err));
  if (result.clockOutside) throw clockOutsideRangeError(kSetTheClock);
  if (result.undecided) {
    std::fprintf(invocation.err, "solvane: neither %s at %s within 400 days of %s\n",
                 stateRuleName(rule).c_str(), coordinateText(coordinate.degrees).c_str(),
                 rfc3339Text(result.at, zone).c_str());
    return kExitFalse;
  }
  return result.failedRuns > 0 ? kExitFailed : kExitTrue;
}

}  // namespace solvane::cli
