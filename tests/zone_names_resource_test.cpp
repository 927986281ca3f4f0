// The zone-name queries on a copy of the library run in a process of its
// own, with tz tables written for the test, taken away or changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace solvane {
namespace {

using Lines = std::vector<std::string>;
using testing::LibraryCopy;

class ZoneNamesResourceTest : public testing::LibraryCopyTest {};

// Two zones, and links that try each rule of the resolution and of the
// backward reader: a chain of exactly the 8-link bound and one a link
// longer, cycles, a "#=" target, an offset rule name, zic's abbreviations,
// blanks and comments, and lines that are not links.
constexpr const char* kZoneTab =
    "XX\t+0000+00000\tZone/Listed\tthe listed zone\n"
    "YY\t+1000+01000\tZone/Other\n";
constexpr const char* kZone1970Tab = "XX,,YY,\t+0000+00000\tZone/Listed\n";
constexpr const char* kIso3166Tab =
    "XX\tExample Land\n"
    "YY\n"
    "#ZZ\tCommented Land\n";
constexpr const char* kBackward =
    "# Links for the test\n"
    "Link\tZone/Listed\tChain/1\n"
    "Link\tChain/1\t\tChain/2\n"
    "Link\tChain/2\t\tChain/3\n"
    "Link\tChain/3\t\tChain/4\n"
    "Link\tChain/4\t\tChain/5\n"
    "Link\tChain/5\t\tChain/6\n"
    "Link\tChain/6\t\tChain/7\n"
    "Link\tChain/7\t\tChain/8\n"
    "Link\tChain/8\t\tChain/9\n"
    "Link\tCycle/B\t\tCycle/A\n"
    "Link\tCycle/A\t\tCycle/B\n"
    "Link\tSelf\t\tSelf\n"
    "Link\tZone/Other\tCrossed\t#= Zone/Listed\n"
    "Link\tZone/Other\tMarked/Empty\t#=\n"
    "Link\tZone/Listed\tCET\n"
    "L\tZone/Listed\tShort/Keyword\n"
    "link  Zone/Listed   Spaced/Name   # a comment\n"
    "Link\tZone/Listed\tToo\tMany\n"
    "Link\tZone/Listed\n"
    "Zone\tZone/Zoned\t0\t-\tXXT\n"
    "#Link\tZone/Listed\tCommented/Out\n"
    "Link\tNowhere\t\tDangling\n"
    "Link\tZone/Other\tZone/Listed\n"
    "Link\tZone/Listed\tCase/Name\n"
    "Links\tZone/Listed\tWrong/Keyword\n";

TEST_F(ZoneNamesResourceTest, ResolvesOverAFixtureLinkTable) {
  LibraryCopy copy;
  copy.run({"write", kZoneTab, "writefile", "zone1970.tab", kZone1970Tab, "writefile",
            "iso3166.tab", kIso3166Tab, "writefile", "backward", kBackward});
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Zone/Listed", "Zone/Listed"},  // listed: its own link line is not followed
      {"Chain/1", "Zone/Listed"},
      {"Chain/8", "Zone/Listed"},  // 8 links
      {"Chain/9", "nil"},          // 9 links
      {"Cycle/A", "nil"},
      {"Self", "nil"},
      {"Crossed", "Zone/Listed"},  // the "#=" target, not Zone/Other
      {"Marked/Empty", "Zone/Other"},
      {"CET", "nil"},
      {"Short/Keyword", "Zone/Listed"},
      {"Spaced/Name", "Zone/Listed"},
      {"Too", "nil"},
      {"Many", "nil"},
      {"Zone/Zoned", "nil"},
      {"Commented/Out", "nil"},
      {"Dangling", "nil"},
      {"Nowhere", "nil"},
      {"Case/Name", "Zone/Listed"},
      {"case/name", "nil"},
      {"Wrong/Keyword", "nil"},
  };
  Lines commands, expected;
  for (const auto& [name, zone] : cases) {
    commands.insert(commands.end(), {"canonical", name});
    expected.push_back(zone);
  }
  EXPECT_EQ(copy.run(commands), expected);
  EXPECT_EQ(copy.run({"zone", "Crossed", "zone", "Zone/Other", "countryname", "XX", "countryname",
                      "YY", "countryname", "ZZ", "zones", "XX", "zones", "YY", "zones", "ZZ"}),
            (Lines{"Zone/Listed XX XX,YY 0 0 the listed zone", "Zone/Other YY YY 10 10",
                   "Example Land", "nil", "nil", "Zone/Listed", "Zone/Other", "none"}));
}

TEST_F(ZoneNamesResourceTest, EachQueryNeedsOnlyItsTables) {
  LibraryCopy copy;
  // A listed name needs no links; an unlisted one does.
  EXPECT_EQ(copy.run({"hidefile", "backward", "canonical", "Asia/Tokyo", "canonical", "US/Eastern",
                      "zone", "US/Eastern", "restorefile", "backward", "canonical", "US/Eastern"}),
            (Lines{"hidden", "Asia/Tokyo", "nil", "nil", "restored", "America/New_York"}));
  // Without zone1970.tab a zone has zone.tab's one country, and the file is
  // read again once it is back.
  EXPECT_EQ(
      copy.run({"hidefile", "zone1970.tab", "zone", "Europe/Zurich", "canonical", "Europe/Zurich",
                "countryname", "CH", "restorefile", "zone1970.tab", "zone", "Europe/Zurich"}),
      (Lines{"hidden", "Europe/Zurich CH CH 47.383333333333333 8.5333333333333332", "Europe/Zurich",
             "Switzerland", "restored",
             "Europe/Zurich CH CH,DE,LI 47.383333333333333 8.5333333333333332"}));
  EXPECT_EQ(copy.run({"hidefile", "iso3166.tab", "countryname", "JP", "zones", "JP", "restorefile",
                      "iso3166.tab", "countryname", "JP"}),
            (Lines{"hidden", "nil", "Asia/Tokyo", "restored", "Japan"}));
  EXPECT_EQ(copy.run({"hide", "canonical", "Japan", "zones", "JP", "countryname", "JP"}),
            (Lines{"hidden", "nil", "none", "Japan"}));
}

// Answers found are kept for the process, the ISO 6709 text as the others:
// asked again once zone.tab is gone, each is still answered, and a name
// not found is asked again.
TEST_F(ZoneNamesResourceTest, AnswersFoundNeedTheTablesNoMore) {
  LibraryCopy copy;
  EXPECT_EQ(copy.run({"canonical", "US/Eastern", "iso6709", "US/Eastern", "iso6709", "Asia/Tokyo",
                      "iso6709", "UTC", "hide", "canonical", "US/Eastern", "iso6709", "US/Eastern",
                      "iso6709", "Asia/Tokyo", "iso6709", "UTC"}),
            (Lines{"America/New_York", "+404251-0740023", "+353916+1394441", "nil", "hidden",
                   "America/New_York", "+404251-0740023", "+353916+1394441", "nil"}));
}

TEST_F(ZoneNamesResourceTest, UnreadableTablesGiveNothingAndAreNotCached) {
  LibraryCopy copy;
  EXPECT_EQ(copy.run({"writefile", "backward", "Link\tAmerica/New_York\tUS/Eastern\n# \xff\n",
                      "canonical", "US/Eastern", "writefile", "backward",
                      "Link\tAmerica/New_York\tUS/Eastern\n", "canonical", "US/Eastern"}),
            (Lines{"written", "nil", "written", "America/New_York"}));
  EXPECT_EQ(copy.run({"hidefile", "iso3166.tab", "folderfile", "iso3166.tab", "countryname", "JP",
                      "hidefile", "backward", "folderfile", "backward", "canonical", "Japan"}),
            (Lines{"hidden", "made", "nil", "hidden", "made", "nil"}));
}

// zone1970.tab missing, unreadable (not UTF-8), a FIFO or a folder: every
// zone keeps its place and zone.tab's country.
TEST_F(ZoneNamesResourceTest, WithoutZone1970TabZonesKeepTheirPlaces) {
  const Lines expected = {"Asia/Tokyo JP JP 35.654444444444444 139.74472222222221",
                          "Europe/Zurich CH CH 47.383333333333333 8.5333333333333332"};
  EXPECT_EQ(LibraryCopy().run({"zone", "Europe/Zurich"}),
            (Lines{"Europe/Zurich CH CH,DE,LI 47.383333333333333 8.5333333333333332"}));
  for (const Lines& breakIt :
       {Lines{"hidefile", "zone1970.tab"},
        Lines{"writefile", "zone1970.tab", "CH,DE\t+4723+00832\tEurope/Zurich\n\xff\n"},
        Lines{"hidefile", "zone1970.tab", "fifofile", "zone1970.tab"},
        Lines{"hidefile", "zone1970.tab", "folderfile", "zone1970.tab"}}) {
    LibraryCopy copy;
    Lines commands = breakIt;
    commands.insert(commands.end(), {"zone", "Asia/Tokyo", "zone", "Europe/Zurich"});
    Lines out = copy.run(commands);
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(Lines(out.end() - 2, out.end()), expected) << breakIt.back();
  }
}

// Tables with CRLF line ends read as with LF: no last field keeps the "\r"
// (a zone.tab line without a comment ends in its zone name).
TEST_F(ZoneNamesResourceTest, CrlfTablesReadAsLfTables) {
  LibraryCopy copy;
  const Lines out = copy.run(
      {"write",
       "# tz zone.tab\r\nJP\t+353916+1394441\tAsia/Tokyo\r\n"
       "FR\t+4852+00220\tEurope/Paris\r\nUS\t+404251-0740023\tAmerica/New_York\tEastern\r\n",
       "writefile",
       "zone1970.tab",
       "JP\t+353916+1394441\tAsia/Tokyo\r\nFR,MC\t+4852+00220\tEurope/Paris\r\n",
       "writefile",
       "iso3166.tab",
       "JP\tJapan\r\nFR\tFrance\r\n",
       "writefile",
       "backward",
       "Link\tAsia/Tokyo\tJapan\r\n",
       "zone",
       "Asia/Tokyo",
       "zone",
       "Europe/Paris",
       "zone",
       "America/New_York",
       "countryname",
       "JP",
       "canonical",
       "Japan",
       "zones",
       "FR",
       "record",
       "Asia/Tokyo",
       "records",
       "country",
       "Asia/Tokyo"});
  EXPECT_EQ(out,
            (Lines{"written", "written", "written", "written",
                   "Asia/Tokyo JP JP 35.654444444444444 139.74472222222221",
                   "Europe/Paris FR FR,MC 48.866666666666667 2.3333333333333335",
                   "America/New_York US US 40.714166666666671 -74.006388888888893 Eastern", "Japan",
                   "Asia/Tokyo", "Europe/Paris", "JP +353916+1394441 Asia/Tokyo", "3", "JP"}));
}

// Each table past 4 MiB is unreadable, as the real ones are 5-20 KiB; a
// zone1970.tab line keeps at most 64 codes of at most 8 bytes, so that an
// answer that copies them stays small.
TEST_F(ZoneNamesResourceTest, TablesAndTheirLinesAreCapped) {
  LibraryCopy copy;
  EXPECT_EQ(copy.run({"growfile", "backward", "3000000", "canonical", "US/Eastern"}),
            (Lines{"grown", "America/New_York"}));
  EXPECT_EQ(LibraryCopy().run({"growfile", "backward", "4194305", "canonical", "US/Eastern"}),
            (Lines{"grown", "nil"}));
  EXPECT_EQ(LibraryCopy().run({"growfile", "iso3166.tab", "4194305", "countryname", "JP"}),
            (Lines{"grown", "nil"}));
  EXPECT_EQ(LibraryCopy().run({"growfile", "zone.tab", "4194305", "zone", "Asia/Tokyo"}),
            (Lines{"grown", "nil"}));

  std::string sixtyFour = "JP";
  for (int i = 1; i < 64; ++i) sixtyFour += ",JP";
  EXPECT_EQ(
      LibraryCopy().run({"repeatfile", "zone1970.tab", "JP,", "1000000",
                         "FR\\t+3539+13944\\tAsia/Tokyo\\n", "zone", "Asia/Tokyo"}),
      (Lines{"written", "Asia/Tokyo JP " + sixtyFour + " 35.654444444444444 139.74472222222221"}));
  // One code of 3 MB is no code: the line has none and the zone gets
  // zone.tab's.
  EXPECT_EQ(LibraryCopy().run({"repeatfile", "zone1970.tab", "J", "3000000",
                               "\\t+3539+13944\\tAsia/Tokyo\\n", "zone", "Asia/Tokyo"}),
            (Lines{"written", "Asia/Tokyo JP JP 35.654444444444444 139.74472222222221"}));
}

TEST_F(ZoneNamesResourceTest, CachedAnswersNeedNoFile) {
  LibraryCopy copy;
  EXPECT_EQ(
      copy.run({"canonical",  "US/Eastern",  "zone",      "Iceland",     "countryname",
                "JP",         "zones",       "DE",        "hidefolder",  "canonical",
                "US/Eastern", "zone",        "Iceland",   "countryname", "JP",
                "zones",      "DE",          "canonical", "Japan",       "zone",
                "GB",         "countryname", "US",        "zones",       "US"}),
      (Lines{"America/New_York", "Atlantic/Reykjavik IS IS 64.150000000000006 -21.850000000000001",
             "Japan", "Europe/Berlin Europe/Busingen", "hidden", "America/New_York",
             "Atlantic/Reykjavik IS IS 64.150000000000006 -21.850000000000001", "Japan",
             "Europe/Berlin Europe/Busingen", "nil", "nil", "nil", "none"}));
}

TEST_F(ZoneNamesResourceTest, AfterPreloadNoQueryNeedsAFile) {
  LibraryCopy copy;
  EXPECT_EQ(
      copy.run({"preload",   "hidefolder", "canonical",   "US/Eastern", "zone",  "Europe/Zurich",
                "zone",      "Iceland",    "countryname", "CI",         "zones", "DE",
                "canonical", "UTC",        "canonical",   "CET",        "zones", "BV",
                "country",   "Asia/Tokyo", "country",     "US/Eastern"}),
      (Lines{"preloaded", "hidden", "America/New_York",
             "Europe/Zurich CH CH,DE,LI 47.383333333333333 8.5333333333333332",
             "Atlantic/Reykjavik IS IS 64.150000000000006 -21.850000000000001",
             "C\u00f4te d\u2019Ivoire", "Europe/Berlin Europe/Busingen", "nil", "nil", "none", "JP",
             "nil"}));
}

TEST_F(ZoneNamesResourceTest, PreloadReadsAMissingTableOnALaterCall) {
  LibraryCopy copy;
  // The first preload keeps zone.tab and the other tables, not the links.
  EXPECT_EQ(copy.run({"hidefile", "backward", "preload", "restorefile", "backward", "hidefolder",
                      "zone", "Asia/Tokyo", "canonical", "Japan"}),
            (Lines{"hidden", "preloaded", "restored", "hidden",
                   "Asia/Tokyo JP JP,AU 35.654444444444444 139.74472222222221", "nil"}));
  LibraryCopy second;
  EXPECT_EQ(second.run({"hidefile", "backward", "preload", "restorefile", "backward", "preload",
                        "hidefolder", "canonical", "Japan"}),
            (Lines{"hidden", "preloaded", "restored", "preloaded", "hidden", "Asia/Tokyo"}));
}

}  // namespace
}  // namespace solvane
