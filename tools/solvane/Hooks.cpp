#include "Hooks.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Config.h"
#include "Schedule.h"

extern char** environ;

namespace solvane::cli {

RunLoopResult runAtEveryOccurrence(const OccurrencePlanner& planner,
                                   const RunLoopSettings& settings, WaitClock& clock,
                                   const OccurrenceHandler& handle) {
  RunLoopResult result;
  std::optional<Instant> last;  // the instant of the last occurrence handled
  while (!settings.count || result.handled < *settings.count) {
    std::optional<Occurrence> planned;
    const Planner plan = [&](Instant now) -> std::optional<Instant> {
      result.clockOutside = !isSupportedInstant(now);
      if (result.clockOutside) {
        result.searchedAfter = now;
        return std::nullopt;
      }
      const Instant after = last ? *last : now;
      result.searchedAfter = after;
      planned = planner(after);
      if (!planned) return std::nullopt;
      return planned->when;
    };
    const WaitResult waited = waitUntilPlanned(plan, settings.wait, clock);
    if (waited.status == WaitStatus::noInstant) {
      result.exhausted = !result.clockOutside;
      return result;
    }
    last = planned->when;
    ++result.handled;
    switch (handle(*planned, waited.wokeAt, waited.status == WaitStatus::missed)) {
      case OccurrenceOutcome::ran:
        break;
      case OccurrenceOutcome::failed:
        ++result.failed;
        break;
      case OccurrenceOutcome::missed:
        ++result.missed;
        break;
    }
  }
  return result;
}

namespace {

std::string wholeSeconds(std::chrono::nanoseconds duration) {
  return std::to_string(std::chrono::floor<std::chrono::seconds>(duration).count());
}

}  // namespace

OccurrenceHandler hookHandler(std::vector<std::string> hook, const EventSchedule& schedule,
                              const NSTimeZone& zone, const WaitSettings& settings, std::FILE* out,
                              std::FILE* err) {
  return [hook = std::move(hook), &schedule, &zone, settings, out, err](
             const Occurrence& occurrence, Instant wokeAt, bool missed) {
    const std::string name = scheduleName(schedule);
    const std::string when = rfc3339Text(occurrence.when, zone);
    if (missed) {
      std::fprintf(err, "solvane: %s\n",
                   missedText(name, when, wokeAt - occurrence.when, settings.grace).c_str());
      std::fflush(err);
      return OccurrenceOutcome::missed;
    }
    const std::array<std::pair<std::string, std::string>, 4> environment{{
        {"SOLVANE_EVENT", std::string(schedule.event.name)},
        {"SOLVANE_TIME", when},
        {"SOLVANE_EVENT_TIME", rfc3339Text(occurrence.event, zone)},
        {"SOLVANE_LATE_SECONDS", wholeSeconds(wokeAt - occurrence.when)},
    }};
    // The hook writes to the same standard output and error.
    std::fflush(out);
    std::fflush(err);
    if (const auto failure = runHook(hook, environment)) {
      std::fprintf(err, "solvane: the command for %s at %s %s\n", name.c_str(), when.c_str(),
                   failure->c_str());
      std::fflush(err);
      return OccurrenceOutcome::failed;
    }
    return OccurrenceOutcome::ran;
  };
}

WatchResult watchStates(const StateFunction& stateAt, std::optional<long long> count,
                        WaitClock& clock, const StateHandler& handle) {
  WatchResult result;
  std::optional<LightState> handed;  // the state whose hooks ran last
  while (!count || result.runs < *count) {
    const Instant now = clock.now();
    result.at = now;
    result.clockOutside = !isSupportedInstant(now);
    if (result.clockOutside) return result;
    const std::optional<StateSpan> span = stateAt(now + kStateLookahead);
    if (!span) {
      result.undecided = true;
      return result;
    }
    if (span->state != handed) {
      handed = span->state;
      ++result.runs;
      if (!handle(*span, now)) ++result.failedRuns;
      continue;  // the hooks took time: the clock is read again
    }
    // Any wake-up, at the deadline or at a change of the clock, tells the
    // state again.
    clock.sleepUntil(span->until ? *span->until : now + kStateRecheck);
  }
  return result;
}

namespace {

bool isExecutableFile(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string stateHookFolder(std::string_view state) {
  const std::optional<std::string> config = userConfigFolder();
  if (!config) return {};
  return *config + "/solvane/hooks/" + std::string(state) + ".d";
}

std::vector<std::string> folderHooks(const std::string& folder) {
  std::vector<std::string> names;
  DIR* listing = folder.empty() ? nullptr : opendir(folder.c_str());
  if (!listing) return names;
  while (const dirent* entry = readdir(listing)) {
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  std::vector<std::string> hooks;
  for (const std::string& name : names) {
    std::string path = folder + "/" + name;
    if (isExecutableFile(path)) hooks.push_back(std::move(path));
  }
  return hooks;
}

StateHandler stateHookHandler(std::vector<std::string> command, const NSTimeZone& zone,
                              std::FILE* out, std::FILE* err) {
  return [command = std::move(command), &zone, out, err](const StateSpan& span, Instant now) {
    const std::string state = lightStateName(span.state);
    const auto text = [&](const std::optional<Instant>& when) {
      return when ? rfc3339Text(*when, zone) : std::string();
    };
    const std::string since = text(span.since);
    const std::array<std::pair<std::string, std::string>, 4> environment{{
        {"SOLVANE_STATE", state},
        {"SOLVANE_SINCE", since},
        {"SOLVANE_UNTIL", text(span.until)},
        {"SOLVANE_LATE_SECONDS",
         span.since && now > *span.since ? wholeSeconds(now - *span.since) : "0"},
    }};
    std::vector<std::vector<std::string>> hooks;
    if (!command.empty()) hooks.push_back(command);
    for (std::string& hook : folderHooks(stateHookFolder(state)))
      hooks.push_back({std::move(hook)});
    bool succeeded = true;
    for (const std::vector<std::string>& hook : hooks) {
      // The hooks write to the same standard output and error.
      std::fflush(out);
      std::fflush(err);
      if (const auto failure = runHook(hook, environment)) {
        std::fprintf(err, "solvane: %s%s%s: %s %s %s\n", state.c_str(),
                     since.empty() ? "" : " since ", since.c_str(),
                     &hook == &hooks.front() && !command.empty() ? "the command" : "the hook",
                     printableText(hook.front()).c_str(), failure->c_str());
        std::fflush(err);
        succeeded = false;
      }
    }
    return succeeded;
  };
}

std::optional<std::string> findProgram(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) {
    if (isExecutableFile(name)) return name;
    return std::nullopt;
  }
  // As execvp searches: PATH's folders in order, an empty one the current
  // folder, and its default when PATH is unset.
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "/bin:/usr/bin";
  while (true) {
    const std::size_t colon = folders.find(':');
    std::string folder(folders.substr(0, colon));
    const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
    if (isExecutableFile(candidate)) return candidate;
    if (colon == std::string_view::npos) return std::nullopt;
    folders.remove_prefix(colon + 1);
  }
}

namespace {

// The signals that end solvane while a hook runs, forwarded to the hook.
constexpr std::array kEndingSignals{SIGINT, SIGTERM};

// Starts `argv` in a process group of its own, with standard input
// /dev/null, `mask` as its signal mask and the ending signals at their
// default action. Returns 0 or the error; a program that is no executable
// to the system (ENOEXEC) is started again as /bin/sh's script.
int spawnHook(pid_t& child, std::vector<char*> argv, char** envp, const sigset_t& mask) {
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_init(&actions);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : kEndingSignals) sigaddset(&defaults, signal);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setsigmask(&attributes, &mask);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // In a group of its own the hook is no foreground job: reading the
  // terminal would stop it for good.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  int error = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), envp);
  if (error == ENOEXEC) {
    // POSIX's execvp: a file it cannot execute is taken as a script of
    // the shell's, the file its first argument.
    if (std::optional<std::string> path = findProgram(argv[0])) {
      std::string shell = "/bin/sh";
      argv[0] = path->data();
      argv.insert(argv.begin(), shell.data());
      error = posix_spawn(&child, "/bin/sh", &actions, &attributes, argv.data(), envp);
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error;
}

timespec timespecOf(std::chrono::nanoseconds duration) {
  const auto whole = std::chrono::floor<std::chrono::seconds>(duration);
  timespec result{};
  result.tv_sec = static_cast<time_t>(whole.count());
  result.tv_nsec = static_cast<long>((duration - whole).count());
  return result;
}

}  // namespace

std::optional<std::string> runHook(
    std::span<const std::string> arguments,
    std::span<const std::pair<std::string, std::string>> environment) {
  if (arguments.empty()) return "is empty";
  std::vector<std::string> variables;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    if (std::none_of(environment.begin(), environment.end(),
                     [&](const auto& added) { return added.first == name; })) {
      variables.emplace_back(text);
    }
  }
  for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
  std::vector<char*> argv, envp;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  // The ending signals not ignored, and SIGCHLD, are blocked and taken by
  // sigtimedwait, so that none is lost between the checks; the hook gets
  // the mask as it was.
  sigset_t ending, waited, previous;
  sigemptyset(&ending);
  for (const int signal : kEndingSignals) {
    struct sigaction action {};
    if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) {
      sigaddset(&ending, signal);
    }
  }
  waited = ending;
  sigaddset(&waited, SIGCHLD);
  // An ignored SIGCHLD (inherited) would have the hook reaped unseen.
  struct sigaction childAction {};
  if (sigaction(SIGCHLD, nullptr, &childAction) == 0 && childAction.sa_handler == SIG_IGN) {
    std::signal(SIGCHLD, SIG_DFL);
  }
  sigprocmask(SIG_BLOCK, &waited, &previous);

  pid_t child = 0;
  const int error = spawnHook(child, argv, envp.data(), previous);
  if (error != 0) {
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return std::string("could not be started: ") + std::strerror(error);
  }
  int status = 0, received = 0;
  std::optional<std::chrono::steady_clock::time_point> killAt;
  bool killed = false;
  std::optional<std::string> failure;
  while (true) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) break;
    if (ended < 0 && errno != EINTR) {
      failure = std::string("could not be waited for: ") + std::strerror(errno);
      break;
    }
    if (killAt && !killed && std::chrono::steady_clock::now() >= *killAt) {
      kill(-child, SIGKILL);
      killed = true;
    }
    // A signal ends the wait: SIGCHLD when the hook ended, an ending one
    // to forward; after one was forwarded, the time left to the kill.
    const timespec timeout =
        timespecOf(killAt && !killed ? std::max<std::chrono::nanoseconds>(
                                           *killAt - std::chrono::steady_clock::now(), {})
                                     : std::chrono::hours(1));
    const int signal = sigtimedwait(&waited, nullptr, &timeout);
    if (signal > 0 && signal != SIGCHLD && received == 0) {
      received = signal;
      kill(-child, signal);
      killAt = std::chrono::steady_clock::now() + kHookStopTime;
    }
  }
  if (received != 0) {
    // Ended by the signal, as with no hook running.
    std::fflush(stdout);
    std::fflush(stderr);
    std::signal(received, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, received);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(received);
    _exit(128 + received);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (failure) return failure;
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) == 0) return std::nullopt;
    return "exited " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) return "was killed by signal " + std::to_string(WTERMSIG(status));
  return "ended with status " + std::to_string(status);
}

}  // namespace solvane::cli
