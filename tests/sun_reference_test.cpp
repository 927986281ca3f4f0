// The sun API against two independent ephemerides, in tables written once by
// tests/reference/make_sun_reference.py: sun_reference.csv from PyEphem
// (full VSOP87, topocentric, no refraction) for 26 places from the equator
// to 89.5 degrees and days of 2000-2050, and sun_reference_erfa.csv from
// ERFA (the IAU's SOFA: epv00 and the IAU 2006/2000A chain) for the same
// places and days and for days and instants of 1800-2200 besides, with the
// seasons; local days from the tz database. Each test runs on both tables
// and prints its maxima, which docs/sun.md quotes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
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
  reference::report(what, values, unit, 44, 4);
}

struct ReferenceCrossing {
  double t;
  bool rising;
  double rate;  // degrees per second
};

struct CrossingRow {
  std::string place, zone, day;
  double latitude, longitude, elevation;
  double start, end;
  std::string state;
  double highest, lowest;
  std::vector<ReferenceCrossing> crossings;
};

// One reference table: its rows, read once.
struct SunTables {
  struct PositionRow {
    double latitude, longitude, t, elevation, azimuth;
  };
  struct NoonRow {
    std::string place, zone, day;
    double latitude, longitude;
    std::optional<double> t, elevation;
  };
  struct DaylightRow {
    std::string place, zone, day;
    double latitude, longitude, seconds;
  };
  struct SeasonRow {
    int year, index;
    double t;
  };

  std::vector<PositionRow> positions_;
  std::vector<CrossingRow> crossings_;
  std::vector<NoonRow> noons_;
  std::vector<DaylightRow> daylights_;
  std::vector<SeasonRow> seasons_;

  explicit SunTables(const char* path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      const auto f = split(line, ',');
      if (f[0] == "position") {
        positions_.push_back(
            {std::stod(f[1]), std::stod(f[2]), std::stod(f[3]), std::stod(f[4]), std::stod(f[5])});
      } else if (f[0] == "crossings") {
        CrossingRow row{f[1],
                        f[4],
                        f[5],
                        std::stod(f[2]),
                        std::stod(f[3]),
                        std::stod(f[6]),
                        std::stod(f[7]),
                        std::stod(f[8]),
                        f[9],
                        std::stod(f[10]),
                        std::stod(f[11]),
                        {}};
        for (const auto& pair : split(f[12], ' ')) {
          if (pair.empty()) continue;
          const auto p = split(pair, ':');
          row.crossings.push_back({std::stod(p[0]), p[1] == "r", std::stod(p[2])});
        }
        crossings_.push_back(std::move(row));
      } else if (f[0] == "noon") {
        noons_.push_back({f[1], f[4], f[5], std::stod(f[2]), std::stod(f[3]),
                          f[6].empty() ? std::nullopt : std::optional<double>(std::stod(f[6])),
                          f[7].empty() ? std::nullopt : std::optional<double>(std::stod(f[7]))});
      } else if (f[0] == "daylight") {
        daylights_.push_back({f[1], f[4], f[5], std::stod(f[2]), std::stod(f[3]), std::stod(f[6])});
      } else if (f[0] == "season") {
        seasons_.push_back({std::stoi(f[1]), std::stoi(f[2]), std::stod(f[3])});
      }
    }
  }
};

// The reference a test runs against.
struct Reference {
  const char* name;
  const char* path;
};

void PrintTo(const Reference& reference, std::ostream* out) { *out << reference.name; }

// The table at `path`, read at its first use.
const SunTables& tablesAt(const char* path) {
  static auto* const loaded = new std::map<std::string, SunTables>;
  auto found = loaded->find(path);
  if (found == loaded->end()) found = loaded->emplace(path, SunTables(path)).first;
  return found->second;
}

class SunReferenceTest : public ::testing::TestWithParam<Reference> {
 protected:
  void SetUp() override {
    tables_ = &tablesAt(GetParam().path);
    positions_ = &tables_->positions_;
    crossings_ = &tables_->crossings_;
    noons_ = &tables_->noons_;
    daylights_ = &tables_->daylights_;
  }

  const SunTables* tables_ = nullptr;
  const std::vector<SunTables::PositionRow>* positions_ = nullptr;
  const std::vector<CrossingRow>* crossings_ = nullptr;
  const std::vector<SunTables::NoonRow>* noons_ = nullptr;
  const std::vector<SunTables::DaylightRow>* daylights_ = nullptr;
};

std::shared_ptr<const NSTimeZone> zoneNamed(const std::string& name) {
  auto zone = NSTimeZone::timeZoneWithName(name);
  EXPECT_TRUE(zone) << name;
  return zone;
}

TEST_P(SunReferenceTest, Positions) {
  ASSERT_GT(positions_->size(), 1000u);
  std::vector<double> elevation, azimuth;
  for (const auto& row : *positions_) {
    const SunPosition p = sunPosition({row.latitude, row.longitude}, instant(row.t));
    const double de = std::fabs(p.elevation - row.elevation);
    elevation.push_back(de);
    EXPECT_LE(de, 0.01) << row.latitude << " " << row.longitude << " " << row.t;
    // The azimuth as an angle on the sky: its difference shrinks with the
    // cosine of the elevation, and means nothing at the zenith.
    if (row.elevation < 89.0) {
      const double da = std::fabs(std::remainder(p.azimuth - row.azimuth, 360.0)) *
                        std::cos(row.elevation * 0.017453292519943295);
      azimuth.push_back(da);
      EXPECT_LE(da, 0.01) << row.latitude << " " << row.longitude << " " << row.t;
    }
    EXPECT_GE(p.azimuth, 0.0);
    EXPECT_LT(p.azimuth, 360.0);
  }
  report("elevation, degrees", elevation, "deg");
  report("azimuth x cos(elevation), degrees", azimuth, "deg");
  // The precomputed ephemeris holds the full series' accuracy, far inside
  // the 0.01 degree each row is allowed.
  EXPECT_LE(maximum(elevation), 0.0005);
  EXPECT_LE(maximum(azimuth), 0.0005);
}

// Whether the day's extreme elevation lies so near the elevation asked that
// the two ephemerides may rightly disagree on whether it is reached.
bool grazes(const CrossingRow& row) {
  return std::fabs(row.highest - row.elevation) < 0.05 ||
         std::fabs(row.lowest - row.elevation) < 0.05;
}

const SunTimes& timesFor(const SunDay& day, double elevation) {
  if (std::fabs(elevation - kSunriseElevation) < 1e-6) return day.sunrise;
  if (elevation == kCivilTwilightElevation) return day.civilTwilight;
  if (elevation == kNauticalTwilightElevation) return day.nauticalTwilight;
  if (elevation == kAstronomicalTwilightElevation) return day.astronomicalTwilight;
  if (elevation == kGoldenHourElevation) return day.goldenHour;
  return day.blueHour;
}

// The tests' zoneinfo folder holds the release of the library's own tables,
// which the reference tables were written with.
TEST(TestZoneinfoTest, IsTheReleaseOfTheLibrarysTables) {
  const char* tzdir = std::getenv("TZDIR");
  ASSERT_NE(tzdir, nullptr);
  EXPECT_EQ(std::string(tzdir), SOLVANE_TEST_ZONEINFO);
  std::ifstream source(std::string(tzdir) + "/tzdata.zi");
  std::string firstLine;
  ASSERT_TRUE(std::getline(source, firstLine));
  EXPECT_EQ(firstLine, "# version " SOLVANE_TEST_TZ_VERSION);
  std::ifstream note(SOLVANE_TEST_TZDATA_DIR "/README.tzdata");
  std::string text((std::istreambuf_iterator<char>(note)), {});
  std::replace(text.begin(), text.end(), '\n', ' ');
  EXPECT_NE(text.find("iso3166.tab come from tz database release " SOLVANE_TEST_TZ_VERSION),
            std::string::npos)
      << text;
}

TEST_P(SunReferenceTest, CrossingsInLocalDays) {
  ASSERT_GT(crossings_->size(), 1000u);
  std::vector<double> riseSet, other, polar;
  std::map<std::string, SunDay> days;
  int compared = 0, otherDays = 0;
  for (const auto& row : *crossings_) {
    SCOPED_TRACE(row.place + " " + row.day + " " + std::to_string(row.elevation));
    const auto zone = zoneNamed(row.zone);
    const CLLocationCoordinate2D place{row.latitude, row.longitude};
    const std::string key = row.place + row.day;
    if (!days.count(key)) days[key] = sunDay(place, date(row.day), *zone);
    const SunDay& day = days[key];
    // The table's local days come from the tz database it was written
    // with; the tests' own zoneinfo folder (TZDIR) holds that release, so
    // every day has the table's bounds and none is passed over.
    if (seconds(day.start) != row.start || seconds(day.end) != row.end) {
      ADD_FAILURE() << "the day is bounded otherwise than in the table: " << seconds(day.start)
                    << " to " << seconds(day.end);
      ++otherDays;
      continue;
    }

    // The table rounds -50' to six decimals; ask for the library's own.
    const double asked =
        std::fabs(row.elevation - kSunriseElevation) < 1e-6 ? kSunriseElevation : row.elevation;
    const SunTimes times = sunTimes(place, date(row.day), *zone, asked);
    const SunTimes& fromDay = timesFor(day, row.elevation);
    EXPECT_EQ(times.rising, fromDay.rising);
    EXPECT_EQ(times.setting, fromDay.setting);
    EXPECT_EQ(times.state, fromDay.state);

    const bool polarRow = std::fabs(row.latitude) > 66.0;
    const SunState expectedState = row.state == "crosses" ? SunState::crosses
                                   : row.state == "above" ? SunState::alwaysAbove
                                                          : SunState::alwaysBelow;
    std::optional<ReferenceCrossing> rising, setting;
    for (const auto& c : row.crossings) {
      auto& slot = c.rising ? rising : setting;
      if (!slot) slot = c;
    }
    // A crossing within seconds of midnight may fall in either day.
    auto nearEnds = [&](double t) {
      return std::fabs(t - row.start) < 5.0 || std::fabs(t - row.end) < 5.0;
    };
    bool atMidnight = false;
    for (const auto& c : row.crossings) atMidnight = atMidnight || nearEnds(c.t);
    for (const auto& mine : {times.rising, times.setting}) {
      atMidnight = atMidnight || (mine && nearEnds(seconds(*mine)));
    }
    if (atMidnight) continue;
    if (grazes(row)) {
      // Reached or not within the ephemerides' difference: only the times
      // that both give are compared, more loosely.
      for (const auto& [mine, theirs] :
           {std::pair{times.rising, rising}, {times.setting, setting}}) {
        if (mine && theirs) {
          EXPECT_LE(std::fabs(seconds(*mine) - theirs->t), 600.0);
        }
      }
      continue;
    }
    EXPECT_EQ(times.state, expectedState);
    EXPECT_EQ(times.rising.has_value(), rising.has_value());
    EXPECT_EQ(times.setting.has_value(), setting.has_value());
    for (const auto& [mine, theirs] : {std::pair{times.rising, rising}, {times.setting, setting}}) {
      if (!mine || !theirs) continue;
      ++compared;
      const double error = std::fabs(seconds(*mine) - theirs->t);
      if (polarRow) {
        polar.push_back(error);
      } else if (std::fabs(row.elevation - kSunriseElevation) < 1e-6) {
        riseSet.push_back(error);
        EXPECT_LE(error, 15.0);
      } else {
        other.push_back(error);
        EXPECT_LE(error, std::max(15.0, 0.01 / theirs->rate));
      }
    }

    // The searches find the day's first and last crossing from its ends.
    if (!row.crossings.empty()) {
      const auto next =
          nextSunCrossing(place, instant(row.start) - std::chrono::nanoseconds(1), asked);
      const auto previous = previousSunCrossing(place, instant(row.end), asked);
      ASSERT_TRUE(next && previous);
      const ReferenceCrossing& first = row.crossings.front();
      const ReferenceCrossing& last = row.crossings.back();
      EXPECT_EQ(next->direction == SunDirection::rising, first.rising);
      EXPECT_EQ(previous->direction == SunDirection::rising, last.rising);
      const double tolerance = polarRow ? 120.0 : std::max(15.0, 0.01 / first.rate);
      EXPECT_LE(std::fabs(seconds(next->when) - first.t), tolerance);
      EXPECT_LE(std::fabs(seconds(previous->when) - last.t),
                polarRow ? 120.0 : std::max(15.0, 0.01 / last.rate));
    }
  }
  EXPECT_GT(compared, 3000);
  EXPECT_EQ(otherDays, 0) << "rows passed over";
  report("sunrise/sunset, |latitude| <= 66, seconds", riseSet, "s");
  report("other elevations, |latitude| <= 66, seconds", other, "s");
  report("every elevation, |latitude| > 66, seconds", polar, "s");
  EXPECT_LE(percentile(riseSet, 0.95), 5.0);
  EXPECT_LE(maximum(riseSet), 15.0);
  // Sunrise and sunset well under a second, as the sun's page says.
  EXPECT_LE(maximum(riseSet), 0.5);
  EXPECT_LE(percentile(other, 0.95), 5.0);
  EXPECT_LE(percentile(polar, 0.99), 30.0);
}

TEST_P(SunReferenceTest, SolarNoonAndDaylight) {
  std::vector<double> noon, noonElevation, daylight;
  // Each day's bounds in the table, to pass over days that the tz database
  // here bounds otherwise.
  std::map<std::string, std::pair<double, double>> bounds;
  for (const auto& row : *crossings_) bounds[row.place + row.day] = {row.start, row.end};
  auto sameDay = [&](const std::string& key, const SunDay& day) {
    const auto found = bounds.find(key);
    return found != bounds.end() && found->second.first == seconds(day.start) &&
           found->second.second == seconds(day.end);
  };
  int passedOver = 0;
  for (const auto& row : *noons_) {
    SCOPED_TRACE(row.place + " " + row.day);
    const auto zone = zoneNamed(row.zone);
    const SunDay day = sunDay({row.latitude, row.longitude}, date(row.day), *zone);
    if (!sameDay(row.place + row.day, day)) {
      ++passedOver;
      continue;
    }
    ASSERT_EQ(day.solarNoon.has_value(), row.t.has_value());
    if (!row.t) {
      EXPECT_TRUE(std::isnan(day.noonElevation));
      continue;
    }
    const double error = std::fabs(seconds(*day.solarNoon) - *row.t);
    noon.push_back(error);
    EXPECT_LE(error, 10.0);
    const double de = std::fabs(day.noonElevation - *row.elevation);
    noonElevation.push_back(de);
    EXPECT_LE(de, 0.01);
  }
  for (const auto& row : *daylights_) {
    SCOPED_TRACE(row.place + " " + row.day);
    const auto zone = zoneNamed(row.zone);
    const SunDay day = sunDay({row.latitude, row.longitude}, date(row.day), *zone);
    if (!sameDay(row.place + row.day, day)) {
      ++passedOver;
      continue;
    }
    const double error = std::fabs(static_cast<double>(day.daylight.count()) - row.seconds);
    daylight.push_back(error);
    // Near the poles a grazing crossing may open or close a span of daylight.
    if (std::fabs(row.latitude) <= 66.0) {
      EXPECT_LE(error, 60.0);
    }
  }
  // Every row's day is bounded as in the table (see CrossingsInLocalDays).
  EXPECT_EQ(passedOver, 0) << "rows passed over";
  EXPECT_EQ(noon.size(), noons_->size());
  report("solar noon, seconds", noon, "s");
  report("noon elevation, degrees", noonElevation, "deg");
  report("daylight, seconds", daylight, "s");
}

// The seasons against ERFA's: the instants the sun's apparent geocentric
// longitude of date is a multiple of 90 degrees, 1800-2200.
TEST(SunSeasonsReferenceTest, AgainstErfa) {
  const auto& rows = tablesAt(SOLVANE_TEST_SUN_REFERENCE_ERFA).seasons_;
  ASSERT_GT(rows.size(), 300u);
  std::vector<double> error;
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.year) + " " + std::to_string(row.index));
    const auto found = seasons(std::chrono::year(row.year));
    ASSERT_TRUE(found);
    const Instant mine[] = {found->marchEquinox, found->juneSolstice, found->septemberEquinox,
                            found->decemberSolstice};
    error.push_back(std::fabs(seconds(mine[row.index]) - row.t));
    EXPECT_LE(error.back(), 2.0);
  }
  report("seasons, seconds", error, "s");
}

INSTANTIATE_TEST_SUITE_P(Ephemerides, SunReferenceTest,
                         ::testing::Values(Reference{"PyEphem", SOLVANE_TEST_SUN_REFERENCE},
                                           Reference{"ERFA", SOLVANE_TEST_SUN_REFERENCE_ERFA}),
                         [](const ::testing::TestParamInfo<Reference>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace solvane
