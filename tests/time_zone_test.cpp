// NSTimeZone: named and fixed-offset zones, the default zone set and
// restored, one object per zone from many threads, offsets against cctz's.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <cctz/time_zone.h>

#include "solvane/NSTimeZone.h"
#include "test_support.h"

namespace solvane {
namespace {

using testing::utc;

TEST(TimeZoneTest, NamedZones) {
  struct Case {
    const char* name;
    solvane::Instant date;
    int secondsFromGMT;
  };
  // Dates are UTC instants. The two New York rows are one second apart across the spring change:
  // 06:59:59 UTC is 01:59:59 at -5 h, and the next second is 03:00:00 at -4 h. Etc names carry the
  // POSIX sign, so "Etc/GMT-9" lies nine hours ahead of GMT.
  const Case cases[] = {
      {"Asia/Tokyo", utc(2016, 6, 21), 9 * 3600},
      {"Europe/Paris", utc(2016, 1, 15), 3600},
      {"Europe/Paris", utc(2016, 7, 15), 7200},
      {"America/New_York", utc(2016, 3, 13, 6, 59, 59), -5 * 3600},
      {"America/New_York", utc(2016, 3, 13, 7), -4 * 3600},
      {"Australia/Adelaide", utc(2016, 1, 1), 10 * 3600 + 1800},
      {"UTC", utc(2016, 1, 1), 0},
      {"Etc/GMT-9", utc(2016, 1, 1), 9 * 3600},
      {"US/Eastern", utc(2016, 1, 1), -5 * 3600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto zone = NSTimeZone::timeZoneWithName(c.name);
    ASSERT_NE(zone, nullptr);
    // An alias keeps the name it was asked by: "US/Eastern" must not come back as
    // "America/New_York".
    EXPECT_EQ(zone->name(), c.name);
    EXPECT_EQ(zone->secondsFromGMTForDate(c.date), c.secondsFromGMT);
    EXPECT_EQ(NSTimeZone::timeZoneWithName(c.name), zone);  // one object per zone
  }
}

TEST(TimeZoneTest, FixedOffsetZones) {
  struct Case {
    int seconds;
    const char* name;
  };
  // Seconds appear in the name only when nonzero: 19845 = 5 * 3600 + 30 * 60 + 45 gives
  // "GMT+053045", while -12600 gives "GMT-0330".
  const Case cases[] = {{0, "GMT"},
                        {32400, "GMT+0900"},
                        {-12600, "GMT-0330"},
                        {19845, "GMT+053045"},
                        {18 * 3600, "GMT+1800"},
                        {-18 * 3600, "GMT-1800"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto zone = NSTimeZone::timeZoneForSecondsFromGMT(c.seconds);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->name(), c.name);
    EXPECT_EQ(zone->secondsFromGMTForDate(utc(2016, 7, 1)), c.seconds);
    EXPECT_EQ(zone->secondsFromGMTForDate(utc(1900, 1, 1)), c.seconds);
  }
  // Eighteen hours either way is the last offset accepted; one second more gives null.
  EXPECT_EQ(NSTimeZone::timeZoneForSecondsFromGMT(18 * 3600 + 1), nullptr);
  EXPECT_EQ(NSTimeZone::timeZoneForSecondsFromGMT(-18 * 3600 - 1), nullptr);
  // The minimum int has no positive counterpart, so a range check that negated it would overflow.
  EXPECT_EQ(NSTimeZone::timeZoneForSecondsFromGMT(std::numeric_limits<int>::min()), nullptr);
}

TEST(TimeZoneTest, DefaultZoneIsSetAndRestored) {
  const auto system = NSTimeZone::systemTimeZone();
  ASSERT_NE(system, nullptr);
  // Holds only while no default is set, so a test that sets one must clear it before it ends.
  EXPECT_EQ(NSTimeZone::defaultTimeZone(), system);
  const auto tokyo = NSTimeZone::timeZoneWithName("Asia/Tokyo");
  NSTimeZone::setDefaultTimeZone(tokyo);
  EXPECT_EQ(NSTimeZone::defaultTimeZone(), tokyo);
  // Null drops the chosen default, and the system zone answers again.
  NSTimeZone::setDefaultTimeZone(nullptr);
  EXPECT_EQ(NSTimeZone::defaultTimeZone(), system);
}

TEST(TimeZoneTest, ZonesFromManyThreadsAreOneObject) {
  const char* names[] = {"Asia/Tokyo", "Europe/Paris", "America/New_York", "Africa/Abidjan"};
  std::vector<std::thread> threads;
  // Sized before any thread starts: each thread writes only its own element, so the vector needs
  // no lock.
  std::vector<std::shared_ptr<const NSTimeZone>> found(32);
  for (std::size_t i = 0; i < found.size(); ++i) {
    threads.emplace_back([&, i] {
      found[i] = NSTimeZone::timeZoneWithName(names[i % 4]);
      // Threads overwrite each other's default, so no particular zone can be expected here.
      NSTimeZone::setDefaultTimeZone(found[i]);
      (void)NSTimeZone::defaultTimeZone()->name();
    });
  }
  for (auto& thread : threads) thread.join();
  NSTimeZone::setDefaultTimeZone(nullptr);
  for (std::size_t i = 0; i < found.size(); ++i) {
    ASSERT_NE(found[i], nullptr);
    // Slot i % 4 asked for the same name: slot 7 is compared with slot 3.
    EXPECT_EQ(found[i], found[i % 4]);
  }
}

// The offsets the library keeps for each zone agree with the tz rules at
// every instant sampled, 1850 to 2150, across irregular zones.
TEST(TimeZoneTest, OffsetsAgreeWithTheTzRules) {
  for (const char* name :
       {"Europe/Paris", "America/New_York", "Australia/Lord_Howe", "Pacific/Apia", "Asia/Tehran",
        "Africa/Casablanca", "America/Sao_Paulo", "Antarctica/Troll", "Europe/Dublin"}) {
    SCOPED_TRACE(name);
    const auto zone = NSTimeZone::timeZoneWithName(name);
    cctz::time_zone rules;
    ASSERT_NE(zone, nullptr);
    ASSERT_TRUE(cctz::load_time_zone(name, &rules));
    int mismatches = 0;
    // 61 hours is two days and 13 hours, so successive samples move through every hour of the day.
    for (auto t = utc(1850, 1, 1); t < utc(2150, 1, 1); t += std::chrono::hours(61)) {
      // Rounds down before 1970 too, where a cast would round towards zero.
      const auto seconds = std::chrono::floor<std::chrono::seconds>(t);
      if (zone->secondsFromGMTForDate(t) != rules.lookup(seconds).offset) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
  }
}

}  // namespace
}  // namespace solvane
