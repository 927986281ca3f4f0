#include "test_support.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

#include "child_process.h"

namespace solvane::testing {

namespace fs = std::filesystem;

std::string civil(solvane::Instant date, int secondsFromGMT) {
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

LibraryCopy::LibraryCopy(Layout layout) {
  prefix_ = layout == Layout::kMergedUsr ? root_.path() / "usr" : root_.path();
  const fs::path installedLibraryDirectory = prefix_ / SOLVANE_TEST_LIBDIR;
  fs::create_directories(installedLibraryDirectory);
  // Under the name the probe asks the loader for: the library's SONAME.
  fs::copy_file(SOLVANE_TEST_LIBRARY, installedLibraryDirectory / "libsolvane.so.1");
  libraryDirectory_ = installedLibraryDirectory;
  if (layout == Layout::kMergedUsr) {
    // ROOT/lib -> usr/lib, the first folder of the library folder
    // (lib/x86_64-linux-gnu in a multiarch layout) linked like /lib.
    const fs::path top = *fs::path(SOLVANE_TEST_LIBDIR).begin();
    fs::create_directory_symlink(fs::path("usr") / top, root_.path() / top);
    libraryDirectory_ = root_.path() / SOLVANE_TEST_LIBDIR;
  }
  resource_ = (installedLibraryDirectory / SOLVANE_TEST_RESOURCE_DIR_FROM_LIB / "zone.tab")
                  .lexically_normal();
  fs::create_directories(resource_.parent_path());
  fs::copy_file(SOLVANE_TEST_ZONE_TAB, resource_);
  for (const char* table : {"zone1970.tab", "iso3166.tab", "backward"}) {
    fs::copy_file(fs::path(SOLVANE_TEST_TZDATA_DIR) / table, resource_.parent_path() / table);
  }
  zoneinfo_ = root_.path() / "zoneinfo";
  fs::create_directory(zoneinfo_);
  constexpr std::string_view kTables[] = {"zone.tab", "zone1970.tab", "iso3166.tab"};
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(SOLVANE_TEST_ZONEINFO))) {
    const fs::path name = entry.path().filename();
    if (std::find(std::begin(kTables), std::end(kTables), name.string()) == std::end(kTables)) {
      fs::create_symlink(entry.path(), zoneinfo_ / name);
    }
  }
  for (std::string_view table : kTables) {
    fs::create_symlink(resource_.parent_path() / table, zoneinfo_ / table);
  }
}

std::vector<std::string> LibraryCopy::run(const std::vector<std::string>& commands,
                                          const std::vector<std::string>& environment) const {
  std::vector<std::string> arguments{SOLVANE_TEST_PROBE, resource_.string()};
  arguments.insert(arguments.end(), commands.begin(), commands.end());
  std::vector<std::string> variables{"TZDIR=" + zoneinfo_.string()};
  for (const std::string& variable : environment) {
    if (variable.starts_with("TZDIR=")) variables.clear();
  }
  variables.insert(variables.end(), environment.begin(), environment.end());
  // Generous: a probe that hangs fails its test instead of holding ctest.
  const ChildRun run = runChild(arguments, variables, std::chrono::minutes(2), libraryDirectory_);
  if (!run.finished) throw std::runtime_error("the probe did not finish");
  if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
    throw std::runtime_error("the probe failed");
  }
  return run.lines;
}

}  // namespace solvane::testing
