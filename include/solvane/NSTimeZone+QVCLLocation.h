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

// The type by which the library finds its own resources: the library keeps
// an object of it, whose address tells which file the library was loaded
// from. It has no members and nothing to call.
class QVNSTimeZoneCLLocationCategoryFinder {};

// One line of zone.tab: its first three tab-separated fields, taken over
// exactly, without trimming or checking ("JP", "+353916+1394441",
// "Asia/Tokyo"). Later fields (zone.tab's comments) are dropped.
struct QVZoneRecord {
  std::string countryCode;  // field 1, ISO 3166 alpha-2
  std::string coordinates;  // field 2, ISO 6709, latitude then longitude
  std::string timeZone;     // field 3, the zone name

  friend bool operator==(const QVZoneRecord&, const QVZoneRecord&) = default;
};

// Zone name to zone record.
using QVTimeZoneLocationTable = std::unordered_map<std::string, QVZoneRecord>;

// The library's own zone table is the zone.tab installed with it (by default
// the tz database's, from resources/), found relative to the library file
// (lib/ -> share/solvane/zone.tab) in the build tree as in any installed or
// moved tree; a static library, which has no file of its own, uses the data
// folder fixed at build time, then the build tree's. Never the current
// directory or the environment, except in a library built with
// SOLVANE_SYSTEM_TZDATA (as Debian's package is): that one reads the zone.tab
// of the zoneinfo folder the zone files come from, $TZDIR when it is set and
// not empty, else /usr/share/zoneinfo, which the system's tzdata keeps
// current. The file is read again by every lookup that needs it until
// preloadTimeZoneLocationTable() has kept it.
//
// Every function here is thread-safe. The caches named below live for the
// life of the process and are never refreshed: a change to the file after a
// zone's answer is cached, or after the preload, is not seen.

// Reads a zone table. `file` is the zone.tab to read, or nullopt for the
// library's own. `onlyZoneName` stops the scan at the first line whose zone
// name equals it exactly (byte for byte), and the table holds that one
// record, or none; with nullopt, or a name that is not valid UTF-8, every
// line is read and a later line replaces an earlier one of the same name.
//
// With no file given, once preloadTimeZoneLocationTable() has succeeded, the
// whole preloaded table is returned, also when a zone name is given: look the
// name up in it.
//
// Lines end at "\n", a "\r" before it dropped (CRLF files); lines starting
// with "#" and lines of fewer than three tab-separated fields are skipped.
// Returns nullptr when the file is missing, is not a regular file (a
// directory, a FIFO or a device: never read, and the call never waits on
// one), cannot be read, holds more than 4 MiB (checked by its size, and
// again while reading, for files such as those under /proc that report
// none), has a NUL byte in its path, or is not valid UTF-8.
//
// Not cached: each call reads the file, except for the preloaded table. The
// returned table is immutable and may be shared with other callers. Cost: a
// one-zone scan finds candidate lines with memmem and splits only those
// (tens of microseconds, the file read included); a whole parse costs
// several times that, and the table takes some five times the file's size
// in memory (figures in docs/performance.md).
[[nodiscard]] SOLVANE_API std::shared_ptr<const QVTimeZoneLocationTable>
QV_recordsByTimeZoneFromZoneTabFile(const std::optional<std::filesystem::path>& file,
                                    std::optional<std::string_view> onlyZoneName) noexcept;

// Reads the library's own zone table once and keeps it for the life of the
// process, so that later lookups, also of zones it does not list, never
// touch the file; and with it the other tables that the zone-name queries of
// TimeZoneLocation.h read (zone1970.tab, iso3166.tab and the links of
// "backward"). Each table is kept once its read has succeeded and is never
// read again; a failed read leaves nothing behind for that file, and a later
// call tries again. The lock that guards the library's tables is held for
// the whole parse, so lookups made meanwhile wait for the tables instead of
// reading the files themselves. Once zone.tab's read has succeeded, the table
// is published once, immutable and never freed, and every zone it lists has
// its country code cached, save the zones whose answers ISO3166CountryCode
// and approximateLocation have cached by then (which stay their answers):
// from then on those two and QV_timeZoneDictForTimeZoneName read it without
// taking any lock.
SOLVANE_API void preloadTimeZoneLocationTable() noexcept;

// One ISO 6709 angle in decimal degrees: "+3541" (±DDMM), "+13945" (±DDDMM),
// "+353916" (±DDMMSS) or "+1394441" (±DDDMMSS). The form is told by the
// length in UTF-16 code units alone (5, 6, 7 or 8), and the fields lie at
// fixed positions after unit 0: degrees (2 or 3 units), minutes (2), seconds
// (2). The value is degrees + minutes / 60 + seconds / 3600,
// negated when unit 0 is "-"; anything else there counts as "+".
//
// Each field is read as the decimal number at its start: leading blanks
// (space, tab, "\n", "\v", "\f", "\r") are skipped, then come an optional
// sign, digits with an optional "." and fraction digits (at least one digit
// in all: ".5" is 0.5), and an optional exponent ("e" or "E", an optional
// sign, digits). The field reads as 0 when no number starts there, and
// whatever follows the number is ignored. So "+3 41" is 3 + 41/60 (the
// degrees field "3 " is 3), "+a5b1" is 0, "3541 " is 54 + 1/60 (unit 0 is
// the sign's place), and "+1e999" is 1e9 + 99/60 (degrees "1e9", minutes
// "99"). Only ASCII digits count as digits. Minutes and seconds are not
// range checked ("+1299" is 13.65), nor is the result.
//
// 0.0 for any other length (-0.0 above 8 characters with a leading "-"),
// for nullopt and for invalid UTF-8. Pure: reads no state, and allocates
// only for text that is not ASCII.
[[nodiscard]] SOLVANE_API double QV_degreesFromISO6709String(
    std::optional<std::string_view> string) noexcept;

// A new location record from an ISO 6709 pair such as "+353916+1394441"
// (latitude first), timestamped now (std::chrono::system_clock::now()). The
// pair is split at the first "+" after the first UTF-16 code unit, or, when
// there is none, at the first "-" after it; each half is read as by
// QV_degreesFromISO6709String, and the results are not range checked.
// nullptr when there is no such sign, the text is shorter than two UTF-16
// code units, nullopt or invalid UTF-8. Not cached: each call allocates a
// new record.
[[nodiscard]] SOLVANE_API std::shared_ptr<const CLLocation> QV_locationFromCoordinatesString(
    std::optional<std::string_view> string) noexcept;

// The zone.tab record of `zoneName` (a QVZoneRecord, no dictionary, whatever
// the function's fixed name says), from the library's own table: the first
// line whose zone name equals it exactly, or, once the table is preloaded,
// the preloaded table's record. nullopt when the name is nullopt or not
// valid UTF-8, when the table does not list it (UTC, fixed offsets, links
// such as US/Eastern: names are not resolved, and case matters), and when
// the table cannot be read. Not cached: without the preload, each call scans
// the file (tens of microseconds, the file read included); with it, one
// hash lookup in the preloaded table.
[[nodiscard]] SOLVANE_API std::optional<QVZoneRecord> QV_timeZoneDictForTimeZoneName(
    std::optional<std::string_view> zoneName) noexcept;

// The ISO 3166 country code of the zone ("JP" for Asia/Tokyo): field 1 of
// its zone.tab record, looked up by the zone's name(). nullopt for a zone
// the table does not list (UTC, fixed offsets, links such as US/Eastern)
// and when the table cannot be read.
//
// A code found is cached for the life of the process: later calls for the
// zone are one probe of the library's answer cache, which threads read
// without any lock, and a copy of the code, with no file read. An absent
// answer is not cached: each call for an unlisted zone looks it up again,
// reading the file unless the table is preloaded. The lookup runs outside
// the lock, so threads missing at once each look up; the first code stored
// stays, and each of them returns it. Once preloadTimeZoneLocationTable()
// has succeeded, every listed zone's code is cached, and a call for an
// unlisted one is one lookup in the preloaded table, without any lock.
//
// Fork: until the preload, a call that finds no cached answer takes one
// process-wide lock, which fork() waits for and a child gets fresh, so a
// child of a multithreaded process may call them; after it they take no
// lock.
[[nodiscard]] SOLVANE_API std::optional<std::string> ISO3166CountryCode(
    const NSTimeZone& timeZone) noexcept;

// A location record at the zone's principal place, from field 2 of its
// zone.tab record read as by QV_locationFromCoordinatesString (Asia/Tokyo:
// 35.6544 N, 139.7447 E), or nullptr: for a zone the table does not list
// (UTC, fixed offsets, links such as US/Eastern), when the table cannot be
// read, and when the field has no second sign to split at.
//
// Each zone has exactly one record for the life of the process: the first
// one stored in the location cache is kept and returned to every caller,
// from every thread, ever after; a record is never replaced. Its timestamp
// is the moment it was made, during the first call for the zone. Threads
// missing at once may each read the table and make a record, but only the
// first one stored is kept, and each of them returns that one. Later calls
// are one probe of the answer cache without any lock, with no file read and
// no allocation. An absent answer is not cached: each call for an unlisted
// zone looks it up again, reading the file unless the table is preloaded.
// Once preloadTimeZoneLocationTable() has succeeded, every call is one
// lookup in the preloaded table without any lock (a record made before it
// stays the zone's record; one first asked for after it is made then and
// stored once, by an atomic compare-and-swap, with the same guarantee). Fork:
// as ISO3166CountryCode.
[[nodiscard]] SOLVANE_API std::shared_ptr<const CLLocation> approximateLocation(
    const NSTimeZone& timeZone) noexcept;

}  // namespace solvane

#endif  // SOLVANE_NSTIMEZONE_QVCLLOCATION_H_
