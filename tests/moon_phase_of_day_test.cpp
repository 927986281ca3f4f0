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
  EXPECT_FALSE(moonPhaseOfDay(year(1799) / December / 31, *paris));
  EXPECT_FALSE(moonPhaseOfDay(year(2201) / January / 1, *paris));
  EXPECT_FALSE(moonPhaseOfDay(year(2011) / December / 30, *apia));  // skipped by the zone
  EXPECT_TRUE(moonPhaseOfDay(year(2011) / December / 31, *apia));
  EXPECT_TRUE(moonPhaseOfDay(year(1800) / January / 1, *paris));
  EXPECT_TRUE(moonPhaseOfDay(year(2200) / December / 31, *paris));
}

}  // namespace
}  // namespace solvane
