// The almanac's sunrise and sunset (CLLocation+SunriseSunset.h, the Almanac
// for Computers' method): computed examples, the day and offset of the default
// zone, the poles, offset changes, published times and outlandish input.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "solvane/CLLocation+SunriseSunset.h"
#include "solvane/NSTimeZone.h"
#include "test_support.h"

namespace solvane {
namespace {

using std::chrono::system_clock;
using testing::civil;
using testing::ScopedDefaultTimeZone;
using testing::utc;
using Instant = std::optional<solvane::Instant>;

// The event as "hh:mm:ss" in the default zone, or "nil".
std::string clock(const Instant& event) {
  if (!event) return "nil";
  return civil(*event, NSTimeZone::defaultTimeZone()->secondsFromGMTForDate(*event)).substr(11, 8);
}

// A civil time in the default zone, away from its offset changes.
solvane::Instant local(int year, unsigned month, unsigned day, int hour, int minute = 0) {
  const auto asUtc = utc(year, month, day, hour, minute);
  return asUtc - std::chrono::seconds(NSTimeZone::defaultTimeZone()->secondsFromGMTForDate(asUtc));
}

solvane::Instant localNoon(int year, unsigned month, unsigned day) {
  return local(year, month, day, 12);
}

struct WorkedCase {
  const char* zone;
  double latitude, longitude;
  int year;
  unsigned month, day;
  const char *sunrise, *sunset, *dawn, *dusk;
};

// Reference times of the Almanac for Computers' method for five places, each
// with a default zone of the offset they were computed for.
TEST(SunEventTest, WorkedValues) {
  const WorkedCase cases[] = {
      {"Asia/Tokyo", 35, 139, 2016, 6, 21, "04:35:03", "18:56:33", "05:13:13", "18:18:23"},
      {"UTC", 0, 0, 2016, 1, 1, "06:03:27", "18:03:41", "06:33:53", "17:33:15"},
      {"America/New_York", 41, -74, 2016, 12, 21, "07:23:02", "16:26:08", "08:08:44", "15:40:26"},
      {"Europe/Helsinki", 65, 25, 2016, 12, 21, "10:51:59", "13:44:56", "nil", "nil"},
      {"Europe/Oslo", 78, 15, 2016, 6, 21, "nil", "nil", "nil", "nil"},
  };
  for (const WorkedCase& c : cases) {
    SCOPED_TRACE(c.zone);
    ScopedDefaultTimeZone zone(c.zone);
    const CLLocation location({c.latitude, c.longitude}, localNoon(c.year, c.month, c.day));
    EXPECT_EQ(clock(sunriseDate(location)), c.sunrise);
    EXPECT_EQ(clock(sunsetDate(location)), c.sunset);
    EXPECT_EQ(clock(dawnDate(location)), c.dawn);
    EXPECT_EQ(clock(duskDate(location)), c.dusk);
    // Every event falls on the day of the timestamp.
    for (const Instant& event : {sunriseDate(location), sunsetDate(location)}) {
      if (event) {
        const int offset = NSTimeZone::defaultTimeZone()->secondsFromGMTForDate(*event);
        EXPECT_EQ(civil(*event, offset).substr(0, 10),
                  civil(location.timestamp(), offset).substr(0, 10));
      }
    }
  }
}

TEST(SunEventTest, DayAndOffsetComeFromTheDefaultZone) {
  ScopedDefaultTimeZone zone(NSTimeZone::timeZoneForSecondsFromGMT(0));
  const CLLocation tokyo({35, 139}, utc(2016, 6, 21, 12));
  EXPECT_EQ(civil(*sunriseDate(tokyo), 0), "2016-06-21 19:35:03 +0000");
  EXPECT_EQ(civil(*sunsetDate(tokyo), 0), "2016-06-21 09:56:33 +0000");
}

TEST(SunEventTest, EveryNonZeroKindSets) {
  ScopedDefaultTimeZone zone("Asia/Tokyo");
  const CLLocation location({35, 139}, localNoon(2016, 6, 21));
  const Instant setting = dateForSunEvent(location, 1, 90.0);
  ASSERT_TRUE(setting);
  EXPECT_EQ(setting, sunsetDate(location));
  for (std::int32_t kind : {2, -1, std::numeric_limits<std::int32_t>::max(),
                            std::numeric_limits<std::int32_t>::min()}) {
    EXPECT_EQ(dateForSunEvent(location, kind, 90.0), setting) << kind;
  }
  EXPECT_EQ(dateForSunEvent(location, 0, 90.0), sunriseDate(location));
}

TEST(SunEventTest, PolesGiveNothing) {
  ScopedDefaultTimeZone zone("UTC");
  for (double latitude : {90.0, -90.0}) {
    const CLLocation pole({latitude, 0}, utc(2016, 6, 21, 12));
    EXPECT_EQ(sunriseDate(pole), std::nullopt) << latitude;
    EXPECT_EQ(sunsetDate(pole), std::nullopt) << latitude;
    EXPECT_EQ(dawnDate(pole), std::nullopt) << latitude;
    EXPECT_EQ(duskDate(pole), std::nullopt) << latitude;
  }
}

TEST(SunEventTest, SevenDegreesUpFallsInsideTheDay) {
  ScopedDefaultTimeZone zone("UTC");
  int compared = 0;
  for (double latitude = -70; latitude <= 70; latitude += 10) {
    for (double longitude = -180; longitude < 180; longitude += 45) {
      for (unsigned month = 1; month <= 12; month += 1) {
        const CLLocation location({latitude, longitude}, utc(2016, month, 15, 12));
        const Instant rise = sunriseDate(location), set = sunsetDate(location);
        const Instant dawn = dawnDate(location), dusk = duskDate(location);
        if (!rise || !set || !dawn || !dusk) continue;
        // Compared as times of day: the day of the timestamp may cut the
        // span between sunrise and sunset in two.
        auto sinceMidnight = [](solvane::Instant t) {
          return (t - std::chrono::floor<std::chrono::days>(t)).count();
        };
        const auto riseToDawn =
            (sinceMidnight(*dawn) - sinceMidnight(*rise) + 86400'000'000'000) % 86400'000'000'000;
        const auto duskToSet =
            (sinceMidnight(*set) - sinceMidnight(*dusk) + 86400'000'000'000) % 86400'000'000'000;
        EXPECT_GT(riseToDawn, 0) << latitude << " " << longitude << " " << month;
        EXPECT_LT(riseToDawn, 43200'000'000'000);
        EXPECT_GT(duskToSet, 0) << latitude << " " << longitude << " " << month;
        EXPECT_LT(duskToSet, 43200'000'000'000);
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 1000);
}

struct TransitionCase {
  const char* zone;
  int year;
  unsigned month, day;
  double latitude, longitude;
  const char *sunrise, *sunset;  // true local times, in the offset after the change
};

// On a day when the offset changes, the events are the same instants
// whether the timestamp lies before or after the change.
TEST(SunEventTest, OffsetChangesOnTheDay) {
  const TransitionCase cases[] = {
      {"America/New_York", 2016, 3, 13, 40.7128, -74.006, "07:14:13", "18:57:06"},
      {"America/New_York", 2016, 11, 6, 40.7128, -74.006, nullptr, nullptr},
      {"Europe/Paris", 2016, 3, 27, 48.8566, 2.3522, nullptr, nullptr},
      {"Europe/Paris", 2016, 10, 30, 48.8566, 2.3522, nullptr, nullptr},
  };
  for (const TransitionCase& c : cases) {
    SCOPED_TRACE(c.zone + std::string(" ") + std::to_string(c.month));
    ScopedDefaultTimeZone zone(c.zone);
    const CLLocation before({c.latitude, c.longitude}, local(c.year, c.month, c.day, 0, 30));
    const CLLocation after({c.latitude, c.longitude}, local(c.year, c.month, c.day, 15));
    ASSERT_LT(before.timestamp(), after.timestamp());
    EXPECT_EQ(sunriseDate(before), sunriseDate(after));
    EXPECT_EQ(sunsetDate(before), sunsetDate(after));
    EXPECT_EQ(dawnDate(before), dawnDate(after));
    EXPECT_EQ(duskDate(before), duskDate(after));
    ASSERT_TRUE(sunriseDate(before) && sunsetDate(before));
    // The sun rises in the morning and sets in the evening, whichever side.
    EXPECT_LT(clock(sunriseDate(before)), "09:00:00");
    EXPECT_GT(clock(sunsetDate(before)), "16:00:00");
    if (c.sunrise) {
      EXPECT_EQ(clock(sunriseDate(before)), c.sunrise);
      EXPECT_EQ(clock(sunsetDate(before)), c.sunset);
    }
  }
}

struct SkyCase {
  const char* place;
  double latitude, longitude;
  int year;
  unsigned month, day;
  int riseHour, riseMinute, setHour, setMinute;  // UTC, U.S. Naval Observatory
};

// Against published times: the sun's upper limb with standard refraction.
TEST(SunEventTest, PublishedTimes) {
  ScopedDefaultTimeZone zone("UTC");
  const SkyCase cases[] = {
      {"Kyiv", 50.45466, 30.5238, 2026, 3, 20, 4, 1, 16, 11},
      {"Stockholm", 59.32938, 18.06871, 2026, 12, 21, 7, 43, 13, 48},
      {"Bogota", 4.60971, -74.08175, 2026, 3, 20, 11, 0, 23, 7},
      {"Ushuaia", -54.81084, -68.31591, 2026, 6, 21, 12, 59, 20, 11},
  };
  for (const SkyCase& c : cases) {
    SCOPED_TRACE(c.place);
    const CLLocation location({c.latitude, c.longitude}, utc(c.year, c.month, c.day, 12));
    const Instant rise = dateForSunEvent(location, 0, 90.8333);
    const Instant set = dateForSunEvent(location, 1, 90.8333);
    ASSERT_TRUE(rise && set);
    const auto publishedRise = utc(c.year, c.month, c.day, c.riseHour, c.riseMinute);
    const auto publishedSet = utc(c.year, c.month, c.day, c.setHour, c.setMinute);
    EXPECT_LE(std::chrono::abs(*rise - publishedRise), std::chrono::minutes(2));
    EXPECT_LE(std::chrono::abs(*set - publishedSet), std::chrono::minutes(2));
  }
}

TEST(SunEventTest, OutlandishInputEndsAtOnce) {
  ScopedDefaultTimeZone zone("Europe/Paris");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const auto timestamp = utc(2016, 6, 21, 12);
  const CLLocationCoordinate2D nonFinite[] = {{nan, 0}, {0, nan}, {inf, 0}, {0, -inf}};
  for (const auto& coordinate : nonFinite) {
    const CLLocation location(coordinate, timestamp);
    EXPECT_EQ(sunriseDate(location), std::nullopt);
    EXPECT_EQ(sunsetDate(location), std::nullopt);
  }
  const CLLocation ordinary({48.8566, 2.3522}, timestamp);
  EXPECT_EQ(dateForSunEvent(ordinary, 0, nan), std::nullopt);
  EXPECT_EQ(dateForSunEvent(ordinary, 0, inf), std::nullopt);

  const CLLocationCoordinate2D huge[] = {{0, 1e300}, {0, -1e300},   {45, 1e18},
                                         {1e300, 0}, {-1e18, 1e18}, {0, 1.7e308}};
  for (const auto& coordinate : huge) {
    const CLLocation location(coordinate, timestamp);
    for (const Instant& event :
         {sunriseDate(location), sunsetDate(location), dateForSunEvent(location, 0, 1e300)}) {
      if (event) {
        EXPECT_EQ(civil(*event, 7200).substr(0, 10), "2016-06-21");
      }
    }
  }
}

TEST(SunEventTest, TimestampsAtTheClockLimits) {
  for (const char* name : {"UTC", "Pacific/Kiritimati", "America/Adak"}) {
    ScopedDefaultTimeZone zone(name);
    for (const auto timestamp :
         {solvane::Instant::min(), solvane::Instant::max(), solvane::Instant()}) {
      const CLLocation location({0, 0}, timestamp);
      const Instant rise = sunriseDate(location);
      const Instant set = sunsetDate(location);
      if (timestamp == solvane::Instant()) {
        EXPECT_TRUE(rise && set);
      }
    }
  }
}

}  // namespace
}  // namespace solvane
