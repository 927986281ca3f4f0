#include "time/Tzif.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace solvane::platform {

namespace {

void appendBigEndian(std::string& out, std::uint64_t value, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
    out.push_back(static_cast<char>((value >> shift) & 0xff));
  }
}

}  // namespace

std::string tzifWithRules(const PosixTimeZone& zone, int lastYear, bool withFooter) {
  struct Change {
    std::int64_t at;
    bool daylight;
  };
  // glibc's __tz_compute decides each instant by the changes of its own
  // UTC year: daylight saving time from start to end, or, when end comes
  // first, outside [end, start). The changes below are the points where
  // that answer flips. glibc's compute_change counts every year before
  // 1970 from 1970-01-01 (1969 has 1970's dates; earlier years too, a day
  // off after February in leap years, which moves nothing: their instants
  // all lie before those changes). So every instant before 1970's changes
  // is in standard time, or in daylight saving time when end comes first,
  // and a change of 1970 that falls before 1970-01-01T00:00Z in UTC
  // (daylight saving time from 0:00 local on 1 January, east of UTC) takes
  // effect then already, in 1969.
  auto changeYear = [](int year) { return std::max(year, kFirstRulesYear); };
  auto daylightAt = [&](int year, std::int64_t at) {
    const std::int64_t start =
        zone.start.instantInYear(changeYear(year), zone.standardSecondsFromGMT);
    const std::int64_t end = zone.end.instantInYear(changeYear(year), zone.daylightSecondsFromGMT);
    return start < end ? at >= start && at < end : !(at >= end && at < start);
  };
  auto yearStart = [](int year) {
    using namespace std::chrono;
    return sys_days(std::chrono::year(year) / January / 1).time_since_epoch().count() *
           std::int64_t{86400};
  };
  std::vector<Change> changes;
  // The state of every instant before 1970's changes, which lie at most a
  // few days before 1970: that of 1969-01-01.
  const int firstYear = kFirstRulesYear - 1;
  const bool daylightBefore = daylightAt(firstYear, yearStart(firstYear));
  bool daylight = daylightBefore;
  for (int year = firstYear; year <= lastYear; ++year) {
    const std::int64_t first = yearStart(year);
    const std::int64_t next = yearStart(year + 1);
    std::int64_t points[] = {
        first, zone.start.instantInYear(changeYear(year), zone.standardSecondsFromGMT),
        zone.end.instantInYear(changeYear(year), zone.daylightSecondsFromGMT)};
    std::sort(std::begin(points), std::end(points));
    for (std::int64_t at : points) {
      if (at < first || at >= next || daylightAt(year, at) == daylight) continue;
      daylight = !daylight;
      if (!changes.empty() && changes.back().at == at) {
        changes.pop_back();
      } else {
        changes.push_back(Change{at, daylight});
      }
    }
  }
  // cctz extends only a last pair of changes within the last year, and
  // says so on std::clog otherwise.
  // Its extension is POSIX's, not glibc's: the two agree when each year has
  // one change each way and none at the turn of a UTC year.
  const bool extensible = withFooter && changes.size() >= 3 &&
                          changes[changes.size() - 3].at < yearStart(lastYear) &&
                          changes[changes.size() - 2].at > yearStart(lastYear);

  auto header = [](std::string& out, std::uint32_t transitions, std::uint32_t types,
                   std::uint32_t characters) {
    out += "TZif2";
    out.append(15, '\0');
    for (std::uint32_t count : {0u, 0u, 0u, transitions, types, characters}) {
      appendBigEndian(out, count, 4);
    }
  };
  std::string tzif;
  // The version 1 block is for 32-bit readers only: one UTC type.
  header(tzif, 0, 1, 1);
  tzif.append(6, '\0');
  tzif.push_back('\0');

  const std::string abbreviations = zone.standardName + '\0' + zone.daylightName + '\0';
  header(tzif, static_cast<std::uint32_t>(changes.size()), 3,
         static_cast<std::uint32_t>(abbreviations.size()));
  for (const Change& change : changes) {
    appendBigEndian(tzif, static_cast<std::uint64_t>(change.at), 8);
  }
  for (const Change& change : changes) tzif.push_back(change.daylight ? '\2' : '\1');
  auto type = [&](bool inDaylight) {
    appendBigEndian(tzif,
                    static_cast<std::uint32_t>(inDaylight ? zone.daylightSecondsFromGMT
                                                          : zone.standardSecondsFromGMT),
                    4);
    tzif.push_back(inDaylight ? '\1' : '\0');
    tzif.push_back(static_cast<char>(inDaylight ? zone.standardName.size() + 1 : 0));
  };
  // Type 0 holds before the first change and nowhere else: standard time,
  // or daylight saving time in a zone whose summer spans the new year (see
  // daylightAt).
  type(daylightBefore);
  type(false);
  type(true);
  tzif += abbreviations;

  if (!extensible) return withFooter ? std::string() : tzif + "\n\n";
  // The footer as cctz parses it: names in <>, every field given.
  tzif += "\n<" + zone.standardName + ">" + posixTimeText(-zone.standardSecondsFromGMT) + "<" +
          zone.daylightName + ">" + posixTimeText(-zone.daylightSecondsFromGMT) + "," +
          zone.start.text() + "," + zone.end.text() + "\n";
  return tzif;
}

std::optional<std::string> withoutLeapSeconds(std::string_view tzif) {
  constexpr std::size_t kHeaderBytes = 44;
  auto count = [&](std::size_t header, int index) -> std::optional<std::uint64_t> {
    const std::size_t at = header + 20 + 4 * static_cast<std::size_t>(index);
    if (at + 4 > tzif.size()) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value = value << 8 | static_cast<unsigned char>(tzif[at + i]);
    return value;
  };
  // Counts in file order: isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt.
  auto blockBytes = [&](std::size_t header,
                        std::uint64_t timeBytes) -> std::optional<std::uint64_t> {
    std::uint64_t c[6];
    for (int i = 0; i < 6; ++i) {
      const auto value = count(header, i);
      if (!value) return std::nullopt;
      c[i] = *value;
    }
    return c[3] * timeBytes + c[3] + c[4] * 6 + c[5] + c[2] * (timeBytes + 4) + c[1] + c[0];
  };
  if (tzif.size() < kHeaderBytes || tzif.substr(0, 4) != "TZif" || tzif[4] < '2') {
    return std::nullopt;
  }
  const auto firstBlock = blockBytes(0, 4);
  if (!firstBlock || kHeaderBytes + *firstBlock + kHeaderBytes > tzif.size()) return std::nullopt;
  const std::size_t header = kHeaderBytes + static_cast<std::size_t>(*firstBlock);
  if (tzif.substr(header, 4) != "TZif") return std::nullopt;
  const auto secondBlock = blockBytes(header, 8);
  const auto leaps = count(header, 2), times = count(header, 3), types = count(header, 4),
             characters = count(header, 5);
  if (!secondBlock || !leaps || *leaps == 0 || header + kHeaderBytes + *secondBlock > tzif.size()) {
    return std::nullopt;
  }
  const std::size_t data = header + kHeaderBytes;
  const std::size_t leapRecords =
      data + static_cast<std::size_t>(*times * 9 + *types * 6 + *characters);
  const std::size_t afterLeaps = leapRecords + static_cast<std::size_t>(*leaps * 12);

  std::string out;
  // Version 1: no transitions, one UTC type, one NUL abbreviation.
  out.append(tzif.substr(0, 5));
  out.append(15, '\0');
  for (const std::uint32_t n : {0u, 0u, 0u, 0u, 1u, 1u}) {
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(static_cast<char>((n >> shift) & 0xff));
  }
  out.append(6, '\0');
  out.push_back('\0');
  // Version 2: its header with leapcnt 0, its data without the leap records,
  // the footer.
  std::string second(tzif.substr(header, kHeaderBytes));
  for (std::size_t i = 28; i < 32; ++i) second[i] = '\0';
  out += second;
  out.append(tzif.substr(data, leapRecords - data));
  out.append(tzif.substr(afterLeaps));
  return out;
}

namespace {

// cctz's TransOffset (time_zone_info.cc): the seconds from local midnight of
// 1 January of a year (leap or not, its 1 January's weekday, 0 Sunday) to
// the change `rule`.
std::int64_t offsetInYear(bool leap, int january1Weekday, const PosixRule& rule) noexcept {
  // Days before each month, in a common and in a leap year.
  constexpr int kMonthOffsets[2][14] = {
      {-1, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
      {-1, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};
  std::int64_t days = 0;
  switch (rule.kind) {
    case PosixRule::Kind::kJulianDay:
      days = rule.day;
      if (!leap || days < kMonthOffsets[1][3]) days -= 1;
      break;
    case PosixRule::Kind::kZeroBasedDay:
      days = rule.day;
      break;
    case PosixRule::Kind::kMonthWeekDay: {
      const bool lastWeek = rule.week == 5;
      days = kMonthOffsets[leap ? 1 : 0][rule.month + (lastWeek ? 1 : 0)];
      const std::int64_t weekday = (january1Weekday + days) % 7;
      if (lastWeek) {
        days -= (weekday + 7 - 1 - rule.weekday) % 7 + 1;
      } else {
        days += (rule.weekday + 7 - weekday) % 7;
        days += (rule.week - 1) * 7;
      }
      break;
    }
  }
  return days * 86400 + rule.time;
}

bool isLeapYear(std::int64_t year) noexcept {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The civil year of `seconds` at `secondsFromGMT`.
std::int64_t civilYear(std::int64_t seconds, int secondsFromGMT) noexcept {
  const std::int64_t local = seconds + secondsFromGMT;
  const std::int64_t day = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
  const std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(day))};
  return static_cast<int>(date.year());
}

}  // namespace

std::optional<std::string> withFooterChangesOfNextYear(std::string_view tzif) {
  constexpr std::size_t kHeaderBytes = 44;
  const auto unsignedAt = [&](std::size_t at, std::size_t bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
      value = value << 8 | static_cast<unsigned char>(tzif[at + i]);
    }
    return value;
  };
  // Counts in file order: isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt.
  const auto counts = [&](std::size_t at, std::uint64_t(&c)[6]) {
    if (tzif.size() < at + kHeaderBytes || tzif.substr(at, 4) != "TZif") return false;
    for (std::size_t i = 0; i < 6; ++i) {
      c[i] = unsignedAt(at + 20 + 4 * i, 4);
      if (c[i] >= (std::uint64_t{1} << 31)) return false;
    }
    return true;
  };
  const auto dataBytes = [](const std::uint64_t(&c)[6], std::uint64_t timeBytes) {
    return c[3] * (timeBytes + 1) + c[4] * 6 + c[5] + c[2] * (timeBytes + 4) + c[1] + c[0];
  };
  std::uint64_t c[6];
  if (!counts(0, c) || tzif[4] < '2') return std::nullopt;
  const std::uint64_t firstBlock = dataBytes(c, 4);
  if (firstBlock > tzif.size() - kHeaderBytes) return std::nullopt;
  const auto header = static_cast<std::size_t>(kHeaderBytes + firstBlock);
  if (!counts(header, c) || tzif[header + 4] < '2') return std::nullopt;
  const auto isUtCount = static_cast<std::size_t>(c[0]),
             isStdCount = static_cast<std::size_t>(c[1]);
  const auto timeCount = static_cast<std::size_t>(c[3]), typeCount = static_cast<std::size_t>(c[4]);
  const auto characterCount = static_cast<std::size_t>(c[5]);
  // As cctz: indicators for every type or none.
  if (c[2] != 0 || typeCount == 0 || typeCount > 256 || timeCount < 2 ||
      (isStdCount != 0 && isStdCount != typeCount) || (isUtCount != 0 && isUtCount != typeCount)) {
    return std::nullopt;
  }
  const std::size_t data = header + kHeaderBytes;
  if (dataBytes(c, 8) > tzif.size() - data) return std::nullopt;
  const std::size_t indicesAt = data + 8 * timeCount;
  const std::size_t typesAt = indicesAt + timeCount;
  const std::size_t charactersAt = typesAt + 6 * typeCount;
  const std::size_t isStdAt = charactersAt + characterCount;
  const std::size_t blockEnd = isStdAt + isStdCount + isUtCount;

  if (blockEnd >= tzif.size() || tzif[blockEnd] != '\n') return std::nullopt;
  const std::size_t footerEnd = tzif.find('\n', blockEnd + 1);
  if (footerEnd == std::string_view::npos) return std::nullopt;
  const std::string_view footer = tzif.substr(blockEnd + 1, footerEnd - blockEnd - 1);
  if (footer.empty() || footer.front() == ':') return std::nullopt;
  const std::optional<PosixTimeZone> rules = parsePosixTimeZone(footer);
  if (!rules || rules->daylightName.empty() || std::count(footer.begin(), footer.end(), ',') != 2) {
    return std::nullopt;
  }

  struct Type {
    int secondsFromGMT;
    bool daylight;
    std::size_t abbreviation;
  };
  std::string characters(tzif.substr(charactersAt, characterCount));
  std::vector<Type> types;
  for (std::size_t i = 0; i < typeCount; ++i) {
    const std::size_t at = typesAt + 6 * i;
    const auto abbreviation = static_cast<unsigned char>(tzif[at + 5]);
    if (abbreviation >= characterCount) return std::nullopt;
    types.push_back(Type{static_cast<std::int32_t>(static_cast<std::uint32_t>(unsignedAt(at, 4))),
                         tzif[at + 4] != '\0', abbreviation});
  }
  const auto abbreviationOf = [&](const Type& type) {
    const std::string_view rest = std::string_view(characters).substr(type.abbreviation);
    return rest.substr(0, rest.find('\0'));
  };
  const auto equivalent = [&](std::size_t a, std::size_t b) {
    return a == b || (types[a].daylight == types[b].daylight &&
                      types[a].secondsFromGMT == types[b].secondsFromGMT &&
                      abbreviationOf(types[a]) == abbreviationOf(types[b]));
  };
  const auto timeAt = [&](std::size_t i) {
    return static_cast<std::int64_t>(unsignedAt(data + 8 * i, 8));
  };
  const auto indexAt = [&](std::size_t i) {
    return static_cast<std::uint8_t>(static_cast<unsigned char>(tzif[indicesAt + i]));
  };
  for (std::size_t i = 0; i < timeCount; ++i) {
    if (indexAt(i) >= typeCount) return std::nullopt;
  }
  // The data hold until their last change, the footer after it. As cctz,
  // the last changes that change nothing are trimmed.
  const std::int64_t dataEnd = timeAt(timeCount - 1);
  const std::int64_t lastYear = civilYear(dataEnd, types[indexAt(timeCount - 1)].secondsFromGMT);
  std::size_t count = timeCount;
  while (count > 1 && equivalent(indexAt(count - 1), indexAt(count - 2))) --count;
  if (count < 2) return std::nullopt;

  // The footer's two types: the file's, or new ones.
  const auto typeOf = [&](int secondsFromGMT, bool daylight,
                          const std::string& name) -> std::optional<std::uint8_t> {
    for (std::size_t i = 0; i < types.size(); ++i) {
      if (types[i].secondsFromGMT == secondsFromGMT && types[i].daylight == daylight &&
          abbreviationOf(types[i]) == name) {
        return static_cast<std::uint8_t>(i);
      }
    }
    if (types.size() == 256 || name.find('\0') != std::string::npos) return std::nullopt;
    std::size_t at = 0;
    for (; at < characters.size(); at = characters.find('\0', at) + 1) {
      if (std::string_view(characters).substr(at).starts_with(name + '\0')) break;
    }
    if (at >= characters.size()) {
      at = characters.size();
      characters += name;
      characters += '\0';
    }
    if (at > 255) return std::nullopt;
    types.push_back(Type{secondsFromGMT, daylight, at});
    return static_cast<std::uint8_t>(types.size() - 1);
  };
  const std::optional<std::uint8_t> standard =
      typeOf(rules->standardSecondsFromGMT, false, rules->standardName);
  const std::optional<std::uint8_t> daylight =
      typeOf(rules->daylightSecondsFromGMT, true, rules->daylightName);
  if (!standard || !daylight) return std::nullopt;

  // The footer's changes of `year`, in order, as cctz computes them.
  struct Change {
    std::int64_t at;
    std::uint8_t type;
  };
  struct Year {
    std::int64_t january1Time;  // local midnight of 1 January, as if at UTC
    int january1Weekday;
    bool leap;
  };
  const auto yearOf = [](std::int64_t year) {
    using namespace std::chrono;
    const sys_days january1{std::chrono::year(static_cast<int>(year)) / January / 1};
    return Year{january1.time_since_epoch().count() * std::int64_t{86400},
                static_cast<int>(weekday(january1).c_encoding()), isLeapYear(year)};
  };
  const auto changeAt = [](const Year& year, const PosixRule& rule, int secondsFromGMT) {
    return year.january1Time + offsetInYear(year.leap, year.january1Weekday, rule) - secondsFromGMT;
  };
  const auto changesOf = [&](std::int64_t year) {
    const Year y = yearOf(year);
    std::array<Change, 2> changes{
        Change{changeAt(y, rules->start, rules->standardSecondsFromGMT), *daylight},
        Change{changeAt(y, rules->end, rules->daylightSecondsFromGMT), *standard}};
    if (changes[1].at < changes[0].at) std::swap(changes[0], changes[1]);
    return changes;
  };
  // The footer's changes after the data, to the end of the year after the
  // last change's, each a change of type.
  std::vector<Change> footerChanges;
  std::uint8_t current = indexAt(count - 1);
  for (const std::int64_t year : {lastYear, lastYear + 1}) {
    for (const Change& change : changesOf(year)) {
      if (change.at <= dataEnd || equivalent(change.type, current)) continue;
      footerChanges.push_back(change);
      current = change.type;
    }
  }
  // cctz's (TimeZoneInfo::ExtendTransitions) over the same years: from the
  // last two changes' types, the change to the one before the last first
  // each year; and, when those two lie in different years, that change in
  // the last one's year.
  std::vector<Change> cctzChanges;
  {
    std::uint8_t type0 = indexAt(count - 1), type1 = indexAt(count - 2);
    const std::int64_t year0 = civilYear(timeAt(count - 1), types[type0].secondsFromGMT);
    if (civilYear(timeAt(count - 2), types[type1].secondsFromGMT) != year0) {
      const PosixRule& rule = types[type0].daylight ? rules->end : rules->start;
      cctzChanges.push_back(
          Change{changeAt(yearOf(year0), rule, types[type0].secondsFromGMT), type1});
      std::swap(type0, type1);
    }
    const PosixRule& rule1 = types[type0].daylight ? rules->end : rules->start;
    const PosixRule& rule0 = types[type0].daylight ? rules->start : rules->end;
    for (std::int64_t year = year0 + 1; year <= lastYear + 1; ++year) {
      const Year y = yearOf(year);
      cctzChanges.push_back(Change{changeAt(y, rule1, types[type0].secondsFromGMT), type1});
      cctzChanges.push_back(Change{changeAt(y, rule0, types[type1].secondsFromGMT), type0});
    }
  }
  // A file that cctz extends as its footer does is read as it is.
  if (std::equal(footerChanges.begin(), footerChanges.end(), cctzChanges.begin(), cctzChanges.end(),
                 [&](const Change& a, const Change& b) {
                   return a.at == b.at && equivalent(a.type, b.type);
                 })) {
    return std::nullopt;
  }
  std::vector<std::int64_t> times;
  std::vector<std::uint8_t> indices;
  for (std::size_t i = 0; i < count; ++i) {
    times.push_back(timeAt(i));
    indices.push_back(indexAt(i));
    if (i != 0 && times[i] <= times[i - 1]) return std::nullopt;
  }
  for (const Change& change : footerChanges) {
    times.push_back(change.at);
    indices.push_back(change.type);
  }
  // The last two are now the next year's pair, which cctz extends.
  const std::array<Change, 2> next = changesOf(lastYear + 1);
  if (times.size() < count + 2 || times[times.size() - 2] != next[0].at ||
      times.back() != next[1].at) {
    return std::nullopt;
  }

  std::string out(tzif.substr(0, header));
  out.append(tzif.substr(header, 20));
  for (const std::size_t n : {isUtCount == 0 ? 0 : types.size(), isStdCount == 0 ? 0 : types.size(),
                              std::size_t{0}, times.size(), types.size(), characters.size()}) {
    appendBigEndian(out, n, 4);
  }
  for (const std::int64_t time : times) appendBigEndian(out, static_cast<std::uint64_t>(time), 8);
  for (const std::uint8_t index : indices) out.push_back(static_cast<char>(index));
  for (const Type& type : types) {
    appendBigEndian(out, static_cast<std::uint32_t>(type.secondsFromGMT), 4);
    out.push_back(type.daylight ? '\1' : '\0');
    out.push_back(static_cast<char>(type.abbreviation));
  }
  out += characters;
  // The indicators of the new types: wall clock, local time.
  for (const auto& [at, indicators] :
       {std::pair{isStdAt, isStdCount}, std::pair{isStdAt + isStdCount, isUtCount}}) {
    if (indicators == 0) continue;
    out.append(tzif.substr(at, indicators));
    out.append(types.size() - typeCount, '\0');
  }
  out.append(tzif.substr(blockEnd));
  return out;
}

std::optional<TzifTransitions> cctzTransitions(std::string_view tzif, std::int64_t until) {
  constexpr std::size_t kHeaderBytes = 44;
  struct Header {
    char version = 0;
    std::uint64_t isUt = 0, isStd = 0, leaps = 0, times = 0, types = 0, characters = 0;
    [[nodiscard]] std::uint64_t dataBytes(std::uint64_t timeBytes) const noexcept {
      return (timeBytes + 1) * times + 6 * types + characters + (timeBytes + 4) * leaps + isStd +
             isUt;
    }
  };
  const auto unsignedAt = [&](std::size_t at, std::size_t bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
      value = value << 8 | static_cast<unsigned char>(tzif[at + i]);
    }
    return value;
  };
  // cctz refuses a count with its top bit set (a negative int32).
  const auto header = [&](std::size_t at) -> std::optional<Header> {
    if (tzif.size() < at + kHeaderBytes || tzif.substr(at, 4) != "TZif") return std::nullopt;
    Header h;
    h.version = tzif[at + 4];
    std::uint64_t* counts[] = {&h.isUt, &h.isStd, &h.leaps, &h.times, &h.types, &h.characters};
    for (std::size_t i = 0; i < 6; ++i) {
      *counts[i] = unsignedAt(at + 20 + 4 * i, 4);
      if (*counts[i] >= (std::uint64_t{1} << 31)) return std::nullopt;
    }
    return h;
  };
  std::optional<Header> h = header(0);
  if (!h) return std::nullopt;
  std::size_t at = kHeaderBytes;
  std::uint64_t timeBytes = 4;
  if (h->version != '\0') {
    const std::uint64_t skip = h->dataBytes(4);
    if (skip > tzif.size() - at) return std::nullopt;
    at += static_cast<std::size_t>(skip);
    h = header(at);
    if (!h || h->version == '\0') return std::nullopt;
    at += kHeaderBytes;
    timeBytes = 8;
  }
  // As cctz: leap seconds refused, indicators for every type or none.
  if (h->types == 0 || h->leaps != 0) return std::nullopt;
  if ((h->isStd != 0 && h->isStd != h->types) || (h->isUt != 0 && h->isUt != h->types)) {
    return std::nullopt;
  }
  // Only version 2 and later files are read here (8-byte times, a footer);
  // cctz makes the others' tables.
  if (timeBytes != 8 || h->types > 256) return std::nullopt;
  const std::uint64_t length = h->dataBytes(timeBytes);
  if (length > tzif.size() - at) return std::nullopt;

  TzifTransitions zone;
  const auto timeCount = static_cast<std::size_t>(h->times);
  zone.times.reserve(timeCount + 2 + 2 * 400 + 1);
  zone.typeIndices.reserve(zone.times.capacity());
  for (std::size_t i = 0; i < timeCount; ++i, at += 8) {
    const auto time = static_cast<std::int64_t>(unsignedAt(at, 8));
    if (i != 0 && time <= zone.times.back()) return std::nullopt;  // out of order
    zone.times.push_back(time);
  }
  bool seenType0 = false;
  for (std::size_t i = 0; i < timeCount; ++i, ++at) {
    const auto index = static_cast<unsigned char>(tzif[at]);
    if (index >= h->types) return std::nullopt;
    seenType0 = seenType0 || index == 0;
    zone.typeIndices.push_back(index);
  }
  for (std::uint64_t i = 0; i < h->types; ++i, at += 6) {
    TzifType type;
    type.secondsFromGMT = static_cast<std::int32_t>(static_cast<std::uint32_t>(unsignedAt(at, 4)));
    if (type.secondsFromGMT >= 86400 || type.secondsFromGMT <= -86400) return std::nullopt;
    type.daylight = tzif[at + 4] != '\0';
    type.abbreviation = static_cast<unsigned char>(tzif[at + 5]);
    if (type.abbreviation >= h->characters) return std::nullopt;
    zone.types.push_back(type);
  }
  at += static_cast<std::size_t>(h->characters + h->isStd + h->isUt);

  // cctz's type before the first transition.
  const std::size_t typeCount = zone.types.size();
  if (seenType0 && timeCount != 0) {
    std::size_t index = 0;
    if (zone.types[0].daylight) {
      index = zone.typeIndices[0];
      while (index != 0 && zone.types[index].daylight) --index;
    }
    while (index != typeCount && zone.types[index].daylight) ++index;
    if (index != typeCount) zone.typeBeforeFirst = static_cast<std::uint8_t>(index);
  }

  // The footer: a TZ string between newlines.
  if (at >= tzif.size() || tzif[at] != '\n') return std::nullopt;
  const std::size_t footerEnd = tzif.find('\n', at + 1);
  if (footerEnd == std::string_view::npos) return std::nullopt;
  const std::string_view footer = tzif.substr(at + 1, footerEnd - at - 1);

  const auto equivalent = [&](std::size_t a, std::size_t b) {
    const TzifType &x = zone.types[a], &y = zone.types[b];
    return a == b || (x.daylight == y.daylight && x.secondsFromGMT == y.secondsFromGMT &&
                      x.abbreviation == y.abbreviation);
  };
  while (zone.times.size() > 1 && equivalent(zone.typeIndices[zone.times.size() - 1],
                                             zone.typeIndices[zone.times.size() - 2])) {
    zone.times.pop_back();
    zone.typeIndices.pop_back();
  }
  constexpr std::int64_t kBigBang = -(std::int64_t{1} << 59);
  if (zone.times.empty() || zone.times.front() >= 0) {
    zone.times.insert(zone.times.begin(), kBigBang);
    zone.typeIndices.insert(zone.typeIndices.begin(), zone.typeBeforeFirst);
  }

  // cctz's ExtendTransitions. A footer it would not read, or would read
  // otherwise than the library's parser: cctz makes the table.
  std::optional<PosixTimeZone> rules;
  if (!footer.empty()) {
    rules = parsePosixTimeZone(footer);
    if (!rules || footer.front() == ':') return std::nullopt;
  }
  const bool extending = rules && !rules->daylightName.empty() && zone.times.size() >= 2;
  if (rules && !rules->daylightName.empty()) {
    // cctz takes a daylight name without rules as rules of zeros.
    if (std::count(footer.begin(), footer.end(), ',') != 2) return std::nullopt;
  }
  if (!extending) {
    if (zone.times.back() < 0) {
      zone.times.push_back(2147483647);  // as cctz: 2038-01-19T03:14:07Z
      zone.typeIndices.push_back(zone.typeIndices.back());
    }
  } else {
    zone.extended = true;
    std::size_t count = zone.times.size();
    std::uint8_t type0 = zone.typeIndices[count - 1], type1 = zone.typeIndices[count - 2];
    std::int64_t year = civilYear(zone.times[count - 1], zone.types[type0].secondsFromGMT);
    bool leap = isLeapYear(year);
    using namespace std::chrono;
    const sys_days january1{std::chrono::year(static_cast<int>(year)) / January / 1};
    std::int64_t january1Time = january1.time_since_epoch().count() * std::int64_t{86400};
    int january1Weekday = static_cast<int>(weekday(january1).c_encoding());
    if (civilYear(zone.times[count - 2], zone.types[type1].secondsFromGMT) != year) {
      const PosixRule& rule = zone.types[type0].daylight ? rules->end : rules->start;
      zone.times.push_back(january1Time + offsetInYear(leap, january1Weekday, rule) -
                           zone.types[type0].secondsFromGMT);
      zone.typeIndices.push_back(type1);
      ++count;
      type0 = zone.typeIndices[count - 1];
      type1 = zone.typeIndices[count - 2];
    }
    const PosixRule& rule1 = zone.types[type0].daylight ? rules->end : rules->start;
    const PosixRule& rule0 = zone.types[type0].daylight ? rules->start : rules->end;
    for (const std::int64_t limit = year + 400; year < limit && zone.times.back() < until;) {
      year += 1;
      january1Time += (leap ? 366 : 365) * std::int64_t{86400};
      january1Weekday = (january1Weekday + (leap ? 366 : 365)) % 7;
      leap = !leap && isLeapYear(year);
      zone.times.push_back(january1Time + offsetInYear(leap, january1Weekday, rule1) -
                           zone.types[type0].secondsFromGMT);
      zone.typeIndices.push_back(type1);
      zone.times.push_back(january1Time + offsetInYear(leap, january1Weekday, rule0) -
                           zone.types[type1].secondsFromGMT);
      zone.typeIndices.push_back(type0);
    }
  }
  // cctz refuses a zone whose transitions are out of order in civil time.
  std::int64_t previousCivil = 0;
  for (std::size_t i = 0; i < zone.times.size(); ++i) {
    const std::int64_t civil = zone.times[i] + zone.types[zone.typeIndices[i]].secondsFromGMT;
    if (i != 0 && civil <= previousCivil) return std::nullopt;
    previousCivil = civil;
  }
  return zone;
}

std::optional<cctz::time_zone> loadTzif(std::string_view tzif) {
#ifdef SOLVANE_EMBEDDED_FILES
  // The WebAssembly module has no memory files: its zones are loaded by
  // name, from the files compiled into it.
  static_cast<void>(tzif);
  return std::nullopt;
#else
  if (tzif.empty()) return std::nullopt;
  const int fd = ::memfd_create("solvane-zone", MFD_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::size_t written = 0;
  while (written < tzif.size()) {
    const ssize_t got = ::write(fd, tzif.data() + written, tzif.size() - written);
    if (got <= 0) break;
    written += static_cast<std::size_t>(got);
  }
  // "/proc/self/fd/" is a folder, so "../fd/" and "./" within it lead back
  // to it: the load's number written in them, one bit each, makes a path
  // that names this file and no earlier load's.
  static std::atomic<std::uint64_t> loads{0};
  std::string path = "/proc/self/fd/";
  for (std::uint64_t n = loads.fetch_add(1, std::memory_order_relaxed) + 1; n != 0; n >>= 1) {
    path += (n & 1) != 0 ? "../fd/" : "./";
  }
  path += std::to_string(fd);
  cctz::time_zone rules;
  const bool loaded = written == tzif.size() && cctz::load_time_zone(path, &rules);
  ::close(fd);
  if (!loaded) return std::nullopt;
  return rules;
#endif
}

}  // namespace solvane::platform
