// The loops that run hooks: solvane run's, a command at every occurrence of
// an event, and solvane watch's, the hooks of the light or dark state at
// each change. Both sleep on a WaitClock as wait does (Wait.h), so that
// they survive suspend and clock changes; a hook is a child process whose
// failure is told and does not end the loop.
#ifndef SOLVANE_TOOLS_HOOKS_H_
#define SOLVANE_TOOLS_HOOKS_H_

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Events.h"
#include "LightDark.h"
#include "Wait.h"

namespace solvane::cli {

// The first occurrence strictly after `after`; nullopt when there is none.
using OccurrencePlanner = std::function<std::optional<Occurrence>(Instant after)>;

// What became of an occurrence.
enum class OccurrenceOutcome {
  ran,     // the hook ran and succeeded
  failed,  // the hook ran and failed, or could not be started
  missed,  // woken for more than the grace late without --run-missed: told, not run
};

// Called at each occurrence the loop wakes for: `wokeAt` is the clock then,
// `missed` whether it came more than the grace late without --run-missed
// (the hook is then not run).
using OccurrenceHandler =
    std::function<OccurrenceOutcome(const Occurrence& occurrence, Instant wokeAt, bool missed)>;

struct RunLoopSettings {
  WaitSettings wait;
  std::optional<long long> count;  // occurrences to handle; nullopt: until none is left
};

struct RunLoopResult {
  long long handled = 0;      // occurrences handled, missed ones too
  long long failed = 0;       // of them, those whose hook failed
  long long missed = 0;       // of them, those told as missed and not run
  bool exhausted = false;     // ended because no further occurrence was found
  bool clockOutside = false;  // ended because the clock read an instant outside the range
  Instant searchedAfter{};    // then: the instant searched after (or the clock read)
};

// Waits for each occurrence in turn and hands it to `handle`. The first is
// the first after the clock; each next one the first after the one before,
// however far the clock has moved on (a hook that ran long, a suspend): the
// occurrences that passed meanwhile are each handed over in order, missed
// or, with --run-missed, to be run. Planned after the last one handled, no
// occurrence is handled twice, also when the clock is set back. Ends when
// the planner finds none (exhausted) or the clock reads an instant outside
// the supported range (clockOutside).
RunLoopResult runAtEveryOccurrence(const OccurrencePlanner& planner,
                                   const RunLoopSettings& settings, WaitClock& clock,
                                   const OccurrenceHandler& handle);

// The handler of solvane run: at each occurrence, `hook` run with the
// event in its environment (SOLVANE_EVENT, its name; SOLVANE_TIME, the
// instant acted on, offset and clamped, and SOLVANE_EVENT_TIME, the event's,
// both RFC 3339 in `zone`; SOLVANE_LATE_SECONDS, how late the wake-up came,
// in whole seconds). A hook that fails, and an occurrence missed, are told
// on `err`.
OccurrenceHandler hookHandler(std::vector<std::string> hook, const EventSchedule& schedule,
                              const NSTimeZone& zone, const WaitSettings& settings, std::FILE* out,
                              std::FILE* err);

// The state at an instant (LightDark.h's stateAt at a place); nullopt when
// it cannot be told.
using StateFunction = std::function<std::optional<StateSpan>(Instant when)>;

// Runs the hooks of `span`'s state at `now`; returns whether all succeeded.
using StateHandler = std::function<bool(const StateSpan& span, Instant now)>;

struct WatchResult {
  long long runs = 0;         // the states whose hooks were run
  long long failedRuns = 0;   // of them, those where a hook failed
  bool undecided = false;     // ended because the state could not be told
  bool clockOutside = false;  // ended because the clock read an instant outside the range
  Instant at{};               // the clock when it ended
};

// How far ahead of the clock solvane watch tells the state: two searches
// for one crossing from different instants may place it some microseconds
// apart (the moon's up to a tenth of a millisecond), and a wake-up at the
// change's planned instant must find the change come.
inline constexpr std::chrono::seconds kStateLookahead{1};

// How long solvane watch sleeps when no change lies within the span
// searched (an elevation the sun never reaches there) before it asks again.
inline constexpr std::chrono::hours kStateRecheck{24};

// Hands the state at the clock (`stateAt` at now + kStateLookahead) to
// `handle` at once, then sleeps until the state's end and looks again at
// every wake-up, the deadline's or a clock change's: whenever the state
// differs from the one last handed over (a change, a suspend that slept
// through one, a clock set), it is handed over; a state equal to the last
// one never is, so that one change never runs one state's hooks twice. The
// hooks' own time counts too: a change while they ran is found after them.
// Ends after `count` runs when given, and when the state cannot be told
// or the clock reads an instant outside the supported range.
WatchResult watchStates(const StateFunction& stateAt, std::optional<long long> count,
                        WaitClock& clock, const StateHandler& handle);

// The folder of a state's hooks: STATE.d in solvane/hooks/ of the user's
// configuration folder (userConfigFolder: $XDG_CONFIG_HOME, or ~/.config),
// beside the config file. Empty when there is none.
std::string stateHookFolder(std::string_view state);

// The hooks of `folder`: its executable files (or links to them) in byte
// order of their names, those whose name begins with "." left out. None
// when the folder cannot be read.
std::vector<std::string> folderHooks(const std::string& folder);

// The handler of solvane watch: `command` (when not empty), then the hooks
// of the state's folder in stateHookFolder, each with the state in its
// environment: SOLVANE_STATE ("light" or "dark"), SOLVANE_SINCE and
// SOLVANE_UNTIL (RFC 3339 in `zone`, empty when not known within the span
// searched), SOLVANE_LATE_SECONDS (whole seconds from the change to now,
// 0 when it is not known). A hook that fails is told on `err`, and the
// others still run.
StateHandler stateHookHandler(std::vector<std::string> command, const NSTimeZone& zone,
                              std::FILE* out, std::FILE* err);

// The program `name` would run: a name with a slash as it is, another
// looked up on PATH; nullopt when it is not an executable file.
std::optional<std::string> findProgram(const std::string& name);

// How long a hook is given to end after SIGINT or SIGTERM was forwarded to
// it, before it is killed.
inline constexpr std::chrono::seconds kHookStopTime{5};

// Runs `arguments` (the program first, looked up on PATH) with this
// process's environment plus `environment` (replacing variables of the
// same names), standard input /dev/null and standard output and error
// this process's, in a process group of its own, and waits for it to end.
// A program the system does not take as an executable (a script without
// "#!") is run by /bin/sh, as execvp runs it. Returns what went wrong in
// words ("exited 3", "was killed by signal 9", "could not be started:
// ..."), or nullopt when it exited 0.
//
// SIGINT or SIGTERM to this process while the hook runs (unless ignored
// when it began) is forwarded to the hook's process group; once the hook
// has ended, or kHookStopTime after the signal (its group then killed),
// this process ends by that signal, as it would have with no hook running.
std::optional<std::string> runHook(
    std::span<const std::string> arguments,
    std::span<const std::pair<std::string, std::string>> environment);

}  // namespace solvane::cli

#endif  // SOLVANE_TOOLS_HOOKS_H_
