#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "solvane/NSTimeZone+QVCLLocation.h"

namespace solvane {
namespace {

// Equal as doubles, telling -0.0 from +0.0.
::testing::AssertionResult sameDouble(double actual, double expected) {
  if (std::signbit(actual) == std::signbit(expected) &&
      (actual == expected || (std::isnan(actual) && std::isnan(expected)))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << std::hexfloat << actual << " is not " << expected;
}

struct DegreesCase {
  std::optional<std::string> text;
  double degrees;
};

TEST(DegreesTest, ConvertsByLength) {
  const DegreesCase cases[] = {
      {"+3541", 35.0 + 41.0 / 60.0},
      {"-3352", -(33.0 + 52.0 / 60.0)},
      {"+13945", 139.0 + 45.0 / 60.0},
      {"+353916", 35.0 + 39.0 / 60.0 + 16.0 / 3600.0},
      {"+1394441", 139.0 + 44.0 / 60.0 + 41.0 / 3600.0},
      {"-0740023", -(74.0 + 0.0 / 60.0 + 23.0 / 3600.0)},
      {"-0054", -(0.0 + 54.0 / 60.0)},  // the minus of a zero-degree angle
      {"-00013", -(0.0 + 13.0 / 60.0)},
      {"-0000731", -(0.0 + 7.0 / 60.0 + 31.0 / 3600.0)},
      {"-0000", -0.0},
      {"+0000", 0.0},
      {"+1299", 12.0 + 99.0 / 60.0},  // minutes of 99 add 1.65 degrees
      {"+129999", 12.0 + 99.0 / 60.0 + 99.0 / 3600.0},
      {"3541 ", 54.0 + 1.0 / 60.0},   // length decides; character 0 is never a digit
      {"x3541", 35.0 + 41.0 / 60.0},  // any other sign is positive
      {"+a5b1", 0.0 + 0.0 / 60.0},    // a field with no number at its start reads 0
      {"+3 41", 3.0 + 41.0 / 60.0},   // a field's number ends at the blank
      {"+ 341", 3.0 + 41.0 / 60.0},   // leading blanks are skipped
      {"+.530", 0.5 + 30.0 / 60.0},   // a fraction without integer digits
      {"+-1-1", -1.0 + -1.0 / 60.0},  // each field may carry a sign of its own
      {"+1e+10", 1.0 + 10.0 / 60.0},  // "e+" with no digit is no exponent
      {"+123", 0.0},                  // too short
      {"", 0.0},
      {"-", 0.0},
      {std::nullopt, 0.0},
      {"+123456789", 0.0},  // too long
      {"-123456789", -0.0},
      {"-35414141414141", -0.0},
      {"\xFF\xFF\xFF\xFF\xFF", 0.0},  // not UTF-8
  };
  for (const DegreesCase& c : cases) {
    SCOPED_TRACE(c.text.value_or("(nullopt)"));
    EXPECT_TRUE(sameDouble(QV_degreesFromISO6709String(c.text), c.degrees));
  }
}

TEST(DegreesTest, LengthCountsUtf16CodeUnits) {
  // "é" is one UTF-16 unit (two UTF-8 bytes), "😀" two units (four bytes).
  EXPECT_TRUE(sameDouble(QV_degreesFromISO6709String("\xC3\xA9"
                                                     "3541"),
                         35.0 + 41.0 / 60.0));
  EXPECT_TRUE(sameDouble(QV_degreesFromISO6709String("-35\xC3\xA9"
                                                     "1"),
                         -(35.0 + 0.0 / 60.0)));
  // Seven units: ±DDMMSS with the emoji as the degrees.
  EXPECT_TRUE(sameDouble(QV_degreesFromISO6709String("-\xF0\x9F\x98\x80"
                                                     "4116"),
                         -(0.0 + 41.0 / 60.0 + 16.0 / 3600.0)));
  // Nine units: too long, although only six characters.
  EXPECT_TRUE(sameDouble(QV_degreesFromISO6709String("-\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
                                                     "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"),
                         -0.0));
}

struct LocationCase {
  std::optional<std::string> text;
  std::optional<std::pair<double, double>> coordinate;
};

TEST(LocationFromCoordinatesTest, SplitsAndConverts) {
  const LocationCase cases[] = {
      {"+3541+13945", {{35.0 + 41.0 / 60.0, 139.0 + 45.0 / 60.0}}},
      {"-3352+15113", {{-(33.0 + 52.0 / 60.0), 151.0 + 13.0 / 60.0}}},
      {"+404251-0740023",
       {{40.0 + 42.0 / 60.0 + 51.0 / 3600.0, -(74.0 + 0.0 / 60.0 + 23.0 / 3600.0)}}},
      {"-3436-05827", {{-(34.0 + 36.0 / 60.0), -(58.0 + 27.0 / 60.0)}}},
      {"-0054-08936", {{-(0.0 + 54.0 / 60.0), -(89.0 + 36.0 / 60.0)}}},
      {"-0002+10920", {{-(0.0 + 2.0 / 60.0), 109.0 + 20.0 / 60.0}}},
      {"+513030-0000731",
       {{51.0 + 30.0 / 60.0 + 30.0 / 3600.0, -(0.0 + 7.0 / 60.0 + 31.0 / 3600.0)}}},
      {"+0533-00013", {{5.0 + 33.0 / 60.0, -(0.0 + 13.0 / 60.0)}}},
      // "-" is looked for only when there is no "+" after character 0.
      {"-3436-05827+1", {{-0.0, 0.0}}},
      {"+123+13945", {{0.0, 139.0 + 45.0 / 60.0}}},                  // a 4-character latitude
      {"3541+13945", {{0.0, 139.0 + 45.0 / 60.0}}},                  // no leading sign
      {"+13945+3541", {{139.0 + 45.0 / 60.0, 35.0 + 41.0 / 60.0}}},  // latitude first, always
      {"+1+", {{0.0, 0.0}}},
      {"++", {{0.0, 0.0}}},
      {"+3541\xC3\xA9+13945", {{354.0 + 1.0 / 60.0, 139.0 + 45.0 / 60.0}}},  // six units
      {"\xF0\x9F\x98\x80+13945", {{0.0, 139.0 + 45.0 / 60.0}}},  // the split skips unit 0 only
      {"", std::nullopt},
      {"+", std::nullopt},
      {"+3541", std::nullopt},
      {"+354113945", std::nullopt},
      {"-354113945", std::nullopt},
      {std::nullopt, std::nullopt},
      {"+3541\xFF+13945", std::nullopt},  // not UTF-8
  };
  for (const LocationCase& c : cases) {
    SCOPED_TRACE(c.text.value_or("(nullopt)"));
    const auto location = QV_locationFromCoordinatesString(c.text);
    if (!c.coordinate) {
      EXPECT_EQ(location, nullptr);
      continue;
    }
    ASSERT_NE(location, nullptr);
    EXPECT_TRUE(sameDouble(location->coordinate().latitude, c.coordinate->first));
    EXPECT_TRUE(sameDouble(location->coordinate().longitude, c.coordinate->second));
  }
}

TEST(LocationFromCoordinatesTest, TimestampedNow) {
  const auto before = std::chrono::system_clock::now();
  const auto location = QV_locationFromCoordinatesString("+3541+13945");
  ASSERT_NE(location, nullptr);
  EXPECT_GE(location->timestamp(), before);
  EXPECT_LE(location->timestamp(), std::chrono::system_clock::now());
}

TEST(LocationFromCoordinatesTest, EveryZoneOfTheTableConverts) {
  const auto table = QV_recordsByTimeZoneFromZoneTabFile(SOLVANE_TEST_ZONE_TAB, std::nullopt);
  ASSERT_NE(table, nullptr);
  for (const auto& [name, record] : *table) {
    SCOPED_TRACE(name);
    const auto location = QV_locationFromCoordinatesString(record.coordinates);
    ASSERT_NE(location, nullptr);
    EXPECT_LE(std::fabs(location->coordinate().latitude), 90.0);
    EXPECT_LE(std::fabs(location->coordinate().longitude), 180.0);
  }
}

}  // namespace
}  // namespace solvane
