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
#include <string>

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

}  // namespace
}  // namespace solvane::detail
