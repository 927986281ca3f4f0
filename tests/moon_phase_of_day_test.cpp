// moonPhaseOfDay against tests/reference/moon_phase_days.csv, the phases of
// local days that tests/reference/make_moon_phase_days.py wrote from
// PyEphem's quarters (the Python and JavaScript tests read the same table).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "reference_table.h"
#include "solvane/Moon.h"
#include "solvane/NSTimeZone.h"
#include "solvane/Places.h"
#include "solvane/Sun.h"
#include "solvane/solvane_c.h"

namespace solvane {
namespace {

using reference::date;
using reference::split;

std::string phaseName(MoonPhase phase) {
  constexpr const char* kNames[] = {"new_moon",       "waxing_crescent", "first_quarter",
                                    "waxing_gibbous", "full_moon",       "waning_gibbous",
                                    "last_quarter",   "waning_crescent"};
  return kNames[static_cast<int>(phase)];
}

TEST(MoonPhaseOfDay, OneDayOfEachQuarterAndThePhasesBetweenAsPyEphemsQuartersHaveThem) {
  std::ifstream in(SOLVANE_TEST_MOON_PHASE_DAYS);
  ASSERT_TRUE(in) << SOLVANE_TEST_MOON_PHASE_DAYS;
  int rows = 0, fullMoons = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#' || line.starts_with("zone,")) continue;
    const auto f = split(line, ',');
    const auto zone = NSTimeZone::timeZoneWithName(f[0]);
    ASSERT_TRUE(zone) << f[0];
    const auto phase = moonPhaseOfDay(date(f[1]), *zone);
    ASSERT_TRUE(phase) << line;
    EXPECT_EQ(phaseName(*phase), f[2]) << line;
    ++rows;
    if (f[0] == "Europe/Paris" && f[2] == "full_moon") ++fullMoons;
  }
  EXPECT_EQ(rows, 92);
  EXPECT_EQ(fullMoons, 2);  // 2026-06-30 and 2026-07-29: one day each
}

TEST(MoonPhaseOfDay, NoAnswerForADayThatIsNone) {
  const auto paris = NSTimeZone::timeZoneWithName("Europe/Paris");
  const auto apia = NSTimeZone::timeZoneWithName("Pacific/Apia");
  ASSERT_TRUE(paris && apia);
  using namespace std::chrono;
  EXPECT_FALSE(moonPhaseOfDay(year(2026) / February / 30, *paris));
  constexpr year kFirst{SOLVANE_FIRST_YEAR}, kLast{SOLVANE_LAST_YEAR};
  EXPECT_FALSE(moonPhaseOfDay((kFirst - years(1)) / December / 31, *paris));
  EXPECT_FALSE(moonPhaseOfDay((kLast + years(1)) / January / 1, *paris));
  EXPECT_FALSE(moonPhaseOfDay(year(2011) / December / 30, *apia));  // skipped by the zone
  EXPECT_TRUE(moonPhaseOfDay(year(2011) / December / 31, *apia));
  EXPECT_TRUE(moonPhaseOfDay(kFirst / January / 1, *paris));
  EXPECT_TRUE(moonPhaseOfDay(kLast / December / 31, *paris));
}

// The C function answers as the C++ one, with its statuses.
TEST(MoonPhaseOfDay, TheCFunctionAnswersAsTheCppOne) {
  solvane_moon_phase phase = SOLVANE_MOON_PHASE_NEW;
  EXPECT_EQ(solvane_moon_phase_of_day(2026, 6, 30, "Europe/Paris", &phase), SOLVANE_OK);
  EXPECT_EQ(phase, SOLVANE_MOON_PHASE_FULL);
  EXPECT_EQ(solvane_moon_phase_of_day(2026, 6, 29, "Europe/Paris", &phase), SOLVANE_OK);
  EXPECT_EQ(phase, SOLVANE_MOON_PHASE_WAXING_GIBBOUS);
  EXPECT_EQ(solvane_moon_phase_of_day(2011, 12, 30, "Pacific/Apia", &phase),
            SOLVANE_INVALID_ARGUMENT);
  EXPECT_EQ(solvane_moon_phase_of_day(SOLVANE_LAST_YEAR + 1, 1, 1, "Europe/Paris", &phase),
            SOLVANE_OUT_OF_RANGE);
  EXPECT_EQ(solvane_moon_phase_of_day(2026, 6, 30, "Nowhere/City", &phase), SOLVANE_UNKNOWN_ZONE);
  EXPECT_EQ(solvane_moon_phase_of_day(2026, 6, 30, nullptr, &phase), SOLVANE_INVALID_ARGUMENT);
}

// nearestPlaces: nearestPlace's answer first, then ever farther ones.
TEST(NearestPlaces, TheNearestFirstAsNearestPlaceHasIt) {
  const CLLocationCoordinate2D lyon{45.76, 4.84};
  const auto nearest = nearestPlace(lyon);
  const auto places = nearestPlaces(lyon, 5);
  ASSERT_TRUE(nearest);
  ASSERT_EQ(places.size(), 5u);
  EXPECT_EQ(places.front().name, nearest->name);
  EXPECT_TRUE(nearestPlaces(lyon, 0).empty());
  EXPECT_TRUE(nearestPlaces({91, 0}, 3).empty());
  solvane_place out[3];
  std::size_t count = 9;
  EXPECT_EQ(solvane_nearest_places(45.76, 4.84, out, 3, &count), SOLVANE_OK);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(std::string(out[0].name), nearest->name);
  EXPECT_EQ(solvane_nearest_places(45.76, 4.84, nullptr, 3, &count), SOLVANE_INVALID_ARGUMENT);
  EXPECT_EQ(count, 0u);
}

}  // namespace
}  // namespace solvane
