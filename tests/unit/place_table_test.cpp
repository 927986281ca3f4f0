// The place tables' reader on small tables of its own: the k-d tree
// against a scan of every place, the folding of names, the lines it skips.
#include "zones/PlaceTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>

namespace {

using solvane::detail::PlaceTable;
using solvane::detail::ZonePeopleTable;

constexpr char kZones[] =
    "# comment\n"
    "Europe/Paris\t46.5\t2.5\t1000\t300.0\t8.0\t20.0\t23.0\n"
    "Pacific/Fiji\t-17.8\t178.0\t900\t100.0\t1.0\t2.0\t3.0\n"
    "Bad/Line\t46.5\t2.5\tmany\t300.0\t8.0\t20.0\t23.0\n";

double greatCircle(double lat1, double lon1, double lat2, double lon2) {
  constexpr double k = std::numbers::pi / 180.0;
  const double a = std::sin((lat2 - lat1) * k / 2) * std::sin((lat2 - lat1) * k / 2) +
                   std::cos(lat1 * k) * std::cos(lat2 * k) * std::sin((lon2 - lon1) * k / 2) *
                       std::sin((lon2 - lon1) * k / 2);
  return 2 * std::asin(std::sqrt(std::min(1.0, a)));
}

TEST(PlaceTable, NearestAgreesWithAScanOfEveryPlace) {
  std::mt19937 random(26);
  std::uniform_real_distribution<double> latitude(-90.0, 90.0), longitude(-180.0, 180.0);
  std::string text;
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < 3000; ++i) {
    // Clustered near the poles and the antimeridian as well as spread out.
    double lat = latitude(random), lon = longitude(random);
    if (i % 3 == 0) lat = std::copysign(85.0 + std::fabs(lat) / 18.0, lat);
    if (i % 3 == 1) lon = std::copysign(175.0 + std::fabs(lon) / 36.0, lon);
    char line[128];
    std::snprintf(line, sizeof line, "P%d\t\t%.5f\t%.5f\tXX\t\t0\t%d\n", i, lat, lon, 5000 - i);
    text += line;
    points.emplace_back(std::round(lat * 1e5) / 1e5, std::round(lon * 1e5) / 1e5);
  }
  const ZonePeopleTable zones = ZonePeopleTable::parse(kZones);
  const PlaceTable table = PlaceTable::parse(text, zones);
  ASSERT_EQ(table.size(), points.size());
  for (int trial = 0; trial < 2000; ++trial) {
    const double lat = latitude(random), lon = longitude(random);
    std::size_t best = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
      if (greatCircle(lat, lon, points[i].first, points[i].second) <
          greatCircle(lat, lon, points[best].first, points[best].second)) {
        best = i;
      }
    }
    const auto found = table.nearest({lat, lon});
    ASSERT_TRUE(found);
    EXPECT_NEAR(greatCircle(lat, lon, found->coordinate.latitude, found->coordinate.longitude),
                greatCircle(lat, lon, points[best].first, points[best].second), 1e-12)
        << lat << " " << lon << ": " << found->name << " not P" << best;
  }
}

TEST(PlaceTable, ReadsGoodLinesAndSkipsTheRest) {
  const ZonePeopleTable zones = ZonePeopleTable::parse(kZones);
  ASSERT_EQ(zones.zoneNames.size(), 3u);
  ASSERT_TRUE(zones.find("Pacific/Fiji"));
  EXPECT_EQ(zones.find("Pacific/Fiji")->population, 900u);
  EXPECT_FALSE(zones.find("Bad/Line"));
  EXPECT_FALSE(zones.find("Europe/Berlin"));

  const std::string long_name(300, 'a');
  const PlaceTable table = PlaceTable::parse(
      "# comment\n"
      "Saint-Étienne\tSaint-Etienne\t45.43389\t4.39\tFR\t84\t0\t171483\n"
      "Lyon\t\t45.74846\t4.84671\tFR\t84\t0\t522969\r\n"
      "Suva\t\t-18.13683\t178.42531\tFJ\t01\t1\t77366\n"
      "NoZone\t\t45\t4\tFR\t84\t3\t1\n"       // a zone beyond the table
      "OffEarth\t\t91\t4\tFR\t84\t0\t1\n"     // a latitude beyond 90
      "Short\t\t45\t4\tFR\t84\t0\n"           // seven fields
      "Long\t\t45\t4\tFR\t84\t0\t1\textra\n"  // nine
      "Wordy\t\t45x\t4\tFR\t84\t0\t1\n"       // a number that does not read whole
          + long_name + "\t\t45\t4\tFR\t84\t0\t1\n",
      zones);
  EXPECT_EQ(table.size(), 3u);
  const auto found = table.find("saint etienne", 10);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "Saint-Étienne");
  EXPECT_EQ(found[0].divisionCode, "84");
  EXPECT_EQ(found[0].zoneName, "Europe/Paris");
  EXPECT_EQ(found[0].population, 171483u);
  ASSERT_EQ(table.find("lyon", 10).size(), 1u);
  EXPECT_EQ(table.find("suva", 10).at(0).zoneName, "Pacific/Fiji");
  EXPECT_TRUE(table.find("nozone", 10).empty());
}

TEST(PlaceTable, FoldsNamesForComparison) {
  const std::pair<const char*, const char*> cases[] = {
      {"Zürich", "zurich"},
      {"ÜRÜMQI", "urumqi"},
      {"São  Paulo", "sao paulo"},
      {"Łódź", "lodz"},
      {"Straße", "strasse"},
      {"Ærøskøbing", "aeroskobing"},
      {" Winston-Salem ", "winston salem"},
      {"Москва", "Москва"},
      {"\xff", ""},
  };
  for (const auto& [text, folded] : cases) {
    EXPECT_EQ(solvane::detail::foldedName(text), folded) << text;
  }
}

}  // namespace
