// Country and approximate location of a time zone, from the tz database's
// zone table (zone.tab) carried among the library's resources.
#ifndef SOLVANE_NSTIMEZONE_QVCLLOCATION_H_
#define SOLVANE_NSTIMEZONE_QVCLLOCATION_H_

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "solvane/CLLocation.h"
#include "solvane/Export.h"
#include "solvane/NSTimeZone.h"

namespace solvane {

// The type by which the library finds its own resources. It has no members.
class QVNSTimeZoneCLLocationCategoryFinder {};

// One line of zone.tab: its first three tab-separated fields, taken over
// exactly ("JP", "+353916+1394441", "Asia/Tokyo").
struct QVZoneRecord {
  std::string countryCode;  // field 1, ISO 3166 alpha-2
  std::string coordinates;  // field 2, ISO 6709
  std::string timeZone;     // field 3, the zone name

  friend bool operator==(const QVZoneRecord&, const QVZoneRecord&) = default;
};

// Zone name to zone record.
using QVTimeZoneLocationTable = std::unordered_map<std::string, QVZoneRecord>;

// Reads a zone table. `file` is the zone.tab to read, or nullopt for the
// library's own. `onlyZoneName` stops the scan at the first line whose zone
// name equals it exactly, and the table holds that one record (or none); with
// nullopt every line is read and a later line replaces an earlier one of the
// same name.
//
// With no file given, once preloadTimeZoneLocationTable() has succeeded, the
// whole preloaded table is returned, also when a zone name is given.
//
// Lines end at "\n" alone (a "\r" stays in the last field); lines starting
// with "#" and lines of fewer than three tab-separated fields are skipped.
// Returns nullptr when the file cannot be read or is not valid UTF-8.
[[nodiscard]] SOLVANE_API std::shared_ptr<const QVTimeZoneLocationTable>
QV_recordsByTimeZoneFromZoneTabFile(const std::optional<std::filesystem::path>& file,
                                    std::optional<std::string_view> onlyZoneName) noexcept;

// Reads the library's own zone table once and keeps it for the life of the
// process, so that later lookups never touch the file; and with it the other
// tables that the zone-name queries of TimeZoneLocation.h read (zone1970.tab,
// iso3166.tab and the links of "backward"). Each table is kept once its read
// has succeeded and is never read again; a failed read leaves nothing behind
// for that file, and a later call tries again.
SOLVANE_API void preloadTimeZoneLocationTable() noexcept;

// One ISO 6709 angle in decimal degrees: "+3541" (±DDMM), "+13945" (±DDDMM),
// "+353916" (±DDMMSS) or "+1394441" (±DDDMMSS), the form told by the length
// in UTF-16 code units alone. Digits that are not digits read as 0; minutes
// and seconds are not range checked. 0.0 for any other length (-0.0 above 8
// characters with a leading "-"), for nullopt and for invalid UTF-8.
[[nodiscard]] SOLVANE_API double QV_degreesFromISO6709String(
    std::optional<std::string_view> string) noexcept;

// A location record from an ISO 6709 pair such as "+353916+1394441"
// (latitude first), timestamped now. The pair is split at the first "+"
// after the first character, or, when there is none, at the first "-" after
// it. nullptr when there is no such sign, the text is shorter than two
// characters, nullopt or invalid UTF-8.
[[nodiscard]] SOLVANE_API std::shared_ptr<const CLLocation> QV_locationFromCoordinatesString(
    std::optional<std::string_view> string) noexcept;

// The zone.tab record of `zoneName`, or nullopt when the table does not list
// it (UTC, fixed offsets, links such as US/Eastern) or cannot be read.
[[nodiscard]] SOLVANE_API std::optional<QVZoneRecord> QV_timeZoneDictForTimeZoneName(
    std::optional<std::string_view> zoneName) noexcept;

// The ISO 3166 country code of the zone ("JP" for Asia/Tokyo), or nullopt.
// Answers found are cached for the life of the process.
[[nodiscard]] SOLVANE_API std::optional<std::string> ISO3166CountryCode(
    const NSTimeZone& timeZone) noexcept;

// A location record at the zone's principal place (Asia/Tokyo: 35.6544 N,
// 139.7447 E), or nullptr. Once found, the same record is returned on every
// call, timestamped at the first call.
[[nodiscard]] SOLVANE_API std::shared_ptr<const CLLocation> approximateLocation(
    const NSTimeZone& timeZone) noexcept;

}  // namespace solvane

#endif  // SOLVANE_NSTIMEZONE_QVCLLOCATION_H_
