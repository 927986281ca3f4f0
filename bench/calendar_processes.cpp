// A year of `solvane calendar` and of `solvane chart` as whole processes
// against `/bin/date`, the least a process costs, and against `solvane next
// sunset`, the command's cheapest answer (start-up, zone load, one search),
// in the same run: the target is at most 3x date's for a year of every event,
// and at most 3x next sunset's for each.
//
//   solvane_calendar_processes [RUNS]   (default 41 runs of each, interleaved)
//
// Each run spawns the program with its standard output on /dev/null and
// waits for it; the figure is the median wall time of the runs, and beside
// it the largest peak resident set of the runs (wait4's ru_maxrss). A
// century of every event (36,600 days, 200 MB of ics) shows that the
// calendar is written as it is made: its peak is a year's.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Case {
  const char* label;
  std::vector<std::string> arguments;  // after the program's path
  std::vector<double> milliseconds;
  std::string program = SOLVANE_BENCH_COMMAND;
  long peakKilobytes = 0;  // the largest ru_maxrss of its runs
};

double runOnce(const std::string& program, const std::vector<std::string>& arguments,
               long* peakKilobytes = nullptr) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
    std::perror(program.c_str());
    std::exit(1);
  }
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  if (peakKilobytes) *peakKilobytes = std::max(*peakKilobytes, usage.ru_maxrss);
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s %s: failed\n", program.c_str(),
                 arguments.empty() ? "" : arguments.front().c_str());
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 41;
  // A zone with summer time, a fixed year and instant: the same work on
  // every machine and day.
  const std::vector<std::string> place{"--zone", "Europe/Oslo"};
  auto with = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), place.begin(), place.end());
    return arguments;
  };
  std::vector<Case> cases{
      {"/bin/date +%s", {"+%s"}, {}, "/bin/date"},
      {"next sunset (baseline)", with({"next", "sunset", "--after", "2026-06-01T00:00:00Z"}), {}},
      {"calendar, a year, ics", with({"calendar", "--year", "2026"}), {}},
      {"calendar, a year, all events, ics",
       with({"calendar", "--year", "2026", "--events", "all"}),
       {}},
      {"calendar, a year, csv", with({"calendar", "--year", "2026", "--format", "csv"}), {}},
      {"calendar, a century, all events, ics",
       with({"calendar", "--from", "2026-01-01", "--days", "36600", "--events", "all", "--alarm",
             "15"}),
       {}},
      {"chart, a year", with({"chart", "--year", "2026", "--today", "none"}), {}},
      {"chart, a day", with({"chart", "--date", "2026-06-21"}), {}},
  };
  for (Case& c : cases) runOnce(c.program, c.arguments);  // warm the page cache
  for (int run = 0; run < runs; ++run) {
    for (Case& c : cases) {
      c.milliseconds.push_back(runOnce(c.program, c.arguments, &c.peakKilobytes));
    }
  }
  const double date = median(cases[0].milliseconds);
  const double baseline = median(cases[1].milliseconds);
  std::printf("%-38s %10s %8s %8s %9s\n", "whole process (median of runs)", "ms", "/date", "/next",
              "peak RSS");
  for (const Case& c : cases) {
    const double ms = median(c.milliseconds);
    std::printf("%-38s %10.2f %7.2fx %7.2fx %6.1f MB", c.label, ms, ms / date, ms / baseline,
                static_cast<double>(c.peakKilobytes) / 1024.0);
    // The century is there for its memory: no target of time.
    const bool century = std::string(c.label).find("century") != std::string::npos;
    if (&c - cases.data() >= 2 && !century) {
      std::printf("  target <= 3.0x next %s", ms / baseline <= 3.0 ? "met" : "MISSED");
    }
    if (std::string(c.label) == "calendar, a year, all events, ics") {
      std::printf(", <= 3.0x date %s", ms / date <= 3.0 ? "met" : "MISSED");
    }
    std::printf("\n");
  }
  return 0;
}
