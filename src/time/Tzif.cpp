#include "time/Tzif.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iterator>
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

std::optional<cctz::time_zone> loadTzif(std::string_view tzif) {
  if (tzif.empty()) return std::nullopt;
  const int fd = ::memfd_create("solvane-zone", MFD_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::size_t written = 0;
  while (written < tzif.size()) {
    const ssize_t got = ::write(fd, tzif.data() + written, tzif.size() - written);
    if (got <= 0) break;
    written += static_cast<std::size_t>(got);
  }
  cctz::time_zone rules;
  const bool loaded =
      written == tzif.size() && cctz::load_time_zone("/proc/self/fd/" + std::to_string(fd), &rules);
  ::close(fd);
  if (!loaded) return std::nullopt;
  return rules;
}

}  // namespace solvane::platform
