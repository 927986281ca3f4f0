// One crossing, one instant: the whole-day functions and the searches agree
// on every crossing, searching on from a crossing found gives the next one,
// and each instant returned is where the sampled position (sunPosition)
// reaches the elevation, also near the poles.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "solvane/Sun.h"
#include "test_support.h"

namespace solvane {
namespace {

using std::chrono::system_clock;
using Instant = solvane::Instant;
using Milliseconds = std::chrono::duration<double, std::milli>;

const NSTimeZone& zone(const char* name) {
  const auto found = NSTimeZone::timeZoneWithName(name);
  EXPECT_TRUE(found) << name;
  return *found;  // zones live for the whole process
}

Instant instantOf(double unixSeconds) {
  return Instant(
      std::chrono::round<solvane::Instant::duration>(std::chrono::duration<double>(unixSeconds)));
}

double unixSeconds(Instant t) {
  return std::chrono::duration<double>(t.time_since_epoch()).count();
}

std::string describe(CLLocationCoordinate2D place, Instant when, double elevation) {
  return "at " + std::to_string(place.latitude) + ", " + std::to_string(place.longitude) +
         ", elevation " + std::to_string(elevation) + ", instant " +
         std::to_string(unixSeconds(when));
}

// Whether the sampled position shows a crossing of `elevation` in `direction`
// within `tolerance` of `when`: below (above) the elevation before it and
// above (below) it after.
// The figure <solvane/Sun.h> states: each crossing returned lies within it of
// the instant at which sunPosition reaches the elevation.
constexpr std::chrono::microseconds kOneInstant(100);

::testing::AssertionResult crossesNear(CLLocationCoordinate2D place, Instant when, double elevation,
                                       SunDirection direction,
                                       std::chrono::microseconds tolerance) {
  const double before = sunPosition(place, when - tolerance).elevation;
  const double after = sunPosition(place, when + tolerance).elevation;
  const bool rises = before <= elevation && after >= elevation;
  const bool sets = before >= elevation && after <= elevation;
  if (direction == SunDirection::rising ? rises : sets) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the sampled elevation goes from " << before << " to "
                                       << after << " around " << describe(place, when, elevation);
}

struct Elevation {
  double degrees;
  SunTimes SunDay::*times;
};

constexpr Elevation kDayElevations[] = {
    {kSunriseElevation, &SunDay::sunrise},
    {kCivilTwilightElevation, &SunDay::civilTwilight},
    {kNauticalTwilightElevation, &SunDay::nauticalTwilight},
    {kAstronomicalTwilightElevation, &SunDay::astronomicalTwilight},
    {kGoldenHourElevation, &SunDay::goldenHour},
    {kBlueHourElevation, &SunDay::blueHour},
};

// A scheduler takes a crossing from sunDay and asks for the next one from
// it: it must get the next, not the same one again, and the searches must
// put the crossing where sunDay does. Every crossing of a year of days, at
// five cities from Sydney to Oslo and one below the Arctic Circle.
TEST(SunCrossingTest, DaysAndSearchesAgreeOnEveryCrossing) {
  struct City {
    const char* zone;
    CLLocationCoordinate2D place;
  };
  const City cities[] = {
      {"America/New_York", {40.7128, -74.0060}},   {"Europe/Oslo", {59.9139, 10.7522}},
      {"Asia/Tokyo", {35.6762, 139.6503}},         {"Australia/Sydney", {-33.8688, 151.2093}},
      {"America/Anchorage", {61.2181, -149.9003}}, {"Atlantic/Reykjavik", {64.1466, -21.9426}},
  };
  Milliseconds worst{0};
  int crossings = 0;
  for (const City& city : cities) {
    const NSTimeZone& timeZone = zone(city.zone);
    for (std::chrono::sys_days d = std::chrono::year(2026) / 1 / 1;
         d < std::chrono::sys_days(std::chrono::year(2027) / 1 / 1); d += std::chrono::days(1)) {
      const SunDay day = sunDay(city.place, std::chrono::year_month_day(d), timeZone);
      for (const Elevation& e : kDayElevations) {
        const SunTimes& times = day.*e.times;
        const SunTimes alone =
            sunTimes(city.place, std::chrono::year_month_day(d), timeZone, e.degrees);
        EXPECT_EQ(alone.rising, times.rising);
        EXPECT_EQ(alone.setting, times.setting);
        for (const auto& [when, direction] : {std::pair{times.rising, SunDirection::rising},
                                              std::pair{times.setting, SunDirection::setting}}) {
          if (!when) continue;
          ++crossings;
          const std::string where =
              std::string(city.zone) + " " + describe(city.place, *when, e.degrees);
          // From the crossing itself: the next one and the previous one,
          // of the other direction, never this one again.
          const auto next = nextSunCrossing(city.place, *when, e.degrees);
          const auto previous = previousSunCrossing(city.place, *when, e.degrees);
          ASSERT_TRUE(next && previous) << where;
          EXPECT_NE(next->direction, direction) << where;
          EXPECT_NE(previous->direction, direction) << where;
          EXPECT_GT(next->when - *when, std::chrono::seconds(1)) << where;
          EXPECT_GT(*when - previous->when, std::chrono::seconds(1)) << where;
          // From a second before and after: this crossing, where sunDay has it.
          const auto ahead =
              nextSunCrossing(city.place, *when - std::chrono::seconds(1), e.degrees);
          const auto behind = previousSunCrossing(city.place, *when + std::chrono::seconds(1),
                                                  e.degrees, direction);
          ASSERT_TRUE(ahead && behind) << where;
          EXPECT_EQ(ahead->direction, direction) << where;
          worst = std::max({worst, std::chrono::abs(Milliseconds(ahead->when - *when)),
                            std::chrono::abs(Milliseconds(behind->when - *when))});
          // And from the next crossing back: this one.
          const auto back = previousSunCrossing(city.place, next->when, e.degrees);
          ASSERT_TRUE(back) << where;
          EXPECT_LT(std::chrono::abs(Milliseconds(back->when - *when)), Milliseconds(0.25))
              << where;
        }
      }
    }
  }
  EXPECT_GT(crossings, 20000);
  EXPECT_LT(worst, Milliseconds(0.25));
  std::printf("largest difference between sunDay and the searches: %.4f ms over %d crossings\n",
              worst.count(), crossings);
}

// Near the poles the elevation changes slowly and a crossing found on an
// interpolated track can lie seconds from the sun's own: every instant
// returned is checked against the sampled position, and next and previous
// must find each other's crossings. Random places from 80 to 90 degrees
// north and south, instants over 1800-2200, elevations from -18 to 6.
TEST(SunCrossingTest, PolarCrossingsLieOnTheSampledRoot) {
  std::mt19937_64 random(20260621);
  // std::mt19937_64's output is the same everywhere; the distributions are
  // not, so the draws are scaled here.
  auto uniform = [&](double low, double high) {
    return low + (high - low) * static_cast<double>(random() >> 11) * 0x1p-53;
  };
  struct Case {
    CLLocationCoordinate2D place;
    double from;
    double elevation;
  };
  std::vector<Case> cases = {
      // next setting lands where the sun was still at -11.999973 degrees;
      // previous from it + 50 ms was a year earlier.
      {{89.953274790465514, 180.0}, -1366589601.8088393, -12.0},
  };
  const double elevations[] = {kSunriseElevation,          kCivilTwilightElevation,
                               kNauticalTwilightElevation, kAstronomicalTwilightElevation,
                               kGoldenHourElevation,       0.0};
  for (int i = 0; i < 300; ++i) {
    const double latitude = (i % 2 == 0 ? 1.0 : -1.0) * uniform(80.0, 90.0);
    cases.push_back({{latitude, uniform(-180.0, 180.0)},
                     uniform(-5.3e9, 7.2e9),
                     elevations[static_cast<std::size_t>(i) % std::size(elevations)]});
  }
  constexpr auto kTolerance = kOneInstant;
  for (const Case& c : cases) {
    const Instant from = instantOf(c.from);
    const std::string where = describe(c.place, from, c.elevation);
    for (const SunDirection direction : {SunDirection::rising, SunDirection::setting}) {
      const auto next = nextSunCrossing(c.place, from, c.elevation, direction);
      if (!next) continue;  // none within 400 days: the elevation out of reach
      EXPECT_TRUE(crossesNear(c.place, next->when, c.elevation, direction, kTolerance)) << where;
      // Back from just after it: the same crossing.
      const auto back = previousSunCrossing(c.place, next->when + std::chrono::milliseconds(50),
                                            c.elevation, direction);
      ASSERT_TRUE(back) << where;
      EXPECT_LE(std::chrono::abs(back->when - next->when), kTolerance) << where;
      // From the crossing itself: the next of any kind, which is not it
      // and whose own previous is it.
      const auto after = nextSunCrossing(c.place, next->when, c.elevation);
      if (!after) continue;
      EXPECT_GT(after->when - next->when, std::chrono::milliseconds(10)) << where;
      EXPECT_TRUE(crossesNear(c.place, after->when, c.elevation, after->direction, kTolerance))
          << where;
      const auto before = previousSunCrossing(c.place, after->when, c.elevation);
      ASSERT_TRUE(before) << where;
      EXPECT_LE(std::chrono::abs(before->when - next->when), kTolerance) << where;
    }
  }
}

// The whole-day functions too: each crossing of a polar day lies on the
// sampled root.
TEST(SunCrossingTest, PolarDaysHoldTheSampledRoots) {
  const NSTimeZone& utc = zone("UTC");
  const CLLocationCoordinate2D places[] = {
      {80.5, 20.0}, {84.0, -60.0}, {-86.0, 140.0}, {89.5, 0.0}};
  int checked = 0;
  for (const CLLocationCoordinate2D place : places) {
    for (std::chrono::sys_days d = std::chrono::year(2030) / 1 / 1;
         d < std::chrono::sys_days(std::chrono::year(2031) / 1 / 1); d += std::chrono::days(3)) {
      const SunDay day = sunDay(place, std::chrono::year_month_day(d), utc);
      for (const Elevation& e : kDayElevations) {
        const SunTimes& times = day.*e.times;
        if (times.rising) {
          ++checked;
          EXPECT_TRUE(
              crossesNear(place, *times.rising, e.degrees, SunDirection::rising, kOneInstant));
        }
        if (times.setting) {
          ++checked;
          EXPECT_TRUE(
              crossesNear(place, *times.setting, e.degrees, SunDirection::setting, kOneInstant));
        }
      }
    }
  }
  EXPECT_GT(checked, 100);
}

// Every local date of 1800 through 2200 is answered in full, also the first
// east of UTC and the last west of it, whose crossings lie just outside the
// supported instants; a date the zone skipped is no day.
TEST(SunCrossingTest, FirstAndLastDatesAreWholeDays) {
  struct Edge {
    const char* zone;
    CLLocationCoordinate2D place;
  };
  const Edge edges[] = {
      {"UTC", {51.4779, 0.0}},
      {"Europe/Oslo", {59.9139, 10.7522}},            // LMT +0:43 in 1800
      {"Asia/Tokyo", {35.6762, 139.6503}},            // LMT +9:19
      {"Pacific/Kiritimati", {1.87, -157.43}},        // +14:00 in 2200
      {"America/Los_Angeles", {34.0522, -118.2437}},  // LMT -7:53, -8:00 in 2200
      {"Pacific/Pago_Pago", {-14.2781, -170.7025}},   // -11:00 in 2200
  };
  for (const Edge& edge : edges) {
    for (const std::chrono::year_month_day day :
         {std::chrono::year(1800) / 1 / 1, std::chrono::year(2200) / 12 / 31}) {
      const SunDay sun = sunDay(edge.place, day, zone(edge.zone));
      const std::string where =
          std::string(edge.zone) + " " + std::to_string(static_cast<int>(day.year()));
      EXPECT_GE(sun.end - sun.start, std::chrono::hours(23)) << where;
      EXPECT_LE(sun.end - sun.start, std::chrono::hours(25)) << where;
      ASSERT_TRUE(sun.sunrise.rising && sun.sunrise.setting && sun.solarNoon) << where;
      EXPECT_GT(sun.daylight, std::chrono::hours(5)) << where;
      for (const auto& [when, direction] :
           {std::pair{*sun.sunrise.rising, SunDirection::rising},
            std::pair{*sun.sunrise.setting, SunDirection::setting}}) {
        EXPECT_GE(when, sun.start) << where;
        EXPECT_LT(when, sun.end) << where;
        // sunPosition answers for the supported instants only.
        if (when >= instantOf(-5364662400.0) && when < instantOf(7289654400.0)) {
          EXPECT_TRUE(crossesNear(edge.place, when, kSunriseElevation, direction, kOneInstant))
              << where;
        }
      }
      const SunTimes civil = sunTimes(edge.place, day, zone(edge.zone), kCivilTwilightElevation);
      EXPECT_EQ(civil.rising, sun.civilTwilight.rising) << where;
      EXPECT_EQ(civil.setting, sun.civilTwilight.setting) << where;
    }
    // The days just outside have no answer.
    for (const std::chrono::year_month_day day :
         {std::chrono::year(1799) / 12 / 31, std::chrono::year(2201) / 1 / 1}) {
      const SunDay sun = sunDay(edge.place, day, zone(edge.zone));
      EXPECT_EQ(sun.start, Instant{});
      EXPECT_FALSE(sun.sunrise.rising || sun.sunrise.setting);
    }
  }

  // Samoa skipped 30 December 2011 (UTC-10 to UTC+14 at midnight): no day,
  // the days either side whole.
  const CLLocationCoordinate2D apia{-13.8333, -171.7667};
  const NSTimeZone& samoa = zone("Pacific/Apia");
  const SunDay skipped = sunDay(apia, std::chrono::year(2011) / 12 / 30, samoa);
  EXPECT_EQ(skipped.start, Instant{});
  EXPECT_EQ(skipped.end, Instant{});
  EXPECT_FALSE(skipped.sunrise.rising || skipped.sunrise.setting);
  EXPECT_EQ(skipped.sunrise.state, SunState::noAnswer);
  const SunTimes skippedTimes =
      sunTimes(apia, std::chrono::year(2011) / 12 / 30, samoa, kSunriseElevation);
  EXPECT_FALSE(skippedTimes.rising || skippedTimes.setting);
  EXPECT_EQ(skippedTimes.state, SunState::noAnswer);
  const SunDay before = sunDay(apia, std::chrono::year(2011) / 12 / 29, samoa);
  const SunDay after = sunDay(apia, std::chrono::year(2011) / 12 / 31, samoa);
  EXPECT_EQ(before.end, after.start);
  EXPECT_EQ(after.end - after.start, std::chrono::hours(24));
  EXPECT_TRUE(before.sunrise.rising && after.sunrise.rising);
}

// Every crossing of a day, also a second one in one direction: Reykjavik
// sets just after midnight and again just before the next on 29 June 2026.
// Reference instants: PyEphem 4.1.4 with make_sun_reference.py's search.
TEST(SunCrossingTest, EveryCrossingOfADay) {
  const CLLocationCoordinate2D reykjavik{64.1466, -21.9426};
  const NSTimeZone& iceland = zone("Atlantic/Reykjavik");
  const auto day = std::chrono::year(2026) / 6 / 29;
  SunCrossing out[kMaxSunCrossingsInADay];
  ASSERT_EQ(sunCrossings(reykjavik, day, iceland, kSunriseElevation, out), 3u);
  const struct {
    double when;
    SunDirection direction;
  } expected[] = {{1782691212.426, SunDirection::setting},
                  {1782702139.992, SunDirection::rising},
                  {1782777539.923, SunDirection::setting}};
  for (std::size_t i = 0; i < 3; ++i) {
    // The sun sets at a grazing angle here: a few seconds of model error.
    EXPECT_NEAR(unixSeconds(out[i].when), expected[i].when, 10.0) << i;
    EXPECT_EQ(out[i].direction, expected[i].direction) << i;
    EXPECT_TRUE(
        crossesNear(reykjavik, out[i].when, kSunriseElevation, out[i].direction, kOneInstant));
  }
  // The first of each direction is sunTimes', and each is the searches'.
  const SunTimes times = sunTimes(reykjavik, day, iceland, kSunriseElevation);
  EXPECT_EQ(times.setting, out[0].when);
  EXPECT_EQ(times.rising, out[1].when);
  const auto next = nextSunCrossing(reykjavik, out[1].when, kSunriseElevation);
  ASSERT_TRUE(next);
  EXPECT_LT(std::chrono::abs(Milliseconds(next->when - out[2].when)), Milliseconds(0.25));

  // A shorter span gets the first crossings, and the count of all.
  SunCrossing one[1];
  EXPECT_EQ(sunCrossings(reykjavik, day, iceland, kSunriseElevation, one), 3u);
  EXPECT_EQ(one[0].when, out[0].when);
  EXPECT_EQ(sunCrossings(reykjavik, day, iceland, kSunriseElevation, {}), 3u);

  // An ordinary day, polar day and night, and days without an answer.
  EXPECT_EQ(sunCrossings({35.6762, 139.6503}, day, zone("Asia/Tokyo"), kSunriseElevation, out), 2u);
  EXPECT_EQ(out[0].direction, SunDirection::rising);
  EXPECT_EQ(
      sunCrossings({78.2232, 15.6267}, day, zone("Arctic/Longyearbyen"), kSunriseElevation, out),
      0u);
  EXPECT_EQ(sunCrossings(reykjavik, day, iceland, 91.0, out), 0u);
  EXPECT_EQ(sunCrossings({-13.8333, -171.7667}, std::chrono::year(2011) / 12 / 30,
                         zone("Pacific/Apia"), kSunriseElevation, out),
            0u);
  EXPECT_EQ(sunCrossings({95.0, 0.0}, day, iceland, kSunriseElevation, out), 0u);
}

}  // namespace
}  // namespace solvane
