// The place tables' readers: zone-people.tab's on small tables of its own,
// the damage it refuses; places.bin's on the committed index (the k-d tree
// against a scan of places.tab's every place, the names of places.tab each
// found) and on damaged copies of it; the folding of names.
#include "zones/PlaceTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <numbers>
#include <random>
#include <sstream>
#include <string>

#include "os/DecimalNumber.h"

namespace {

using solvane::detail::ByteSource;
using solvane::detail::PlaceIndex;
using solvane::detail::ZonePeopleTable;

using solvane::detail::TableDamage;

constexpr char kZones[] =
    "# comment\n"
    "# Records: 2\n"
    "Europe/Paris\t46.5\t2.5\t1000\t300.0\t8.0\t20.0\t23.0\n"
    "Pacific/Fiji\t-17.8\t178.0\t900\t100.0\t1.0\t2.0\t3.0\n";

ZonePeopleTable zonesOf(std::string_view text) {
  TableDamage damage;
  std::optional<ZonePeopleTable> zones = ZonePeopleTable::parse(std::string(text), damage);
  EXPECT_TRUE(zones) << damage.line << ": " << damage.reason;
  return zones ? std::move(*zones) : ZonePeopleTable{};
}

std::string fileText(const std::string& name) {
  std::ifstream in(std::string(SOLVANE_TEST_RESOURCES) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The committed tables: zone-people.tab parsed, places.bin's bytes, and
// places.tab's rows (the same places in the same order) split the plain way.
struct Committed {
  ZonePeopleTable zones = zonesOf(fileText("zone-people.tab"));
  std::string index = fileText("places.bin");
  std::vector<std::vector<std::string>> rows;

  Committed() {
    std::istringstream in(fileText("places.tab"));
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::vector<std::string> fields;
      std::istringstream row(line);
      for (std::string field; std::getline(row, field, '\t');) fields.push_back(field);
      rows.push_back(fields);
    }
  }
};

const Committed& committed() {
  static const Committed* tables = new Committed;
  return *tables;
}

PlaceIndex indexOf(std::string_view bytes, const ZonePeopleTable& zones) {
  TableDamage damage;
  std::optional<PlaceIndex> index = PlaceIndex::open(ByteSource::ofBytes(bytes), zones, damage);
  EXPECT_TRUE(index) << damage.reason;
  return index ? std::move(*index) : PlaceIndex{};
}

double greatCircle(double lat1, double lon1, double lat2, double lon2) {
  constexpr double k = std::numbers::pi / 180.0;
  const double a = std::sin((lat2 - lat1) * k / 2) * std::sin((lat2 - lat1) * k / 2) +
                   std::cos(lat1 * k) * std::cos(lat2 * k) * std::sin((lon2 - lon1) * k / 2) *
                       std::sin((lon2 - lon1) * k / 2);
  return 2 * std::asin(std::sqrt(std::min(1.0, a)));
}

TEST(PlaceIndex, NearestAgreesWithAScanOfEveryPlace) {
  const Committed& tables = committed();
  const PlaceIndex index = indexOf(tables.index, tables.zones);
  ASSERT_EQ(index.size(), tables.rows.size());
  std::vector<std::pair<double, double>> points;
  for (const auto& row : tables.rows) points.emplace_back(std::stod(row[2]), std::stod(row[3]));
  std::mt19937 random(26);
  std::uniform_real_distribution<double> latitude(-90.0, 90.0), longitude(-180.0, 180.0);
  for (int trial = 0; trial < 200; ++trial) {
    // Near the poles and the antimeridian as well as spread out.
    double lat = latitude(random), lon = longitude(random);
    if (trial % 3 == 0) lat = std::copysign(80.0 + std::fabs(lat) / 9.0, lat);
    if (trial % 3 == 1) lon = std::copysign(175.0 + std::fabs(lon) / 36.0, lon);
    std::size_t best = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
      if (greatCircle(lat, lon, points[i].first, points[i].second) <
          greatCircle(lat, lon, points[best].first, points[best].second)) {
        best = i;
      }
    }
    TableDamage damage;
    const auto found = index.nearest({lat, lon}, damage);
    ASSERT_TRUE(found) << damage.reason;
    // The five nearest (nearestPlaces), nearest first, as the scan ranks them.
    if (trial % 10 == 0) {
      std::vector<double> distances;
      for (const auto& [plat, plon] : points)
        distances.push_back(greatCircle(lat, lon, plat, plon));
      std::partial_sort(distances.begin(), distances.begin() + 5, distances.end());
      const std::vector<solvane::Place> five = index.nearest({lat, lon}, 5, damage);
      ASSERT_EQ(five.size(), 5u);
      EXPECT_EQ(five.front().name, found->name);
      for (std::size_t i = 0; i < five.size(); ++i) {
        EXPECT_NEAR(
            greatCircle(lat, lon, five[i].coordinate.latitude, five[i].coordinate.longitude),
            distances[i], 1e-12)
            << i;
      }
    }
    EXPECT_NEAR(greatCircle(lat, lon, found->coordinate.latitude, found->coordinate.longitude),
                greatCircle(lat, lon, points[best].first, points[best].second), 1e-12)
        << lat << " " << lon << ": " << found->name << " not " << tables.rows[best][0];
  }
}

// Every hundredth place of places.tab, by its name and its coordinate: the
// index holds the text's places, fields and zones.
TEST(PlaceIndex, HoldsThePlacesOfTheText) {
  const Committed& tables = committed();
  const PlaceIndex index = indexOf(tables.index, tables.zones);
  for (std::size_t i = 0; i < tables.rows.size(); i += 100) {
    const auto& row = tables.rows[i];
    SCOPED_TRACE(row[0]);
    TableDamage damage;
    const std::vector<solvane::Place> found = index.find(row[0], 1000, damage);
    EXPECT_TRUE(damage.reason.empty()) << damage.reason;
    const auto same = std::find_if(found.begin(), found.end(), [&](const solvane::Place& p) {
      return p.name == row[0] && p.countryCode == row[4] && p.divisionCode == row[5] &&
             p.zoneName == row[6] && p.population == std::stoull(row[7]) &&
             p.coordinate.latitude == std::stod(row[2]) &&
             p.coordinate.longitude == std::stod(row[3]);
    });
    EXPECT_NE(same, found.end());
    const auto near = index.nearest({std::stod(row[2]), std::stod(row[3])}, damage);
    ASSERT_TRUE(near);
    EXPECT_EQ(greatCircle(std::stod(row[2]), std::stod(row[3]), near->coordinate.latitude,
                          near->coordinate.longitude),
              0.0);
  }
}

// A damaged index: refused at open when its header or zones do not hold,
// else each lookup that meets a bad record answers nothing and says why;
// never a read beyond its bytes (the sanitizers) or a wrong answer.
TEST(PlaceIndex, RefusesADamagedIndex) {
  const Committed& tables = committed();
  const std::string& good = tables.index;
  const auto put32 = [](std::string& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
  };
  const auto get32 = [](const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;)
      value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  const std::size_t records = get32(good, 8 + 4 * 6);  // the records' section
  const std::size_t zones = get32(good, 8 + 4 * 11);   // the zones' section
  const std::size_t strings = get32(good, 8 + 4 * 12);
  // Lyon's record, the first whose name is Lyon.
  std::size_t lyon = 0;
  for (std::size_t i = 0; i < tables.rows.size(); ++i) {
    if (tables.rows[i][0] == "Lyon") {
      lyon = records + 24 * i;
      break;
    }
  }
  ASSERT_NE(lyon, 0u);

  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    bool opens;  // the header holds: the lookups find the damage
  };
  const Case cases[] = {
      {"cut short", [](std::string& b) { b.resize(b.size() - 1); }, false},
      {"a byte more", [](std::string& b) { b.push_back('\0'); }, false},
      {"no magic", [](std::string& b) { b[0] = 'X'; }, false},
      {"another version", [&](std::string& b) { put32(b, 8, 2); }, false},
      {"more places", [&](std::string& b) { put32(b, 12, get32(b, 12) + 1); }, false},
      {"Lyon's zone unknown",
       [&](std::string& b) {
         const std::size_t zone = static_cast<unsigned char>(b[lyon + 10]) |
                                  static_cast<std::size_t>(static_cast<unsigned char>(b[lyon + 11]))
                                      << 8;
         put32(b, zones + 8 * zone + 4, 1);
       },
       true},
      {"Lyon at 999 N", [&](std::string& b) { put32(b, lyon + 12, 99900000); }, true},
      {"Lyon's name beyond", [&](std::string& b) { put32(b, lyon, 0xFFFFFF00); }, true},
      {"Lyon's zone beyond", [&](std::string& b) { b[lyon + 10] = b[lyon + 11] = '\xff'; }, true},
      {"Lyon's country", [&](std::string& b) { b[lyon + 8] = 'f'; }, true},
      {"Lyon not UTF-8", [&](std::string& b) { b[strings + get32(b, lyon)] = '\xff'; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    c.damage(bytes);
    TableDamage damage;
    std::optional<PlaceIndex> index =
        PlaceIndex::open(ByteSource::ofBytes(bytes), tables.zones, damage);
    ASSERT_EQ(index.has_value(), c.opens) << damage.reason;
    if (!index) {
      EXPECT_FALSE(damage.reason.empty());
      continue;
    }
    EXPECT_TRUE(index->find("Lyon", 5, damage).empty());
    EXPECT_FALSE(damage.reason.empty());
    TableDamage nearDamage;
    EXPECT_FALSE(index->nearest({45.76, 4.84}, nearDamage));
    EXPECT_FALSE(nearDamage.reason.empty());
  }
}

TEST(ZonePeopleTable, ReadsItsLines) {
  const ZonePeopleTable zones = zonesOf(kZones);
  ASSERT_EQ(zones.size(), 2u);
  ASSERT_TRUE(zones.find("Pacific/Fiji"));
  EXPECT_EQ(zones.find("Pacific/Fiji")->population, 900u);
  EXPECT_FALSE(zones.find("Europe/Berlin"));
}

// Each line of damage refuses the whole table, at its line: one bad record
// would otherwise shift or drop answers silently.
TEST(ZonePeopleTable, RefusesADamagedTable) {
  const std::string good = "Europe/Paris\t46.5\t2.5\t1000\t300.0\t8.0\t20.0\t23.0\n";
  const struct {
    std::string text;
    std::size_t line;
  } cases[] = {
      {"# Records: 2\n" + good, 0},                // a line lost
      {good, 0},                                   // no count
      {"# Records: 1\n# Records: 1\n" + good, 0},  // two counts
      {"# Records: 1\nEurope/Paris\tnan\t2.5\t1000\t300.0\t8.0\t20.0\t23.0\n", 2},
      {"# Records: 1\nEurope/Paris\t999\t2.5\t1000\t300.0\t8.0\t20.0\t23.0\n", 2},
      {"# Records: 1\nEurope/Paris\t46.5\t181\t1000\t300.0\t8.0\t20.0\t23.0\n", 2},
      {"# Records: 1\nEurope/Paris\t46.5\t2.5\t-3\t300.0\t8.0\t20.0\t23.0\n", 2},
      {"# Records: 1\nEurope/Paris\t46.5\t2.5\t1000\tinf\t8.0\t20.0\t23.0\n", 2},
      {"# Records: 1\nEurope/Paris\t46.5\t2.5\t1000\t300.0\t-8.0\t20.0\t23.0\n", 2},
      {"# Records: 1\nEurope/Paris\t46.5\t2.5\t1000\t300.0\t8.0\t20.0\n", 2},
      {"# Records: 1\n\t46.5\t2.5\t1000\t300.0\t8.0\t20.0\t23.0\n", 2},
      {"# Records: 2\n" + good + good, 3},  // the zone twice
  };
  for (const auto& c : cases) {
    TableDamage damage;
    EXPECT_FALSE(ZonePeopleTable::parse(c.text, damage)) << c.text;
    EXPECT_EQ(damage.line, c.line) << c.text << damage.reason;
    EXPECT_FALSE(damage.reason.empty());
  }
}

// `text` with its last line, the checksum, replaced by `checksumLine`.
std::string withLastLine(const std::string& text, const std::string& checksumLine) {
  const std::size_t last = text.rfind('\n', text.size() - 2) + 1;
  return text.substr(0, last) + checksumLine;
}

// The committed table ends with the checksum the generator wrote: proven
// whole by it, its lines unread, each line then gives what reading the
// table line by line (the checksum line dropped) gives.
TEST(ZonePeopleTable, TheCommittedTableIsProvenByItsChecksum) {
  const std::string text = fileText("zone-people.tab");
  const ZonePeopleTable proven = zonesOf(text);
  EXPECT_TRUE(proven.provenByChecksum());
  const ZonePeopleTable read = zonesOf(withLastLine(text, ""));
  EXPECT_FALSE(read.provenByChecksum());
  ASSERT_EQ(proven.size(), read.size());
  ASSERT_GT(read.size(), 300u);
  std::istringstream lines(text);
  std::size_t compared = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::string zone = line.substr(0, line.find('\t'));
    const solvane::ZonePeople* a = proven.find(zone);
    const solvane::ZonePeople* b = read.find(zone);
    ASSERT_TRUE(a && b) << zone;
    EXPECT_EQ(std::memcmp(a, b, sizeof *a), 0) << zone;
    EXPECT_EQ(a, proven.find(zone)) << "read once and kept: " << zone;
    ++compared;
  }
  EXPECT_EQ(compared, read.size());
  EXPECT_FALSE(proven.find("Etc/UTC"));
}

// A table whose checksum does not hold is read line by line: the damage
// of a line is named at its line, and a change every line survives (a
// digit, a line's end) is refused as the checksum's.
TEST(ZonePeopleTable, RefusesATableItsChecksumDoesNotHold) {
  const std::string text = fileText("zone-people.tab");
  const std::size_t paris = text.find("\nEurope/Paris\t") + 1;
  const std::size_t latitude = text.find('\t', paris) + 1;
  const std::size_t line =
      1 + static_cast<std::size_t>(std::count(text.data(), text.data() + paris, '\n'));
  const std::size_t checksumLine =
      static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  std::string digit = text;
  digit[latitude + 1] = digit[latitude + 1] == '7' ? '8' : '7';
  std::string crlf;
  for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const struct {
    const char* what;
    std::string text;
    std::size_t line;
    const char* reason;
  } cases[] = {
      {"a digit", digit, 0, "checksum"},
      {"CRLF line ends", crlf, 0, "checksum"},
      {"Paris's latitude",
       text.substr(0, latitude) + "nan" + text.substr(text.find('\t', latitude)), line,
       "latitude \"nan\""},
      {"a checksum not of 16 hex digits", withLastLine(text, "# Checksum: c2df8e04 (short)\n"), 0,
       "checksum"},
      // The checksum line no longer last: what follows it is unproven, and
      // the checksum itself unread (a digit changed before it too).
      {"a blank line after the checksum", digit + "\n", checksumLine + 1, "after its checksum"},
      {"a zone's line after the checksum",
       text + "Europe/Zurich\t47.4\t8.5\t900\t50.0\t3.0\t5.0\t9.0\n", checksumLine + 1,
       "after its checksum"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TableDamage damage;
    EXPECT_FALSE(ZonePeopleTable::parse(c.text, damage));
    EXPECT_EQ(damage.line, c.line) << damage.reason;
    EXPECT_NE(damage.reason.find(c.reason), std::string::npos) << damage.reason;
  }
}

// A table proven by its checksum has its lines checked as they are read:
// a bad line (the generator's fault) gives no answer and names its line,
// the other lines still answer.
TEST(ZonePeopleTable, ChecksALineOfAProvenTableWhenItIsRead) {
  std::string text = std::string(kZones);
  text.replace(text.find("46.5"), 4, "999");
  text += "# Checksum: ";
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx",
                static_cast<unsigned long long>(ZonePeopleTable::checksumOf(
                    text.substr(0, text.size() - std::string_view("# Checksum: ").size()))));
  text += digits;
  text += "\n";
  // The bad line asked for first (found by its name in the text) and
  // second (through the index the second zone makes).
  for (const bool badFirst : {true, false}) {
    SCOPED_TRACE(badFirst);
    const ZonePeopleTable zones = zonesOf(text);
    ASSERT_TRUE(zones.provenByChecksum());
    if (!badFirst) {
      ASSERT_TRUE(zones.find("Pacific/Fiji"));
    }
    TableDamage damage;
    EXPECT_FALSE(zones.find("Europe/Paris", damage));
    EXPECT_EQ(damage.line, 3u);
    EXPECT_NE(damage.reason.find("latitude \"999\""), std::string::npos) << damage.reason;
    EXPECT_TRUE(zones.lists("Europe/Paris"));
    ASSERT_TRUE(zones.find("Pacific/Fiji"));
    EXPECT_EQ(zones.find("Pacific/Fiji")->population, 900u);
    EXPECT_FALSE(zones.find("Europe/Berlin"));
    EXPECT_EQ(zones.size(), 2u);
  }
}

// A proven table's line whose fields are not split by tabs is found by no
// zone's name: asked for first or after another, its zone gives no answer
// and the line is named, never a table without the zone (the zone asked
// first, its line read alone, answers).
TEST(ZonePeopleTable, NamesAProvenTablesLineWithoutTabs) {
  std::string text = std::string(kZones);
  const std::size_t paris = text.find("Europe/Paris");
  const std::size_t end = text.find('\n', paris);
  std::replace(text.begin() + static_cast<std::ptrdiff_t>(paris),
               text.begin() + static_cast<std::ptrdiff_t>(end), '\t', ' ');
  char line[40];
  std::snprintf(line, sizeof line, "# Checksum: %016llx\n",
                static_cast<unsigned long long>(ZonePeopleTable::checksumOf(text)));
  text += line;
  for (const bool parisFirst : {true, false}) {
    SCOPED_TRACE(parisFirst);
    const ZonePeopleTable zones = zonesOf(text);
    ASSERT_TRUE(zones.provenByChecksum());
    TableDamage damage;
    if (!parisFirst) {
      ASSERT_TRUE(zones.find("Pacific/Fiji"));
    }
    EXPECT_FALSE(zones.find("Europe/Paris", damage));
    EXPECT_EQ(damage.line, 3u);
    EXPECT_NE(damage.reason.find("no tab"), std::string::npos) << damage.reason;
  }
}

TEST(PlaceTable, FoldsNamesForComparison) {
  const std::pair<const char*, const char*> cases[] = {
      {"Zürich", "zurich"},
      {"ÜRÜMQI", "urumqi"},
      {"São  Paulo", "sao paulo"},
      {"Łódź", "lodz"},
      {"Straße", "strasse"},
      {"Ærøskøbing", "aeroskobing"},
      {" Winston-Salem ", "winston salem"},
      {"Москва", "Москва"},
      // Canonically equivalent text alike: combining marks as composed
      // accents.
      {"Zu\xcc\x88rich", "zurich"},
      {"Sa\xcc\x83o Paulo", "sao paulo"},
      {"ZU\xcc\x88RICH", "zurich"},
      {"Йошкар-Ола", "Иошкар Ола"},
      {"И\xcc\x86ошкар-Ола", "Иошкар Ола"},
      {"\xff", ""},
  };
  for (const auto& [text, folded] : cases) {
    EXPECT_EQ(solvane::detail::foldedName(text), folded) << text;
  }
}

// The plain decimals of the tables ("48.8566", "-61.8275", "1251.6") are
// read by one division (DecimalNumber.h's fast path): to the bit the double
// the C library's correctly rounded strtod gives, for every length of 1 to
// 15 digits, every place of the point, both signs, and numbers that round
// near halfway (long runs of 9s and 5s).
TEST(DecimalNumbers, PlainDecimalsAreCorrectlyRounded) {
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  const auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int round = 0; round < 200000; ++round) {
    const int count = 1 + static_cast<int>(next() % 15);
    std::string text = next() % 2 ? "-" : "";
    const int point = static_cast<int>(next() % static_cast<std::uint64_t>(count));
    const char filler = "0123456789995"[next() % 13];
    for (int i = 0; i < count; ++i) {
      if (i == point && point > 0) text.push_back('.');
      text.push_back(next() % 3 == 0 ? filler : static_cast<char>('0' + next() % 10));
    }
    double fast = 0;
    ASSERT_TRUE(solvane::platform::plainDecimal(text.data(), text.data() + text.size(), fast))
        << text;
    const double expected = std::strtod(text.c_str(), nullptr);
    ASSERT_EQ(std::signbit(fast), std::signbit(expected)) << text;
    ASSERT_EQ(fast, expected) << text;
  }
  double value = 0;
  for (const char* other :
       {"1234567890123456", "1e2", ".5", "5.", "-", "", "+1", "1.2.3", "nan", "1,5", " 1", "1 "}) {
    EXPECT_FALSE(solvane::platform::plainDecimal(other, other + std::strlen(other), value))
        << other;
  }
}

}  // namespace
