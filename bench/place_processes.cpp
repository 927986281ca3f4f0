// The solvane command's place lookups as whole processes against /bin/date
// +%s, in the same run: `places Lyon`, `places --near 45.76,4.84` and
// `day --at Lyon` (a name search, the nearest place, and a name search
// before a day's sun), and that day at Lyon's coordinate, without the
// search. Each round spawns the three and date (in turn, date
// first every other round), times each from posix_spawn to wait4, and keeps
// its peak memory (ru_maxrss); the medians, the ratios and the largest peak
// come out at the end.
//
//   place_processes [ROUNDS]   (default 200)
//
// The targets: a median at most 3 times date's, a peak of at most 8 MB.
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

struct Run {
  double micros;
  long maxRssKiB;
};

// Spawns `argv` with stdout on /dev/null; exits on a failed run.
Run runOnce(const std::vector<std::string>& arguments, char* const envp[]) {
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp) != 0) {
    std::fprintf(stderr, "cannot run %s\n", argv[0]);
    std::exit(1);
  }
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0]);
    std::exit(1);
  }
  return {std::chrono::duration<double, std::micro>(end - start).count(), usage.ru_maxrss};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
  if (rounds < 1) return 2;
  std::vector<std::string> environment{"TZ=Europe/Paris", "LC_ALL=C"};
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string solvane = SOLVANE_BENCH_COMMAND;
  const std::vector<std::vector<std::string>> commands{
      {"/bin/date", "+%s"},
      {solvane, "places", "Lyon"},
      {solvane, "places", "--near", "45.76,4.84"},
      {solvane, "day", "--at", "Lyon"},
      // The same day at Lyon's coordinate: what the day costs without the
      // lookup.
      {solvane, "day", "--at", "45.74846,4.84671"},
  };
  // Warm the page cache and the dynamic loader's caches.
  for (int i = 0; i < 5; ++i) {
    for (const auto& command : commands) runOnce(command, envp.data());
  }
  std::vector<std::vector<double>> times(commands.size());
  std::vector<long> peaks(commands.size(), 0);
  for (int i = 0; i < rounds; ++i) {
    for (std::size_t k = 0; k < commands.size(); ++k) {
      const std::size_t c = i % 2 ? commands.size() - 1 - k : k;
      const Run run = runOnce(commands[c], envp.data());
      times[c].push_back(run.micros);
      peaks[c] = std::max(peaks[c], run.maxRssKiB);
    }
  }
  const double date = median(times[0]);
  for (std::size_t c = 0; c < commands.size(); ++c) {
    std::string name = c == 0 ? "/bin/date +%s" : "solvane";
    for (std::size_t i = 1; i < commands[c].size(); ++i) {
      if (c > 0) name.append(" ").append(commands[c][i]);
    }
    std::printf("%-32s %7.0f us median of %d runs, %5.2f x date, peak %5.1f MB\n", name.c_str(),
                median(times[c]), rounds, median(times[c]) / date,
                static_cast<double>(peaks[c]) / 1024.0);
  }
  std::printf("targets: at most 3 x date, at most 8 MB\n");
  return 0;
}
