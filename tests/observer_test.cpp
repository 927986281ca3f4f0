// The observer's conventions where the references do not reach: the
// default observer gives the calls without one to the nanosecond, a bad
// observer gives no answer, and the skyline, the dip and the air move
// rising and setting the way Observer.h says.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "solvane/Moon.h"
#include "solvane/NSTimeZone.h"
#include "solvane/Sun.h"

namespace solvane {
namespace {

using namespace std::chrono;

constexpr CLLocationCoordinate2D kParis{48.8566, 2.3522};
constexpr CLLocationCoordinate2D kTromso{69.6496, 18.956};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::shared_ptr<const NSTimeZone> zone(const char* name) {
  auto z = NSTimeZone::timeZoneWithName(name);
  EXPECT_TRUE(z) << name;
  return z;
}

// The default observer is the calls without one, crossing for crossing, at
// mid latitudes and near polar day and night.
TEST(Observer, DefaultIsTheCallsWithoutOne) {
  const Observer observer;
  for (const auto& [place, name] : {std::pair{kParis, "Europe/Paris"}, {kTromso, "Europe/Oslo"}}) {
    const auto z = zone(name);
    for (const auto day : {year(2026) / 1 / 3, year(2026) / 5 / 20, year(2026) / 7 / 28}) {
      const SunTimes plain = sunTimes(place, day, *z, kSunriseElevation);
      const SunTimes seen = sunTimes(place, day, *z, observer);
      EXPECT_EQ(plain.rising, seen.rising);
      EXPECT_EQ(plain.setting, seen.setting);
      EXPECT_EQ(plain.state, seen.state);
      const SunDay a = sunDay(place, day, *z), b = sunDay(place, day, *z, observer);
      EXPECT_EQ(a.sunrise.rising, b.sunrise.rising);
      EXPECT_EQ(a.sunrise.setting, b.sunrise.setting);
      EXPECT_EQ(a.daylight, b.daylight);
      const MoonTimes m = moonTimes(place, day, *z), n = moonTimes(place, day, *z, observer);
      EXPECT_EQ(m.rising, n.rising);
      EXPECT_EQ(m.setting, n.setting);
      EXPECT_EQ(m.state, n.state);
      const Instant from{sys_days{day}};
      EXPECT_EQ(nextSunCrossing(place, from, kSunriseElevation)->when,
                nextSunCrossing(place, from, observer)->when);
      EXPECT_EQ(previousMoonCrossing(place, from)->when,
                previousMoonCrossing(place, from, observer)->when);
      const SunPosition p = sunPosition(place, from), q = sunPosition(place, from, observer, false);
      EXPECT_EQ(p.elevation, q.elevation);
      EXPECT_EQ(p.azimuth, q.azimuth);
    }
  }
}

// Every out-of-range field makes the observer bad: no answer from any call.
TEST(Observer, BadObserverGivesNoAnswer) {
  const std::array<HorizonPoint, 2> nanSkyline{{{0, 1}, {90, kNaN}}};
  const std::array<HorizonPoint, 1> steepSkyline{{{0, 91}}};
  std::vector<Observer> bad(7);
  bad[0].height = -1.0;
  bad[1].height = kNaN;
  bad[2].height = std::numeric_limits<double>::infinity();
  bad[3].horizon = nanSkyline;
  bad[4].horizon = steepSkyline;
  bad[5].pressure = -1.0;
  bad[6].temperature = -300.0;
  const auto z = zone("Europe/Paris");
  const auto day = year(2026) / 6 / 21;
  const Instant when{sys_days{day}};
  for (const Observer& observer : bad) {
    EXPECT_EQ(sunTimes(kParis, day, *z, observer).state, SunState::noAnswer);
    EXPECT_EQ(sunDay(kParis, day, *z, observer).sunrise.state, SunState::noAnswer);
    EXPECT_FALSE(nextSunCrossing(kParis, when, observer));
    EXPECT_FALSE(previousSunCrossing(kParis, when, observer));
    std::array<SunCrossing, kMaxSunCrossingsInADay> out;
    EXPECT_EQ(sunCrossings(kParis, day, *z, observer, out), 0u);
    EXPECT_EQ(moonTimes(kParis, day, *z, observer).state, HorizonState::noAnswer);
    EXPECT_FALSE(nextMoonCrossing(kParis, when, observer));
    EXPECT_TRUE(std::isnan(sunPosition(kParis, when, observer, true).elevation));
    EXPECT_TRUE(std::isnan(moonPosition(kParis, when, observer, true).elevation));
  }
  // Bad input elsewhere in the new calls.
  EXPECT_FALSE(nextSunAzimuth(kParis, when, kNaN));
  EXPECT_FALSE(nextMoonAzimuth({kNaN, 0}, when, 90));
  EXPECT_FALSE(sunShadowTime(kParis, day, *z, 0.0));
  EXPECT_FALSE(sunShadowTime(kParis, day, *z, kNaN));
  EXPECT_FALSE(nextMoonTransit({91, 0}, when));
  EXPECT_FALSE(nextMoonApsis(Instant{sys_days{year(2250) / 1 / 1}}));
  EXPECT_TRUE(std::isnan(sunCoordinates(Instant{sys_days{year(1700) / 1 / 1}}).declination));
  EXPECT_TRUE(std::isnan(moonBrightLimbAngle(Instant{sys_days{year(1700) / 1 / 1}})));
  EXPECT_TRUE(std::isnan(moonBrightLimbZenithAngle({kNaN, 0}, when)));
}

// The skyline and the dip the way Observer.h states them: a skyline at 0
// degrees hides the dip (the same answer at any height); a skyline below
// the dipped horizon is not seen; a one-point skyline is that elevation
// all round; a house 2 m above a plain sets a few seconds later than the
// plain, a lookout 1,600 m above the sea some minutes later.
TEST(Observer, SkylineAndDip) {
  const auto z = zone("Europe/Paris");
  const auto day = year(2026) / 6 / 21;
  const Instant sunset = *sunTimes(kParis, day, *z, Observer{}).setting;
  const auto setting = [&](const Observer& o) { return *sunTimes(kParis, day, *z, o).setting; };
  const std::array<HorizonPoint, 1> zero{{{0, 0.0}}}, low{{{123, -1.0}}}, three{{{200, 3.0}}};
  const std::array<HorizonPoint, 2> threeTwice{{{10, 3.0}, {250, 3.0}}};
  Observer high;
  high.height = 100.0;
  Observer highOverZero = high;
  highOverZero.horizon = zero;
  Observer flatZero;
  flatZero.horizon = zero;
  EXPECT_EQ(setting(highOverZero), setting(flatZero));
  Observer highOverLow = high;
  highOverLow.horizon = low;
  EXPECT_EQ(setting(highOverLow), setting(high));
  Observer one, two;
  one.horizon = three;
  two.horizon = threeTwice;
  EXPECT_LT(std::fabs(duration<double>(setting(one) - setting(two)).count()), 0.01);
  EXPECT_LT(setting(one), sunset - minutes(20));  // 3 degrees at Paris in June
  Observer house, lookout;
  house.height = 2.0;
  lookout.height = 1600.0;
  const double houseLater = duration<double>(setting(house) - sunset).count();
  const double lookoutLater = duration<double>(setting(lookout) - sunset).count();
  EXPECT_GT(houseLater, 10.0);
  EXPECT_LT(houseLater, 20.0);
  EXPECT_GT(lookoutLater, 8 * 60.0);
  EXPECT_LT(lookoutLater, 12 * 60.0);
}

// The air: pressure 0 is no refraction (the apparent elevation is the true
// one, sunset 34' of the sun's path sooner), cold dense air refracts more.
TEST(Observer, Air) {
  const Instant when{sys_days{year(2026) / 6 / 21} + hours(20)};
  Observer vacuum, cold;
  vacuum.pressure = 0.0;
  cold.temperature = -30.0;
  cold.pressure = 1040.0;
  const double truth = sunPosition(kParis, when).elevation;
  EXPECT_EQ(sunPosition(kParis, when, vacuum, true).elevation, truth);
  const double standard = sunPosition(kParis, when, Observer{}, true).elevation - truth;
  const double colder = sunPosition(kParis, when, cold, true).elevation - truth;
  EXPECT_GT(standard, 0.0);
  EXPECT_NEAR(colder / standard, (1040.0 / 1010.0) * (283.0 / 243.0), 1e-9);
  const auto z = zone("Europe/Paris");
  const auto day = year(2026) / 6 / 21;
  EXPECT_LT(*sunTimes(kParis, day, *z, vacuum).setting,
            *sunTimes(kParis, day, *z, Observer{}).setting);
  EXPECT_GT(*sunTimes(kParis, day, *z, cold).setting,
            *sunTimes(kParis, day, *z, Observer{}).setting);
}

}  // namespace
}  // namespace solvane
