// Helpers shared by the tests.
#ifndef SOLVANE_TESTS_TEST_SUPPORT_H_
#define SOLVANE_TESTS_TEST_SUPPORT_H_

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "solvane/NSTimeZone.h"

namespace solvane::testing {

// The instant of a UTC civil time.
inline solvane::Instant utc(int year, unsigned month, unsigned day, int hour = 0, int minute = 0,
                            int second = 0) {
  using namespace std::chrono;
  return sys_days(std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day)) +
         hours(hour) + minutes(minute) + seconds(second);
}

// "2016-06-21 04:35:03 +0900": `date` as civil time at `secondsFromGMT`.
std::string civil(solvane::Instant date, int secondsFromGMT);

// Makes `zone` the process default zone for the life of this object.
class ScopedDefaultTimeZone {
 public:
  explicit ScopedDefaultTimeZone(std::string_view zoneName);
  explicit ScopedDefaultTimeZone(std::shared_ptr<const NSTimeZone> zone);
  ScopedDefaultTimeZone(const ScopedDefaultTimeZone&) = delete;
  ScopedDefaultTimeZone& operator=(const ScopedDefaultTimeZone&) = delete;
  ~ScopedDefaultTimeZone();

 private:
  std::shared_ptr<const NSTimeZone> previous_;
};

// A folder removed with its contents at the end of the test.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory();
  const std::filesystem::path& path() const { return path_; }
  // Writes `contents` to the file `name` in the folder and returns its path.
  std::filesystem::path write(std::string_view name, std::string_view contents) const;

 private:
  std::filesystem::path path_;
};

// A copy of libsolvane in a folder of its own, with its zone.tab and the
// other tz tables where the installed layout puts them, and the probe
// program that runs calls on it. The probe runs with TZDIR naming a zoneinfo
// folder of the copy's own, ROOT/zoneinfo: the system's zone files, linked,
// and links to the copy's zone.tab, zone1970.tab and iso3166.tab, so that a
// library built to read those from the zoneinfo folder reads the copy's, and
// taking or changing a table works the same on both builds.
class LibraryCopy {
 public:
  enum class Layout {
    kPlain,      // ROOT/lib/libsolvane.so.1 and ROOT/share/solvane/
    kMergedUsr,  // the same below ROOT/usr/, the library loaded through the
                 // link ROOT/lib -> usr/lib, as on a merged-/usr system
  };
  explicit LibraryCopy(Layout layout = Layout::kPlain);
  // The folder the installed layout is in: ROOT, or ROOT/usr.
  const std::filesystem::path& prefix() const { return prefix_; }
  const std::filesystem::path& resource() const { return resource_; }
  const std::filesystem::path& libraryDirectory() const { return libraryDirectory_; }
  const std::filesystem::path& zoneinfo() const { return zoneinfo_; }
  // The probe's output for `commands`, one line each; `environment` entries
  // ("TZ=Asia/Tokyo") are added to the probe's environment, a TZDIR entry in
  // place of the copy's.
  std::vector<std::string> run(const std::vector<std::string>& commands,
                               const std::vector<std::string>& environment = {}) const;

 private:
  TemporaryDirectory root_;
  std::filesystem::path prefix_;
  std::filesystem::path libraryDirectory_;
  std::filesystem::path resource_;
  std::filesystem::path zoneinfo_;
};

// The fixture of tests that run a LibraryCopy: skipped for a static library,
// which has no file of its own to copy.
class LibraryCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SOLVANE_TEST_SHARED) GTEST_SKIP() << "a static library has no file of its own";
  }
};

}  // namespace solvane::testing

#endif  // SOLVANE_TESTS_TEST_SUPPORT_H_
