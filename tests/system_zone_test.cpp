// The system's zone as the C library sees it: in each set-up a probe
// process prints systemTimeZone's name and compares its offsets with
// localtime_r's tm_gmtoff every few hours from 1901 to 2100.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "test_support.h"

namespace solvane {
namespace {

namespace fs = std::filesystem;
using testing::ChildRun;
using testing::probe;
using testing::runChild;
using testing::TemporaryDirectory;

constexpr auto kLimit = std::chrono::seconds(60);
// The tests' own zoneinfo folder, which TZDIR names.
const fs::path kZoneinfo = SOLVANE_TEST_ZONEINFO;

struct Expected {
  std::string name;
  std::string verdict = "agree";
};

void expectRun(const ChildRun& run, const Expected& expected) {
  ASSERT_TRUE(run.finished) << "the probe did not finish";
  ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
  ASSERT_GE(run.lines.size(), 2u);
  EXPECT_EQ(run.lines[0], expected.name);
  EXPECT_EQ(run.lines[1], expected.verdict);
}

// TZ as glibc reads it: a file name (below the zoneinfo folder, or a
// path), else a POSIX rule string, else UTC.
TEST(SystemTimeZoneTest, FollowsTZAsTheCLibraryDoes) {
  const struct {
    const char* tz;
    const char* name;
  } cases[] = {
      {"JST-9", "JST-9"},
      {"<+0330>-3:30", "<+0330>-3:30"},
      {"EST5EDT,M3.2.0,M11.1.0", "EST5EDT,M3.2.0,M11.1.0"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", "CET-1CEST,M3.5.0,M10.5.0/3"},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", "AEST-10AEDT,M10.1.0,M4.1.0/3"},  // summer over new year
      {"IST-1GMT0,M10.5.0,M3.5.0/1", "IST-1GMT0,M10.5.0,M3.5.0/1"},      // negative saving
      {"<-03>3<-02>,M3.5.0/-2,M10.5.0/-1", "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1"},
      {"XST3XDT,J60/2,J300/2", "XST3XDT,J60/2,J300/2"},
      {"XST3XDT,59,299", "XST3XDT,59,299"},
      {"XST3XDT,0/0,J365/25", "XST3XDT,0/0,J365/25"},    // daylight saving time all year
      {"XXX-3YYY,0/0,J365/25", "XXX-3YYY,0/0,J365/25"},  // the same east of UTC
      {"XXX-3YYY,J1/0,J365/25", "XXX-3YYY,J1/0,J365/25"},
      // The tz database's other builds: posix/X is X's file, right/X has
      // leap seconds in its time scale, which change no offset in libc.
      {"right/Europe/Paris", "Europe/Paris"},
      {"posix/Europe/Paris", "Europe/Paris"},
      {SOLVANE_TEST_ZONEINFO "/right/America/New_York", "America/New_York"},
      {"right/US/Eastern", "US/Eastern"},
      {"Japan", "Japan"},
      {":Asia/Tokyo", "Asia/Tokyo"},
      {SOLVANE_TEST_ZONEINFO "/US/Eastern", "US/Eastern"},
      {"EST5EDT", "EST5EDT"},  // a zone file before a rule string
      {"/nonexistent/Asia/Tokyo", "UTC"},
      {"Asia/Nowhere", "UTC"},
      {"JS-9", "UTC"},  // a name of fewer than three letters
      {"", "UTC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    expectRun(runChild(probe({"system-offsets"}), {std::string("TZ=") + c.tz}, kLimit), {c.name});
  }
}

// TZ ignored: text that names nothing the library can read, told apart from
// a TZ that says UTC or names a zone, whatever the zone's name.
TEST(SystemTimeZoneTest, TellsATZItCouldNotReadFromOneThatSaysUTC) {
  const fs::path truncated = fs::path(::testing::TempDir()) / "solvane-truncated-Paris";
  {
    std::ifstream whole(kZoneinfo / "Europe" / "Paris", std::ios::binary);
    char head[60] = {};
    whole.read(head, sizeof head);
    std::ofstream(truncated, std::ios::binary).write(head, sizeof head);
  }
  const struct {
    std::string tz;
    const char* name;
    const char* verdict;
  } cases[] = {
      {"", "UTC", "read"},
      {":", "UTC", "read"},
      {"UTC", "UTC", "read"},
      {":UTC", "UTC", "read"},
      {(kZoneinfo / "UTC").string(), "UTC", "read"},
      {"JST-9", "JST-9", "read"},
      {"Japan", "Japan", "read"},
      {"/etc/passwd", "UTC", "ignored"},
      {truncated.string(), "UTC", "ignored"},
      {"/nonexistent/Asia/Tokyo", "UTC", "ignored"},
      {"Asia/Nowhere", "UTC", "ignored"},
      {"JS-9", "UTC", "ignored"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    expectRun(runChild(probe({"system-ignored-tz"}), {"TZ=" + c.tz}, kLimit), {c.name, c.verdict});
  }
  // TZ=UTC where the zoneinfo folder has no UTC file (a container without
  // tzdata): UTC by TZ's word, as the C library takes it, not an ignored TZ.
  const fs::path empty = fs::path(::testing::TempDir()) / "solvane-empty-zoneinfo";
  fs::create_directories(empty);
  for (const char* tz : {"UTC", ":UTC"}) {
    SCOPED_TRACE(tz);
    expectRun(runChild(probe({"system-ignored-tz"}),
                       {std::string("TZ=") + tz, "TZDIR=" + empty.string()}, kLimit),
              {"UTC", "read"});
  }
  fs::remove(empty);
  // TZ unset: /etc/localtime's zone, whatever it is, never an ignored TZ.
  const ChildRun unset = runChild(probe({"system-ignored-tz"}), {}, kLimit);
  ASSERT_TRUE(unset.finished);
  ASSERT_EQ(unset.lines.size(), 2u);
  EXPECT_EQ(unset.lines[1], "read");
  fs::remove(truncated);
}

// A set-up of /etc/localtime and /etc/timezone, made in a private mount
// namespace: /etc is replaced by a folder of links to the real entries,
// less those two, which the case provides.
class EtcSetUp {
 public:
  EtcSetUp() {
    fs::create_directories(root_.path() / "real-etc");
    fs::create_directories(etc());
    for (const fs::directory_entry& entry : fs::directory_iterator("/etc")) {
      const fs::path name = entry.path().filename();
      if (name == "localtime" || name == "timezone") continue;
      fs::create_symlink(root_.path() / "real-etc" / name, etc() / name);
    }
  }
  fs::path etc() const { return root_.path() / "etc"; }
  fs::path folder() const { return root_.path(); }

  ChildRun run(const std::vector<std::string>& commands) const {
    std::vector<std::string> arguments{
        "/usr/bin/unshare",
        "-m",
        "--propagation",
        "private",
        "/bin/sh",
        "-c",
        "mount --bind /etc \"$0/real-etc\" && mount --bind \"$0/etc\" /etc && exec \"$@\"",
        root_.path().string()};
    const std::vector<std::string> program = probe(commands);
    arguments.insert(arguments.end(), program.begin(), program.end());
    return runChild(arguments, {}, kLimit);
  }

 private:
  TemporaryDirectory root_;
};

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(SystemTimeZoneTest, FindsTheZoneOfEtcLocaltimeInEveryForm) {
  if (!testing::canUnshareMounts()) {
    // CI runs as root and sets this, so that the set-ups never go untested.
    if (std::getenv("SOLVANE_REQUIRE_UNSHARE")) FAIL() << "`unshare -m` is not allowed here";
    GTEST_SKIP() << "needs root and `unshare -m` to replace /etc/localtime in a mount namespace";
  }
  const std::string tokyo = bytesOf(kZoneinfo / "Asia/Tokyo");
  // The Tokyo rules under abbreviations no zone file has.
  std::string renamed = tokyo;
  for (std::size_t at = renamed.find("JST"); at != std::string::npos; at = renamed.find("JST"))
    renamed.replace(at, 3, "QST");

  const struct {
    const char* description;
    void (*setUp)(const EtcSetUp&, const std::string&, const std::string&);
    Expected expected;
  } cases[] = {
      {"a chain of links, one relative",
       [](const EtcSetUp& s, const std::string&, const std::string&) {
         fs::create_symlink(kZoneinfo / "Asia/Tokyo", s.folder() / "zone");
         fs::create_symlink("../zone", s.etc() / "alternative");
         fs::create_symlink(s.etc() / "alternative", s.etc() / "localtime");
       },
       {"Asia/Tokyo"}},
      {"a link to a link name",
       [](const EtcSetUp& s, const std::string&, const std::string&) {
         fs::create_symlink(kZoneinfo / "US/Eastern", s.etc() / "localtime");
       },
       {"US/Eastern"}},
      {"a copy, no /etc/timezone",
       [](const EtcSetUp& s, const std::string& tokyoBytes, const std::string&) {
         write(s.etc() / "localtime", tokyoBytes);
       },
       {"Asia/Tokyo"}},
      {"a copy of a link's file, no /etc/timezone",
       [](const EtcSetUp& s, const std::string&, const std::string&) {
         write(s.etc() / "localtime", bytesOf(kZoneinfo / "US/Eastern"));
       },
       {"America/New_York"}},
      {"a copy named by /etc/timezone",
       [](const EtcSetUp& s, const std::string& tokyoBytes, const std::string&) {
         write(s.etc() / "localtime", tokyoBytes);
         write(s.etc() / "timezone", "Japan\n");
       },
       {"Japan"}},
      {"a copy that /etc/timezone names wrongly",
       [](const EtcSetUp& s, const std::string& tokyoBytes, const std::string&) {
         write(s.etc() / "localtime", tokyoBytes);
         write(s.etc() / "timezone", "Europe/Paris\n");
       },
       {"Asia/Tokyo"}},
      {"a link into right/",
       [](const EtcSetUp& s, const std::string&, const std::string&) {
         fs::create_symlink(kZoneinfo / "right/Europe/Paris", s.etc() / "localtime");
       },
       {"Europe/Paris"}},
      {"a link into posix/",
       [](const EtcSetUp& s, const std::string&, const std::string&) {
         fs::create_symlink(kZoneinfo / "posix/Europe/Paris", s.etc() / "localtime");
       },
       {"Europe/Paris"}},
      {"a copy like no zone file",
       [](const EtcSetUp& s, const std::string&, const std::string& renamedBytes) {
         write(s.etc() / "localtime", renamedBytes);
       },
       {"localtime"}},
      {"no /etc/localtime",
       [](const EtcSetUp& s, const std::string&, const std::string&) {
         write(s.etc() / "timezone", "Asia/Tokyo\n");
       },
       {"UTC"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    const EtcSetUp setUp;
    c.setUp(setUp, tokyo, renamed);
    expectRun(setUp.run({"system-offsets"}), c.expected);
  }
}

// A 1 GiB sparse /etc/timezone is refused by its size, not read.
TEST(SystemTimeZoneTest, IgnoresAHugeEtcTimezone) {
  if (!testing::canUnshareMounts()) {
    // CI runs as root and sets this, so that the set-ups never go untested.
    if (std::getenv("SOLVANE_REQUIRE_UNSHARE")) FAIL() << "`unshare -m` is not allowed here";
    GTEST_SKIP() << "needs root and `unshare -m` to replace /etc/timezone in a mount namespace";
  }
  const EtcSetUp setUp;
  write(setUp.etc() / "localtime", bytesOf(kZoneinfo / "Asia/Tokyo"));
  write(setUp.etc() / "timezone", "Japan\n");
  fs::resize_file(setUp.etc() / "timezone", std::uintmax_t{1} << 30);
  const ChildRun run = setUp.run({"system-offsets", "maxrss"});
  expectRun(run, {"Asia/Tokyo"});
  ASSERT_EQ(run.lines.size(), 3u);
  // A generous bound: the probe alone, sanitized, is far below it.
  EXPECT_LT(std::stol(run.lines[2]), 256L * 1024) << "KiB of resident memory";
}

}  // namespace
}  // namespace solvane
