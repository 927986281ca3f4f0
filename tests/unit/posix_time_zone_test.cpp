// The POSIX TZ rule string parser (src/time/PosixTimeZone.h), on its own:
// what it takes, what it refuses, and the instants of its rules. Expected
// instants were computed with Python's datetime from the dates POSIX.1-2017
// section 8.3 defines for each rule.
#include "time/PosixTimeZone.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace solvane::platform {
namespace {

using Kind = PosixRule::Kind;

struct ParsedCase {
  std::string_view text;
  std::string standardName;
  int standardSecondsFromGMT;
  std::string daylightName;  // empty: no daylight saving time
  int daylightSecondsFromGMT;
  std::string start, end;  // PosixRule::text(), when there is daylight saving time
};

TEST(PosixTimeZoneTest, ParsesEachFormOfTheString) {
  const ParsedCase cases[] = {
      {"JST-9", "JST", 9 * 3600, "", 0, "", ""},
      {"UTC0", "UTC", 0, "", 0, "", ""},
      {"EST5EDT,M3.2.0,M11.1.0", "EST", -5 * 3600, "EDT", -4 * 3600, "M3.2.0/2:00:00",
       "M11.1.0/2:00:00"},
      // Names in <>, with digits and signs; minutes in the offset.
      {"<+0330>-3:30", "+0330", 3 * 3600 + 1800, "", 0, "", ""},
      {"<-03>3", "-03", -3 * 3600, "", 0, "", ""},
      {"IST-5:30", "IST", 5 * 3600 + 1800, "", 0, "", ""},
      {"<+0545>-5:45:00", "+0545", 5 * 3600 + 45 * 60, "", 0, "", ""},
      // Without rules: the United States' at 02:00; a dst offset of its own.
      {"EST5EDT", "EST", -5 * 3600, "EDT", -4 * 3600, "M3.2.0/2:00:00", "M11.1.0/2:00:00"},
      {"AAA3BBB1,M3.2.0,M11.1.0", "AAA", -3 * 3600, "BBB", -1 * 3600, "M3.2.0/2:00:00",
       "M11.1.0/2:00:00"},
      // Southern summer over the new year, with times.
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", "AEST", 10 * 3600, "AEDT", 11 * 3600, "M10.1.0/2:00:00",
       "M4.1.0/3:00:00"},
      // Jn, n, and times beyond 24 h and negative ones (RFC 8536: -167 to 167).
      {"XXX3YYY,J60/2,J300/2", "XXX", -3 * 3600, "YYY", -2 * 3600, "J60/2:00:00", "J300/2:00:00"},
      {"XXX3YYY,0/0,365/25", "XXX", -3 * 3600, "YYY", -2 * 3600, "0/0:00:00", "365/25:00:00"},
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/167", "-02", -2 * 3600, "-01", -1 * 3600, "M3.5.0/-1:00:00",
       "M10.5.0/167:00:00"},
      // An offset of 24 hours is the most there is.
      {"<+24>-24", "+24", 24 * 3600, "", 0, "", ""},
  };
  for (const ParsedCase& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    const std::optional<PosixTimeZone> zone = parsePosixTimeZone(c.text);
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->standardName, c.standardName);
    EXPECT_EQ(zone->standardSecondsFromGMT, c.standardSecondsFromGMT);
    EXPECT_EQ(zone->daylightName, c.daylightName);
    if (c.daylightName.empty()) continue;
    EXPECT_EQ(zone->daylightSecondsFromGMT, c.daylightSecondsFromGMT);
    EXPECT_EQ(zone->start.text(), c.start);
    EXPECT_EQ(zone->end.text(), c.end);
  }
}

TEST(PosixTimeZoneTest, RefusesWhatIsNoRuleString) {
  const std::string_view refused[] = {
      "",
      "JST",                          // no offset
      "JS-9",                         // a name of two letters
      "J5T-9",                        // a digit in a name outside <>
      "<+03",                         // an unclosed <>
      "<+3>-3",                       // fewer than three characters in <>
      "JST-9x",                       // something after the offset
      "JST-9,",                       // a comma without a dst name
      "JST-9:60",                     // minutes past 59
      "JST-9:00:60",                  // seconds past 59
      "<+25>-25",                     // an offset past 24 hours
      "<-25>25",                      //
      "XXX3YYY-25",                   // a dst offset past 24 hours
      "EST5EDT,M3.2.0",               // a start without an end
      "EST5EDT,M3.2.0,",              //
      "EST5EDT,M13.1.0,M11.1.0",      // month 13
      "EST5EDT,M0.1.0,M11.1.0",       // month 0
      "EST5EDT,M3.6.0,M11.1.0",       // week 6
      "EST5EDT,M3.0.0,M11.1.0",       // week 0
      "EST5EDT,M3.2.7,M11.1.0",       // weekday 7
      "EST5EDT,M3.2,M11.1.0",         // no weekday
      "EST5EDT,J0,J300",              // J counts from 1
      "EST5EDT,J366,J300",            // and to 365
      "EST5EDT,366,300",              // n counts to 365
      "EST5EDT,M3.2.0/168,M11.1.0",   // a time past 167 hours
      "EST5EDT,M3.2.0/-168,M11.1.0",  //
      "EST5EDT,M3.2.0/2,M11.1.0x",    // something after the rules
  };
  for (const std::string_view text : refused) {
    EXPECT_FALSE(parsePosixTimeZone(text)) << text;
  }
}

struct InstantCase {
  std::string_view text;
  bool start;  // the rule into daylight saving time, else the one out of it
  int year;
  std::int64_t expected;  // seconds since 1970
};

// The instants of each kind of date, in leap and common years; the change
// into daylight saving time is at the standard offset, the one out at the
// daylight offset.
TEST(PosixTimeZoneTest, RulesFallOnTheirDates) {
  const InstantCase cases[] = {
      // Jn never counts February 29: J60 is 1 March in every year.
      {"XXX3YYY,J60,J59", true, 2024, 1709269200},  // 2024-03-01 02:00 -03:00
      {"XXX3YYY,J60,J59", true, 2023, 1677646800},  // 2023-03-01 02:00 -03:00
      {"XXX3YYY,J59,J60", true, 2024, 1709096400},  // 2024-02-28 02:00 -03:00
      {"XXX3YYY,J365,J1", true, 2024, 1735621200},  // 2024-12-31 02:00 -03:00
      // n counts it: day 59 is 29 February in a leap year, 1 March otherwise.
      {"XXX3YYY,59,300", true, 2024, 1709182800},   // 2024-02-29 02:00 -03:00
      {"XXX3YYY,59,300", true, 2023, 1677646800},   // 2023-03-01 02:00 -03:00
      {"XXX3YYY,365,300", true, 2024, 1735621200},  // 2024-12-31 02:00 -03:00
      // Mm.w.d: week 5 is the last, in months with four such days too.
      {"EST5EDT,M3.2.0,M11.1.0", true, 2026, 1772953200},   // 2026-03-08 02:00 -05:00
      {"EST5EDT,M3.2.0,M11.1.0", false, 2026, 1793512800},  // 2026-11-01 02:00 -04:00
      {"EST5EDT,M3.5.0,M11.1.0", true, 2026, 1774767600},   // 2026-03-29, five Sundays
      {"EST5EDT,M3.5.0,M11.1.0", true, 2024, 1711868400},   // 2024-03-31
      {"EST5EDT,M2.5.0,M11.1.0", true, 2026, 1771743600},   // 2026-02-22, four Sundays
      // Times past 24 hours and before midnight move the day.
      {"EST5EDT,M3.2.0/26,M11.1.0", true, 2026, 1773039600},   // 2026-03-09 02:00 -05:00
      {"EST5EDT,M3.2.0/-1,M11.1.0", true, 2026, 1772942400},   // 2026-03-07 23:00 -05:00
      {"EST5EDT,M3.2.0/167,M11.1.0", true, 2026, 1773547200},  // 2026-03-14 23:00 -05:00
  };
  for (const InstantCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.year));
    const std::optional<PosixTimeZone> zone = parsePosixTimeZone(c.text);
    ASSERT_TRUE(zone);
    const std::int64_t instant =
        c.start ? zone->start.instantInYear(c.year, zone->standardSecondsFromGMT)
                : zone->end.instantInYear(c.year, zone->daylightSecondsFromGMT);
    EXPECT_EQ(instant, c.expected);
  }
}

TEST(PosixTimeZoneTest, TimesAreWrittenAsPosixReadsThem) {
  EXPECT_EQ(posixTimeText(0), "0:00:00");
  EXPECT_EQ(posixTimeText(-(3 * 3600 + 1800)), "-3:30:00");
  EXPECT_EQ(posixTimeText(167 * 3600 + 59 * 60 + 59), "167:59:59");
  EXPECT_EQ(posixTimeText(-1), "-0:00:01");
}

}  // namespace
}  // namespace solvane::platform
