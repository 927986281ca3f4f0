// solvane wait EVENT: sleeps until the next EVENT (plus an offset, within
// the local time window) on the wall clock, then exits; see Wait.h for how
// clock changes and suspend are handled.
#include <array>
#include <cstdio>

#include "Jitter.h"
#include "Moment.h"
#include "Place.h"
#include "Schedule.h"
#include "Subcommands.h"
#include "SunText.h"
#include "Wait.h"
#include "render/Json.h"

namespace solvane::cli {

namespace {

const std::array kOptions{
    kOffsetOption,
    kNotBeforeOption,
    kNotAfterOption,
    kJitterOption,
    kGraceOption,
    OptionRule{.name = "--run-missed",
               .help = "exit 0 also when the instant passed by more than the grace",
               .manual = R"roff(Exit 0 also when the wake-up is later than the grace.)roff"},
    kElevationOption,
    kAzimuthOption,
    kRisingOption,
    kSettingOption,
};

}  // namespace

std::span<const OptionRule> waitOptions() noexcept { return kOptions; }

int runWait(Invocation& invocation) {
  const ParsedOptions& options = invocation.options;
  const EventSchedule schedule = scheduleFromInvocation(invocation);
  const WaitSettings settings = waitSettingsFromOptions(options);
  const Place place = resolvePlace(options);
  const Coordinate& coordinate = requireCoordinate(place);
  const NSTimeZone& zone = *place.zone;
  waitingClockNow(invocation);

  std::optional<Occurrence> planned;
  bool clockUnsupported = false;
  const Planner planner = [&](Instant now) -> std::optional<Instant> {
    // A clock set outside the range during the wait: no instant to plan.
    clockUnsupported = !isSupportedInstant(now);
    if (clockUnsupported) return std::nullopt;
    planned = nextOccurrence(schedule, coordinate.degrees, zone, now);
    if (!planned) return std::nullopt;
    return planned->when;
  };
  SystemWaitClock clock;
  const WaitResult result = waitUntilPlanned(planner, settings, clock);

  if (result.status == WaitStatus::noInstant) {
    if (clockUnsupported) throw clockOutsideRangeError(kSetTheClock);
    std::fputs(noOccurrenceMessage(schedule, coordinate.degrees, result.wokeAt, zone).c_str(),
               invocation.err);
    return kExitFalse;
  }
  const long long late =
      std::chrono::floor<std::chrono::seconds>(result.wokeAt - *result.deadline).count();
  const bool missed = result.status == WaitStatus::missed;
  if (options.has("--json")) {
    JsonWriter json;
    json.beginObject();
    writeEvent(json, schedule);
    writeZoneAndPlace(json, place);
    json.key("offset_seconds").integer(schedule.offset.count());
    json.key("event_time").string(rfc3339Text(planned->event, zone));
    json.key("time").string(rfc3339Text(*result.deadline, zone));
    json.key("woke_at").string(rfc3339Text(result.wokeAt, zone));
    json.key("late_seconds").integer(late);
    json.key("missed").boolean(missed);
    json.endObject();
    std::fputs(json.text().c_str(), invocation.out);
  } else if (!missed) {
    std::fprintf(invocation.out, "%s\n", rfc3339Text(*result.deadline, zone).c_str());
  }
  if (missed) {
    std::fprintf(invocation.err, "solvane: %s\n",
                 missedText(scheduleName(schedule), rfc3339Text(*result.deadline, zone),
                            result.wokeAt - *result.deadline, settings.grace)
                     .c_str());
    return kExitMissed;
  }
  return kExitTrue;
}

}  // namespace solvane::cli
