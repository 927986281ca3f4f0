#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "solvane/NSTimeZone+QVCLLocation.h"
#include "solvane/Places.h"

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

// The strict reader: each text with the coordinate and the rounding it
// carries, or none. Values are the decimal's nearest double, or ISO 6709's
// sum, worked out here independently of the reader.
struct ReadingCase {
  std::string_view text;
  std::optional<CoordinateReading> reading;
};

constexpr double kMinute = 1.0 / 60.0;
constexpr double kSecond = 1.0 / 3600.0;

TEST(CoordinateFromStringTest, TheFormsTakenAndRefused) {
  using R = CoordinateReading;
  std::string longest = "1.";
  longest.append(kLongestCoordinateText - 4, '0');
  longest += ",2";
  const std::string overlong = longest + "0";
  std::string huge(5000, '1');
  huge += ",1";
  const ReadingCase cases[] = {
      // Decimal degrees; the rounding is the coarser angle's last digit.
      {"48.8566,2.3522", R{{48.8566, 2.3522}, 0.00005}},
      {"-33.9 , 18.4", R{{-33.9, 18.4}, 0.05}},
      {"  48.85,2.35  ", R{{48.85, 2.35}, 0.005}},
      {"48.85,2", R{{48.85, 2}, 0.5}},
      {".5,5.", R{{0.5, 5}, 0.5}},
      {"+1.25,-0.125", R{{1.25, -0.125}, 0.005}},
      {"90,180", R{{90, 180}, 0.5}},
      {"-90,-180", R{{-90, -180}, 0.5}},
      {"+90.000,-180.000", R{{90, -180}, 0.0005}},
      {"48.856613999999999999999,2.35", R{{48.856614, 2.35}, 0.005}},
      {longest, R{{1, 2}, 0.5}},
      // ISO 6709 as zone.tab writes it, minutes or seconds.
      {"+4852+00220", R{{48 + 52 * kMinute, 2 + 20 * kMinute}, 0.5 * kMinute}},
      {"+404251-0740023",
       R{{40 + 42 * kMinute + 51 * kSecond, -(74 + 23 * kSecond)}, 0.5 * kSecond}},
      {"-3352+01825", R{{-(33 + 52 * kMinute), 18 + 25 * kMinute}, 0.5 * kMinute}},
      {"+4852-0740023", R{{48 + 52 * kMinute, -(74 + 23 * kSecond)}, 0.5 * kMinute}},
      {"+9000-18000", R{{90, -180}, 0.5 * kMinute}},
      {"-9000+18000", R{{-90, 180}, 0.5 * kMinute}},
      {"+895959+1795959",
       R{{89 + 59 * kMinute + 59 * kSecond, 179 + 59 * kMinute + 59 * kSecond}, 0.5 * kSecond}},
      {"-0054+00000", R{{-54 * kMinute, 0}, 0.5 * kMinute}},
      // Neither form.
      {"", {}},
      {" ", {}},
      {",", {}},
      {"48.8", {}},
      {"48.8,", {}},
      {",2.3", {}},
      {"48.8,2.3,1", {}},
      {"48.8;2.3", {}},
      {"1.2.3,0", {}},
      {"48 .8,2", {}},
      {"+-5,0", {}},
      {"--5,0", {}},
      {"5-,0", {}},
      {"+,0", {}},
      {"-.,0", {}},
      // Letters: not numbers, or not decimal ones.
      {"nan,0", {}},
      {"inf,0", {}},
      {"1e2,0", {}},
      {"0x10,0", {}},
      {"48.8N,2.3E", {}},
      // Beyond the Earth's angles.
      {"91,0", {}},
      {"0,181", {}},
      {"90.0000001,0", {}},
      {"0,-180.0000001", {}},
      {"+9001+00000", {}},
      {"+9000+18001", {}},
      {"+900001+0000000", {}},
      // ISO 6709 out of its form.
      {"+4852", {}},
      {"+4860+00220", {}},
      {"+4852+00260", {}},
      {"+485260+0022000", {}},
      {"+4852+0022", {}},
      {"+485+00220", {}},
      {"48520+00220", {}},
      {"+48a2+00220", {}},
      {"+4852+002200", {}},
      // Blanks other than spaces around a decimal; none in ISO 6709.
      {"48.8,\t2.3", {}},
      {"48.8,2.3\n", {}},
      {"1,\r2", {}},
      {" +4852+00220", {}},
      {"+4852+00220 ", {}},
      {"+4852 +00220", {}},
      // Bytes that are not ASCII: no-break space, fullwidth digits and plus.
      {"48.8\xc2\xa0,2.3", {}},
      {"\xef\xbc\x94\xef\xbc\x98,2", {}},
      {"\xef\xbc\x8b"
       "4852+00220",
       {}},
      {"48.8,2.3\xff", {}},
      {std::string_view("48.8\0,2.3", 9), {}},
      // Overlong.
      {overlong, {}},
      {huge, {}},
  };
  for (const ReadingCase& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    const std::optional<CoordinateReading> reading = coordinateFromString(c.text);
    ASSERT_EQ(reading.has_value(), c.reading.has_value());
    if (!reading) continue;
    EXPECT_TRUE(sameDouble(reading->coordinate.latitude, c.reading->coordinate.latitude));
    EXPECT_TRUE(sameDouble(reading->coordinate.longitude, c.reading->coordinate.longitude));
    EXPECT_DOUBLE_EQ(reading->roundingDegrees, c.reading->roundingDegrees);
  }
  // A minus of zero degrees is kept, as in zone.tab's -0054.
  const auto zero = coordinateFromString("-0,-0.0");
  ASSERT_TRUE(zero);
  EXPECT_TRUE(sameDouble(zero->coordinate.latitude, -0.0));
  EXPECT_TRUE(sameDouble(zero->coordinate.longitude, -0.0));
}

// On every line of the tz database's zone table the strict reader takes the
// field and agrees with the lenient one to the bit.
TEST(CoordinateFromStringTest, EveryZoneOfTheTableReadsAsTheLenientReaderReadsIt) {
  const auto table = QV_recordsByTimeZoneFromZoneTabFile(SOLVANE_TEST_ZONE_TAB, std::nullopt);
  ASSERT_NE(table, nullptr);
  for (const auto& [name, record] : *table) {
    SCOPED_TRACE(name);
    const auto reading = coordinateFromString(record.coordinates);
    const auto location = QV_locationFromCoordinatesString(record.coordinates);
    ASSERT_TRUE(reading);
    ASSERT_NE(location, nullptr);
    EXPECT_TRUE(sameDouble(reading->coordinate.latitude, location->coordinate().latitude));
    EXPECT_TRUE(sameDouble(reading->coordinate.longitude, location->coordinate().longitude));
    EXPECT_EQ(reading->roundingDegrees,
              record.coordinates.size() > 12 ? 0.5 * kSecond : 0.5 * kMinute);
  }
}

}  // namespace
}  // namespace solvane
