// TZif zone files (RFC 8536) that Solvane makes for cctz: from a POSIX TZ
// rule string, and from a zone file with leap seconds; and the loading of
// such bytes, which cctz reads from files only.
#ifndef SOLVANE_SRC_TIME_TZIF_H_
#define SOLVANE_SRC_TIME_TZIF_H_

#include <cctz/time_zone.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "time/PosixTimeZone.h"

namespace solvane::platform {

// The first year whose changes tzifWithRules writes.
inline constexpr int kFirstRulesYear = 1970;

// A TZif version 2 file holding `zone`: its changes from kFirstRulesYear to
// `lastYear`, computed as glibc computes them from the TZ string. With
// `withFooter`, the rules as the footer from which cctz extends the last
// year's pair for 400 years and then repeats them, or an empty string when
// cctz cannot extend them so (daylight saving time all year, a change at
// the turn of a UTC year); without, an empty footer: the zone keeps its last
// state after `lastYear`.
[[nodiscard]] std::string tzifWithRules(const PosixTimeZone& zone, int lastYear, bool withFooter);

// A zone file with leap-second records (the "right/" zones) as glibc reads
// it for local time: the transitions and the footer rule on the file's own
// time scale, the leap seconds changing no offset (glibc corrects the time
// of day by them, never tm_gmtoff). cctz refuses such files, so this is the
// file without its leap records: TZif version 2 and later (RFC 8536,
// section 3), the version 1 block replaced by an empty one. nullopt for a
// file without leap records or one that does not parse.
[[nodiscard]] std::optional<std::string> withoutLeapSeconds(std::string_view tzif);

// A zone file that cctz 2.3 extends otherwise than its footer (RFC 8536,
// section 3.3) says: the file with the footer's changes after its last one,
// through the end of the year after that one's, written into its data, so
// that its last two changes are one year's pair of the footer's, which
// cctz extends right. cctz takes the last two changes (redundant ones
// trimmed) for such a pair: it repeats their types each year, the one
// before the last first, and when they lie in different years it adds the
// change to the one before the last in the last one's year. zic -b slim
// (zic's default since 2020) writes a zone's changes only up to its last
// irregular one, which often is no such pair: cctz then refuses the file,
// the change it adds falling before the last (America/Havana of 2026f), or
// answers with other types (Europe/Lisbon: CET, not WET, after 1996). The
// changes written are those the footer gives, as zic -b fat writes them;
// a type the footer names and the file lacks is added. nullopt for every
// file cctz extends as its footer does (every fat file of the tz database),
// and for those it does not extend (version 1, leap seconds, no daylight
// saving rules in the footer).
[[nodiscard]] std::optional<std::string> withFooterChangesOfNextYear(std::string_view tzif);

// One local time type of a zone file (RFC 8536, section 3.2, ttinfo).
struct TzifType {
  int secondsFromGMT = 0;
  bool daylight = false;
  unsigned abbreviation = 0;  // the index of its abbreviation
};

// A zone file's transitions as cctz 2.3 holds them once it has loaded the
// file (its TimeZoneInfo::Load): the version 2 data, the redundant last
// transitions trimmed, a first one at -2^59 (zic's BIG_BANG) when there is
// none before 1970, and, from the POSIX TZ footer, 400 years of changes
// after the last, each computed as cctz computes it; with the type that
// holds before the first. So that the library's table of a zone's offsets
// is made from the file's bytes without cctz's load, which computes the
// civil time of every one of those transitions (two thirds of a command's
// start-up). nullopt for bytes cctz would refuse, and for those whose
// footer the library does not read as cctz does (then cctz makes the
// table). With `until`, the footer's changes stop at the first at or after
// it: those after it are cctz's, but a table that ends before them needs
// none of them.
struct TzifTransitions {
  std::vector<std::int64_t> times;  // seconds since 1970, increasing
  std::vector<std::uint8_t> typeIndices;
  std::vector<TzifType> types;
  std::uint8_t typeBeforeFirst = 0;
  bool extended = false;  // whether the footer added transitions
};
[[nodiscard]] std::optional<TzifTransitions> cctzTransitions(
    std::string_view tzif, std::int64_t until = std::numeric_limits<std::int64_t>::max());

// The zone of the TZif bytes `tzif`, loaded by cctz from an anonymous memory
// file (memfd_create) opened by a /proc path of its own: cctz keeps every
// zone it loads, and every failure, under the name it was given, so each
// load names its file by a path no earlier load used, whichever descriptor
// it has (a descriptor's number is reused once closed). nullopt when they
// are empty or cctz refuses them, and always in the WebAssembly module
// (SOLVANE_EMBEDDED_FILES), which has no memory files.
[[nodiscard]] std::optional<cctz::time_zone> loadTzif(std::string_view tzif);

}  // namespace solvane::platform

#endif  // SOLVANE_SRC_TIME_TZIF_H_
