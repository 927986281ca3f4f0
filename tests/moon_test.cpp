// The moon API's contract: bad input, the searches' succession, the phase
// octants and the seasons' order. Accuracy is moon_reference_test's.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>

#include "solvane/Moon.h"
#include "solvane/NSTimeZone.h"
#include "solvane/Sun.h"

namespace solvane {
namespace {

using std::chrono::hours;
using std::chrono::sys_days;
using std::chrono::system_clock;
using namespace std::chrono_literals;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr CLLocationCoordinate2D kParis{48.8567, 2.3508};
const solvane::Instant kNoon2026 = sys_days(std::chrono::year(2026) / 3 / 20) + hours(12);

TEST(MoonTest, BadInputHasNoAnswer) {
  const auto utc = NSTimeZone::timeZoneWithName("UTC");
  ASSERT_TRUE(utc);
  struct Case {
    CLLocationCoordinate2D place;
    solvane::Instant when;
  };
  const Case cases[] = {
      {{kNaN, 0}, kNoon2026},
      {{90.5, 0}, kNoon2026},
      {{-90.5, 0}, kNoon2026},
      {{0, std::numeric_limits<double>::infinity()}, kNoon2026},
      {kParis, sys_days(std::chrono::year(1799) / 12 / 31) + hours(12)},
      {kParis, sys_days(std::chrono::year(2201) / 1 / 1)},
  };
  for (const Case& c : cases) {
    const MoonPosition p = moonPosition(c.place, c.when);
    EXPECT_TRUE(std::isnan(p.elevation) && std::isnan(p.azimuth) && std::isnan(p.distance) &&
                std::isnan(p.parallacticAngle));
    EXPECT_FALSE(nextMoonCrossing(c.place, c.when));
    EXPECT_FALSE(previousMoonCrossing(c.place, c.when, Direction::rising));
    const MoonTimes t =
        moonTimes(c.place, std::chrono::year_month_day(floor<std::chrono::days>(c.when)), *utc);
    EXPECT_FALSE(t.rising || t.setting);
    EXPECT_EQ(t.state, HorizonState::noAnswer);
  }
  const auto early = sys_days(std::chrono::year(1799) / 6 / 1);
  EXPECT_TRUE(std::isnan(moonIllumination(early).fraction));
  EXPECT_FALSE(nextMoonQuarter(early));
  EXPECT_FALSE(previousMoonQuarter(sys_days(std::chrono::year(2201) / 6 / 1)));
  // A quarter before the supported years is not answered.
  const auto first = nextMoonQuarter(sys_days(std::chrono::year(1800) / 1 / 1));
  ASSERT_TRUE(first);
  EXPECT_LT(first->when, sys_days(std::chrono::year(1800) / 1 / 9));
  EXPECT_FALSE(previousMoonQuarter(first->when));
  EXPECT_FALSE(moonTimes(kParis, std::chrono::year(2026) / 2 / 30, *utc).rising);
  EXPECT_FALSE(seasons(std::chrono::year(1799)));
  EXPECT_FALSE(seasons(std::chrono::year(2201)));
  EXPECT_TRUE(seasons(std::chrono::year(1800)));
  EXPECT_TRUE(seasons(std::chrono::year(2200)));
}

TEST(MoonTest, LongitudesAreTakenModulo360) {
  const MoonPosition a = moonPosition({kParis.latitude, kParis.longitude}, kNoon2026);
  const MoonPosition b = moonPosition({kParis.latitude, kParis.longitude + 720.0}, kNoon2026);
  EXPECT_NEAR(a.elevation, b.elevation, 1e-9);
  EXPECT_NEAR(a.azimuth, b.azimuth, 1e-9);
}

// Each search from a crossing found gives the next one: at Paris they
// alternate, rising and setting, never the same twice; the previous search
// from each gives the one before.
TEST(MoonTest, SearchesStepFromCrossingToCrossing) {
  for (const CLLocationCoordinate2D place : {kParis, CLLocationCoordinate2D{-33.87, 151.21}}) {
    auto crossing = nextMoonCrossing(place, kNoon2026);
    ASSERT_TRUE(crossing);
    for (int i = 0; i < 60; ++i) {
      const auto next = nextMoonCrossing(place, crossing->when);
      ASSERT_TRUE(next);
      EXPECT_NE(next->direction, crossing->direction);
      EXPECT_GT(next->when - crossing->when, 4h);
      EXPECT_LT(next->when - crossing->when, 21h);
      const auto back = previousMoonCrossing(place, next->when);
      ASSERT_TRUE(back);
      EXPECT_LT(std::chrono::abs(back->when - crossing->when), 1ms);
      const auto sameKind = nextMoonCrossing(place, crossing->when, crossing->direction);
      ASSERT_TRUE(sameKind);
      EXPECT_EQ(sameKind->direction, crossing->direction);
      EXPECT_GT(sameKind->when - crossing->when, 23h);
      EXPECT_LT(sameKind->when - crossing->when, 26h);
      crossing = next;
    }
  }
}

// At the pole the moon is up for two weeks and down for two: the searches
// still find each crossing.
TEST(MoonTest, AtThePoleTheMoonRisesAndSetsTwiceAMonth) {
  const CLLocationCoordinate2D pole{90.0, 0.0};
  auto crossing = nextMoonCrossing(pole, kNoon2026);
  ASSERT_TRUE(crossing);
  for (int i = 0; i < 6; ++i) {
    const auto next = nextMoonCrossing(pole, crossing->when);
    ASSERT_TRUE(next);
    EXPECT_NE(next->direction, crossing->direction);
    EXPECT_GT(next->when - crossing->when, hours(24 * 10));
    EXPECT_LT(next->when - crossing->when, hours(24 * 18));
    crossing = next;
  }
}

TEST(MoonTest, QuartersFollowEachOtherAndMatchTheIllumination) {
  auto quarter = nextMoonQuarter(kNoon2026);
  ASSERT_TRUE(quarter);
  for (int i = 0; i < 16; ++i) {
    const auto next = nextMoonQuarter(quarter->when);
    ASSERT_TRUE(next);
    EXPECT_EQ(static_cast<int>(next->quarter), (static_cast<int>(quarter->quarter) + 1) % 4);
    EXPECT_GT(next->when - quarter->when, hours(24 * 5 + 12));
    EXPECT_LT(next->when - quarter->when, hours(24 * 9));
    const auto back = previousMoonQuarter(next->when);
    ASSERT_TRUE(back);
    EXPECT_LT(std::chrono::abs(back->when - quarter->when), 1ms);
    const auto sameKind = nextMoonQuarter(quarter->when, quarter->quarter);
    ASSERT_TRUE(sameKind);
    EXPECT_EQ(sameKind->quarter, quarter->quarter);
    EXPECT_GT(sameKind->when - quarter->when, hours(24 * 29));
    EXPECT_LT(sameKind->when - quarter->when, hours(24 * 30));

    // At the quarter the cycle is its quarter turn, the phase the
    // principal one, and the lit fraction 0, 1/2, 1 or 1/2 (within the
    // moon's latitude's effect).
    const MoonIllumination light = moonIllumination(next->when);
    const double expected = 0.25 * static_cast<int>(next->quarter);
    EXPECT_LT(std::fabs(std::remainder(light.cycle - expected, 1.0)), 1e-6);
    EXPECT_EQ(static_cast<int>(light.phase), 2 * static_cast<int>(next->quarter));
    const double fraction[] = {0.0, 0.5, 1.0, 0.5};
    EXPECT_NEAR(light.fraction, fraction[static_cast<int>(next->quarter)], 0.01);
    // An hour later the octant is still the principal phase's.
    EXPECT_EQ(moonIllumination(next->when + 1h).phase, light.phase);
    quarter = next;
  }
}

// A search that starts within minutes of a quarter, on either side, finds
// that quarter or passes it: the searches' first guess is off by as much.
TEST(MoonTest, SearchesFromNearAQuarter) {
  auto quarter = nextMoonQuarter(kNoon2026);
  ASSERT_TRUE(quarter);
  for (int i = 0; i < 8; ++i) {
    const auto next = nextMoonQuarter(quarter->when);
    ASSERT_TRUE(next);
    for (const auto offset : {30s, 300s, 1200s}) {
      SCOPED_TRACE(std::to_string(i) + " " + std::to_string(offset.count()));
      const auto before = quarter->when - offset, after = quarter->when + offset;
      const std::optional<MoonQuarterTime> found[] = {
          nextMoonQuarter(before), nextMoonQuarter(before, quarter->quarter),
          previousMoonQuarter(after), previousMoonQuarter(after, quarter->quarter)};
      for (const auto& f : found) {
        ASSERT_TRUE(f);
        EXPECT_EQ(f->quarter, quarter->quarter);
        EXPECT_LT(std::chrono::abs(f->when - quarter->when), 1ms);
      }
      const auto passed = nextMoonQuarter(after);
      ASSERT_TRUE(passed);
      EXPECT_LT(std::chrono::abs(passed->when - next->when), 1ms);
      const auto sameKind = nextMoonQuarter(after, quarter->quarter);
      ASSERT_TRUE(sameKind);
      EXPECT_GT(sameKind->when - quarter->when, hours(24 * 29));
      const auto earlier = previousMoonQuarter(before, quarter->quarter);
      ASSERT_TRUE(earlier);
      EXPECT_GT(quarter->when - earlier->when, hours(24 * 29));
    }
    quarter = next;
  }
}

// Meeus, Astronomical Algorithms (2nd ed.), Example 48.a: on 1992 April 12
// at 0h TD (TT - UT some 58 s then) the phase angle is 69.0756 degrees and
// the lit fraction 0.6786, from the positions of his chapters 25 and 47.
TEST(MoonTest, MeeusExample48a) {
  const auto when = sys_days(std::chrono::year(1992) / 4 / 12) - 58s;
  const MoonIllumination light = moonIllumination(when);
  EXPECT_NEAR(light.phaseAngle, 69.0756, 0.002);
  EXPECT_NEAR(light.fraction, 0.6786, 0.0001);
  EXPECT_TRUE(light.waxing);
  EXPECT_EQ(light.phase, MoonPhase::firstQuarter);
}

TEST(MoonTest, PhaseOctantsAndWaxing) {
  // From a new moon, the cycle grows through the octants in order.
  const auto newMoon = nextMoonQuarter(kNoon2026, MoonQuarter::newMoon);
  ASSERT_TRUE(newMoon);
  int octant = 0;
  for (int day = 0; day < 29; ++day) {
    const MoonIllumination light = moonIllumination(newMoon->when + hours(24 * day + 1));
    EXPECT_GE(light.cycle, 0.0);
    EXPECT_LT(light.cycle, 1.0);
    EXPECT_EQ(light.waxing, light.cycle < 0.5);
    EXPECT_GE(light.fraction, 0.0);
    EXPECT_LE(light.fraction, 1.0);
    EXPECT_GE(light.phaseAngle, 0.0);
    EXPECT_LE(light.phaseAngle, 180.0);
    const int now = static_cast<int>(light.phase);
    EXPECT_TRUE(now == octant || now == (octant + 1) % 8) << day;
    EXPECT_EQ(now, static_cast<int>(std::floor(light.cycle * 8 + 0.5)) % 8);
    octant = now;
  }
}

TEST(MoonTest, SeasonsFallInTheirMonthsInOrder) {
  for (const int y : {1800, 1900, 2000, 2026, 2100, 2200}) {
    const auto s = seasons(std::chrono::year(y));
    ASSERT_TRUE(s) << y;
    const solvane::Instant events[] = {s->marchEquinox, s->juneSolstice, s->septemberEquinox,
                                       s->decemberSolstice};
    const unsigned months[] = {3, 6, 9, 12};
    for (int k = 0; k < 4; ++k) {
      const std::chrono::year_month_day day(floor<std::chrono::days>(events[k]));
      EXPECT_EQ(day.year(), std::chrono::year(y));
      EXPECT_EQ(day.month(), std::chrono::month(months[k]));
      EXPECT_GE(day.day(), std::chrono::day(19));
      EXPECT_LE(day.day(), std::chrono::day(24));
    }
  }
}

// The moon answers the days and instants the sun does, by one rule: the
// local dates 1800-01-01 through 2200-12-31 in every zone, also where such a
// day reaches outside the supported instants (Tokyo's 1800-01-01 begins in
// 1799 UTC), and searches up to the last supported instant, not a second
// short of it.
TEST(MoonTest, AnswersTheDaysAndInstantsTheSunAnswers) {
  struct Edge {
    const char* zone;
    CLLocationCoordinate2D place;
  };
  const Edge edges[] = {
      {"UTC", {51.4779, 0.0}},
      {"Asia/Tokyo", {35.6762, 139.6503}},            // LMT +9:19 in 1800
      {"Pacific/Kiritimati", {1.87, -157.43}},        // +14:00 in 2200
      {"America/Los_Angeles", {34.0522, -118.2437}},  // -8:00 in 2200
  };
  for (const Edge& edge : edges) {
    const auto zone = NSTimeZone::timeZoneWithName(edge.zone);
    ASSERT_TRUE(zone) << edge.zone;
    for (const std::chrono::year_month_day day :
         {std::chrono::year(1799) / 12 / 31, std::chrono::year(1800) / 1 / 1,
          std::chrono::year(2200) / 12 / 31, std::chrono::year(2201) / 1 / 1}) {
      const bool sunAnswers =
          sunTimes(edge.place, day, *zone, kSunriseElevation).state != SunState::noAnswer;
      const bool moonAnswers = moonTimes(edge.place, day, *zone).state != HorizonState::noAnswer;
      EXPECT_EQ(moonAnswers, sunAnswers) << edge.zone << " " << static_cast<int>(day.year());
      EXPECT_EQ(sunAnswers,
                day.year() >= std::chrono::year(1800) && day.year() <= std::chrono::year(2200))
          << edge.zone << " " << static_cast<int>(day.year());
    }
  }

  const Instant last = kEndSupportedInstant - 1ms;
  // Every supported instant has a position, to the last nanosecond (whose
  // seconds, in a double, would round onto the excluded end), and no other.
  for (const auto& [when, answered] :
       {std::pair{kFirstSupportedInstant - 1ns, false}, std::pair{kFirstSupportedInstant, true},
        std::pair{kEndSupportedInstant - 1ns, true}, std::pair{kEndSupportedInstant, false}}) {
    const MoonPosition moon = moonPosition(kParis, when);
    EXPECT_EQ(!std::isnan(moon.elevation) && !std::isnan(moon.distance), answered)
        << when.time_since_epoch().count();
  }
  // Near the equator with the sun a few minutes before its transit at the
  // end: the elevation it has half a second before the end is crossed then,
  // too near the transit for the hour angle alone, so the search goes by
  // its windows, up to the end.
  const CLLocationCoordinate2D nearNoon{0.0, 177.5};
  const double elevation = sunPosition(nearNoon, kEndSupportedInstant - 500ms).elevation;
  const auto sun = nextSunCrossing(nearNoon, kEndSupportedInstant - hours(1), elevation);
  ASSERT_TRUE(sun);
  EXPECT_EQ(sun->direction, SunDirection::rising);
  EXPECT_LT(std::chrono::abs(sun->when - (kEndSupportedInstant - 500ms)), 50ms);
  EXPECT_FALSE(nextSunCrossing(nearNoon, sun->when, elevation));
  for (const CLLocationCoordinate2D place : {kParis, nearNoon}) {
    const auto moon = previousMoonCrossing(place, last);
    ASSERT_TRUE(moon);
    const auto again = nextMoonCrossing(place, moon->when - hours(1));
    ASSERT_TRUE(again);
    EXPECT_LT(std::chrono::abs(again->when - moon->when), 1ms);
    EXPECT_FALSE(nextMoonCrossing(place, moon->when));
    EXPECT_FALSE(nextMoonCrossing(place, kEndSupportedInstant));
  }
}

}  // namespace
}  // namespace solvane
