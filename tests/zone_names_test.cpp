// Zone names as systems carry them, resolved over the library's own tz
// tables (zone.tab, zone1970.tab, iso3166.tab, backward).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "solvane/Solvane.h"

namespace solvane {
namespace {

using Names = std::vector<std::string>;

struct NameCase {
  const char* name;
  std::optional<std::string> zone;     // the zone.tab name it stands for
  std::optional<std::string> country;  // that zone's zone.tab country
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << '"' << c.name << '"'; }

class ZoneNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ZoneNameTest, ResolvesToItsListedZone) {
  const NameCase& c = GetParam();
  EXPECT_EQ(canonicalTimeZoneName(c.name), c.zone);
  const std::optional<ZoneLocation> place = zoneLocation(c.name);
  ASSERT_EQ(place.has_value(), c.zone.has_value());
  if (place) {
    EXPECT_EQ(place->zoneName, *c.zone);
    EXPECT_EQ(place->countryCode, *c.country);
  }
  // The same through a zone made from the name, where the system's tz
  // database has one.
  if (const auto zone = NSTimeZone::timeZoneWithName(c.name)) {
    const std::optional<ZoneLocation> fromZone = zoneLocation(*zone);
    ASSERT_EQ(fromZone.has_value(), c.zone.has_value());
    if (fromZone) {
      EXPECT_EQ(fromZone->zoneName, *c.zone);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Listed, ZoneNameTest,
    ::testing::Values(NameCase{"Asia/Tokyo", "Asia/Tokyo", "JP"},
                      NameCase{"America/New_York", "America/New_York", "US"},
                      // Listed, though backward also links them elsewhere: listed wins.
                      NameCase{"Europe/Zagreb", "Europe/Zagreb", "HR"},
                      NameCase{"Atlantic/Reykjavik", "Atlantic/Reykjavik", "IS"},
                      NameCase{"Africa/Accra", "Africa/Accra", "GH"},
                      NameCase{"Arctic/Longyearbyen", "Arctic/Longyearbyen", "SJ"}));

INSTANTIATE_TEST_SUITE_P(
    OldNames, ZoneNameTest,
    ::testing::Values(NameCase{"US/Eastern", "America/New_York", "US"},
                      NameCase{"US/Pacific", "America/Los_Angeles", "US"},
                      NameCase{"Asia/Calcutta", "Asia/Kolkata", "IN"},
                      NameCase{"Europe/Kiev", "Europe/Kyiv", "UA"},
                      NameCase{"GB", "Europe/London", "GB"}, NameCase{"Japan", "Asia/Tokyo", "JP"},
                      NameCase{"America/Buenos_Aires", "America/Argentina/Buenos_Aires", "AR"},
                      NameCase{"Asia/Saigon", "Asia/Ho_Chi_Minh", "VN"},
                      NameCase{"Europe/Uzhgorod", "Europe/Kyiv", "UA"},
                      // Two links: Navajo #= America/Shiprock -> America/Denver.
                      NameCase{"Navajo", "America/Denver", "US"},
                      // #= Australia/Canberra, itself a link to Australia/Sydney.
                      NameCase{"Australia/ACT", "Australia/Sydney", "AU"}));

// Links whose plain target lies in another country than their "#=" target.
INSTANTIATE_TEST_SUITE_P(
    AcrossBorders, ZoneNameTest,
    ::testing::Values(NameCase{"Iceland", "Atlantic/Reykjavik", "IS"},        // not CI
                      NameCase{"America/Virgin", "America/St_Thomas", "VI"},  // not PR
                      NameCase{"Africa/Asmera", "Africa/Asmara", "ER"},       // not KE
                      NameCase{"Pacific/Truk", "Pacific/Chuuk", "FM"},        // not PG
                      NameCase{"Pacific/Ponape", "Pacific/Pohnpei", "FM"}));  // not SB

INSTANTIATE_TEST_SUITE_P(Unlisted, ZoneNameTest,
                         ::testing::Values(NameCase{"UTC", std::nullopt, std::nullopt},
                                           NameCase{"Etc/UTC", std::nullopt, std::nullopt},
                                           NameCase{"Etc/GMT+5", std::nullopt, std::nullopt},
                                           NameCase{"Factory", std::nullopt, std::nullopt},
                                           NameCase{"GMT", std::nullopt, std::nullopt},
                                           NameCase{"Zulu", std::nullopt, std::nullopt},
                                           NameCase{"Etc/Greenwich", std::nullopt, std::nullopt}));

// Linked to a city that shares the rule, but standing for no place.
INSTANTIATE_TEST_SUITE_P(OffsetRules, ZoneNameTest,
                         ::testing::Values(NameCase{"CET", std::nullopt, std::nullopt},
                                           NameCase{"CST6CDT", std::nullopt, std::nullopt},
                                           NameCase{"EET", std::nullopt, std::nullopt},
                                           NameCase{"EST", std::nullopt, std::nullopt},
                                           NameCase{"EST5EDT", std::nullopt, std::nullopt},
                                           NameCase{"HST", std::nullopt, std::nullopt},
                                           NameCase{"MET", std::nullopt, std::nullopt},
                                           NameCase{"MST", std::nullopt, std::nullopt},
                                           NameCase{"MST7MDT", std::nullopt, std::nullopt},
                                           NameCase{"PST8PDT", std::nullopt, std::nullopt},
                                           NameCase{"WET", std::nullopt, std::nullopt}));

// Texts that are not zone names, some of them pieces of the tables' lines.
INSTANTIATE_TEST_SUITE_P(
    NotNames, ZoneNameTest,
    ::testing::Values(NameCase{"", std::nullopt, std::nullopt},
                      NameCase{"us/eastern", std::nullopt, std::nullopt},
                      NameCase{"ASIA/TOKYO", std::nullopt, std::nullopt},
                      NameCase{"US/Eastern ", std::nullopt, std::nullopt},
                      NameCase{" Japan", std::nullopt, std::nullopt},
                      NameCase{"Asia/Tokyo\r", std::nullopt, std::nullopt},
                      NameCase{"Asia", std::nullopt, std::nullopt},
                      NameCase{"Link", std::nullopt, std::nullopt},
                      NameCase{"#= Atlantic/Reykjavik", std::nullopt, std::nullopt},
                      NameCase{"Iceland\t#= Atlantic/Reykjavik", std::nullopt, std::nullopt},
                      NameCase{"JP", std::nullopt, std::nullopt},
                      NameCase{"+353916+1394441", std::nullopt, std::nullopt},
                      NameCase{"../zone.tab", std::nullopt, std::nullopt},
                      NameCase{"Asia/Tokyo/", std::nullopt, std::nullopt},
                      NameCase{"Japan\xff", std::nullopt, std::nullopt}));

TEST(ZoneLocationTest, CarriesTheZoneTabLineAndItsZone1970Countries) {
  const std::optional<ZoneLocation> eastern = zoneLocation("US/Eastern");
  ASSERT_TRUE(eastern);
  EXPECT_EQ(eastern->countryCodes, Names{"US"});
  EXPECT_EQ(eastern->comment, "Eastern (most areas)");
  EXPECT_EQ(zoneISO6709("US/Eastern"), "+404251-0740023");
  EXPECT_DOUBLE_EQ(eastern->coordinate.latitude, 40.0 + 42.0 / 60 + 51.0 / 3600);
  EXPECT_DOUBLE_EQ(eastern->coordinate.longitude, -(74.0 + 0.0 / 60 + 23.0 / 3600));

  // zone1970.tab: "CH,DE,LI +4723+00832 Europe/Zurich Büsingen"; zone.tab's
  // line has no comment.
  const std::optional<ZoneLocation> zurich = zoneLocation("Europe/Zurich");
  ASSERT_TRUE(zurich);
  EXPECT_EQ(zurich->countryCode, "CH");
  EXPECT_EQ(zurich->countryCodes, (Names{"CH", "DE", "LI"}));
  EXPECT_EQ(zurich->comment, "");

  const std::optional<ZoneLocation> abidjan = zoneLocation("Africa/Abidjan");
  ASSERT_TRUE(abidjan);
  EXPECT_EQ(abidjan->countryCodes,
            (Names{"CI", "BF", "GH", "GM", "GN", "IS", "ML", "MR", "SH", "SL", "SN", "TG"}));

  // Zones that zone1970.tab leaves to another zone's line: their own code.
  for (const auto& [name, code] : std::map<std::string, std::string>{
           {"Europe/Busingen", "DE"}, {"Europe/Vaduz", "LI"}, {"Iceland", "IS"}}) {
    const std::optional<ZoneLocation> place = zoneLocation(name);
    ASSERT_TRUE(place) << name;
    EXPECT_EQ(place->countryCodes, Names{code}) << name;
  }
  const std::optional<ZoneLocation> busingen = zoneLocation("Europe/Busingen");
  EXPECT_EQ(busingen->comment, "Busingen");
}

// The coordinate is approximateLocation's, bit for bit, for every listed
// zone reached by a name, and the ISO 6709 text that of its zone.tab line.
TEST(ZoneLocationTest, CoordinateIsApproximateLocations) {
  for (const char* name : {"US/Eastern", "Japan", "Iceland", "Europe/Kiev", "Asia/Calcutta",
                           "America/Buenos_Aires", "Arctic/Longyearbyen"}) {
    const std::optional<ZoneLocation> place = zoneLocation(name);
    ASSERT_TRUE(place) << name;
    const auto zone = NSTimeZone::timeZoneWithName(place->zoneName);
    ASSERT_TRUE(zone) << place->zoneName;
    const auto location = approximateLocation(*zone);
    ASSERT_TRUE(location) << place->zoneName;
    EXPECT_EQ(place->coordinate.latitude, location->coordinate().latitude) << name;
    EXPECT_EQ(place->coordinate.longitude, location->coordinate().longitude) << name;
    const std::optional<QVZoneRecord> record = QV_timeZoneDictForTimeZoneName(place->zoneName);
    ASSERT_TRUE(record) << place->zoneName;
    EXPECT_EQ(zoneISO6709(name), record->coordinates) << name;
  }
}

TEST(CountryTest, NamesFromIso3166Tab) {
  EXPECT_EQ(countryName("JP"), "Japan");
  EXPECT_EQ(countryName("US"), "United States");
  EXPECT_EQ(countryName("CI"), "C\u00f4te d\u2019Ivoire");
  EXPECT_EQ(countryName("BV"), "Bouvet Island");
  for (const char* code : {"", "jp", "JPN", "J", "XX", "Japan", "JP\t", "JP "}) {
    EXPECT_EQ(countryName(code), std::nullopt) << '"' << code << '"';
  }
}

TEST(CountryTest, ZonesOfACountryInFileOrder) {
  EXPECT_EQ(timeZonesForCountry("JP"), Names{"Asia/Tokyo"});
  EXPECT_EQ(timeZonesForCountry("DE"), (Names{"Europe/Berlin", "Europe/Busingen"}));
  // zone.tab's lines only: Europe/Zurich's zone1970.tab line covers LI too.
  EXPECT_EQ(timeZonesForCountry("LI"), Names{"Europe/Vaduz"});
  EXPECT_EQ(timeZonesForCountry("US"), (Names{"America/New_York",
                                              "America/Detroit",
                                              "America/Kentucky/Louisville",
                                              "America/Kentucky/Monticello",
                                              "America/Indiana/Indianapolis",
                                              "America/Indiana/Vincennes",
                                              "America/Indiana/Winamac",
                                              "America/Indiana/Marengo",
                                              "America/Indiana/Petersburg",
                                              "America/Indiana/Vevay",
                                              "America/Chicago",
                                              "America/Indiana/Tell_City",
                                              "America/Indiana/Knox",
                                              "America/Menominee",
                                              "America/North_Dakota/Center",
                                              "America/North_Dakota/New_Salem",
                                              "America/North_Dakota/Beulah",
                                              "America/Denver",
                                              "America/Boise",
                                              "America/Phoenix",
                                              "America/Los_Angeles",
                                              "America/Anchorage",
                                              "America/Juneau",
                                              "America/Sitka",
                                              "America/Metlakatla",
                                              "America/Yakutat",
                                              "America/Nome",
                                              "America/Adak",
                                              "Pacific/Honolulu"}));
  // Bouvet Island has a country code and no zone.
  for (const char* code : {"BV", "XX", "", "jp", "JP "}) {
    EXPECT_EQ(timeZonesForCountry(code), Names{}) << '"' << code << '"';
  }
}

// The library's resource files, read here on their own.
std::string resourceText(const char* name) {
  std::ifstream in(std::string(SOLVANE_TEST_TZDATA_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// zone.tab's country of each listed zone.
std::map<std::string, std::string> listedZones() {
  std::map<std::string, std::string> zones;
  std::istringstream in(resourceText("zone.tab"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string country, coordinates, zone;
    std::getline(fields, country, '\t');
    std::getline(fields, coordinates, '\t');
    std::getline(fields, zone, '\t');
    zones[zone] = country;
  }
  return zones;
}

struct Link {
  std::string target;  // the "#=" target where the line has one
  std::string plainTarget;
};

// backward's links, as its own comments describe them.
std::map<std::string, Link> backwardLinks() {
  std::map<std::string, Link> links;
  std::istringstream in(resourceText("backward"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string keyword, target, name, marker, preferred;
    if (!(words >> keyword >> target >> name) || keyword != "Link") continue;
    words >> marker >> preferred;
    links[name] = {marker == "#=" ? preferred : target, target};
  }
  return links;
}

// Every name of backward whose chain of links, "#=" targets followed, reaches
// a listed zone gets that zone and its country; every other gets nothing.
// The exact-name queries still answer only for listed names.
TEST(BackwardTest, EveryLinkGetsTheCountryOfItsChainsListedZone) {
  const std::map<std::string, std::string> zones = listedZones();
  const std::map<std::string, Link> links = backwardLinks();
  ASSERT_FALSE(zones.empty());
  ASSERT_FALSE(links.empty());
  const std::set<std::string> rules = {"CET", "CST6CDT", "EET",     "EST",     "EST5EDT", "HST",
                                       "MET", "MST",     "MST7MDT", "PST8PDT", "WET"};
  for (const auto& [name, link] : links) {
    std::optional<std::string> expected;
    std::string current = name;
    for (int step = 0; step <= 8; ++step) {
      if (zones.count(current)) {
        expected = current;
        break;
      }
      if (rules.count(current)) break;
      const auto next = links.find(current);
      if (next == links.end()) break;
      current = next->second.target;
    }
    EXPECT_EQ(canonicalTimeZoneName(name), expected) << name;
    const std::optional<ZoneLocation> place = zoneLocation(name);
    ASSERT_EQ(place.has_value(), expected.has_value()) << name;
    if (place) {
      EXPECT_EQ(place->countryCode, zones.at(*expected)) << name;
    }

    const bool listed = zones.count(name) != 0;
    const std::optional<QVZoneRecord> record = QV_timeZoneDictForTimeZoneName(name);
    ASSERT_EQ(record.has_value(), listed) << name;
    if (const auto zone = NSTimeZone::timeZoneWithName(name)) {
      EXPECT_EQ(ISO3166CountryCode(*zone),
                listed ? std::optional<std::string>(zones.at(name)) : std::nullopt)
          << name;
      EXPECT_EQ(approximateLocation(*zone) != nullptr, listed) << name;
    }
  }
  // The chains that the plain targets would get wrong are among them.
  for (const char* name : {"Iceland", "America/Virgin", "Pacific/Truk"}) {
    const Link& link = links.at(name);
    EXPECT_NE(zones.at(link.plainTarget), zoneLocation(name)->countryCode) << name;
  }
}

// Every listed zone is itself, with its own zone.tab country, through both
// the new and the exact-name queries.
TEST(BackwardTest, EveryListedZoneIsItself) {
  for (const auto& [zoneName, country] : listedZones()) {
    EXPECT_EQ(canonicalTimeZoneName(zoneName), zoneName);
    const std::optional<ZoneLocation> place = zoneLocation(zoneName);
    ASSERT_TRUE(place) << zoneName;
    EXPECT_EQ(place->countryCode, country);
    EXPECT_FALSE(std::isnan(place->coordinate.latitude)) << zoneName;
    EXPECT_EQ(QV_timeZoneDictForTimeZoneName(zoneName)->countryCode, country);
    EXPECT_FALSE(timeZonesForCountry(country).empty()) << country;
    EXPECT_TRUE(countryName(country)) << country;
  }
}

// The tab-separated fields of each line of a resource table, comments left
// out.
std::vector<Names> tableRows(const char* name) {
  std::vector<Names> rows;
  std::istringstream in(resourceText(name));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    Names fields;
    std::istringstream row(line);
    for (std::string field; std::getline(row, field, '\t');) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

// Without the preload each zone's answer is found from its own lines of
// zone.tab and zone1970.tab, and a country's name from its line of
// iso3166.tab: every one as the tables read here give it.
TEST(ZoneLocationTest, EveryZoneAndCountryFromItsOwnLines) {
  std::map<std::string, Names> countries;
  for (const Names& row : tableRows("zone1970.tab")) {
    Names codes;
    std::istringstream list(row.at(0));
    for (std::string code; std::getline(list, code, ',');) codes.push_back(code);
    countries[row.at(2)] = codes;
  }
  std::size_t zones = 0;
  for (const Names& row : tableRows("zone.tab")) {
    const std::string& name = row.at(2);
    const std::optional<ZoneLocation> place = zoneLocation(name);
    ASSERT_TRUE(place) << name;
    EXPECT_EQ(place->zoneName, name);
    EXPECT_EQ(place->countryCode, row.at(0)) << name;
    EXPECT_EQ(place->countryCodes, countries.count(name) ? countries[name] : Names{row.at(0)})
        << name;
    EXPECT_EQ(place->comment, row.size() > 3 ? row[3] : "") << name;
    EXPECT_EQ(zoneISO6709(name), row.at(1)) << name;
    ++zones;
  }
  EXPECT_GT(zones, 400u);
  std::size_t names = 0;
  for (const Names& row : tableRows("iso3166.tab")) {
    EXPECT_EQ(countryName(row.at(0)), row.at(1)) << row.at(0);
    ++names;
  }
  EXPECT_GT(names, 240u);
}

// zone.tab's fields alone, zoneCountryCode first: every zone's code, name
// and ISO 6709 text from its own line, and the links' from their targets'.
TEST(ZoneCountryCodeTest, ZoneTabsCodeForEveryZoneAndLink) {
  std::size_t zones = 0;
  for (const Names& row : tableRows("zone.tab")) {
    const std::string& name = row.at(2);
    EXPECT_EQ(zoneCountryCode(name), row.at(0)) << name;
    EXPECT_EQ(canonicalTimeZoneName(name), name);
    EXPECT_EQ(zoneISO6709(name), row.at(1)) << name;
    ++zones;
  }
  EXPECT_GT(zones, 400u);
  const std::map<std::string, std::optional<std::string>> cases = {
      {"US/Eastern", "US"},         {"Iceland", "IS"},  // the "#=" target, not Africa/Abidjan's CI
      {"Asia/Calcutta", "IN"},      {"Navajo", "US"},      {"GB", "GB"},
      {"Europe/Zagreb", "HR"},  // listed: never followed to Europe/Belgrade
      {"CET", std::nullopt},        {"UTC", std::nullopt}, {"Etc/GMT+5", std::nullopt},
      {"us/eastern", std::nullopt}, {"", std::nullopt},    {"Asia/Tokyo\t", std::nullopt}};
  for (const auto& [name, code] : cases) {
    EXPECT_EQ(zoneCountryCode(name), code) << '"' << name << '"';
    const std::optional<ZoneLocation> place = zoneLocation(name);
    EXPECT_EQ(place ? std::optional(place->countryCode) : std::nullopt, code) << name;
  }
}

TEST(ZoneNamesConcurrencyTest, ManyThreadsWhileOnePreloads) {
  const Names names = {"US/Eastern", "Iceland", "Europe/Zurich", "UTC", "CET", "Japan"};
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        if (t == 0 && i == 50) preloadTimeZoneLocationTable();
        const std::string& name = names[static_cast<std::size_t>(i + t) % names.size()];
        const std::optional<ZoneLocation> place = zoneLocation(name);
        const std::optional<std::string> canonical = canonicalTimeZoneName(name);
        if (place.has_value() != canonical.has_value() || (place && place->zoneName != *canonical))
          ++wrong[static_cast<std::size_t>(t)];
        if (countryName("JP") != "Japan") ++wrong[static_cast<std::size_t>(t)];
        if (timeZonesForCountry("DE").size() != 2) ++wrong[static_cast<std::size_t>(t)];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

}  // namespace
}  // namespace solvane
