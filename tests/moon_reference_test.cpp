// The moon API and the seasons against two independent ephemerides:
// tests/reference/moon_reference.csv, written once by
// tests/reference/make_moon_reference.py from PyEphem (topocentric, no
// refraction, upper limb on a horizon 34' down) for 22 places from the
// equator to 89.5 degrees and instants and days of 1900-2100, local days
// from the tz database; and moon_reference_sweph.csv, the same rows computed
// again from the Swiss Ephemeris in its Moshier mode by
// tests/reference/make_moon_reference_sweph.cjs. Each test runs on both
// tables and prints its maxima, which docs/moon.md quotes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "reference_table.h"
#include "solvane/Moon.h"
#include "solvane/Sun.h"

namespace solvane {
namespace {

using std::chrono::system_clock;

using reference::date;
using reference::instant;
using reference::maximum;
using reference::percentile;
using reference::seconds;
using reference::split;

void report(const char* what, const std::vector<double>& values, const char* unit) {
  reference::report(what, values, unit, 50, 6);
}

struct PositionRow {
  double latitude, longitude, t, elevation, azimuth, parallactic;
};
struct IlluminationRow {
  double t, fraction, cycle;
};
struct EventRow {
  int year, kind;
  double ephemTime, t;  // t: the same TT instant with Espenak and Meeus' Delta T
};
struct ReferenceCrossing {
  double t;
  bool rising;
};
struct DayRow {
  std::string place, zone, day;
  double latitude, longitude, start, end;
  std::string state;
  double highest, lowest;  // degrees of the upper limb above the horizon 34' down
  std::vector<ReferenceCrossing> crossings;
};

// One reference table: its rows, read once.
struct MoonTables {
  std::vector<PositionRow> positions_;
  std::vector<IlluminationRow> illuminations_;
  std::vector<EventRow> quarters_, seasons_;
  std::vector<DayRow> days_;

  explicit MoonTables(const char* path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      const auto f = split(line, ',');
      if (f[0] == "position") {
        positions_.push_back({std::stod(f[1]), std::stod(f[2]), std::stod(f[3]), std::stod(f[4]),
                              std::stod(f[5]), std::stod(f[6])});
      } else if (f[0] == "illumination") {
        illuminations_.push_back({std::stod(f[1]), std::stod(f[2]), std::stod(f[3])});
      } else if (f[0] == "quarter") {
        quarters_.push_back({0, std::stoi(f[1]), std::stod(f[2]), std::stod(f[3])});
      } else if (f[0] == "season") {
        seasons_.push_back({std::stoi(f[1]), std::stoi(f[2]), std::stod(f[3]), std::stod(f[4])});
      } else if (f[0] == "day") {
        DayRow row{f[1],
                   f[4],
                   f[5],
                   std::stod(f[2]),
                   std::stod(f[3]),
                   std::stod(f[6]),
                   std::stod(f[7]),
                   f[8],
                   std::stod(f[9]),
                   std::stod(f[10]),
                   {}};
        for (const auto& pair : split(f[11], ' ')) {
          if (pair.empty()) continue;
          const auto p = split(pair, ':');
          row.crossings.push_back({std::stod(p[0]), p[1] == "r"});
        }
        days_.push_back(std::move(row));
      }
    }
  }
};

struct Reference {
  const char* name;
  const char* path;
};

void PrintTo(const Reference& reference, std::ostream* out) { *out << reference.name; }

class MoonReferenceTest : public ::testing::TestWithParam<Reference> {
 protected:
  void SetUp() override {
    static auto* const loaded = new std::map<std::string, MoonTables>;
    auto found = loaded->find(GetParam().path);
    if (found == loaded->end()) {
      found = loaded->emplace(GetParam().path, MoonTables(GetParam().path)).first;
    }
    const MoonTables& tables = found->second;
    positions_ = &tables.positions_;
    illuminations_ = &tables.illuminations_;
    quarters_ = &tables.quarters_;
    seasons_ = &tables.seasons_;
    days_ = &tables.days_;
  }

  const std::vector<PositionRow>* positions_ = nullptr;
  const std::vector<IlluminationRow>* illuminations_ = nullptr;
  const std::vector<EventRow>* quarters_ = nullptr;
  const std::vector<EventRow>* seasons_ = nullptr;
  const std::vector<DayRow>* days_ = nullptr;
};

TEST_P(MoonReferenceTest, Positions) {
  ASSERT_GT(positions_->size(), 1000u);
  std::vector<double> elevation, azimuth, parallactic;
  for (const auto& row : *positions_) {
    SCOPED_TRACE(std::to_string(row.latitude) + " " + std::to_string(row.longitude) + " " +
                 std::to_string(row.t));
    const MoonPosition p = moonPosition({row.latitude, row.longitude}, instant(row.t));
    const double de = std::fabs(p.elevation - row.elevation);
    elevation.push_back(de);
    EXPECT_LE(de, 0.005);
    // The azimuth as an angle on the sky: its difference shrinks with the
    // cosine of the elevation, and means nothing at the zenith.
    if (row.elevation < 89.0) {
      const double da = std::fabs(std::remainder(p.azimuth - row.azimuth, 360.0)) *
                        std::cos(row.elevation * 0.017453292519943295);
      azimuth.push_back(da);
      EXPECT_LE(da, 0.005);
    }
    EXPECT_GE(p.azimuth, 0.0);
    EXPECT_LT(p.azimuth, 360.0);
    // The parallactic angle is undefined at the zenith and at a pole: its
    // error grows as the moon's own over the zenith distance.
    if (row.elevation < 89.0 && std::fabs(row.latitude) < 89.0) {
      const double dq = std::fabs(std::remainder(p.parallacticAngle - row.parallactic, 360.0)) *
                        std::cos(row.elevation * 0.017453292519943295);
      parallactic.push_back(dq);
      EXPECT_LE(dq, 0.01);
    }
    // The moon is 356 000 to 407 000 km from the Earth's centre, the
    // observer within an Earth radius (6378 km) of that.
    EXPECT_GT(p.distance, 349500.0);
    EXPECT_LT(p.distance, 413500.0);
  }
  report("moon elevation, degrees", elevation, "deg");
  report("moon azimuth x cos(elevation), degrees", azimuth, "deg");
  report("parallactic angle x cos(elevation), degrees", parallactic, "deg");
}

TEST_P(MoonReferenceTest, Illumination) {
  ASSERT_GT(illuminations_->size(), 100u);
  std::vector<double> fraction, cycle;
  for (const auto& row : *illuminations_) {
    SCOPED_TRACE(std::to_string(row.t));
    const MoonIllumination i = moonIllumination(instant(row.t));
    fraction.push_back(std::fabs(i.fraction - row.fraction));
    EXPECT_LE(fraction.back(), 0.0005);
    cycle.push_back(std::fabs(std::remainder(i.cycle - row.cycle, 1.0)));
    EXPECT_LE(cycle.back(), 1e-5);
    EXPECT_EQ(i.waxing, i.cycle < 0.5);
    EXPECT_NEAR(i.fraction, 0.5 * (1 + std::cos(i.phaseAngle * 0.017453292519943295)), 1e-12);
  }
  report("lit fraction", fraction, "");
  report("cycle", cycle, "");
}

TEST_P(MoonReferenceTest, Quarters) {
  ASSERT_GT(quarters_->size(), 100u);
  std::vector<double> error, ephemDeltaT;
  for (const auto& row : *quarters_) {
    SCOPED_TRACE(std::to_string(row.t));
    const auto quarter = static_cast<MoonQuarter>(row.kind);
    // From a day before, and a day after: the next and previous of that
    // quarter, and of any quarter.
    const auto next = nextMoonQuarter(instant(row.t - 86400), quarter);
    const auto previous = previousMoonQuarter(instant(row.t + 86400), quarter);
    const auto anyNext = nextMoonQuarter(instant(row.t - 3600));
    ASSERT_TRUE(next && previous && anyNext);
    EXPECT_EQ(next->quarter, quarter);
    EXPECT_EQ(anyNext->quarter, quarter);
    error.push_back(std::fabs(seconds(next->when) - row.t));
    EXPECT_LE(error.back(), 30.0);
    EXPECT_LE(std::fabs(seconds(previous->when) - seconds(next->when)), 0.01);
    EXPECT_LE(std::fabs(seconds(anyNext->when) - seconds(next->when)), 0.01);
    ephemDeltaT.push_back(std::fabs(seconds(next->when) - row.ephemTime));
  }
  report("quarter instants, s", error, "s");
  report("quarter instants against ephem's Delta T, s", ephemDeltaT, "s");
}

TEST_P(MoonReferenceTest, Seasons) {
  ASSERT_GT(seasons_->size(), 100u);
  std::vector<double> error, ephemDeltaT;
  for (const auto& row : *seasons_) {
    SCOPED_TRACE(std::to_string(row.year) + " " + std::to_string(row.kind));
    const auto s = seasons(std::chrono::year(row.year));
    ASSERT_TRUE(s);
    const solvane::Instant events[4] = {s->marchEquinox, s->juneSolstice, s->septemberEquinox,
                                        s->decemberSolstice};
    const double t = seconds(events[row.kind]);
    error.push_back(std::fabs(t - row.t));
    EXPECT_LE(error.back(), 30.0);
    ephemDeltaT.push_back(std::fabs(t - row.ephemTime));
  }
  report("equinoxes and solstices, s", error, "s");
  report("equinoxes and solstices against ephem's Delta T, s", ephemDeltaT, "s");
}

// Whether the day's extreme lies so near the horizon that the two
// ephemerides may rightly disagree on whether it is crossed.
bool grazes(const DayRow& row) {
  return std::fabs(row.highest) < 0.05 || std::fabs(row.lowest) < 0.05;
}

TEST_P(MoonReferenceTest, MoonTimesInLocalDays) {
  ASSERT_GT(days_->size(), 500u);
  std::vector<double> midLatitudes, polar;
  int compared = 0, grazing = 0, passedOver = 0;
  for (const auto& row : *days_) {
    SCOPED_TRACE(row.place + " " + row.day);
    const auto zone = NSTimeZone::timeZoneWithName(row.zone);
    ASSERT_TRUE(zone);
    const CLLocationCoordinate2D place{row.latitude, row.longitude};
    // The day's bounds as the library's own tz tables give them: those of
    // the table, whose release the tests' zoneinfo folder (TZDIR) holds.
    const SunDay bounds = sunDay(place, date(row.day), *zone);
    if (seconds(bounds.start) != row.start || seconds(bounds.end) != row.end) {
      ADD_FAILURE() << "the day is bounded otherwise than in the table";
      ++passedOver;
      continue;
    }
    ++compared;
    const MoonTimes times = moonTimes(place, date(row.day), *zone);
    std::optional<double> rising, setting;
    for (const auto& c : row.crossings) {
      auto& slot = c.rising ? rising : setting;
      if (!slot) slot = c.t;
    }
    const bool polarPlace = std::fabs(row.latitude) > 60.0;
    auto& errors = polarPlace ? polar : midLatitudes;
    if (grazes(row) && (rising.has_value() != times.rising.has_value() ||
                        setting.has_value() != times.setting.has_value())) {
      ++grazing;
      continue;
    }
    ASSERT_EQ(times.rising.has_value(), rising.has_value());
    ASSERT_EQ(times.setting.has_value(), setting.has_value());
    if (rising) errors.push_back(std::fabs(seconds(*times.rising) - *rising));
    if (setting) errors.push_back(std::fabs(seconds(*times.setting) - *setting));
    if (row.crossings.empty()) {
      EXPECT_EQ(times.state,
                row.state == "above" ? HorizonState::alwaysAbove : HorizonState::alwaysBelow);
    } else {
      EXPECT_EQ(times.state, HorizonState::crosses);
    }
    if (!polarPlace) {
      if (rising) {
        EXPECT_LE(std::fabs(seconds(*times.rising) - *rising), 30.0);
      }
      if (setting) {
        EXPECT_LE(std::fabs(seconds(*times.setting) - *setting), 30.0);
      }
    }
  }
  EXPECT_EQ(passedOver, 0) << "rows passed over";
  EXPECT_EQ(compared, static_cast<int>(days_->size()));
  report("moonrise/moonset |lat| <= 60, s", midLatitudes, "s");
  report("moonrise/moonset |lat| > 60, s", polar, "s");
  std::printf("days compared %d, grazing disagreements %d\n", compared, grazing);
  EXPECT_LE(percentile(midLatitudes, 0.95), 5.0);
  EXPECT_LE(maximum(midLatitudes), 30.0);
  EXPECT_LE(percentile(polar, 0.99), 60.0);
}

// The searches from an instant find the crossings of the local days: from
// each day's start, the next crossing is the day's first, in either
// direction; from its end, the previous is its last.
TEST_P(MoonReferenceTest, SearchesFindTheDaysCrossings) {
  std::vector<double> errors;
  for (const auto& row : *days_) {
    if (row.crossings.empty() || grazes(row)) continue;
    SCOPED_TRACE(row.place + " " + row.day);
    const CLLocationCoordinate2D place{row.latitude, row.longitude};
    const auto next = nextMoonCrossing(place, instant(row.start));
    const auto previous = previousMoonCrossing(place, instant(row.end));
    ASSERT_TRUE(next && previous);
    const ReferenceCrossing& first = row.crossings.front();
    const ReferenceCrossing& last = row.crossings.back();
    EXPECT_EQ(next->direction, first.rising ? Direction::rising : Direction::setting);
    EXPECT_EQ(previous->direction, last.rising ? Direction::rising : Direction::setting);
    errors.push_back(std::fabs(seconds(next->when) - first.t));
    errors.push_back(std::fabs(seconds(previous->when) - last.t));
    EXPECT_LE(errors.back(), std::fabs(row.latitude) > 60 ? 600.0 : 30.0);
    // A direction asked for: the first of that kind.
    const auto setting = nextMoonCrossing(place, instant(row.start), Direction::setting);
    ASSERT_TRUE(setting);
    EXPECT_EQ(setting->direction, Direction::setting);
    for (const auto& c : row.crossings) {
      if (!c.rising) {
        EXPECT_LE(std::fabs(seconds(setting->when) - c.t), 600.0);
        break;
      }
    }
  }
  report("next/previous moon crossing, s", errors, "s");
}

INSTANTIATE_TEST_SUITE_P(
    Ephemerides, MoonReferenceTest,
    ::testing::Values(Reference{"PyEphem", SOLVANE_TEST_MOON_REFERENCE},
                      Reference{"SwissEphemeris", SOLVANE_TEST_MOON_REFERENCE_SWEPH}),
    [](const ::testing::TestParamInfo<Reference>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace solvane
