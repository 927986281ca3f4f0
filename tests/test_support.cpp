#include "test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

extern char** environ;

namespace solvane::testing {

namespace fs = std::filesystem;

std::string civil(std::chrono::system_clock::time_point date, int secondsFromGMT) {
  using namespace std::chrono;
  const auto local = floor<seconds>(date) + seconds(secondsFromGMT);
  const auto day = floor<days>(local);
  const year_month_day ymd(day);
  const hh_mm_ss<seconds> time(local - day);
  const int offset = secondsFromGMT < 0 ? -secondsFromGMT : secondsFromGMT;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02ld:%02ld:%02ld %c%02d%02d",
                static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<long>(time.hours().count()),
                static_cast<long>(time.minutes().count()),
                static_cast<long>(time.seconds().count()), secondsFromGMT < 0 ? '-' : '+',
                offset / 3600, offset / 60 % 60);
  return text;
}

ScopedDefaultTimeZone::ScopedDefaultTimeZone(std::string_view zoneName)
    : ScopedDefaultTimeZone(NSTimeZone::timeZoneWithName(zoneName)) {}

ScopedDefaultTimeZone::ScopedDefaultTimeZone(std::shared_ptr<const NSTimeZone> zone)
    : previous_(NSTimeZone::defaultTimeZone()) {
  if (!zone) throw std::invalid_argument("no such zone");
  NSTimeZone::setDefaultTimeZone(std::move(zone));
}

ScopedDefaultTimeZone::~ScopedDefaultTimeZone() { NSTimeZone::setDefaultTimeZone(previous_); }

TemporaryDirectory::TemporaryDirectory() {
  std::random_device random;
  path_ = fs::temp_directory_path() / ("solvane-test-" + std::to_string(random()));
  fs::create_directories(path_);
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

fs::path TemporaryDirectory::write(std::string_view name, std::string_view contents) const {
  const fs::path file = path_ / name;
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(contents.data(), static_cast<std::streamsize>(contents.size()));
  return file;
}

LibraryCopy::LibraryCopy() {
  libraryDirectory_ = root_.path() / SOLVANE_TEST_LIBDIR;
  fs::create_directories(libraryDirectory_);
  // Under the name the probe asks the loader for: the library's SONAME.
  fs::copy_file(SOLVANE_TEST_LIBRARY, libraryDirectory_ / "libsolvane.so.1");
  resource_ =
      (libraryDirectory_ / SOLVANE_TEST_RESOURCE_DIR_FROM_LIB / "zone.tab").lexically_normal();
  fs::create_directories(resource_.parent_path());
  fs::copy_file(SOLVANE_TEST_ZONE_TAB, resource_);
  for (const char* table : {"zone1970.tab", "iso3166.tab", "backward"}) {
    fs::copy_file(fs::path(SOLVANE_TEST_TZDATA_DIR) / table, resource_.parent_path() / table);
  }
}

std::vector<std::string> LibraryCopy::run(const std::vector<std::string>& commands,
                                          const std::vector<std::string>& environment) const {
  const fs::path output = root_.path() / "probe.out";
  std::vector<std::string> arguments{SOLVANE_TEST_PROBE, resource_.string()};
  arguments.insert(arguments.end(), commands.begin(), commands.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  std::vector<std::string> variables;
  for (char** variable = environ; *variable; ++variable) {
    const std::string_view text = *variable;
    if (!text.starts_with("LD_LIBRARY_PATH=") && !text.starts_with("TZ=")) {
      variables.emplace_back(text);
    }
  }
  variables.push_back("LD_LIBRARY_PATH=" + libraryDirectory_.string());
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
  if (spawned != 0) throw std::runtime_error("cannot start the probe");
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the probe failed");
  }
  std::vector<std::string> lines;
  std::ifstream in(output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace solvane::testing
