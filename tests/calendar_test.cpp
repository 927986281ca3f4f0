// The calendar's pieces that a reader of the files cannot tell apart from
// outside: where a long content line is folded, how TEXT is escaped, and
// how --events is read. The files themselves are read back by real readers
// in tests/calendar/.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "render/CalendarFile.h"

namespace solvane::cli {
namespace {

std::vector<std::string> physicalLines(const std::string& written) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = written.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(written.substr(at, end - at));
  }
  EXPECT_EQ(at, written.size()) << "the last line has no CRLF";
  return lines;
}

// Whether `text` is whole UTF-8: no sequence cut at either end.
bool wholeUtf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80    ? 1
                               : lead >= 0xF0 ? 4
                               : lead >= 0xE0 ? 3
                               : lead >= 0xC0 ? 2
                                              : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

TEST(CalendarContentLine, FoldsAt75OctetsWithoutCuttingACharacter) {
  // Characters of two, three and four octets, each put at every place
  // around the 75th octet and the 149th (the second fold), in runs.
  for (const std::string character : {"\u00E9", "\u2019", "\U0001D11E"}) {
    for (std::size_t prefix = 60; prefix < 80; ++prefix) {
      std::string content = "DESCRIPTION:" + std::string(prefix - 12, 'a');
      for (int i = 0; i < 40; ++i) content += character;
      std::string out;
      appendContentLine(out, content);
      const std::vector<std::string> lines = physicalLines(out);
      ASSERT_GE(lines.size(), 2u);
      std::string unfolded;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].size(), 75u) << prefix;
        // A line is as long as it can be: the next character would not fit.
        if (i + 1 < lines.size()) {
          EXPECT_GT(lines[i].size(), 75u - character.size()) << prefix;
        }
        std::string line = lines[i];
        if (i > 0) {
          ASSERT_EQ(line.front(), ' ');
          line.erase(0, 1);
        }
        EXPECT_TRUE(wholeUtf8(line)) << prefix << " line " << i;
        unfolded += line;
      }
      EXPECT_EQ(unfolded, content);
    }
  }
}

TEST(CalendarContentLine, ShortLinesAndTheLimitItselfStayWhole) {
  for (const std::size_t length : {0u, 1u, 74u, 75u}) {
    std::string out;
    appendContentLine(out, std::string(length, 'x'));
    EXPECT_EQ(out, std::string(length, 'x') + "\r\n");
  }
  std::string out;
  appendContentLine(out, std::string(76, 'x'));
  EXPECT_EQ(out, std::string(75, 'x') + "\r\n x\r\n");
}

TEST(CalendarText, EscapesWhatTextMayNotHoldAsIs) {
  const std::pair<std::string, std::string> cases[] = {
      {"Bonaire, Sint Eustatius & Saba", "Bonaire\\, Sint Eustatius & Saba"},
      {"a;b\\c", "a\\;b\\\\c"},
      {"two\nlines", "two\\nlines"},
      {"tab\tbell\a del\x7F", "tabbell del"},
      {"C\u00F4te d\u2019Ivoire", "C\u00F4te d\u2019Ivoire"},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(icsText(text), escaped) << text;
}

TEST(CalendarEvents, ListsReadAsTheCommandSpellsEvents) {
  using Names = std::vector<std::string_view>;
  const std::pair<std::string, std::optional<Names>> cases[] = {
      {"sunrise,sunset", Names{"sunrise", "sunset"}},
      {"sunset,sunrise,sunset", Names{"sunset", "sunrise"}},
      {"civil_dusk,golden-hour-start", Names{"civil-dusk", "golden-hour-start"}},
      {"solar-noon", Names{"solar-noon"}},
      {"", std::nullopt},
      {"sunrise,", std::nullopt},
      {",sunrise", std::nullopt},
      {"sunrise,,sunset", std::nullopt},
      {"Sunrise", std::nullopt},
      {"sunrise sunset", std::nullopt},
      {"noon", std::nullopt},
      // Events of the table that no SunDay holds: the calendar searches them.
      {"sunrise,moonrise", Names{"sunrise", "moonrise"}},
      {"full-moon,march_equinox", Names{"full-moon", "march-equinox"}},
      {"full-moon,moonlight", std::nullopt},
  };
  auto names = [](const std::optional<std::vector<const EventKind*>>& events) {
    std::optional<Names> found;
    if (events) {
      found.emplace();
      for (const EventKind* event : *events) found->push_back(event->name);
    }
    return found;
  };
  for (const auto& [list, events] : cases) EXPECT_EQ(names(sunEventList(list)), events) << list;
  // "all": the sun's fourteen events of a day, in a day's order.
  EXPECT_EQ(
      names(sunEventList("all")),
      (Names{"astronomical-dawn", "nautical-dawn", "civil-dawn", "blue-hour-end", "sunrise",
             "golden-hour-end", "solar-noon", "golden-hour-start", "sunset", "blue-hour-start",
             "civil-dusk", "nautical-dusk", "astronomical-dusk", "solar-midnight"}));
}

}  // namespace
}  // namespace solvane::cli
