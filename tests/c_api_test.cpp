// The C interface's buffers, in this process so that the sanitizer builds
// watch every byte it writes: each text is copied into heap blocks of exactly
// the size given, around the size it needs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "solvane/NSTimeZone.h"
#include "solvane/Places.h"
#include "solvane/solvane_c.h"

namespace {

using TextQuery = std::function<solvane_status(char* buffer, size_t size)>;

// `query` into blocks of size - 2 .. size + 1, where `text` with its NUL
// takes `size` bytes.
void expectExactBuffers(const TextQuery& query, const std::string& text) {
  const std::size_t needed = text.size() + 1;
  for (std::size_t size = needed > 2 ? needed - 2 : 1; size <= needed + 1; ++size) {
    SCOPED_TRACE(size);
    auto buffer = std::make_unique<char[]>(size);
    std::memset(buffer.get(), 'x', size);
    if (size >= needed) {
      EXPECT_EQ(query(buffer.get(), size), SOLVANE_OK);
      EXPECT_EQ(std::string(buffer.get()), text);
    } else {
      EXPECT_EQ(query(buffer.get(), size), SOLVANE_BUFFER_TOO_SMALL);
      EXPECT_EQ(buffer[0], '\0');
    }
  }
}

TEST(CInterfaceTest, SystemZoneNameFillsExactlyTheBufferGiven) {
  const std::string name = solvane::NSTimeZone::systemTimeZone()->name();
  expectExactBuffers(solvane_system_zone_name, name);
  char untouched = 'x';
  EXPECT_EQ(solvane_system_zone_name(&untouched, 0), SOLVANE_BUFFER_TOO_SMALL);
  EXPECT_EQ(untouched, 'x');
  EXPECT_EQ(solvane_system_zone_name(nullptr, 64), SOLVANE_INVALID_ARGUMENT);
  int ignored = -1;
  EXPECT_EQ(solvane_system_zone_ignored_tz(&ignored), SOLVANE_OK);
  EXPECT_EQ(ignored, solvane::NSTimeZone::systemTimeZoneIgnoredTZ() ? 1 : 0);
  EXPECT_EQ(solvane_system_zone_ignored_tz(nullptr), SOLVANE_INVALID_ARGUMENT);
}

TEST(CInterfaceTest, CountryNameFillsExactlyTheBufferGiven) {
  // Sizes count bytes of UTF-8: "Côte d’Ivoire" takes 16 with its NUL.
  const std::pair<const char*, std::string> countries[] = {
      {"JP", "Japan"}, {"CI", "C\xc3\xb4te d\xe2\x80\x99Ivoire"}};
  for (const auto& [code, name] : countries) {
    SCOPED_TRACE(code);
    expectExactBuffers(
        [code = code](char* buffer, size_t size) {
          return solvane_country_name(code, buffer, size);
        },
        name);
  }
  char one = 'x';
  EXPECT_EQ(solvane_country_name("ZZ", &one, 1), SOLVANE_NOT_FOUND);
  EXPECT_EQ(one, '\0');
}

TEST(CInterfaceTest, ZoneLocationFieldsHoldTheirTerminators) {
  // The longest zone.tab name, 30 bytes.
  solvane_zone_location location;
  std::memset(&location, 'x', sizeof location);
  ASSERT_EQ(solvane_zone_location_for_name("America/Argentina/Buenos_Aires", &location),
            SOLVANE_OK);
  EXPECT_STREQ(location.zone_name, "America/Argentina/Buenos_Aires");
  EXPECT_STREQ(location.country_code, "AR");
  // The struct keeps 1.0.0's layout, which programs built against it rely on.
  static_assert(sizeof(solvane_zone_location) == 64 + 3 + 5 + 2 * sizeof(double));
  // ISO 6709 to the second, the longest form, 15 bytes, and to the minute.
  char text[16];
  std::memset(text, 'x', sizeof text);
  ASSERT_EQ(solvane_zone_iso6709("Asia/Tokyo", text, sizeof text), SOLVANE_OK);
  EXPECT_STREQ(text, "+353916+1394441");
  ASSERT_EQ(solvane_zone_iso6709("America/Argentina/Buenos_Aires", text, sizeof text), SOLVANE_OK);
  EXPECT_STREQ(text, "-3436-05827");
  const std::string longName(5000, 'A');
  EXPECT_EQ(solvane_zone_location_for_name(longName.c_str(), &location), SOLVANE_UNKNOWN_ZONE);
  EXPECT_STREQ(location.zone_name, "");
  EXPECT_EQ(solvane_zone_iso6709(longName.c_str(), text, sizeof text), SOLVANE_UNKNOWN_ZONE);
  EXPECT_STREQ(text, "");
  EXPECT_TRUE(std::isnan(location.latitude));
}

// Each failure has its own status, the same in every function that meets it.
struct StatusCase {
  const char* what;
  std::function<solvane_status()> call;
  solvane_status expected;
};

// 2026-06-21 00:00:00 UTC; 1799-12-31 23:59:59 UTC; 2201-01-01 00:00:00 UTC.
constexpr double kJune = 1782000000.0;
constexpr double kBefore1800 = -5364662401.0;
constexpr double kEnd = 7289654400.0;
constexpr double kTokyoLatitude = 35.6544, kTokyoLongitude = 139.7447;

solvane_status sunTimes(int year, int month, int day, const char* zone,
                        double latitude = kTokyoLatitude) {
  solvane_sun_times times;
  return solvane_sun_times_for_day(latitude, kTokyoLongitude, year, month, day, zone,
                                   SOLVANE_SUNRISE_ELEVATION, &times);
}

solvane_status sunCrossings(int year, int month, int day, const char* zone,
                            double latitude = kTokyoLatitude) {
  solvane_sun_crossing crossings[SOLVANE_MAX_SUN_CROSSINGS_IN_A_DAY];
  size_t count = 0;
  return solvane_sun_crossings_for_day(latitude, kTokyoLongitude, year, month, day, zone,
                                       SOLVANE_SUNRISE_ELEVATION, crossings,
                                       SOLVANE_MAX_SUN_CROSSINGS_IN_A_DAY, &count);
}

solvane_status moonTimes(int year, int month, int day, const char* zone,
                         double latitude = kTokyoLatitude) {
  solvane_moon_times times;
  return solvane_moon_times_for_day(latitude, kTokyoLongitude, year, month, day, zone, &times);
}

solvane_status zoneLocation(const char* name) {
  solvane_zone_location location;
  return solvane_zone_location_for_name(name, &location);
}

solvane_status sunPosition(double latitude, double when) {
  double elevation, azimuth;
  return solvane_sun_position(latitude, 0.0, when, &elevation, &azimuth);
}

solvane_status sunPhase(double latitude, double when) {
  solvane_sun_phase phase;
  return solvane_sun_phase_at(latitude, 0.0, when, &phase);
}

solvane_status nextSunCrossing(double latitude, double when, double elevation = 0.0) {
  double at;
  return solvane_next_sun_crossing(latitude, 0.0, when, elevation, SOLVANE_SUN_EITHER, &at,
                                   nullptr);
}

solvane_status previousSunCrossing(double latitude, double when) {
  double at;
  return solvane_previous_sun_crossing(latitude, 0.0, when, 0.0, SOLVANE_SUN_EITHER, &at, nullptr);
}

solvane_status moonPosition(double latitude, double when) {
  solvane_moon_place place;
  return solvane_moon_position(latitude, 0.0, when, &place);
}

solvane_status moonLight(double when) {
  solvane_moon_light light;
  return solvane_moon_illumination(when, &light);
}

solvane_status nextQuarter(double when, int quarter = SOLVANE_MOON_QUARTER_ANY) {
  double at;
  return solvane_next_moon_quarter(when, quarter, &at, nullptr);
}

solvane_status previousQuarter(double when) {
  double at;
  return solvane_previous_moon_quarter(when, SOLVANE_MOON_QUARTER_ANY, &at, nullptr);
}

solvane_status nextMoonCrossing(double latitude, double when) {
  double at;
  return solvane_next_moon_crossing(latitude, 0.0, when, SOLVANE_SUN_EITHER, &at, nullptr);
}

solvane_status previousMoonCrossing(double latitude, double when) {
  double at;
  return solvane_previous_moon_crossing(latitude, 0.0, when, SOLVANE_SUN_EITHER, &at, nullptr);
}

solvane_status seasons(int year) {
  solvane_season_times times;
  return solvane_seasons(year, &times);
}

void expectSamePlace(const solvane_place& c, const solvane::Place& cpp) {
  EXPECT_EQ(std::string(c.name), cpp.name);
  EXPECT_EQ(std::string(c.country_code), cpp.countryCode);
  EXPECT_EQ(std::string(c.division_code), cpp.divisionCode);
  EXPECT_EQ(c.latitude, cpp.coordinate.latitude);
  EXPECT_EQ(c.longitude, cpp.coordinate.longitude);
  EXPECT_EQ(std::string(c.zone_name), cpp.zoneName);
  EXPECT_EQ(c.population, cpp.population);
}

// The place functions answer as the C++ ones, field for field.
TEST(CInterfaceTest, PlacesAnswerAsTheirCppFunctions) {
  solvane_zone_people_figures people;
  ASSERT_EQ(solvane_zone_people("Asia/Calcutta", &people), SOLVANE_OK);
  const auto expected = solvane::zonePeople("Asia/Kolkata");
  ASSERT_TRUE(expected);
  EXPECT_EQ(people.latitude, expected->point.latitude);
  EXPECT_EQ(people.longitude, expected->point.longitude);
  EXPECT_EQ(people.population, expected->population);
  EXPECT_EQ(people.radius_km_p90, expected->radiusKmP90);
  EXPECT_EQ(people.sun_error_minutes_p50, expected->sunErrorMinutesP50);
  EXPECT_EQ(people.sun_error_minutes_p90, expected->sunErrorMinutesP90);
  EXPECT_EQ(people.zone_tab_sun_error_minutes_p90, expected->zoneTabSunErrorMinutesP90);
  EXPECT_EQ(solvane_zone_people("UTC", &people), SOLVANE_NOT_FOUND);
  EXPECT_TRUE(std::isnan(people.latitude));
  EXPECT_EQ(people.population, 0u);
  EXPECT_EQ(solvane_zone_people("Not/AZone", &people), SOLVANE_UNKNOWN_ZONE);
  EXPECT_EQ(solvane_zone_people(nullptr, &people), SOLVANE_INVALID_ARGUMENT);
  EXPECT_EQ(solvane_zone_people("Asia/Tokyo", nullptr), SOLVANE_INVALID_ARGUMENT);

  for (const auto& [text, capacity] : {std::pair{"Perth", std::size_t{3}},
                                       {"perth, gb", 3},
                                       {"sao paulo", 1},
                                       {"paris", 40},
                                       {"", 3},
                                       {"\xff", 3}}) {
    SCOPED_TRACE(text);
    std::vector<solvane_place> found(capacity + 1);
    size_t count = 99;
    ASSERT_EQ(solvane_find_places(text, found.data(), capacity, &count), SOLVANE_OK);
    const std::vector<solvane::Place> places = solvane::findPlaces(text, capacity);
    ASSERT_EQ(count, places.size());
    for (std::size_t i = 0; i < count; ++i) expectSamePlace(found[i], places[i]);
  }
  size_t count = 99;
  EXPECT_EQ(solvane_find_places("Perth", nullptr, 0, &count), SOLVANE_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(solvane_find_places("Perth", nullptr, 1, &count), SOLVANE_INVALID_ARGUMENT);
  EXPECT_EQ(solvane_find_places(nullptr, nullptr, 0, &count), SOLVANE_INVALID_ARGUMENT);
  EXPECT_EQ(solvane_find_places("Perth", nullptr, 0, nullptr), SOLVANE_INVALID_ARGUMENT);

  solvane_place nearest;
  ASSERT_EQ(solvane_nearest_place(45.76, 4.84, &nearest), SOLVANE_OK);
  const auto lyon = solvane::nearestPlace({45.76, 4.84});
  ASSERT_TRUE(lyon);
  expectSamePlace(nearest, *lyon);
  EXPECT_EQ(solvane_nearest_place(91.0, 0.0, &nearest), SOLVANE_INVALID_ARGUMENT);
  EXPECT_EQ(nearest.name[0], '\0');
  EXPECT_TRUE(std::isnan(nearest.latitude));
  EXPECT_EQ(solvane_nearest_place(NAN, 0.0, &nearest), SOLVANE_INVALID_ARGUMENT);
  EXPECT_EQ(solvane_nearest_place(0.0, 0.0, nullptr), SOLVANE_INVALID_ARGUMENT);
}

// The reader's answers are solvane::coordinateFromString's (the shared cases
// of bindings/surface.json hold every binding to them); here, its pointers
// and what a failure leaves in `out`.
TEST(CInterfaceTest, CoordinateFromStringClearsWhatItCannotAnswer) {
  solvane_coordinate_reading reading;
  ASSERT_EQ(solvane_coordinate_from_string("+404251-0740023", &reading), SOLVANE_OK);
  const auto expected = solvane::coordinateFromString("+404251-0740023");
  ASSERT_TRUE(expected);
  EXPECT_EQ(reading.latitude, expected->coordinate.latitude);
  EXPECT_EQ(reading.longitude, expected->coordinate.longitude);
  EXPECT_EQ(reading.rounding_degrees, expected->roundingDegrees);
  for (const char* bad : {"91,0", "", "48.8566"}) {
    EXPECT_EQ(solvane_coordinate_from_string(bad, &reading), SOLVANE_INVALID_ARGUMENT) << bad;
    EXPECT_TRUE(std::isnan(reading.latitude) && std::isnan(reading.longitude) &&
                std::isnan(reading.rounding_degrees));
  }
  EXPECT_EQ(solvane_coordinate_from_string(nullptr, &reading), SOLVANE_INVALID_ARGUMENT);
  EXPECT_TRUE(std::isnan(reading.latitude));
  EXPECT_EQ(solvane_coordinate_from_string("48.85,2.35", nullptr), SOLVANE_INVALID_ARGUMENT);
}

TEST(CInterfaceTest, EachFailureHasItsOwnStatusInEveryFunction) {
  constexpr double kNaN = NAN;
  const StatusCase cases[] = {
      // A name no zone has.
      {"zone location, unknown name", [] { return zoneLocation("Not/AZone"); },
       SOLVANE_UNKNOWN_ZONE},
      {"zone location, wrong case", [] { return zoneLocation("asia/tokyo"); },
       SOLVANE_UNKNOWN_ZONE},
      {"zone location, empty name", [] { return zoneLocation(""); }, SOLVANE_UNKNOWN_ZONE},
      {"sun times, unknown zone", [] { return sunTimes(2026, 6, 21, "Not/AZone"); },
       SOLVANE_UNKNOWN_ZONE},
      {"sun crossings, unknown zone", [] { return sunCrossings(2026, 6, 21, "Not/AZone"); },
       SOLVANE_UNKNOWN_ZONE},
      {"moon times, unknown zone", [] { return moonTimes(2026, 6, 21, "Not/AZone"); },
       SOLVANE_UNKNOWN_ZONE},
      // A zone without a place, a code without a country, no crossing.
      {"zone location, UTC", [] { return zoneLocation("UTC"); }, SOLVANE_NOT_FOUND},
      {"zone location, Etc/GMT+5", [] { return zoneLocation("Etc/GMT+5"); }, SOLVANE_NOT_FOUND},
      {"zone location, EST5EDT", [] { return zoneLocation("EST5EDT"); }, SOLVANE_NOT_FOUND},
      {"country name, ZZ",
       [] {
         char name[128];
         return solvane_country_name("ZZ", name, sizeof name);
       },
       SOLVANE_NOT_FOUND},
      {"next sun crossing, never reached", [] { return nextSunCrossing(90.0, kJune, 30.0); },
       SOLVANE_NOT_FOUND},
      // Outside the supported years.
      {"sun position, before 1800", [] { return sunPosition(0.0, kBefore1800); },
       SOLVANE_OUT_OF_RANGE},
      {"sun position, 2201", [] { return sunPosition(0.0, kEnd); }, SOLVANE_OUT_OF_RANGE},
      {"sun position, 1e300", [] { return sunPosition(0.0, 1e300); }, SOLVANE_OUT_OF_RANGE},
      {"sun phase, 2201", [] { return sunPhase(0.0, kEnd); }, SOLVANE_OUT_OF_RANGE},
      {"next sun crossing, 2201", [] { return nextSunCrossing(0.0, kEnd); }, SOLVANE_OUT_OF_RANGE},
      {"previous sun crossing, before 1800", [] { return previousSunCrossing(0.0, kBefore1800); },
       SOLVANE_OUT_OF_RANGE},
      {"sun times, 1799-12-31", [] { return sunTimes(1799, 12, 31, "Asia/Tokyo"); },
       SOLVANE_OUT_OF_RANGE},
      {"sun times, 2201-01-01", [] { return sunTimes(2201, 1, 1, "Asia/Tokyo"); },
       SOLVANE_OUT_OF_RANGE},
      {"sun times, year 2147483647", [] { return sunTimes(2147483647, 6, 1, "Asia/Tokyo"); },
       SOLVANE_OUT_OF_RANGE},
      {"sun crossings, 2201-01-01", [] { return sunCrossings(2201, 1, 1, "Asia/Tokyo"); },
       SOLVANE_OUT_OF_RANGE},
      {"moon times, 1799-12-31", [] { return moonTimes(1799, 12, 31, "Asia/Tokyo"); },
       SOLVANE_OUT_OF_RANGE},
      {"moon position, 2201", [] { return moonPosition(0.0, kEnd); }, SOLVANE_OUT_OF_RANGE},
      {"moon illumination, before 1800", [] { return moonLight(kBefore1800); },
       SOLVANE_OUT_OF_RANGE},
      {"next moon quarter, 2201", [] { return nextQuarter(kEnd); }, SOLVANE_OUT_OF_RANGE},
      {"previous moon quarter, before 1800", [] { return previousQuarter(kBefore1800); },
       SOLVANE_OUT_OF_RANGE},
      {"next moon crossing, 2201", [] { return nextMoonCrossing(0.0, kEnd); },
       SOLVANE_OUT_OF_RANGE},
      {"previous moon crossing, before 1800", [] { return previousMoonCrossing(0.0, kBefore1800); },
       SOLVANE_OUT_OF_RANGE},
      {"seasons, 1799", [] { return seasons(1799); }, SOLVANE_OUT_OF_RANGE},
      {"seasons, 2201", [] { return seasons(2201); }, SOLVANE_OUT_OF_RANGE},
      // A bad latitude, NaN, a date that does not exist, a code out of its list.
      {"sun position, latitude 91", [] { return sunPosition(91.0, kJune); },
       SOLVANE_INVALID_ARGUMENT},
      {"sun position, NaN instant", [=] { return sunPosition(0.0, kNaN); },
       SOLVANE_INVALID_ARGUMENT},
      {"sun phase, NaN latitude", [=] { return sunPhase(kNaN, kJune); }, SOLVANE_INVALID_ARGUMENT},
      {"next sun crossing, NaN elevation", [=] { return nextSunCrossing(0.0, kJune, kNaN); },
       SOLVANE_INVALID_ARGUMENT},
      {"previous sun crossing, NaN instant", [=] { return previousSunCrossing(0.0, kNaN); },
       SOLVANE_INVALID_ARGUMENT},
      {"sun times, 2026-02-29", [] { return sunTimes(2026, 2, 29, "Asia/Tokyo"); },
       SOLVANE_INVALID_ARGUMENT},
      {"sun times, month 13", [] { return sunTimes(2026, 13, 1, "Asia/Tokyo"); },
       SOLVANE_INVALID_ARGUMENT},
      {"sun times, latitude -91", [] { return sunTimes(2026, 6, 21, "Asia/Tokyo", -91.0); },
       SOLVANE_INVALID_ARGUMENT},
      {"sun times, a date Apia skipped", [] { return sunTimes(2011, 12, 30, "Pacific/Apia"); },
       SOLVANE_INVALID_ARGUMENT},
      {"sun crossings, a date Apia skipped",
       [] { return sunCrossings(2011, 12, 30, "Pacific/Apia"); }, SOLVANE_INVALID_ARGUMENT},
      {"sun crossings, day 0", [] { return sunCrossings(2026, 6, 0, "Asia/Tokyo"); },
       SOLVANE_INVALID_ARGUMENT},
      {"moon times, a date Apia skipped", [] { return moonTimes(2011, 12, 30, "Pacific/Apia"); },
       SOLVANE_INVALID_ARGUMENT},
      {"moon times, 2026-02-30", [] { return moonTimes(2026, 2, 30, "Asia/Tokyo"); },
       SOLVANE_INVALID_ARGUMENT},
      {"moon times, NaN latitude", [=] { return moonTimes(2026, 6, 21, "Asia/Tokyo", kNaN); },
       SOLVANE_INVALID_ARGUMENT},
      {"moon position, latitude 91", [] { return moonPosition(91.0, kJune); },
       SOLVANE_INVALID_ARGUMENT},
      {"moon illumination, NaN", [=] { return moonLight(kNaN); }, SOLVANE_INVALID_ARGUMENT},
      {"next moon quarter, quarter 4", [] { return nextQuarter(kJune, 4); },
       SOLVANE_INVALID_ARGUMENT},
      {"next moon crossing, NaN latitude", [=] { return nextMoonCrossing(kNaN, kJune); },
       SOLVANE_INVALID_ARGUMENT},
      {"zone location, NULL", [] { return zoneLocation(nullptr); }, SOLVANE_INVALID_ARGUMENT},
      {"seasons, NULL", [] { return solvane_seasons(2026, nullptr); }, SOLVANE_INVALID_ARGUMENT},
      // Too small a buffer.
      {"country name, 5 bytes for Japan",
       [] {
         char name[5];
         return solvane_country_name("JP", name, sizeof name);
       },
       SOLVANE_BUFFER_TOO_SMALL},
      {"system zone name, 0 bytes",
       [] {
         char name = 'x';
         return solvane_system_zone_name(&name, 0);
       },
       SOLVANE_BUFFER_TOO_SMALL},
  };
  for (const StatusCase& c : cases) {
    EXPECT_EQ(c.call(), c.expected) << c.what;
  }
}

// The same questions within the supported years are answered: the statuses
// above come from the failure each case names, not from its place or day.
TEST(CInterfaceTest, TheEdgesOfTheSupportedYearsAreAnswered) {
  EXPECT_EQ(sunPosition(0.0, kBefore1800 + 1.0), SOLVANE_OK);
  EXPECT_EQ(sunPosition(0.0, kEnd - 1.0), SOLVANE_OK);
  EXPECT_EQ(moonLight(kBefore1800 + 1.0), SOLVANE_OK);
  EXPECT_EQ(sunTimes(1800, 1, 1, "Asia/Tokyo"), SOLVANE_OK);
  EXPECT_EQ(sunCrossings(2200, 12, 31, "Asia/Tokyo"), SOLVANE_OK);
  // Tokyo's 1800-01-01 begins in 1799 UTC: answered in full, by both.
  EXPECT_EQ(moonTimes(1800, 1, 1, "Asia/Tokyo"), SOLVANE_OK);
  EXPECT_EQ(sunTimes(2011, 12, 31, "Pacific/Apia"), SOLVANE_OK);
  EXPECT_EQ(seasons(1800), SOLVANE_OK);
  EXPECT_EQ(seasons(2200), SOLVANE_OK);
}

TEST(CInterfaceTest, EveryStatusHasADistinctMessage) {
  const solvane_status statuses[] = {SOLVANE_OK,
                                     SOLVANE_NOT_FOUND,
                                     SOLVANE_INVALID_ARGUMENT,
                                     SOLVANE_BUFFER_TOO_SMALL,
                                     SOLVANE_OUT_OF_RANGE,
                                     SOLVANE_UNKNOWN_ZONE,
                                     SOLVANE_OUT_OF_MEMORY,
                                     SOLVANE_DATA_UNREADABLE};
  // What a value that is no status gives (tests/c_api/consumer.c passes
  // such values from C, where the type holds them).
  const std::string unknown = "unknown status";
  std::set<std::string> messages;
  for (const solvane_status status : statuses) {
    const char* message = solvane_status_message(status);
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(std::string(message).empty());
    EXPECT_NE(message, unknown);
    messages.insert(message);
  }
  EXPECT_EQ(messages.size(), std::size(statuses));
  // The numbers of 1.0.0's statuses stay; the new ones follow them.
  EXPECT_EQ(SOLVANE_OK, 0);
  EXPECT_EQ(SOLVANE_NOT_FOUND, 1);
  EXPECT_EQ(SOLVANE_INVALID_ARGUMENT, 2);
  EXPECT_EQ(SOLVANE_BUFFER_TOO_SMALL, 3);
  EXPECT_EQ(SOLVANE_OUT_OF_RANGE, 4);
  EXPECT_EQ(SOLVANE_UNKNOWN_ZONE, 5);
  EXPECT_EQ(SOLVANE_OUT_OF_MEMORY, 6);
  EXPECT_EQ(SOLVANE_DATA_UNREADABLE, 7);
}

}  // namespace

// The observer from C: NULL is the default observer (the functions without
// one, to the bit), a bad observer or skyline is SOLVANE_INVALID_ARGUMENT,
// and the sky's new questions answer with their statuses.
namespace {

TEST(CObserver, DefaultBadAndNewQuestions) {
  const double paris[2] = {48.8566, 2.3522};
  const double june = 1782000000.0;  // 2026-06-21T00:00:00Z
  double plain = 0, seen = 0;
  int direction = -1;
  ASSERT_EQ(solvane_next_sun_crossing(paris[0], paris[1], june, SOLVANE_SUNRISE_ELEVATION, -1,
                                      &plain, &direction),
            SOLVANE_OK);
  ASSERT_EQ(solvane_next_sun_crossing_seen(paris[0], paris[1], june, nullptr, -1, &seen, nullptr),
            SOLVANE_OK);
  EXPECT_EQ(plain, seen);
  solvane_sun_times a{}, b{};
  ASSERT_EQ(solvane_sun_times_for_day(paris[0], paris[1], 2026, 6, 21, "Europe/Paris",
                                      SOLVANE_SUNRISE_ELEVATION, &a),
            SOLVANE_OK);
  const solvane_observer standard{0.0, nullptr, 0, NAN, NAN, 0};
  ASSERT_EQ(solvane_sun_times_seen(paris[0], paris[1], 2026, 6, 21, "Europe/Paris", &standard, &b),
            SOLVANE_OK);
  EXPECT_EQ(a.rising, b.rising);
  EXPECT_EQ(a.setting, b.setting);
  // A house 2 m up behind a skyline of 3 degrees: a later sunrise.
  const solvane_horizon_point skyline[2] = {{0.0, 3.0}, {180.0, 3.0}};
  const solvane_observer behind{2.0, skyline, 2, NAN, NAN, 0};
  ASSERT_EQ(solvane_sun_times_seen(paris[0], paris[1], 2026, 6, 21, "Europe/Paris", &behind, &b),
            SOLVANE_OK);
  EXPECT_GT(b.rising, a.rising + 600);
  const solvane_observer bad[3] = {{-1.0, nullptr, 0, NAN, NAN, 0},
                                   {0.0, nullptr, 3, NAN, NAN, 0},
                                   {0.0, nullptr, 0, NAN, -5.0, 0}};
  for (const solvane_observer& o : bad) {
    EXPECT_EQ(solvane_sun_times_seen(paris[0], paris[1], 2026, 6, 21, "Europe/Paris", &o, &b),
              SOLVANE_INVALID_ARGUMENT);
    EXPECT_EQ(b.state, SOLVANE_SUN_NO_ANSWER);
    EXPECT_EQ(solvane_next_moon_crossing_seen(paris[0], paris[1], june, &o, -1, &seen, nullptr),
              SOLVANE_INVALID_ARGUMENT);
    EXPECT_TRUE(std::isnan(seen));
  }
  double elevation = 0, azimuth = 0, trueElevation = 0;
  ASSERT_EQ(solvane_sun_position(paris[0], paris[1], june + 20 * 3600, &trueElevation, &azimuth),
            SOLVANE_OK);
  ASSERT_EQ(solvane_sun_position_seen(paris[0], paris[1], june + 20 * 3600, nullptr, 1, &elevation,
                                      &azimuth),
            SOLVANE_OK);
  EXPECT_GT(elevation, trueElevation);
  double when = 0;
  EXPECT_EQ(solvane_next_sun_azimuth(10.0, -70.0, june, 180.0, &when), SOLVANE_NOT_FOUND);
  EXPECT_EQ(solvane_next_sun_azimuth(paris[0], paris[1], june, 180.0, &when), SOLVANE_OK);
  EXPECT_EQ(solvane_next_moon_azimuth(paris[0], paris[1], june, NAN, &when),
            SOLVANE_INVALID_ARGUMENT);
  EXPECT_EQ(solvane_sun_shadow_time(paris[0], paris[1], 2026, 6, 21, "Europe/Paris", 1.0, &when),
            SOLVANE_OK);
  EXPECT_EQ(solvane_sun_shadow_time(69.65, 18.96, 2026, 12, 15, "Europe/Oslo", 1.0, &when),
            SOLVANE_NOT_FOUND);
  solvane_sun_coordinates coordinates{};
  EXPECT_EQ(solvane_sun_coordinates_at(june, &coordinates), SOLVANE_OK);
  EXPECT_NEAR(coordinates.declination, 23.44, 0.01);
  EXPECT_EQ(solvane_sun_coordinates_at(-1e12, &coordinates), SOLVANE_OUT_OF_RANGE);
  solvane_moon_transit transit{};
  EXPECT_EQ(solvane_next_moon_transit(paris[0], paris[1], june, 0, &transit), SOLVANE_OK);
  EXPECT_EQ(solvane_next_moon_transit(paris[0], paris[1], june, 2, &transit),
            SOLVANE_INVALID_ARGUMENT);
  solvane_moon_apsis apsis{};
  EXPECT_EQ(solvane_next_moon_apsis(june, &apsis), SOLVANE_OK);
  EXPECT_GT(apsis.distance_km, 356000.0);
  double limb = 0;
  EXPECT_EQ(solvane_moon_bright_limb_angle(june, &limb), SOLVANE_OK);
  EXPECT_EQ(solvane_moon_bright_limb_zenith_angle(95.0, 0.0, june, &limb),
            SOLVANE_INVALID_ARGUMENT);
}

}  // namespace
