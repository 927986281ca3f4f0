// moonPhaseOfDay against tests/reference/moon_phase_days.csv, the phases of
// local days that tests/reference/make_moon_phase_days.py wrote from
// PyEphem's quarters, through C++ and C (the Python and JavaScript tests
// read the same table); and the days without an answer.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "reference_table.h"
#include "solvane/Moon.h"
#include "solvane/NSTimeZone.h"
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
    // The C function, on the same rows.
    const std::chrono::year_month_day day = date(f[1]);
    solvane_moon_phase fromC = SOLVANE_MOON_PHASE_NEW;
    EXPECT_EQ(solvane_moon_phase_of_day(static_cast<int>(day.year()),
                                        static_cast<int>(static_cast<unsigned>(day.month())),
                                        static_cast<int>(static_cast<unsigned>(day.day())),
                                        std::string(f[0]).c_str(), &fromC),
              SOLVANE_OK)
        << line;
    EXPECT_EQ(phaseName(static_cast<MoonPhase>(fromC)), f[2]) << line;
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

}  // namespace
}  // namespace solvane
