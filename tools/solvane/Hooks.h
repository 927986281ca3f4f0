// solvane run: a command run at every occurrence of an event. The loop over
// the occurrences sleeps on a WaitClock as wait does (Wait.h), so that it
// survives suspend and clock changes; each occurrence is reached in time,
// late (missed, or run anyway with --run-missed), and the hook is a child
// process whose failure is told and does not end the loop.
#ifndef SOLVANE_TOOLS_HOOKS_H_
#define SOLVANE_TOOLS_HOOKS_H_

#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Events.h"
#include "Wait.h"

namespace solvane::cli {

// The first occurrence strictly after `after`; nullopt when there is none.
using OccurrencePlanner = std::function<std::optional<Occurrence>(Instant after)>;

// Called at each occurrence the loop wakes for: `wokeAt` is the clock then,
// `missed` whether it came more than the grace late without --run-missed
// (the hook is then not run).
using OccurrenceHandler =
    std::function<void(const Occurrence& occurrence, Instant wokeAt, bool missed)>;

struct RunLoopSettings {
  WaitSettings wait;
  std::optional<long long> count;  // occurrences to handle; nullopt: until none is left
};

struct RunLoopResult {
  long long handled = 0;    // occurrences handled, missed ones too
  bool exhausted = false;   // ended because no further occurrence was found
  Instant searchedAfter{};  // then: the instant searched after
};

// Waits for each occurrence in turn and hands it to `handle`. The first is
// the first after the clock; each next one the first after the one before,
// or, when the clock has moved on further (a hook that ran long, a
// suspend), after the clock less the grace: an occurrence that passed
// within the grace is still reached, older ones are not waited for again.
// So no occurrence is handled twice, also when the clock is set back.
RunLoopResult runAtEveryOccurrence(const OccurrencePlanner& planner,
                                   const RunLoopSettings& settings, WaitClock& clock,
                                   const OccurrenceHandler& handle);

// The handler of solvane run: at each occurrence, `hook` run with the
// event in its environment (SOLVANE_EVENT, its name; SOLVANE_TIME, the
// instant acted on, offset and clamped, and SOLVANE_EVENT_TIME, the event's,
// both RFC 3339 in `zone`; SOLVANE_LATE_SECONDS, how late the wake-up came).
// A hook that fails, and an occurrence missed, are told on `err`.
OccurrenceHandler hookHandler(std::vector<std::string> hook, const EventSchedule& schedule,
                              const NSTimeZone& zone, const WaitSettings& settings, std::FILE* out,
                              std::FILE* err);

// The program `name` would run: a name with a slash as it is, another
// looked up on PATH; nullopt when it is not an executable file.
std::optional<std::string> findProgram(const std::string& name);

// Runs `arguments` (the program first, looked up on PATH) with this
// process's environment plus `environment` (replacing variables of the
// same names), and waits for it to end. Returns what went wrong in words
// ("exited 3", "was killed by signal 9", "could not be started: ..."), or
// nullopt when it exited 0.
std::optional<std::string> runHook(
    std::span<const std::string> arguments,
    std::span<const std::pair<std::string, std::string>> environment);

}  // namespace solvane::cli

#endif  // SOLVANE_TOOLS_HOOKS_H_
