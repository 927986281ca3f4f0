// The place tables' reader on small tables of its own: the k-d tree
// against a scan of every place, the folding of names, the damage it
// refuses.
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

using solvane::detail::TableDamage;

constexpr char kZones[] =
    "# comment\n"
    "# Records: 2\n"
    "Europe/Paris\t46.5\t2.5\t1000\t300.0\t8.0\t20.0\t23.0\n"
    "Pacific/Fiji\t-17.8\t178.0\t900\t100.0\t1.0\t2.0\t3.0\n";

ZonePeopleTable zonesOf(std::string_view text) {
  TableDamage damage;
  std::optional<ZonePeopleTable> zones = ZonePeopleTable::parse(text, damage);
  EXPECT_TRUE(zones) << damage.line << ": " << damage.reason;
  return zones ? std::move(*zones) : ZonePeopleTable{};
}

PlaceTable placesOf(const std::string& lines, std::size_t records, const ZonePeopleTable& zones) {
  TableDamage damage;
  std::optional<PlaceTable> table =
      PlaceTable::parse("# Records: " + std::to_string(records) + "\n" + lines, zones, damage);
  EXPECT_TRUE(table) << damage.line << ": " << damage.reason;
  return table ? std::move(*table) : PlaceTable{};
}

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
    std::snprintf(line, sizeof line, "P%d\t\t%.5f\t%.5f\tXX\t\tEurope/Paris\t%d\n", i, lat, lon,
                  5000 - i);
    text += line;
    points.emplace_back(std::round(lat * 1e5) / 1e5, std::round(lon * 1e5) / 1e5);
  }
  const ZonePeopleTable zones = zonesOf(kZones);
  const PlaceTable table = placesOf(text, points.size(), zones);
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

TEST(PlaceTable, ReadsItsLines) {
  const ZonePeopleTable zones = zonesOf(kZones);
  ASSERT_EQ(zones.size(), 2u);
  ASSERT_TRUE(zones.find("Pacific/Fiji"));
  EXPECT_EQ(zones.find("Pacific/Fiji")->population, 900u);
  EXPECT_FALSE(zones.find("Europe/Berlin"));

  const PlaceTable table = placesOf(
      "# comment\n"
      "Saint-Étienne\tSaint-Etienne\t45.43389\t4.39\tFR\t84\tEurope/Paris\t171483\n"
      "Lyon\t\t45.74846\t4.84671\tFR\t84\tEurope/Paris\t522969\r\n"
      "Suva\t\t-18.13683\t178.42531\tFJ\t01\tPacific/Fiji\t77366\n",
      3, zones);
  EXPECT_EQ(table.size(), 3u);
  const auto found = table.find("saint etienne", 10);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "Saint-Étienne");
  EXPECT_EQ(found[0].divisionCode, "84");
  EXPECT_EQ(found[0].zoneName, "Europe/Paris");
  EXPECT_EQ(found[0].population, 171483u);
  ASSERT_EQ(table.find("lyon", 10).size(), 1u);
  EXPECT_EQ(table.find("suva", 10).at(0).zoneName, "Pacific/Fiji");
}

// Each line of damage refuses the whole table, at its line: one bad record
// would otherwise shift or drop answers silently.
TEST(PlaceTable, RefusesADamagedZonePeopleTable) {
  const std::string good = "Europe/Paris\t46.5\t2.5\t1000\t300.0\t8.0\t20.0\t23.0\n";
  const struct {
    std::string text;
    std::size_t line;
  } cases[] = {
      {"# Records: 2\n" + good, 0},                // a line lost
      {good, 0},                                   // no count
      {"# Records: 1\n# Records: 1\n" + good, 0},  // two counts
      {"# Records: 1\nEurope/Paris\tnan\t2.5\t1000\t300.0\t8.0\t20.0\t23.0\n", 2},
      {"# Records: 1\nEurope/Paris\t999\t2.5\t1000\t300.0\t8.0\t20.0\t23.0\n", 2},
      {"# Records: 1\nEurope/Paris\t46.5\t181\t1000\t300.0\t8.0\t20.0\t23.0\n", 2},
      {"# Records: 1\nEurope/Paris\t46.5\t2.5\t-3\t300.0\t8.0\t20.0\t23.0\n", 2},
      {"# Records: 1\nEurope/Paris\t46.5\t2.5\t1000\tinf\t8.0\t20.0\t23.0\n", 2},
      {"# Records: 1\nEurope/Paris\t46.5\t2.5\t1000\t300.0\t-8.0\t20.0\t23.0\n", 2},
      {"# Records: 1\nEurope/Paris\t46.5\t2.5\t1000\t300.0\t8.0\t20.0\n", 2},
      {"# Records: 1\n\t46.5\t2.5\t1000\t300.0\t8.0\t20.0\t23.0\n", 2},
      {"# Records: 2\n" + good + good, 3},  // the zone twice
  };
  for (const auto& c : cases) {
    TableDamage damage;
    EXPECT_FALSE(ZonePeopleTable::parse(c.text, damage)) << c.text;
    EXPECT_EQ(damage.line, c.line) << c.text << damage.reason;
    EXPECT_FALSE(damage.reason.empty());
  }
}

TEST(PlaceTable, RefusesADamagedPlaceTable) {
  const ZonePeopleTable zones = zonesOf(kZones);
  const std::string good = "Lyon\t\t45.74846\t4.84671\tFR\t84\tEurope/Paris\t522969\n";
  const std::string longName(300, 'a');
  const struct {
    std::string text;
    std::size_t line;
  } cases[] = {
      {"# Records: 2\n" + good, 0},
      {good, 0},
      {"# Records: 1\nLyon\t\tnan\t4.8\tFR\t84\tEurope/Paris\t1\n", 2},
      {"# Records: 1\nLyon\t\t91\t4.8\tFR\t84\tEurope/Paris\t1\n", 2},
      {"# Records: 1\nLyon\t\t45x\t4.8\tFR\t84\tEurope/Paris\t1\n", 2},
      {"# Records: 1\nLyon\t\t45\t-180.5\tFR\t84\tEurope/Paris\t1\n", 2},
      {"# Records: 1\nLyon\t\t45\t4.8\tfr\t84\tEurope/Paris\t1\n", 2},
      {"# Records: 1\nLyon\t\t45\t4.8\tFR\t" + std::string(21, '1') + "\tEurope/Paris\t1\n", 2},
      {"# Records: 1\nLyon\t\t45\t4.8\tFR\t84\tAsia/Dubai\t1\n", 2},  // no people's line
      {"# Records: 1\nLyon\t\t45\t4.8\tFR\t84\t0\t1\n", 2},           // a zone by number
      {"# Records: 1\nLyon\t\t45\t4.8\tFR\t84\tEurope/Paris\n", 2},
      {"# Records: 1\nLyon\t\t45\t4.8\tFR\t84\tEurope/Paris\t1\textra\n", 2},
      {"# Records: 1\n" + longName + "\t\t45\t4.8\tFR\t84\tEurope/Paris\t1\n", 2},
  };
  for (const auto& c : cases) {
    TableDamage damage;
    EXPECT_FALSE(PlaceTable::parse(c.text, zones, damage)) << c.text;
    EXPECT_EQ(damage.line, c.line) << c.text << damage.reason;
    EXPECT_FALSE(damage.reason.empty());
  }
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
      // Canonically equivalent text alike: combining marks as composed
      // accents.
      {"Zu\xcc\x88rich", "zurich"},
      {"Sa\xcc\x83o Paulo", "sao paulo"},
      {"ZU\xcc\x88RICH", "zurich"},
      {"Йошкар-Ола", "Иошкар Ола"},
      {"И\xcc\x86ошкар-Ола", "Иошкар Ола"},
      {"\xff", ""},
  };
  for (const auto& [text, folded] : cases) {
    EXPECT_EQ(solvane::detail::foldedName(text), folded) << text;
  }
}

}  // namespace
