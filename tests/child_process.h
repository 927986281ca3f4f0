// Programs run in a child process with a time limit, for tests of calls that
// could hang or that need an environment or a mount namespace of their own.
#ifndef SOLVANE_TESTS_CHILD_PROCESS_H_
#define SOLVANE_TESTS_CHILD_PROCESS_H_

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace solvane::testing {

struct ChildRun {
  bool finished = false;           // false: killed at the time limit
  int status = 0;                  // as waitpid gives it
  std::vector<std::string> lines;  // standard output
};

// Runs `arguments` (the program first, found by its path) with this
// process's environment less TZ, TZDIR and LD_LIBRARY_PATH, plus
// LD_LIBRARY_PATH for the libsolvane in `libraryDirectory` (empty: the build
// tree's) and `environment` ("TZ=JST-9"). Kills it after `limit`.
ChildRun runChild(const std::vector<std::string>& arguments,
                  const std::vector<std::string>& environment, std::chrono::milliseconds limit,
                  const std::filesystem::path& libraryDirectory = {});

// The probe program's command line for `commands`, with the build tree's
// zone.tab as its resource.
std::vector<std::string> probe(const std::vector<std::string>& commands);

// Whether this process may make a private mount namespace with
// `unshare -m` (root, and a kernel and container that allow it).
bool canUnshareMounts();

}  // namespace solvane::testing

#endif  // SOLVANE_TESTS_CHILD_PROCESS_H_
