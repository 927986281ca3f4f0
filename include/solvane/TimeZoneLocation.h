// Zone names as systems carry them: old names and links resolved to the
// zone.tab zone they stand for, with its countries and principal place, and
// the names of countries, from the tz database tables carried among the
// library's resources (zone.tab, zone1970.tab, iso3166.tab and the links of
// the database's "backward" file). A library built with SOLVANE_SYSTEM_TZDATA
// reads zone.tab, zone1970.tab and iso3166.tab from the zoneinfo folder
// instead ($TZDIR when set and not empty, else /usr/share/zoneinfo), and
// only "backward" from its own resources.
#ifndef SOLVANE_TIMEZONELOCATION_H_
#define SOLVANE_TIMEZONELOCATION_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "solvane/CLLocation.h"
#include "solvane/Export.h"
#include "solvane/NSTimeZone.h"

namespace solvane {

// Where a zone name places a zone: the zone.tab line it stands for, with the
// zone1970.tab countries of that zone. US/Eastern gives zoneName
// "America/New_York", countryCode "US", countryCodes {"US"}, coordinate
// 40.7142 N 74.0064 W, comment "Eastern (most areas)"; Europe/Zurich gives countryCode "CH" and
// countryCodes
// {"CH", "DE", "LI"} (the zone also keeps Büsingen's and Liechtenstein's
// clocks).
struct ZoneLocation {
  std::string zoneName;                   // the zone.tab name the answer comes from
  std::string countryCode;                // zone.tab's code for it
  std::vector<std::string> countryCodes;  // zone1970.tab's codes for it, in that file's order;
                                          // {countryCode} when zone1970.tab does not list it
  CLLocationCoordinate2D coordinate;      // the principal place, as approximateLocation gives it
  std::string comment;                    // zone.tab's fourth field, empty when absent
  // The layout is 1.0.0's, which programs built against it rely on; zone.tab's
  // ISO 6709 text comes from zoneISO6709.
};

// The zone.tab name that `name` stands for: itself when zone.tab lists it,
// else the name it links to, following the tz database's backward links and
// their country-correct targets; nullopt for names with no listed zone (UTC,
// Etc/GMT+5, unknown names) and for the names of offset rules, which stand for
// no place though the data links them to one (CET, CST6CDT, EET, EST, EST5EDT,
// HST, MET, MST, MST7MDT, PST8PDT, WET).
//
// In that order: a listed name is never followed (Europe/Zagreb stays itself,
// HR, though "backward" links it to Europe/Belgrade); an offset rule name
// gives nullopt; any other name follows its link, taking the "#= TARGET"
// comment's target where the line has one, for the plain target can lie in
// another country (Iceland -> Atlantic/Reykjavik, IS, not Africa/Abidjan,
// CI), and so on until a listed name: Asia/Calcutta -> Asia/Kolkata, GB ->
// Europe/London, Navajo -> America/Shiprock -> America/Denver. A name that is
// neither listed nor a link, or a chain longer than 8 links (a cyclic table),
// gives nullopt. Names match exactly, case included ("us/eastern" is no
// name). nullopt too when zone.tab, or the links that an unlisted name needs,
// cannot be read.
//
// Answers found are cached for the life of the process; an absent answer
// is looked up again on every call, reading the files again unless
// preloadTimeZoneLocationTable() has kept them.
[[nodiscard]] SOLVANE_API std::optional<std::string> canonicalTimeZoneName(
    std::string_view name) noexcept;

// The zone.tab line that `name` stands for, by canonicalTimeZoneName's
// rules: nullopt where it gives nullopt. The coordinate is
// QV_locationFromCoordinatesString's of zone.tab's second field, both angles
// NaN when that field does not split into two. countryCodes are
// zone1970.tab's for the zone; zone.tab's one code for a zone that file
// does not list, and for every zone while it cannot be read (missing,
// unreadable, not a regular file). Answers found are cached per name asked
// for, as canonicalTimeZoneName's, save those made without zone1970.tab.
//
// ISO3166CountryCode and approximateLocation keep answering only for the
// names zone.tab lists; ask this for the names systems carry.
[[nodiscard]] SOLVANE_API std::optional<ZoneLocation> zoneLocation(std::string_view name) noexcept;

// zone.tab's second field for the zone `name` stands for, the ISO 6709 text
// zoneLocation's coordinate is read from, taken over exactly: US/Eastern
// gives "+404251-0740023". nullopt where zoneLocation gives nullopt; cached
// as zoneLocation's answers are. Since 1.1.0.
[[nodiscard]] SOLVANE_API std::optional<std::string> zoneISO6709(std::string_view name) noexcept;

// zone.tab's country code for the zone `name` stands for, zoneLocation's
// countryCode without reading zone1970.tab: US/Eastern gives "US". nullopt
// where zoneLocation gives nullopt; cached as zoneLocation's answers are.
// Since 1.1.0.
[[nodiscard]] SOLVANE_API std::optional<std::string> zoneCountryCode(
    std::string_view name) noexcept;

// zoneLocation(zone.name()): the name as the zone was made, so that the
// system's zone (NSTimeZone::systemTimeZone(), which keeps a link name such
// as US/Eastern) resolves here. nullopt for fixed offsets ("GMT+0900").
[[nodiscard]] SOLVANE_API std::optional<ZoneLocation> zoneLocation(const NSTimeZone& zone) noexcept;

// iso3166.tab's name of a country ("JP" -> "Japan"); nullopt when unknown.
// The name is UTF-8 as the file gives it ("CI" -> "Côte d’Ivoire"); codes
// match exactly, upper case. nullopt also when the file cannot be read.
// Cached and preloaded as above.
[[nodiscard]] SOLVANE_API std::optional<std::string> countryName(
    std::string_view countryCode) noexcept;

// zone.tab's zones of a country, in file order (empty when none).
// "JP" -> {"Asia/Tokyo"}; "DE" -> {"Europe/Berlin", "Europe/Busingen"};
// "BV" (Bouvet Island, no zone of its own) -> {}. zone.tab's lines only:
// "LI" gives Europe/Vaduz, not Europe/Zurich, whose zone1970.tab line also
// covers LI. Empty too for an unknown code and when zone.tab cannot be read.
// Non-empty answers are cached as above.
[[nodiscard]] SOLVANE_API std::vector<std::string> timeZonesForCountry(
    std::string_view countryCode) noexcept;

// All of these are thread-safe. A cached answer costs one probe of a table
// that threads read without any lock, and the copy returned; an answer found
// is stored under the library's lock (fork-safe: fork() waits for it and a
// child gets a fresh one), and of two threads that miss at once and find
// equal answers, the first stored stays. preloadTimeZoneLocationTable()
// (NSTimeZone+QVCLLocation.h) also reads zone1970.tab, iso3166.tab and
// backward once and keeps them, so that after it has succeeded none of these
// calls touches a file.

}  // namespace solvane

#endif  // SOLVANE_TIMEZONELOCATION_H_
