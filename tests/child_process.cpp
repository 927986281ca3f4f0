#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "test_support.h"

extern char** environ;

namespace solvane::testing {

namespace fs = std::filesystem;

ChildRun runChild(const std::vector<std::string>& arguments,
                  const std::vector<std::string>& environment, std::chrono::milliseconds limit,
                  const fs::path& libraryDirectory) {
  const TemporaryDirectory folder;
  const fs::path output = folder.path() / "stdout";
  std::vector<std::string> argumentCopies = arguments;
  std::vector<char*> argv;
  for (std::string& argument : argumentCopies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  std::vector<std::string> variables;
  for (char** variable = environ; *variable; ++variable) {
    const std::string_view text = *variable;
    if (!text.starts_with("LD_LIBRARY_PATH=") && !text.starts_with("TZ=") &&
        !text.starts_with("TZDIR=")) {
      variables.emplace_back(text);
    }
  }
  variables.push_back("LD_LIBRARY_PATH=" + (libraryDirectory.empty()
                                                ? fs::path(SOLVANE_TEST_LIBRARY).parent_path()
                                                : libraryDirectory)
                                               .string());
  variables.insert(variables.end(), environment.begin(), environment.end());
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + arguments.front());

  ChildRun run;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const pid_t done = waitpid(child, &run.status, WNOHANG);
    if (done == child) {
      run.finished = true;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &run.status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::ifstream in(output);
  for (std::string line; std::getline(in, line);) run.lines.push_back(line);
  return run;
}

std::vector<std::string> probe(const std::vector<std::string>& commands) {
  std::vector<std::string> arguments{SOLVANE_TEST_PROBE, SOLVANE_TEST_ZONE_TAB};
  arguments.insert(arguments.end(), commands.begin(), commands.end());
  return arguments;
}

bool canUnshareMounts() {
  if (geteuid() != 0) return false;
  const ChildRun run =
      runChild({"/usr/bin/unshare", "-m", "/bin/true"}, {}, std::chrono::seconds(10));
  return run.finished && WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
}

}  // namespace solvane::testing
