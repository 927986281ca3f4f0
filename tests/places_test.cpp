// Places by name, the nearest place and each zone's people, over the
// library's own places.bin and zone-people.tab (GeoNames' data).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "solvane/NSTimeZone+QVCLLocation.h"
#include "solvane/NSTimeZone.h"
#include "solvane/Places.h"
#include "solvane/solvane_c.h"

namespace {

using solvane::CLLocationCoordinate2D;

struct NameCase {
  const char* text;
  const char* name;     // the first place found
  const char* country;  // its country
  const char* zone;     // its zone
};

// Case, accents and blanks folded; exact names before the names a text
// begins; the most populous first; "NAME, CC" keeps one country.
TEST(FindPlaces, MatchesNamesAsPeopleTypeThem) {
  const NameCase cases[] = {
      {"zurich", "Zürich", "CH", "Europe/Zurich"},
      {"ZÜRICH", "Zürich", "CH", "Europe/Zurich"},
      {"Urumqi", "Ürümqi", "CN", "Asia/Urumqi"},
      {"Sao Paulo", "São Paulo", "BR", "America/Sao_Paulo"},
      {"  sao   PAULO ", "São Paulo", "BR", "America/Sao_Paulo"},
      {"Perth", "Perth", "AU", "Australia/Perth"},
      {"Perth, GB", "Perth", "GB", "Europe/London"},
      {"perth,gb", "Perth", "GB", "Europe/London"},
      {"York", "York", "GB", "Europe/London"},
      {"York, US", "York", "US", "America/New_York"},
      {"Lyon", "Lyon", "FR", "Europe/Paris"},
      // An exact name (San, Mali, 25 000 people) before the far larger
      // places whose names begin with it (San Antonio, San Diego ...).
      {"San", "San", "ML", "Africa/Bamako"},
      {"Mosco", "Moscow", "RU", "Europe/Moscow"},
      {"Winston Salem", "Winston-Salem", "US", "America/New_York"},
      // Accents typed as combining marks (NFD), as composed ones.
      {"Zu\xcc\x88rich", "Zürich", "CH", "Europe/Zurich"},
      {"Sa\xcc\x83o Paulo", "São Paulo", "BR", "America/Sao_Paulo"},
      {"U\xcc\x88ru\xcc\x88mqi", "Ürümqi", "CN", "Asia/Urumqi"},
      // A name with a comma, whose tail is no country with such a place.
      {"New Century, KS", "New Century, KS", "US", "America/Chicago"},
      {"Basford, Stoke-on-Trent", "Basford, Stoke-on-Trent", "GB", "Europe/London"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<solvane::Place> places = solvane::findPlaces(c.text, 5);
    ASSERT_FALSE(places.empty());
    EXPECT_EQ(places.front().name, c.name);
    EXPECT_EQ(places.front().countryCode, c.country);
    EXPECT_EQ(places.front().zoneName, c.zone);
  }
}

TEST(FindPlaces, OrdersExactNamesThenPrefixesEachByPopulation) {
  const std::vector<solvane::Place> places = solvane::findPlaces("paris", 50);
  ASSERT_GE(places.size(), 10u);
  std::size_t exact = 0;
  while (exact < places.size() && places[exact].name == "Paris") ++exact;
  ASSERT_GT(exact, 5u);
  for (std::size_t i = 1; i < places.size(); ++i) {
    if (i == exact) continue;  // the first that only begins with "paris"
    EXPECT_GE(places[i - 1].population, places[i].population) << places[i].name;
  }
  for (std::size_t i = exact; i < places.size(); ++i) EXPECT_NE(places[i].name, "Paris");
  EXPECT_EQ(places.front().countryCode, "FR");
  EXPECT_EQ(places.front().divisionCode, "11");
  EXPECT_NEAR(places.front().coordinate.latitude, 48.85341, 1e-9);
  EXPECT_NEAR(places.front().coordinate.longitude, 2.3488, 1e-9);
  EXPECT_GT(places.front().population, 2000000u);
  EXPECT_EQ(solvane::findPlaces("paris", 3).size(), 3u);
  EXPECT_EQ(solvane::findPlaces("paris, FR", 50).front().name, "Paris");
  for (const solvane::Place& place : solvane::findPlaces("paris, US", 50)) {
    EXPECT_EQ(place.countryCode, "US");
  }
}

TEST(FindPlaces, BadTextFindsNothing) {
  const std::string huge(100000, 'a');
  const std::string nul("Par\0is", 6);
  const char* texts[] = {"", " ", "\t\t", "-", ",", ", GB", "\xff\xfe", "Z\xc3rich", "qqqqqqqqqq"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(solvane::findPlaces(text, 10).empty());
  }
  EXPECT_TRUE(solvane::findPlaces(huge, 10).empty());
  EXPECT_TRUE(solvane::findPlaces(nul, 10).empty());
  EXPECT_TRUE(solvane::findPlaces("Paris", 0).empty());
  // A comma and something other than a country code is part of the name.
  EXPECT_TRUE(solvane::findPlaces("Paris, France", 10).empty());
}

// A city's sections (Lyon 03, PPLX) are their city's: neither a place of
// their own nor its people a second time.
TEST(Places, CitySectionsAreTheirCity) {
  const std::vector<solvane::Place> lyon = solvane::findPlaces("Lyon", 20);
  ASSERT_FALSE(lyon.empty());
  std::size_t lyons = 0;
  for (const solvane::Place& place : lyon) {
    EXPECT_FALSE(place.name.starts_with("Lyon 0")) << place.name;
    if (place.name == "Lyon") ++lyons;
  }
  EXPECT_EQ(lyons, 1u);
  for (const char* section : {"Lyon 03", "Lyon 08"}) {
    EXPECT_TRUE(solvane::findPlaces(section, 3).empty()) << section;
  }
  const auto near = solvane::nearestPlace({45.76, 4.84});
  ASSERT_TRUE(near);
  EXPECT_EQ(near->name, "Lyon");
  // GeoNames' Perth and its suburbs: 2.9 M people, not the 4.9 M of the
  // sections counted beside the city.
  const auto perth = solvane::zonePeople("Australia/Perth");
  ASSERT_TRUE(perth);
  EXPECT_GT(perth->population, 2'500'000u);
  EXPECT_LT(perth->population, 3'300'000u);
}

// "NAME, CC" with a country that has no such name searches the whole text;
// a real country with such a place keeps to it.
TEST(FindPlaces, ACommaAndNoCountryIsPartOfTheName) {
  EXPECT_TRUE(solvane::findPlaces("Paris, ZZ", 5).empty());
  EXPECT_TRUE(solvane::findPlaces("Xyzzy, KS", 5).empty());
  for (const solvane::Place& place : solvane::findPlaces("Perth, GB", 10)) {
    EXPECT_EQ(place.countryCode, "GB");
  }
  EXPECT_EQ(solvane::findPlaces("new century, ks", 1).at(0).countryCode, "US");
}

struct NearCase {
  CLLocationCoordinate2D at;
  const char* name;  // nullptr: any place of the country
  const char* country;
};

TEST(NearestPlace, FindsTheNearestByGreatCircle) {
  const NearCase cases[] = {
      {{48.8566, 2.3522}, "Paris", "FR"},
      {{48.8566, 2.3522 + 360.0}, "Paris", "FR"},
      {{48.8566, 2.3522 - 720.0}, "Paris", "FR"},
      {{-18.1368, 178.4253}, "Suva", "FJ"},
      // Fiji's Taveuni across the antimeridian, not a place on the map's
      // other edge.
      {{-16.8, -179.99}, nullptr, "FJ"},
      {{78.2232, 15.6267}, "Longyearbyen", "SJ"},
      // Amid Lyon's sections, which the data folds into the city.
      {{45.76, 4.84}, "Lyon", "FR"},
  };
  for (const NearCase& c : cases) {
    SCOPED_TRACE(c.at.longitude);
    const auto place = solvane::nearestPlace(c.at);
    ASSERT_TRUE(place);
    if (c.name) {
      EXPECT_EQ(place->name, c.name);
    }
    EXPECT_EQ(place->countryCode, c.country);
  }
  // The North Pole has a nearest place too.
  EXPECT_TRUE(solvane::nearestPlace({90.0, 0.0}));
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  for (const CLLocationCoordinate2D bad : {CLLocationCoordinate2D{kNaN, 0.0},
                                           {0.0, kNaN},
                                           {0.0, kInfinity},
                                           {90.5, 0.0},
                                           {-91.0, 0.0}}) {
    EXPECT_FALSE(solvane::nearestPlace(bad));
  }
}

// nearestPlaces: nearestPlace's answer first, then ever farther ones.
TEST(NearestPlaces, TheNearestFirstAsNearestPlaceHasIt) {
  const CLLocationCoordinate2D lyon{45.76, 4.84};
  const auto nearest = solvane::nearestPlace(lyon);
  const auto places = solvane::nearestPlaces(lyon, 5);
  ASSERT_TRUE(nearest);
  ASSERT_EQ(places.size(), 5u);
  EXPECT_EQ(places.front().name, nearest->name);
  EXPECT_TRUE(solvane::nearestPlaces(lyon, 0).empty());
  EXPECT_TRUE(solvane::nearestPlaces({91, 0}, 3).empty());
  solvane_place out[3];
  std::size_t count = 9;
  EXPECT_EQ(solvane_nearest_places(45.76, 4.84, out, 3, &count), SOLVANE_OK);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(std::string(out[0].name), nearest->name);
  EXPECT_EQ(solvane_nearest_places(45.76, 4.84, nullptr, 3, &count), SOLVANE_INVALID_ARGUMENT);
  EXPECT_EQ(count, 0u);
}

TEST(ZonePeople, GivesEachZonesPeopleAndTheirError) {
  const auto china = solvane::zonePeople("Asia/Shanghai");
  ASSERT_TRUE(china);
  // Inland China, far from Shanghai's coast.
  EXPECT_GT(china->point.latitude, 25.0);
  EXPECT_LT(china->point.latitude, 38.0);
  EXPECT_GT(china->point.longitude, 105.0);
  EXPECT_LT(china->point.longitude, 118.0);
  EXPECT_GT(china->population, 600000000u);
  EXPECT_GT(china->radiusKmP90, 500.0);
  EXPECT_LT(china->sunErrorMinutesP50, china->sunErrorMinutesP90);
  EXPECT_LT(china->sunErrorMinutesP90, china->zoneTabSunErrorMinutesP90);

  // Links and old names are their zone's people.
  for (const auto& [name, zone] : {std::pair{"Asia/Calcutta", "Asia/Kolkata"},
                                   {"US/Eastern", "America/New_York"},
                                   {"Europe/Kiev", "Europe/Kyiv"}}) {
    SCOPED_TRACE(name);
    const auto viaLink = solvane::zonePeople(name);
    const auto direct = solvane::zonePeople(zone);
    ASSERT_TRUE(viaLink && direct);
    EXPECT_EQ(viaLink->population, direct->population);
    EXPECT_EQ(viaLink->point.latitude, direct->point.latitude);
  }
  // zone.tab's point stays what approximateLocation gives.
  const auto kolkataZone = solvane::NSTimeZone::timeZoneWithName("Asia/Kolkata");
  ASSERT_TRUE(kolkataZone);
  const auto kolkata = solvane::approximateLocation(*kolkataZone);
  ASSERT_TRUE(kolkata);
  EXPECT_NEAR(kolkata->coordinate().latitude, 22.5333, 1e-3);

  for (const char* none : {"UTC", "Etc/GMT+5", "CET", "Nowhere/Else", "", "asia/shanghai",
                           "Antarctica/Troll", "\xff"}) {
    SCOPED_TRACE(none);
    EXPECT_FALSE(solvane::zonePeople(none));
  }
}

// Threads that all make the first call read the tables at once; each gets
// the answers of one table, published once.
TEST(Places, FirstCallsFromManyThreadsAgree) {
  constexpr int kThreads = 8;
  std::vector<std::string> names(kThreads), nearest(kThreads);
  std::vector<std::uint64_t> people(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      const auto found = solvane::findPlaces(i % 2 ? "Lyon" : "lyon", 1);
      names[static_cast<std::size_t>(i)] = found.empty() ? "" : found.front().name;
      const auto place = solvane::nearestPlace({45.76, 4.84});
      nearest[static_cast<std::size_t>(i)] = place ? place->name : "";
      const auto zone = solvane::zonePeople("Europe/Paris");
      people[static_cast<std::size_t>(i)] = zone ? zone->population : 0;
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(names[static_cast<std::size_t>(i)], "Lyon");
    EXPECT_EQ(nearest[static_cast<std::size_t>(i)], nearest[0]);
    EXPECT_EQ(people[static_cast<std::size_t>(i)], people[0]);
  }
  EXPECT_GT(people[0], 0u);
}

}  // namespace
