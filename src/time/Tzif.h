// TZif zone files (RFC 8536) that Solvane makes for cctz: from a POSIX TZ
// rule string, and from a zone file with leap seconds; and the loading of
// such bytes, which cctz reads from files only.
#ifndef SOLVANE_SRC_TIME_TZIF_H_
#define SOLVANE_SRC_TIME_TZIF_H_

#include <cctz/time_zone.h>

#include <optional>
#include <string>
#include <string_view>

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

// The zone of the TZif bytes `tzif`, loaded by cctz from an anonymous memory
// file (memfd_create) opened by its /proc path; nullopt when they are empty
// or cctz refuses them.
[[nodiscard]] std::optional<cctz::time_zone> loadTzif(std::string_view tzif);

}  // namespace solvane::platform

#endif  // SOLVANE_SRC_TIME_TZIF_H_
