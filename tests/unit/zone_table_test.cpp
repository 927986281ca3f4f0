// A zone's table of offsets for 1900-2100 (src/time/TimeZoneRules.h), on
// its own, against cctz's own lookups for every zone of the tests' zoneinfo
// folder (TZDIR): each span's offset holds from its first second to its
// last, the span before it holds until the second before it starts, and
// cctz's next change after a span's start is the next span's start.
#include <cctz/time_zone.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "time/CctzRules.h"
#include "time/TimeZoneRules.h"

namespace solvane::detail {
namespace {

using Seconds = cctz::time_point<cctz::seconds>;

int offsetAt(const cctz::time_zone& zone, std::int64_t seconds) {
  return zone.lookup(Seconds(cctz::seconds(seconds))).offset;
}

TEST(ZoneTableTest, EverySpanIsCctzsOffsetOverIt) {
  const char* folder = std::getenv("TZDIR");
  ASSERT_NE(folder, nullptr);
  int zones = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().lexically_relative(folder).generic_string();
    cctz::time_zone zone;
    if (!cctz::load_time_zone(name, &zone)) continue;  // tzdata.zi, leapseconds, right/
    ++zones;
    const TimeZoneRules rules(CctzRules{zone});
    ASSERT_FALSE(rules.starts.empty()) << name;
    for (std::size_t i = 0; i < rules.starts.size(); ++i) {
      const std::int64_t start = rules.starts[i];
      const std::int64_t end = i + 1 < rules.starts.size() ? rules.starts[i + 1] : rules.tableEnd;
      const std::optional<OffsetSpan> span = rules.spanAt(start);
      ASSERT_TRUE(span) << name << " " << start;
      EXPECT_EQ(span->start, start) << name;
      EXPECT_EQ(span->end, end) << name;
      EXPECT_EQ(span->secondsFromGMT, offsetAt(zone, start)) << name << " at " << start;
      EXPECT_EQ(span->secondsFromGMT, offsetAt(zone, end - 1)) << name << " at " << end - 1;
      // (A change of the abbreviation or of daylight saving time alone
      // starts a span too, with the same offset: Portugal 1992-1996.)
      if (i > 0) {
        EXPECT_EQ(rules.offsets[i - 1], offsetAt(zone, start - 1)) << name << " at " << start;
      }
      // No change of offset inside the span.
      cctz::time_zone::civil_transition change;
      const Seconds from{cctz::seconds(start)};
      if (end < rules.tableEnd && zone.next_transition(from, &change)) {
        EXPECT_EQ(zone.lookup(change.to).trans.time_since_epoch().count(), end)
            << name << " after " << start;
      }
    }
  }
  EXPECT_GT(zones, 300);
}

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The table made from a zone file's own transitions (TimeZoneRules::fromTzif,
// without cctz's load) is the table made from cctz's zone, span for span,
// for every zone; and cctz's zone, loaded from the same bytes on first use,
// answers as the one loaded by name, before 1900, after 2100 and at a
// civil time in a change.
TEST(ZoneTableTest, TheTableFromTheFileIsCctzs) {
  const char* folder = std::getenv("TZDIR");
  ASSERT_NE(folder, nullptr);
  int zones = 0, fromFile = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().lexically_relative(folder).generic_string();
    cctz::time_zone zone;
    if (!cctz::load_time_zone(name, &zone)) continue;
    ++zones;
    const TimeZoneRules expected(CctzRules{zone});
    const std::unique_ptr<const TimeZoneRules> rules =
        TimeZoneRules::fromTzif(fileBytes(entry.path()), name);
    ASSERT_TRUE(rules) << name;
    if (!rules->cctzRules->isLoaded.load()) ++fromFile;
    EXPECT_EQ(rules->starts, expected.starts) << name;
    EXPECT_EQ(rules->offsets, expected.offsets) << name;
    EXPECT_EQ(rules->tableEnd, expected.tableEnd) << name;
    EXPECT_EQ(rules->spanIndex, expected.spanIndex) << name;
    const cctz::time_zone& lazy = cctzZone(*rules);
    for (const std::int64_t at : {std::int64_t{-4102444800}, std::int64_t{4133980800},
                                  std::int64_t{16725225600}, std::int64_t{1774746000}}) {
      EXPECT_EQ(offsetAt(lazy, at), offsetAt(zone, at)) << name << " at " << at;
    }
    const cctz::civil_second change(2026, 3, 29, 2, 30, 0);
    EXPECT_EQ(lazy.lookup(change).pre, zone.lookup(change).pre) << name;
  }
  EXPECT_GT(zones, 300);
  // Every zone of the tz database but those cctz must make itself.
  EXPECT_GT(fromFile, zones * 9 / 10);
}

// A zone's cctz zone comes from the bytes its table was made from: once
// the rules are made, the file may change or go.
TEST(ZoneTableTest, TheLazyZoneIsTheBytesTheTableWasMadeFrom) {
  const char* folder = std::getenv("TZDIR");
  ASSERT_NE(folder, nullptr);
  const std::string paris = fileBytes(std::filesystem::path(folder) / "Europe/Paris");
  const std::string tokyo = fileBytes(std::filesystem::path(folder) / "Asia/Tokyo");
  // Named as a zone whose file says otherwise, and as none at all.
  const auto parisRules = TimeZoneRules::fromTzif(paris, "Asia/Tokyo");
  const auto tokyoRules = TimeZoneRules::fromTzif(tokyo, "No/Such_Zone");
  ASSERT_TRUE(parisRules && tokyoRules);
  const std::int64_t in2150 = 5680281600;  // 2150-01-01T00:00:00Z
  EXPECT_EQ(offsetAt(cctzZone(*parisRules), in2150), 3600);
  EXPECT_EQ(offsetAt(cctzZone(*tokyoRules), in2150), 9 * 3600);
  EXPECT_EQ(offsetAt(cctzZone(*parisRules), in2150 + 180 * 86400), 7200);
}

// Threads that meet a zone's slow path together load its cctz zone once,
// and all see the same (under TSan: without a race).
TEST(ZoneTableTest, ThreadsLoadTheLazyZoneOnce) {
  const char* folder = std::getenv("TZDIR");
  ASSERT_NE(folder, nullptr);
  const auto rules = TimeZoneRules::fromTzif(
      fileBytes(std::filesystem::path(folder) / "America/New_York"), "America/New_York");
  ASSERT_TRUE(rules);
  constexpr std::size_t kThreads = 16;
  std::vector<const cctz::time_zone*> seen(kThreads);
  std::vector<int> offsets(kThreads);
  {
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        seen[i] = &cctzZone(*rules);
        offsets[i] = offsetAt(*seen[i], 5680281600);  // 2150-01-01T00:00:00Z
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  for (std::size_t i = 0; i < kThreads; ++i) {
    EXPECT_EQ(seen[i], seen[0]);
    EXPECT_EQ(offsets[i], -5 * 3600);
  }
}

}  // namespace
}  // namespace solvane::detail
