// Zone files as zic -b slim writes them (zic's default since 2020): the
// zone's changes up to its last irregular one, the later years left to the
// footer. The tests' slim zoneinfo folder (SOLVANE_TEST_SLIM_ZONEINFO) is
// compiled from the same resources/tzdata.zi as the fat one (TZDIR), and
// every zone of it answers as the fat file of the same zone: its table, its
// offsets from 1800 to 2200, its sun times.
#include <cctz/time_zone.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "solvane/Sun.h"
#include "time/CctzRules.h"
#include "time/TimeZoneRules.h"
#include "time/Tzif.h"

namespace solvane::detail {
namespace {

using Seconds = cctz::time_point<cctz::seconds>;

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The zones whose slim files cctz 2.3 refuses: their last change is the
// second of its year (Havana, Famagusta, Norfolk: the one before it in
// another year), or the first with the year's other still to come (Troll,
// Metlakatla, Nuuk), and cctz extends the footer's changes before it.
const std::set<std::string> kRefusedByCctz = {
    "America/Havana",  "Antarctica/Troll",   "Asia/Famagusta", "America/Nuuk",
    "Pacific/Norfolk", "America/Metlakatla", "Cuba",           "America/Godthab"};

// The zones whose slim files cctz 2.3 reads but extends with other offsets,
// abbreviations or daylight flags than their footers give: it takes the
// last two changes' types for the footer's, and for these the one before
// the last is no type of the footer.
const std::set<std::string> kAnsweredOtherwiseByCctz = {"America/Ciudad_Juarez",
                                                        "America/Grand_Turk",
                                                        "America/Indiana/Petersburg",
                                                        "America/Indiana/Vincennes",
                                                        "America/North_Dakota/Beulah",
                                                        "America/Ojinaga",
                                                        "America/Resolute",
                                                        "America/Scoresbysund",
                                                        "Europe/Lisbon",
                                                        "Portugal"};

// The zones whose slim files end where their fat ones do not: zic -b slim
// leaves the Palestinian Ramadan breaks of 2073-2086 out and their years to
// the footer (zdump -v says so of the files themselves), so the two agree
// only until the slim file's last change, 2072-10-28T23:00:00Z.
constexpr std::int64_t kPalestineSlimEnd = 3244921200;
std::int64_t comparedUntil(const std::string& name) {
  constexpr std::int64_t k2201 = 7289654400;  // 2201-01-01T00:00:00Z
  return name == "Asia/Gaza" || name == "Asia/Hebron" ? kPalestineSlimEnd + 1 : k2201;
}

TEST(SlimZoneTest, EveryZoneAnswersAsItsFatFile) {
  const char* fat = std::getenv("TZDIR");
  ASSERT_NE(fat, nullptr);
  const std::filesystem::path slim = SOLVANE_TEST_SLIM_ZONEINFO;
  std::set<std::string> refused, wrong, written;
  int zones = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(fat)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().lexically_relative(fat).generic_string();
    if (name.starts_with("right/") || name.starts_with("posix/")) continue;
    const std::string fatBytes = fileBytes(entry.path());
    if (!fatBytes.starts_with("TZif")) continue;  // tzdata.zi, leapseconds, the tables
    ++zones;
    const std::string slimBytes = fileBytes(slim / name);
    ASSERT_TRUE(slimBytes.starts_with("TZif")) << name;
    cctz::time_zone byCctz;
    if (!cctz::load_time_zone((slim / name).native(), &byCctz)) refused.insert(name);
    if (platform::withFooterChangesOfNextYear(slimBytes)) written.insert(name);
    EXPECT_FALSE(platform::withFooterChangesOfNextYear(fatBytes)) << name;

    std::unique_ptr<const TimeZoneRules> fatRules = TimeZoneRules::fromTzif(fatBytes, name);
    std::unique_ptr<const TimeZoneRules> slimRules = TimeZoneRules::fromTzif(slimBytes, name);
    ASSERT_TRUE(fatRules) << name;
    ASSERT_TRUE(slimRules) << name << ": no zone from its slim file";
    const std::int64_t until = comparedUntil(name);
    const auto spansBefore = [until](const TimeZoneRules& rules) {
      std::vector<std::pair<std::int64_t, int>> spans;
      for (std::size_t i = 0; i < rules.starts.size() && rules.starts[i] < until; ++i) {
        spans.emplace_back(rules.starts[i], rules.offsets[i]);
      }
      return spans;
    };
    EXPECT_EQ(spansBefore(*slimRules), spansBefore(*fatRules)) << name;
    if (until > fatRules->tableEnd) {
      EXPECT_EQ(slimRules->tableEnd, fatRules->tableEnd) << name;
    }

    // cctz's zones, on the slow paths: every 5 days and 7 hours from 1800
    // to 2200, and the civil times of each spring-forward and fall-back
    // hour of the fat zone.
    const cctz::time_zone& fatZone = cctzZone(*fatRules);
    const cctz::time_zone& slimZone = cctzZone(*slimRules);
    constexpr std::int64_t k1800 = -5364662400;  // 1800-01-01T00:00:00Z
    for (std::int64_t at = k1800; at < until; at += 5 * 86400 + 7 * 3600) {
      const auto f = fatZone.lookup(Seconds(cctz::seconds(at)));
      const auto s = slimZone.lookup(Seconds(cctz::seconds(at)));
      ASSERT_EQ(s.offset, f.offset) << name << " at " << at;
      ASSERT_EQ(s.is_dst, f.is_dst) << name << " at " << at;
      ASSERT_EQ(std::string(s.abbr), std::string(f.abbr)) << name << " at " << at;
      const auto c = byCctz.lookup(Seconds(cctz::seconds(at)));
      if (!refused.contains(name) && (c.offset != f.offset || c.is_dst != f.is_dst ||
                                      std::string(c.abbr) != std::string(f.abbr))) {
        wrong.insert(name);
      }
    }
    cctz::time_zone::civil_transition change;
    for (Seconds at{cctz::seconds(k1800)};
         at < Seconds(cctz::seconds(until)) && fatZone.next_transition(at, &change);
         at = fatZone.lookup(change.to).trans) {
      for (const cctz::civil_second civil : {change.from, change.to, change.to - 1}) {
        ASSERT_EQ(slimZone.lookup(civil).pre, fatZone.lookup(civil).pre) << name << " " << civil;
        ASSERT_EQ(slimZone.lookup(civil).post, fatZone.lookup(civil).post) << name << " " << civil;
      }
    }

    // Sun times over days from 1900 to 2100 (every day of 2026-2029 and
    // every 7th for the zones cctz refuses), at a place whose noon is near
    // the zone's.
    const double longitude = std::clamp(fatRules->offsets.back() / 240.0, -180.0, 180.0);
    const CLLocationCoordinate2D place{41.5, longitude};
    const auto fatZoneOf = registeredZone("fat:" + name, name, std::move(fatRules));
    const auto slimZoneOf = registeredZone("slim:" + name, name, std::move(slimRules));
    const int step = kRefusedByCctz.contains(name) ? 7 : 97;
    using namespace std::chrono;
    const sys_days lastDay =
        std::min(sys_days(2101y / January / 1), floor<days>(sys_seconds(seconds(until))) - days(1));
    for (sys_days day = sys_days(1900y / January / 1); day < lastDay;
         day +=
         days(day >= sys_days(2026y / January / 1) && day < sys_days(2030y / January / 1) ? 1
                                                                                          : step)) {
      const SunTimes f = sunTimes(place, year_month_day(day), *fatZoneOf, kSunriseElevation);
      const SunTimes s = sunTimes(place, year_month_day(day), *slimZoneOf, kSunriseElevation);
      ASSERT_EQ(s.state, f.state) << name << " day " << day.time_since_epoch().count();
      ASSERT_EQ(s.rising, f.rising) << name << " day " << day.time_since_epoch().count();
      ASSERT_EQ(s.setting, f.setting) << name << " day " << day.time_since_epoch().count();
    }
  }
  EXPECT_GT(zones, 300);
  // The files written anew are exactly those cctz refuses or answers
  // otherwise than the fat file (Europe/Lisbon's last change, 1996-03-31,
  // CET to WEST, follows one to CET, whose type cctz takes for the footer's
  // standard time: CET, not WET, from 1996-10-27).
  EXPECT_EQ(refused, kRefusedByCctz);
  EXPECT_EQ(wrong, kAnsweredOtherwiseByCctz);
  std::set<std::string> either = refused;
  either.insert(wrong.begin(), wrong.end());
  EXPECT_EQ(written, either);
}

std::uint32_t countAt(const std::string& tzif, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(tzif[at + i]);
  return value;
}

// The standard/wall and UT/local indicators of a file that has them, one a
// type, stay one a type when a footer's type is added (America/Nuuk's
// "-01"): a file zic wrote with them, from a slim file without.
TEST(SlimZoneTest, IndicatorsStayOneAType) {
  const char* fat = std::getenv("TZDIR");
  ASSERT_NE(fat, nullptr);
  std::string tzif = fileBytes(std::filesystem::path(SOLVANE_TEST_SLIM_ZONEINFO) / "America/Nuuk");
  // The slim version 1 block: no transitions, one type, one character.
  const std::size_t header = 44 + 6 + 1;
  ASSERT_EQ(tzif.substr(header, 4), "TZif");
  ASSERT_EQ(countAt(tzif, header + 20) + countAt(tzif, header + 24), 0u);
  const std::uint32_t times = countAt(tzif, header + 32), types = countAt(tzif, header + 36),
                      characters = countAt(tzif, header + 40);
  const std::size_t indicators = header + 44 + 9 * times + 6 * types + characters;
  ASSERT_EQ(tzif[indicators], '\n');
  // Every type standard time (1), none UT (0).
  tzif.insert(indicators, std::string(types, '\1') + std::string(types, '\0'));
  for (const std::size_t field : {header + 20, header + 24})
    tzif[field + 3] = static_cast<char>(types);

  const std::optional<std::string> written = platform::withFooterChangesOfNextYear(tzif);
  ASSERT_TRUE(written);
  const std::uint32_t writtenTypes = countAt(*written, header + 36);
  EXPECT_EQ(writtenTypes, types + 1);
  EXPECT_EQ(countAt(*written, header + 20), writtenTypes);
  EXPECT_EQ(countAt(*written, header + 24), writtenTypes);
  const std::size_t writtenIndicators = header + 44 + 9 * countAt(*written, header + 32) +
                                        6 * writtenTypes + countAt(*written, header + 40);
  EXPECT_EQ(written->substr(writtenIndicators, 2 * writtenTypes + 1),
            std::string(types, '\1') + '\0' + std::string(types, '\0') + '\0' + '\n');
  const std::unique_ptr<const TimeZoneRules> rules = TimeZoneRules::fromTzif(tzif, "America/Nuuk");
  const std::unique_ptr<const TimeZoneRules> fatRules = TimeZoneRules::fromTzif(
      fileBytes(std::filesystem::path(fat) / "America/Nuuk"), "America/Nuuk");
  ASSERT_TRUE(rules && fatRules);
  EXPECT_EQ(rules->starts, fatRules->starts);
  EXPECT_EQ(rules->offsets, fatRules->offsets);
}

}  // namespace
}  // namespace solvane::detail
