// The sun API's behaviour at the cases schedulers meet: published times,
// polar day and night and their edges, offset changes, a zone 14 hours from
// UTC, bad input. Reference instants without a source named are PyEphem's,
// from tests/reference/sun_reference.csv.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "solvane/Sun.h"
#include "test_support.h"

namespace solvane {
namespace {

using std::chrono::system_clock;
using testing::utc;
using Instant = solvane::Instant;

constexpr std::chrono::year_month_day ymd(int year, unsigned month, unsigned day) {
  return {std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
}

const NSTimeZone& zone(const char* name) {
  const auto found = NSTimeZone::timeZoneWithName(name);
  EXPECT_TRUE(found) << name;
  return *found;  // zones live for the whole process
}

double seconds(Instant t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

// Expects `actual` within `tolerance` seconds of `expected` (Unix seconds).
void expectNear(const std::optional<Instant>& actual, double expected, double tolerance) {
  ASSERT_TRUE(actual.has_value());
  EXPECT_NEAR(seconds(*actual), expected, tolerance);
}

constexpr CLLocationCoordinate2D kTromso{69.6492, 18.9553};
constexpr CLLocationCoordinate2D kLongyearbyen{78.2232, 15.6267};

struct PublishedCase {
  const char* place;
  CLLocationCoordinate2D coordinate;
  int year;
  unsigned month, day;
  int riseHour, riseMinute, setHour, setMinute;  // UTC, U.S. Naval Observatory
};

// Against the U.S. Naval Observatory's published sunrise and sunset, which
// use the same -50' and are rounded to the minute.
TEST(SunApiTest, PublishedSunriseAndSunset) {
  const PublishedCase cases[] = {
      {"Kyiv", {50.45466, 30.5238}, 2026, 3, 20, 4, 1, 16, 11},
      {"Stockholm", {59.32938, 18.06871}, 2026, 12, 21, 7, 43, 13, 48},
      {"Bogota", {4.60971, -74.08175}, 2026, 3, 20, 11, 0, 23, 7},
      {"Ushuaia", {-54.81084, -68.31591}, 2026, 6, 21, 12, 59, 20, 11},
  };
  for (const PublishedCase& c : cases) {
    SCOPED_TRACE(c.place);
    const SunTimes times =
        sunTimes(c.coordinate, ymd(c.year, c.month, c.day), zone("UTC"), kSunriseElevation);
    ASSERT_EQ(times.state, SunState::crosses);
    ASSERT_TRUE(times.rising && times.setting);
    const auto rise = utc(c.year, c.month, c.day, c.riseHour, c.riseMinute);
    const auto set = utc(c.year, c.month, c.day, c.setHour, c.setMinute);
    EXPECT_LE(std::chrono::abs(*times.rising - rise), std::chrono::seconds(31));
    EXPECT_LE(std::chrono::abs(*times.setting - set), std::chrono::seconds(31));
  }
}

TEST(SunApiTest, PolarDayAndNightAreTold) {
  const NSTimeZone& svalbard = zone("Arctic/Longyearbyen");
  const SunDay midsummer = sunDay(kLongyearbyen, ymd(2026, 6, 21), svalbard);
  EXPECT_EQ(midsummer.sunrise.state, SunState::alwaysAbove);
  EXPECT_FALSE(midsummer.sunrise.rising || midsummer.sunrise.setting);
  EXPECT_EQ(midsummer.daylight, std::chrono::hours(24));
  ASSERT_TRUE(midsummer.solarNoon && midsummer.solarMidnight);
  EXPECT_NEAR(midsummer.noonElevation, 90.0 - 78.2232 + 23.44, 0.02);

  const SunDay midwinter = sunDay(kLongyearbyen, ymd(2026, 12, 21), svalbard);
  EXPECT_EQ(midwinter.sunrise.state, SunState::alwaysBelow);
  EXPECT_EQ(midwinter.civilTwilight.state, SunState::alwaysBelow);
  // At noon the sun climbs to about -11.7 degrees: nautical twilight, so
  // the -12 degree elevation is crossed and -18 never reached from above.
  EXPECT_EQ(midwinter.nauticalTwilight.state, SunState::crosses);
  EXPECT_EQ(midwinter.daylight, std::chrono::seconds(0));
  EXPECT_EQ(sunPhase(kLongyearbyen, *midwinter.solarNoon), SunPhase::nauticalTwilight);
  EXPECT_EQ(sunPhase(kLongyearbyen, *midwinter.solarMidnight), SunPhase::night);

  // Oslo at midsummer: the sun dips to about -6.6 degrees, so there is
  // civil twilight but no nautical one: -12 degrees is never reached.
  const SunDay oslo = sunDay({59.9139, 10.7522}, ymd(2026, 6, 21), zone("Europe/Oslo"));
  EXPECT_EQ(oslo.sunrise.state, SunState::crosses);
  EXPECT_EQ(oslo.civilTwilight.state, SunState::crosses);
  EXPECT_EQ(oslo.nauticalTwilight.state, SunState::alwaysAbove);
  EXPECT_EQ(oslo.astronomicalTwilight.state, SunState::alwaysAbove);
}

// Tromso at the start of polar day, May 2026: the local day holds the
// crossings that happen in it, whichever day the sun's night belongs to.
TEST(SunApiTest, PolarEdgeDaysHoldTheirOwnCrossings) {
  const NSTimeZone& oslo = zone("Europe/Oslo");
  // 16 May: it rises, and sets only after midnight (00:02:43 on the 17th).
  const SunTimes may16 = sunTimes(kTromso, ymd(2026, 5, 16), oslo, kSunriseElevation);
  EXPECT_EQ(may16.state, SunState::crosses);
  expectNear(may16.rising, 1778887912.677, 2.0);
  EXPECT_FALSE(may16.setting);
  const SunTimes may17 = sunTimes(kTromso, ymd(2026, 5, 17), oslo, kSunriseElevation);
  expectNear(may17.setting, 1778968963.266, 2.0);  // 00:02:43 +0200
  expectNear(may17.rising, 1778973449.528, 2.0);
  const SunTimes may18 = sunTimes(kTromso, ymd(2026, 5, 18), oslo, kSunriseElevation);
  // Here the sun moves 0.01 degrees in 140 s: the two ephemerides differ
  // by seconds.
  expectNear(may18.setting, 1779056890.382, 10.0);  // 00:28:10 +0200
  expectNear(may18.rising, 1779058327.785, 10.0);
  // From the 20th the sun stays up.
  EXPECT_EQ(sunTimes(kTromso, ymd(2026, 5, 25), oslo, kSunriseElevation).state,
            SunState::alwaysAbove);
}

// 27 July 2026 in Tromso: the sun sets twice, at 00:53 and at 23:59.
TEST(SunApiTest, TwoCrossingsOfOneKindInADay) {
  const SunDay day = sunDay(kTromso, ymd(2026, 7, 27), zone("Europe/Oslo"));
  const double set1 = 1785103991.862, rise = 1785108549.502, set2 = 1785189542.885;
  expectNear(day.sunrise.setting, set1, 2.0);  // the first of the two
  expectNear(day.sunrise.rising, rise, 2.0);
  const auto next = nextSunCrossing(kTromso, *day.sunrise.rising, kSunriseElevation);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->direction, SunDirection::setting);
  EXPECT_NEAR(seconds(next->when), set2, 2.0);
  // Daylight: from midnight to the first sunset, and from sunrise to the
  // second.
  const double daylight = (set1 - seconds(day.start)) + (set2 - rise);
  EXPECT_NEAR(static_cast<double>(day.daylight.count()), daylight, 4.0);
}

struct ChangeDay {
  const char* zone;
  CLLocationCoordinate2D place;
  int year;
  unsigned month, day;
  int hours;  // length of the local day
};

TEST(SunApiTest, OffsetChangeDaysAreTwentyThreeOrTwentyFiveHours) {
  const ChangeDay cases[] = {
      {"Europe/Oslo", {59.9139, 10.7522}, 2026, 3, 29, 23},
      {"Europe/Oslo", {59.9139, 10.7522}, 2026, 10, 25, 25},
      {"America/New_York", {40.7128, -74.0060}, 2026, 3, 8, 23},
      {"America/New_York", {40.7128, -74.0060}, 2026, 11, 1, 25},
  };
  for (const ChangeDay& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.month));
    const NSTimeZone& z = zone(c.zone);
    const SunDay day = sunDay(c.place, ymd(c.year, c.month, c.day), z);
    EXPECT_EQ(day.end - day.start, std::chrono::hours(c.hours));
    // The day starts at local midnight, in the offset before the change.
    const int offset = z.secondsFromGMTForDate(day.start);
    EXPECT_EQ(day.start + std::chrono::seconds(offset),
              solvane::Instant(std::chrono::sys_days(ymd(c.year, c.month, c.day))));
    ASSERT_TRUE(day.sunrise.rising && day.solarNoon && day.sunrise.setting);
    EXPECT_LT(*day.sunrise.rising, *day.solarNoon);
    EXPECT_LT(*day.solarNoon, *day.sunrise.setting);
    EXPECT_GE(*day.civilTwilight.rising, day.start);
    EXPECT_LT(*day.civilTwilight.setting, day.end);
    // The same crossings as the UTC day that holds them gives, to within
    // what the searches over different spans differ by.
    const SunTimes inUtc =
        sunTimes(c.place, ymd(c.year, c.month, c.day), zone("UTC"), kSunriseElevation);
    ASSERT_TRUE(inUtc.rising);
    EXPECT_LE(std::chrono::abs(*inUtc.rising - *day.sunrise.rising), std::chrono::milliseconds(20));
  }
}

// Havana changed its clocks at midnight: on 13 March 2016 00:00 became
// 01:00, on 6 November 2016 01:00 went back to 00:00.
TEST(SunApiTest, ChangesAtMidnight) {
  const NSTimeZone& havana = zone("America/Havana");
  const CLLocationCoordinate2D place{23.1136, -82.3666};
  // A skipped midnight: the day starts at 01:00 -04:00, the first local
  // time there is.
  const SunDay spring = sunDay(place, ymd(2016, 3, 13), havana);
  EXPECT_EQ(spring.start, utc(2016, 3, 13, 5));
  EXPECT_EQ(spring.end, utc(2016, 3, 14, 4));
  // A repeated midnight: the day starts at the first of the two.
  const SunDay autumn = sunDay(place, ymd(2016, 11, 6), havana);
  EXPECT_EQ(autumn.start, utc(2016, 11, 6, 4));
  EXPECT_EQ(autumn.end, utc(2016, 11, 7, 5));
  EXPECT_EQ(sunDay(place, ymd(2016, 11, 5), havana).end, autumn.start);
  ASSERT_TRUE(spring.sunrise.rising && autumn.sunrise.rising);
}

TEST(SunApiTest, ZoneFourteenHoursAheadOfUtc) {
  const NSTimeZone& kiritimati = zone("Pacific/Kiritimati");
  const CLLocationCoordinate2D place{1.8721, -157.4278};
  const SunDay day = sunDay(place, ymd(2026, 6, 21), kiritimati);
  EXPECT_EQ(day.start, utc(2026, 6, 20, 10));
  EXPECT_EQ(day.end, utc(2026, 6, 21, 10));
  ASSERT_TRUE(day.sunrise.rising && day.sunrise.setting && day.solarNoon);
  // Local solar time runs about 13.5 hours behind the clock's UTC+14
  // minus 10.5: the sun rises near 06:30 and crosses the meridian near
  // 12:30, local time.
  EXPECT_NEAR(seconds(*day.solarNoon) - seconds(day.start), 12.5 * 3600, 1800);
  EXPECT_NEAR(day.noonElevation, 90.0 - (23.44 - 1.8721), 0.1);
  EXPECT_EQ(day.civilTwilight.state, SunState::crosses);
}

TEST(SunApiTest, SearchesAcrossPolarNightAndAtThePole) {
  // From midwinter in Longyearbyen the next sunrise is in February.
  const auto winter = utc(2026, 12, 21, 12);
  const auto rise = nextSunCrossing(kLongyearbyen, winter, kSunriseElevation);
  ASSERT_TRUE(rise);
  EXPECT_EQ(rise->direction, SunDirection::rising);
  EXPECT_GT(rise->when, utc(2027, 2, 10));
  EXPECT_LT(rise->when, utc(2027, 2, 25));
  const auto back =
      previousSunCrossing(kLongyearbyen, rise->when + std::chrono::seconds(1), kSunriseElevation);
  ASSERT_TRUE(back);
  EXPECT_LE(std::chrono::abs(back->when - rise->when), std::chrono::milliseconds(1));
  // The last sunset before midwinter, in October.
  const auto set = previousSunCrossing(kLongyearbyen, winter, kSunriseElevation);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->direction, SunDirection::setting);
  EXPECT_GT(set->when, utc(2026, 10, 20));
  EXPECT_LT(set->when, utc(2026, 11, 1));

  // At the north pole the sun rises once a year, shortly before the
  // March equinox (20 March 2027, 14:25 UTC), and sets after September's.
  const auto poleRise = nextSunCrossing({90.0, 0.0}, winter, kSunriseElevation);
  ASSERT_TRUE(poleRise);
  EXPECT_EQ(poleRise->direction, SunDirection::rising);
  EXPECT_GT(poleRise->when, utc(2027, 3, 17));
  EXPECT_LT(poleRise->when, utc(2027, 3, 20, 14));
  const auto poleSet =
      nextSunCrossing({90.0, 0.0}, winter, kSunriseElevation, SunDirection::setting);
  ASSERT_TRUE(poleSet);
  EXPECT_GT(poleSet->when, utc(2027, 9, 23));
  EXPECT_LT(poleSet->when, utc(2027, 9, 28));

  // 50 degrees is never reached at 70 degrees of latitude (at most 43.4).
  EXPECT_EQ(nextSunCrossing({70.0, 0.0}, winter, 50.0), std::nullopt);
  EXPECT_EQ(previousSunCrossing({70.0, 0.0}, winter, 50.0), std::nullopt);
}

TEST(SunApiTest, SuccessiveCrossingsAlternateAndMoveOn) {
  const CLLocationCoordinate2D paris{48.8566, 2.3522};
  auto from = utc(2026, 3, 1);
  std::optional<SunDirection> last;
  for (int i = 0; i < 20; ++i) {
    const auto c = nextSunCrossing(paris, from, kCivilTwilightElevation);
    ASSERT_TRUE(c);
    EXPECT_GT(c->when, from);
    EXPECT_LT(c->when - from, std::chrono::hours(24));
    if (last) {
      EXPECT_NE(*last, c->direction);
    }
    last = c->direction;
    // The crossing itself is not after itself: the next one is.
    from = c->when;
  }
  const auto rising = nextSunCrossing(paris, from, kSunriseElevation, SunDirection::rising);
  const auto setting = nextSunCrossing(paris, from, kSunriseElevation, SunDirection::setting);
  ASSERT_TRUE(rising && setting);
  EXPECT_EQ(rising->direction, SunDirection::rising);
  EXPECT_EQ(setting->direction, SunDirection::setting);
}

TEST(SunApiTest, PhasesFollowTheElevation) {
  const CLLocationCoordinate2D paris{48.8566, 2.3522};
  const SunDay day = sunDay(paris, ymd(2026, 3, 20), zone("Europe/Paris"));
  ASSERT_TRUE(day.astronomicalTwilight.rising && day.nauticalTwilight.rising &&
              day.civilTwilight.rising && day.sunrise.rising);
  const auto s = std::chrono::seconds(5);
  EXPECT_EQ(sunPhase(paris, *day.astronomicalTwilight.rising - s), SunPhase::night);
  EXPECT_EQ(sunPhase(paris, *day.astronomicalTwilight.rising + s), SunPhase::astronomicalTwilight);
  EXPECT_EQ(sunPhase(paris, *day.nauticalTwilight.rising + s), SunPhase::nauticalTwilight);
  EXPECT_EQ(sunPhase(paris, *day.civilTwilight.rising + s), SunPhase::civilTwilight);
  EXPECT_EQ(sunPhase(paris, *day.sunrise.rising + s), SunPhase::day);
  EXPECT_EQ(sunPhase(paris, *day.sunrise.setting + s), SunPhase::civilTwilight);
  // The crossing instants are those of the elevation asked.
  EXPECT_NEAR(sunPosition(paris, *day.civilTwilight.rising).elevation, -6.0, 1e-4);
  EXPECT_NEAR(sunPosition(paris, *day.goldenHour.setting).elevation, 6.0, 1e-4);
  EXPECT_NEAR(sunPosition(paris, *day.blueHour.setting).elevation, -4.0, 1e-4);
  // Blue hour and golden hour bracket sunset.
  EXPECT_LT(*day.goldenHour.setting, *day.sunrise.setting);
  EXPECT_LT(*day.sunrise.setting, *day.blueHour.setting);
}

TEST(SunApiTest, LongitudesAreTakenModulo360) {
  const auto when = utc(2026, 6, 1, 9, 30);
  const SunPosition p = sunPosition({40.0, 10.0}, when);
  for (double longitude : {370.0, -350.0, 10.0 + 360.0 * 1000}) {
    const SunPosition q = sunPosition({40.0, longitude}, when);
    EXPECT_NEAR(q.elevation, p.elevation, 1e-9) << longitude;
    EXPECT_NEAR(q.azimuth, p.azimuth, 1e-9) << longitude;
  }
  EXPECT_EQ(sunTimes({40.0, 370.0}, ymd(2026, 6, 1), zone("UTC"), kSunriseElevation).rising,
            sunTimes({40.0, 10.0}, ymd(2026, 6, 1), zone("UTC"), kSunriseElevation).rising);
}

TEST(SunApiTest, YearsOutsideTheSupportedOnesHaveNoAnswer) {
  const CLLocationCoordinate2D paris{48.8566, 2.3522};
  // 1800 and 2200 are answered, their neighbours not.
  EXPECT_FALSE(std::isnan(sunPosition(paris, utc(1800, 1, 1, 12)).elevation));
  EXPECT_FALSE(std::isnan(sunPosition(paris, utc(2200, 12, 31, 12)).elevation));
  EXPECT_EQ(sunTimes(paris, ymd(1800, 6, 1), zone("UTC"), 0.0).state, SunState::crosses);
  EXPECT_TRUE(sunTimes(paris, ymd(2200, 6, 1), zone("UTC"), 0.0).rising);
  for (const Instant t : {utc(1799, 12, 31, 23), utc(2201, 1, 1), Instant::min(), Instant::max()}) {
    EXPECT_TRUE(std::isnan(sunPosition(paris, t).elevation));
    EXPECT_TRUE(std::isnan(sunPosition(paris, t).azimuth));
    EXPECT_EQ(nextSunCrossing(paris, t, 0.0), std::nullopt);
    EXPECT_EQ(previousSunCrossing(paris, t, 0.0), std::nullopt);
  }
  for (const auto day : {ymd(1799, 6, 1), ymd(2201, 6, 1), ymd(-30000, 1, 1)}) {
    const SunTimes times = sunTimes(paris, day, zone("UTC"), 0.0);
    EXPECT_FALSE(times.rising || times.setting);
    EXPECT_EQ(times.state, SunState::noAnswer);
  }
  // A search stops at the end of the supported years.
  EXPECT_EQ(nextSunCrossing({90.0, 0.0}, utc(2200, 10, 1), 0.0), std::nullopt);
}

TEST(SunApiTest, TheSupportedInstantsAreThoseThatHavePositions) {
  const CLLocationCoordinate2D paris{48.8566, 2.3522};
  EXPECT_EQ(kFirstSupportedInstant, utc(1800, 1, 1));
  EXPECT_EQ(kEndSupportedInstant, utc(2201, 1, 1));
  // To the clock's tick: near 2200 a double holds the seconds to 0.95 us,
  // and the last half microsecond of 2200 must not round onto the excluded
  // end (nor the last one before 1800 onto the first).
  const Instant::duration ticks[] = {std::chrono::milliseconds(1), std::chrono::microseconds(1),
                                     std::chrono::nanoseconds(400), std::chrono::nanoseconds(1)};
  for (const Instant::duration tick : ticks) {
    SCOPED_TRACE(tick.count());
    for (const Instant t : {kFirstSupportedInstant - tick, kFirstSupportedInstant,
                            kEndSupportedInstant - tick, kEndSupportedInstant}) {
      EXPECT_EQ(isSupportedInstant(t), !std::isnan(sunPosition(paris, t).elevation));
      EXPECT_EQ(isSupportedInstant(t), !std::isnan(sunPosition(paris, t).azimuth));
    }
  }
  // The last nanosecond is the sun of the second before it, to its motion
  // (at most 0.0042 degrees a second): in Tokyo at 09:00 local, daylight.
  const CLLocationCoordinate2D tokyo{35.654444, 139.744722};
  const Instant last = kEndSupportedInstant - std::chrono::nanoseconds(1);
  const SunPosition atLast = sunPosition(tokyo, last);
  const SunPosition secondBefore =
      sunPosition(tokyo, kEndSupportedInstant - std::chrono::seconds(1));
  EXPECT_NEAR(atLast.elevation, secondBefore.elevation, 0.005);
  EXPECT_NEAR(atLast.azimuth, secondBefore.azimuth, 0.005);
  EXPECT_GT(atLast.elevation, 0.0);
  EXPECT_EQ(sunPhase(tokyo, last), SunPhase::day);
  EXPECT_EQ(sunPhase(tokyo, kEndSupportedInstant), SunPhase::night);  // no answer
  EXPECT_TRUE(isSupportedInstant(kFirstSupportedInstant));
  EXPECT_FALSE(isSupportedInstant(kEndSupportedInstant));
  static_assert(isSupportedInstant(kEndSupportedInstant - std::chrono::seconds(1)));
}

// The rules the bindings check their input by (isSupportedDay,
// isSupportedPlace) are the library's own: they hold exactly where it
// answers, in the zones furthest from UTC too.
TEST(SunApiTest, TheSupportedDaysAndPlacesAreThoseAnswered) {
  const CLLocationCoordinate2D paris{48.8566, 2.3522};
  for (const char* name : {"UTC", "Pacific/Kiritimati", "Etc/GMT+12"}) {
    SCOPED_TRACE(name);
    for (const auto day :
         {ymd(1799, 12, 31), ymd(1800, 1, 1), ymd(2200, 12, 31), ymd(2201, 1, 1)}) {
      SCOPED_TRACE(static_cast<int>(day.year()));
      EXPECT_EQ(isSupportedDay(day),
                sunTimes(paris, day, zone(name), kSunriseElevation).state != SunState::noAnswer);
    }
  }
  static_assert(isSupportedDay(ymd(1800, 1, 1)) && isSupportedDay(ymd(2200, 12, 31)));
  static_assert(!isSupportedDay(ymd(1799, 12, 31)) && !isSupportedDay(ymd(2201, 1, 1)));
  // No such date; years whose nanoseconds an Instant cannot hold.
  static_assert(!isSupportedDay(ymd(2026, 2, 29)) && !isSupportedDay(ymd(2026, 13, 1)));
  static_assert(!isSupportedDay(ymd(-30000, 1, 1)) && !isSupportedDay(ymd(30000, 1, 1)));

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Instant noon = utc(2026, 6, 21, 12);
  for (const CLLocationCoordinate2D place :
       {paris, CLLocationCoordinate2D{90.0, 0.0}, CLLocationCoordinate2D{-90.0, 0.0},
        CLLocationCoordinate2D{10.0, 1000.0}, CLLocationCoordinate2D{90.000001, 0.0},
        CLLocationCoordinate2D{-90.000001, 0.0}, CLLocationCoordinate2D{nan, 0.0},
        CLLocationCoordinate2D{0.0, nan}, CLLocationCoordinate2D{0.0, inf},
        CLLocationCoordinate2D{-inf, 0.0}}) {
    SCOPED_TRACE(::testing::Message() << place.latitude << "," << place.longitude);
    EXPECT_EQ(isSupportedPlace(place), !std::isnan(sunPosition(place, noon).elevation));
  }
  EXPECT_TRUE(isSupportedPlace({90.0, -1000.0}));
  EXPECT_FALSE(isSupportedPlace({90.5, 0.0}));
}

TEST(SunApiTest, BadInputGivesNoAnswer) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const auto when = utc(2026, 6, 21, 12);
  const NSTimeZone& utcZone = zone("UTC");
  const CLLocationCoordinate2D bad[] = {{nan, 0},  {0, nan}, {inf, 0},  {0, -inf},
                                        {90.5, 0}, {-91, 0}, {1e300, 0}};
  for (const auto& place : bad) {
    SCOPED_TRACE(std::to_string(place.latitude) + " " + std::to_string(place.longitude));
    const SunPosition p = sunPosition(place, when);
    EXPECT_TRUE(std::isnan(p.elevation) && std::isnan(p.azimuth));
    EXPECT_EQ(sunPhase(place, when), SunPhase::night);
    EXPECT_EQ(nextSunCrossing(place, when, 0.0), std::nullopt);
    EXPECT_EQ(previousSunCrossing(place, when, 0.0), std::nullopt);
    const SunTimes times = sunTimes(place, ymd(2026, 6, 21), utcZone, 0.0);
    EXPECT_FALSE(times.rising || times.setting);
    EXPECT_EQ(times.state, SunState::noAnswer);
    const SunDay day = sunDay(place, ymd(2026, 6, 21), utcZone);
    EXPECT_FALSE(day.sunrise.rising || day.solarNoon || day.solarMidnight);
    EXPECT_TRUE(std::isnan(day.noonElevation));
    EXPECT_EQ(day.daylight, std::chrono::seconds(0));
  }
  const CLLocationCoordinate2D paris{48.8566, 2.3522};
  for (double elevation : {nan, inf, -inf}) {
    EXPECT_EQ(nextSunCrossing(paris, when, elevation), std::nullopt);
    EXPECT_EQ(previousSunCrossing(paris, when, elevation), std::nullopt);
    const SunTimes times = sunTimes(paris, ymd(2026, 6, 21), utcZone, elevation);
    EXPECT_FALSE(times.rising || times.setting);
    EXPECT_EQ(times.state, SunState::noAnswer);
  }
  // Elevations beyond the zenith or the nadir are never crossed.
  EXPECT_EQ(sunTimes(paris, ymd(2026, 6, 21), utcZone, 95.0).state, SunState::alwaysBelow);
  EXPECT_EQ(sunTimes(paris, ymd(2026, 6, 21), utcZone, -95.0).state, SunState::alwaysAbove);
  EXPECT_EQ(nextSunCrossing(paris, when, 95.0), std::nullopt);
  // An invalid calendar day.
  const SunDay day = sunDay(paris, ymd(2026, 2, 30), utcZone);
  EXPECT_EQ(day.start, Instant{});
  EXPECT_EQ(day.end, Instant{});
  EXPECT_FALSE(day.sunrise.rising || day.sunrise.setting || day.solarNoon);
  EXPECT_EQ(day.sunrise.state, SunState::noAnswer);
}

}  // namespace
}  // namespace solvane

namespace solvane {
namespace {

// Each search result against the elevation itself, sampled every five
// minutes from the instant searched from: no crossing before the one found,
// and the elevation on either side of it where it is found.
TEST(SunApiTest, SearchesFindTheFirstCrossingTheElevationShows) {
  std::uint64_t state = 20260512;
  auto uniform = [&](double low, double high) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return low + (high - low) * static_cast<double>(state >> 11) * 0x1.0p-53;
  };
  const double elevations[] = {kSunriseElevation, kCivilTwilightElevation,
                               kAstronomicalTwilightElevation, kGoldenHourElevation, 30.0};
  int found = 0;
  for (int i = 0; i < 300; ++i) {
    const CLLocationCoordinate2D place{uniform(-80, 80), uniform(-180, 180)};
    const auto from =
        utc(2000, 1, 1) +
        std::chrono::seconds(static_cast<std::int64_t>(uniform(0, 50.0 * 365.25 * 86400)));
    const double elevation = elevations[i % 5];
    const bool forward = i % 2 == 0;
    SCOPED_TRACE(std::to_string(place.latitude) + " " + std::to_string(place.longitude) + " " +
                 std::to_string(seconds(from)) + " " + std::to_string(elevation) +
                 (forward ? " next" : " previous"));
    const auto crossing = forward ? nextSunCrossing(place, from, elevation)
                                  : previousSunCrossing(place, from, elevation);
    const auto above = [&](Instant t) { return sunPosition(place, t).elevation >= elevation; };
    const auto step = std::chrono::minutes(forward ? 5 : -5);
    // Up to the crossing, or over 3 days when there is none.
    const Instant limit = crossing ? crossing->when : from + 36 * step * 24;
    const bool start = above(from);
    for (Instant t = from + step; forward ? t < limit - step : t > limit - step; t += step) {
      ASSERT_EQ(above(t), start) << "a crossing before the one found, near " << seconds(t);
    }
    if (!crossing) continue;
    ++found;
    EXPECT_TRUE(forward ? crossing->when > from : crossing->when < from);
    // Rising: below before it, above after it.
    const bool rising = crossing->direction == SunDirection::rising;
    EXPECT_EQ(above(crossing->when - std::chrono::seconds(2)), !rising);
    EXPECT_EQ(above(crossing->when + std::chrono::seconds(2)), rising);
  }
  EXPECT_GT(found, 250);
}

// sunPositions is sunPosition for each instant, to the bit (both run the
// same arithmetic; the vector loop rounds each operation as the scalar one
// does), NaN entries included, over more instants than one block of its
// loop, at places that exercise every quadrant of the hour angle.
TEST(SunPositionsTest, EachIsSunPositionBitForBit) {
  std::vector<Instant> when;
  const Instant first = utc(1800, 1, 1, 0, 0, 0);
  const Instant end = utc(2201, 1, 1, 0, 0, 0);
  // Every 12.7 days and 17 minutes over the supported years, and the edges.
  for (Instant t = first; t < end; t += std::chrono::hours(305) + std::chrono::minutes(17)) {
    when.push_back(t);
  }
  for (const Instant t : {first, end - std::chrono::milliseconds(1),
                          first - std::chrono::seconds(1), end, Instant::min(), Instant::max(),
                          utc(2026, 3, 20, 14, 46, 0) + std::chrono::nanoseconds(123456789)}) {
    when.push_back(t);
  }
  // Blocks of instants that all lie in one 16-day segment of the table, and
  // one that straddles two (2026-04-06 is a segment's first day), which
  // sunPositions reads in other ways.
  for (int i = 0; i < 4096; ++i) {
    when.push_back(utc(2026, 4, 4, 0, 0, 0) + std::chrono::minutes(i) +
                   std::chrono::nanoseconds(987654321));
  }
  ASSERT_GT(when.size(), 300u);
  for (const CLLocationCoordinate2D place : {CLLocationCoordinate2D{48.8667, 2.3333},
                                             {-33.87, 151.21},
                                             {0.0, -179.99},
                                             {90.0, 0.0},
                                             {-89.9, 45.0},
                                             {64.15, -21.94},
                                             {35.0, 540.0}}) {
    std::vector<SunPosition> bulk(when.size());
    sunPositions(place, when, bulk);
    int unsupported = 0;
    for (std::size_t i = 0; i < when.size(); ++i) {
      const SunPosition one = sunPosition(place, when[i]);
      if (std::isnan(one.elevation)) ++unsupported;
      // memcmp: NaN equals NaN here, and -0.0 differs from +0.0.
      EXPECT_EQ(std::memcmp(&one, &bulk[i], sizeof one), 0)
          << place.latitude << " " << place.longitude << " #" << i << ": " << one.elevation << " "
          << one.azimuth << " against " << bulk[i].elevation << " " << bulk[i].azimuth;
    }
    EXPECT_EQ(unsupported, 4);  // the four instants outside the supported years
  }
}

// Spans of different lengths, and a bad place, give NaN everywhere in `out`;
// empty spans are fine.
TEST(SunPositionsTest, MismatchedSpansAndBadPlacesGiveNaN) {
  const std::vector<Instant> when(3, utc(2026, 6, 21, 12, 0, 0));
  std::vector<SunPosition> out(4, SunPosition{1.0, 2.0});
  sunPositions({48.0, 2.0}, when, out);
  for (const SunPosition& p : out) EXPECT_TRUE(std::isnan(p.elevation) && std::isnan(p.azimuth));
  out.assign(3, SunPosition{1.0, 2.0});
  sunPositions({48.0, 2.0}, std::span(when).first(2), out);
  for (const SunPosition& p : out) EXPECT_TRUE(std::isnan(p.elevation));
  for (const CLLocationCoordinate2D bad :
       {CLLocationCoordinate2D{91.0, 0.0}, {std::nan(""), 0.0}, {0.0, INFINITY}}) {
    out.assign(3, SunPosition{1.0, 2.0});
    sunPositions(bad, when, out);
    for (const SunPosition& p : out) EXPECT_TRUE(std::isnan(p.elevation) && std::isnan(p.azimuth));
  }
  sunPositions({48.0, 2.0}, {}, {});
  out.assign(3, SunPosition{1.0, 2.0});
  sunPositions({48.0, 2.0}, when, out);
  for (const SunPosition& p : out) EXPECT_EQ(std::memcmp(&p, &out[0], sizeof p), 0);
  EXPECT_FALSE(std::isnan(out[0].elevation));
}

// sunPhase compares sines, not elevations: it must still be the phase of
// sunPosition's elevation, also at the crossings of the thresholds, where
// the two are nearest to disagreeing.
TEST(SunPhaseTest, IsThePhaseOfSunPositionsElevation) {
  auto phaseOf = [](double elevation) {
    if (elevation >= kSunriseElevation) return SunPhase::day;
    if (elevation >= kCivilTwilightElevation) return SunPhase::civilTwilight;
    if (elevation >= kNauticalTwilightElevation) return SunPhase::nauticalTwilight;
    if (elevation >= kAstronomicalTwilightElevation) return SunPhase::astronomicalTwilight;
    return SunPhase::night;
  };
  int checked = 0;
  for (const CLLocationCoordinate2D place :
       {CLLocationCoordinate2D{48.8667, 2.3333}, {-33.87, 151.21}, {69.65, 18.96}, {0.0, 0.0}}) {
    for (Instant t = utc(2026, 1, 1, 0, 0, 0); t < utc(2027, 1, 1, 0, 0, 0);
         t += std::chrono::minutes(997)) {
      EXPECT_EQ(sunPhase(place, t), phaseOf(sunPosition(place, t).elevation));
      ++checked;
      for (const double elevation : {kSunriseElevation, kCivilTwilightElevation,
                                     kNauticalTwilightElevation, kAstronomicalTwilightElevation}) {
        const auto crossing = nextSunCrossing(place, t, elevation);
        if (!crossing) continue;
        for (const auto offset : {-1, 0, 1}) {
          const Instant at = crossing->when + std::chrono::nanoseconds(offset);
          EXPECT_EQ(sunPhase(place, at), phaseOf(sunPosition(place, at).elevation));
        }
      }
    }
  }
  EXPECT_GT(checked, 2000);
}

}  // namespace
}  // namespace solvane
