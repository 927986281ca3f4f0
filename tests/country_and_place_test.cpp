// A zone's country and place (NSTimeZone+QVCLLocation.h): country codes,
// the zone record, approximateLocation, and every listed zone from the file
// and after a preload.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "solvane/NSTimeZone+QVCLLocation.h"

namespace solvane {
namespace {

std::shared_ptr<const NSTimeZone> zone(const char* name) {
  auto found = NSTimeZone::timeZoneWithName(name);
  if (!found) ADD_FAILURE() << "no zone " << name;
  return found;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(CountryCodeTest, ListedZones) {
  EXPECT_EQ(ISO3166CountryCode(*zone("Asia/Tokyo")), "JP");
  EXPECT_EQ(ISO3166CountryCode(*zone("Asia/Tokyo")), "JP");
  EXPECT_EQ(ISO3166CountryCode(*zone("Europe/Paris")), "FR");
  EXPECT_EQ(ISO3166CountryCode(*zone("America/Argentina/Buenos_Aires")), "AR");
}

TEST(CountryCodeTest, UnlistedZonesGiveNothingEveryTime) {
  const std::shared_ptr<const NSTimeZone> unlisted[] = {
      zone("UTC"), zone("US/Eastern"), zone("Etc/GMT-9"), NSTimeZone::timeZoneForSecondsFromGMT(0),
      NSTimeZone::timeZoneForSecondsFromGMT(32400)};
  for (int round = 0; round < 2; ++round) {
    for (const auto& z : unlisted) {
      SCOPED_TRACE(z->name());
      EXPECT_EQ(ISO3166CountryCode(*z), std::nullopt);
      EXPECT_EQ(approximateLocation(*z), nullptr);
      EXPECT_EQ(QV_timeZoneDictForTimeZoneName(z->name()), std::nullopt);
    }
  }
}

TEST(ZoneRecordTest, LooksUpOneZone) {
  EXPECT_EQ(QV_timeZoneDictForTimeZoneName("Asia/Tokyo"),
            (QVZoneRecord{"JP", "+353916+1394441", "Asia/Tokyo"}));
  EXPECT_EQ(QV_timeZoneDictForTimeZoneName(std::nullopt), std::nullopt);
  EXPECT_EQ(QV_timeZoneDictForTimeZoneName(""), std::nullopt);
  EXPECT_EQ(QV_timeZoneDictForTimeZoneName("Asia/Tokyo\r"), std::nullopt);
  EXPECT_EQ(QV_timeZoneDictForTimeZoneName("Asia/\xFF"), std::nullopt);
}

TEST(ApproximateLocationTest, OneSharedRecordPerZone) {
  const auto before = std::chrono::system_clock::now();
  const auto first = approximateLocation(*zone("Asia/Tokyo"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->coordinate().latitude, 35.0 + 39.0 / 60.0 + 16.0 / 3600.0);
  EXPECT_EQ(first->coordinate().longitude, 139.0 + 44.0 / 60.0 + 41.0 / 3600.0);
  EXPECT_GE(first->timestamp(), before);
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const auto second = approximateLocation(*zone("Asia/Tokyo"));
  EXPECT_EQ(second, first);  // the same record, with the first call's timestamp
}

// Every zone of the resource answers its own line: the first field as the
// country and the second, converted, as the location, bit for bit.
void expectEveryZoneAnswersItsLine() {
  const auto table = QV_recordsByTimeZoneFromZoneTabFile(SOLVANE_TEST_ZONE_TAB, std::nullopt);
  ASSERT_NE(table, nullptr);
  std::size_t checked = 0;
  for (const auto& [name, record] : *table) {
    SCOPED_TRACE(name);
    // The tests' zoneinfo folder has every zone of the table's release.
    const auto z = NSTimeZone::timeZoneWithName(name);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(ISO3166CountryCode(*z), record.countryCode);
    const auto location = approximateLocation(*z);
    const auto expected = QV_locationFromCoordinatesString(record.coordinates);
    ASSERT_NE(location, nullptr);
    EXPECT_TRUE(sameBits(location->coordinate().latitude, expected->coordinate().latitude));
    EXPECT_TRUE(sameBits(location->coordinate().longitude, expected->coordinate().longitude));
    ++checked;
  }
  EXPECT_GT(checked, table->size() * 9 / 10);
}

TEST(QueriesTest, EveryListedZoneFromTheFile) { expectEveryZoneAnswersItsLine(); }

TEST(QueriesTest, EveryListedZoneAfterPreload) {
  preloadTimeZoneLocationTable();
  expectEveryZoneAnswersItsLine();
}

}  // namespace
}  // namespace solvane
