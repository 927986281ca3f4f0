// The solvane command as a whole process against /bin/date +%s, in the same
// run: start-up, zone load, one search, against the cheapest program a
// script would run to ask for the time. Each round spawns the programs in
// turn (each round starting with the next), waits for each, and times it
// from posix_spawn to waitpid; the medians and their ratio come out at the
// end, with that of `solvane --version`, the command's start-up without any
// work.
//
//   command_startup [ROUNDS]   (default 200)
//
// The target is a median at most 2.5 times date's.
#include <fcntl.h>
#include <spawn.h>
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

// Spawns `argv` with stdout on /dev/null and returns how long it took to
// run to its end, in microseconds; exits on a failed run.
double runOnce(char* const argv[], char* const envp[]) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv, envp) != 0) {
    std::fprintf(stderr, "cannot run %s\n", argv[0]);
    std::exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0]);
    std::exit(1);
  }
  return std::chrono::duration<double, std::micro>(end - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
  if (rounds < 1) return 2;
  // The system zone as a script's environment gives it.
  std::vector<std::string> environment{"TZ=Europe/Paris", "LC_ALL=C"};
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  char solvane[] = SOLVANE_BENCH_COMMAND, next[] = "next", sunset[] = "sunset",
       version[] = "--version";
  char date[] = "/bin/date", format[] = "+%s";
  char* const solvaneArgv[] = {solvane, next, sunset, nullptr};
  // The command's start-up alone: its libraries loaded and relocated, no
  // zone, no table, no search.
  char* const versionArgv[] = {solvane, version, nullptr};
  char* const dateArgv[] = {date, format, nullptr};
  char* const* const programs[] = {solvaneArgv, dateArgv, versionArgv};

  // Warm the page cache and the dynamic loader's caches for each.
  for (int i = 0; i < 5; ++i) {
    for (char* const* program : programs) runOnce(program, envp.data());
  }
  // Each round runs the three in turn, starting with a different one.
  std::vector<double> times[3];
  for (int i = 0; i < rounds; ++i) {
    for (int k = 0; k < 3; ++k) {
      const int which = (i + k) % 3;
      times[which].push_back(runOnce(programs[which], envp.data()));
    }
  }
  const double solvaneMedian = median(times[0]), dateMedian = median(times[1]),
               versionMedian = median(times[2]);
  std::printf("build: %s\n", SOLVANE_BENCH_BUILD);
  std::printf("%-28s %8.0f us median of %d runs\n", "solvane next sunset", solvaneMedian, rounds);
  std::printf("%-28s %8.0f us median of %d runs\n", "/bin/date +%s", dateMedian, rounds);
  std::printf("%-28s %8.0f us median of %d runs, %.2f x date\n", "solvane --version", versionMedian,
              rounds, versionMedian / dateMedian);
  const double ratio = solvaneMedian / dateMedian;
  std::printf("%-28s %8.2f x (target: at most 2.5 x, %s)\n", "ratio", ratio,
              ratio <= 2.5 ? "met" : "MISSED");
  return 0;
}
