#include "Hooks.h"

#include "Schedule.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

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
      const Instant after = last ? std::max(*last, now - settings.wait.grace) : now;
      result.searchedAfter = after;
      planned = planner(after);
      if (!planned) return std::nullopt;
      return planned->when;
    };
    const WaitResult waited = waitUntilPlanned(plan, settings.wait, clock);
    if (waited.status == WaitStatus::noInstant) {
      result.exhausted = true;
      return result;
    }
    last = planned->when;
    ++result.handled;
    handle(*planned, waited.wokeAt, waited.status == WaitStatus::missed);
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
      std::fprintf(err,
                   "solvane: missed %s at %s: woke %s s late, more than the grace of %lld s "
                   "(--run-missed runs it anyway)\n",
                   name.c_str(), when.c_str(), wholeSeconds(wokeAt - occurrence.when).c_str(),
                   static_cast<long long>(settings.grace.count()));
      std::fflush(err);
      return;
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
    }
  };
}

namespace {

bool isExecutableFile(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

}  // namespace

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

  pid_t child = 0;
  const int error = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), envp.data());
  if (error != 0) return std::string("could not be started: ") + std::strerror(error);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return std::string("could not be waited for: ") + std::strerror(errno);
  }
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) == 0) return std::nullopt;
    return "exited " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) return "was killed by signal " + std::to_string(WTERMSIG(status));
  return "ended with status " + std::to_string(status);
}

}  // namespace solvane::cli
