// The test vectors every language's tests read (tests/vectors/vectors.csv,
// written once by tests/vectors/make_vectors.py from PyEphem), through the
// C++ API. The same rows are read by the C program of tests/c_api, the
// Python tests and the npm package's (js/test/vectors.test.mjs), each with
// tolerances that tell the right event of the right day, so that a binding
// that answers otherwise shows against one independent reference; the
// accuracy itself is the reference tests'.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "reference_table.h"
#include "solvane/Moon.h"
#include "solvane/NSTimeZone.h"
#include "solvane/Sun.h"

namespace solvane {
namespace {

using reference::date;
using reference::instant;
using reference::seconds;
using reference::split;

// An instant within this of the vector's is the right event of the right
// day; the library's accuracy is measured in the reference tests.
constexpr double kInstantTolerance = 60.0;  // seconds
constexpr double kAngleTolerance = 0.01;    // degrees

struct Vector {
  std::string kind, label, zone, when;
  CLLocationCoordinate2D place{};
  double elevation = 0.0;
  std::vector<std::optional<double>> values;  // "-" is none
  std::vector<std::string> tokens;
};

std::vector<Vector> readVectors() {
  std::vector<Vector> rows;
  std::ifstream in(SOLVANE_TEST_VECTORS);
  EXPECT_TRUE(in) << SOLVANE_TEST_VECTORS;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto f = split(line, ',');
    Vector v;
    v.kind = f[0];
    v.label = f[1];
    v.zone = f[4];
    v.when = f[5];
    if (!f[2].empty()) v.place = {std::stod(f[2]), std::stod(f[3])};
    if (!f[6].empty()) v.elevation = std::stod(f[6]);
    v.tokens = split(f[7], ' ');
    for (const auto& token : v.tokens) {
      v.values.push_back(token == "-"
                             ? std::nullopt
                             : std::optional<double>(std::stod(token.substr(0, token.find(':')))));
    }
    rows.push_back(std::move(v));
  }
  return rows;
}

// The table's -50' has six decimals; the library's own constant is asked.
double elevationAsked(double elevation) {
  return std::fabs(elevation - kSunriseElevation) < 1e-6 ? kSunriseElevation : elevation;
}

void expectInstant(const std::optional<Instant>& mine, const std::optional<double>& theirs) {
  ASSERT_EQ(mine.has_value(), theirs.has_value());
  if (mine) {
    EXPECT_NEAR(seconds(*mine), *theirs, kInstantTolerance);
  }
}

TEST(VectorsTest, EveryRowThroughTheCppApi) {
  const auto rows = readVectors();
  ASSERT_GT(rows.size(), 15u);
  for (const Vector& v : rows) {
    SCOPED_TRACE(v.kind + " " + v.label);
    if (v.kind == "sun_times" || v.kind == "moon_times" || v.kind == "sun_crossings") {
      const auto zone = NSTimeZone::timeZoneWithName(v.zone);
      ASSERT_TRUE(zone);
      if (v.kind == "sun_times") {
        const SunTimes t = sunTimes(v.place, date(v.when), *zone, elevationAsked(v.elevation));
        expectInstant(t.rising, v.values[0]);
        expectInstant(t.setting, v.values[1]);
      } else if (v.kind == "moon_times") {
        const MoonTimes t = moonTimes(v.place, date(v.when), *zone);
        expectInstant(t.rising, v.values[0]);
        expectInstant(t.setting, v.values[1]);
      } else {
        std::array<SunCrossing, kMaxSunCrossingsInADay> out{};
        const std::size_t n =
            sunCrossings(v.place, date(v.when), *zone, elevationAsked(v.elevation), out);
        ASSERT_EQ(n, v.values.size());
        for (std::size_t i = 0; i < n; ++i) {
          expectInstant(out[i].when, v.values[i]);
          EXPECT_EQ(out[i].direction == SunDirection::rising, v.tokens[i].back() == 'r');
        }
      }
    } else if (v.kind == "sun_position" || v.kind == "moon_position") {
      const Instant when = instant(std::stod(v.when));
      double elevation = 0.0, azimuth = 0.0;
      if (v.kind == "sun_position") {
        const SunPosition p = sunPosition(v.place, when);
        elevation = p.elevation;
        azimuth = p.azimuth;
      } else {
        const MoonPosition p = moonPosition(v.place, when);
        elevation = p.elevation;
        azimuth = p.azimuth;
      }
      EXPECT_NEAR(elevation, *v.values[0], kAngleTolerance);
      EXPECT_NEAR(azimuth, *v.values[1], kAngleTolerance);
    } else if (v.kind == "next_sun_crossing" || v.kind == "previous_sun_crossing") {
      const SunDirection direction =
          v.label == "rising" ? SunDirection::rising : SunDirection::setting;
      const Instant from = instant(std::stod(v.when));
      const auto found =
          v.kind == "next_sun_crossing"
              ? nextSunCrossing(v.place, from, elevationAsked(v.elevation), direction)
              : previousSunCrossing(v.place, from, elevationAsked(v.elevation), direction);
      ASSERT_TRUE(found);
      EXPECT_EQ(found->direction, direction);
      expectInstant(found->when, v.values[0]);
    } else if (v.kind == "moon_illumination") {
      EXPECT_NEAR(moonIllumination(instant(std::stod(v.when))).fraction, *v.values[0], 0.0005);
    } else if (v.kind == "next_moon_quarter" || v.kind == "previous_moon_quarter") {
      const Instant from = instant(std::stod(v.when));
      const auto found = v.kind == "next_moon_quarter"
                             ? nextMoonQuarter(from, MoonQuarter::fullMoon)
                             : previousMoonQuarter(from);
      ASSERT_TRUE(found);
      EXPECT_EQ(found->quarter, v.label == "full" ? MoonQuarter::fullMoon : MoonQuarter::newMoon);
      expectInstant(found->when, v.values[0]);
    } else if (v.kind == "seasons") {
      const auto found = seasons(std::chrono::year(std::stoi(v.when)));
      ASSERT_TRUE(found);
      expectInstant(found->marchEquinox, v.values[0]);
      expectInstant(found->juneSolstice, v.values[1]);
      expectInstant(found->septemberEquinox, v.values[2]);
      expectInstant(found->decemberSolstice, v.values[3]);
    } else {
      ADD_FAILURE() << "a kind of vector no test reads";
    }
  }
}

}  // namespace
}  // namespace solvane
