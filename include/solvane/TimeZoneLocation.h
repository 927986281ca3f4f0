// Zone names as systems carry them: old names and links resolved to the
// zone.tab zone they stand for, with its countries and principal place, and
// the names of countries, from the tz database tables carried among the
// library's resources (zone.tab, zone1970.tab, iso3166.tab and the links of
// the database's "backward" file).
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

struct ZoneLocation {
  std::string zoneName;                   // the zone.tab name the answer comes from
  std::string countryCode;                // zone.tab's code for it
  std::vector<std::string> countryCodes;  // zone1970.tab's codes for it, in that file's order; {countryCode} when zone1970.tab does not list it
  CLLocationCoordinate2D coordinate;      // the principal place, as approximateLocation gives it
  std::string comment;                    // zone.tab's fourth field, empty when absent
};

// The zone.tab name that `name` stands for: itself when zone.tab lists it,
// else the name it links to, following the tz database's backward links and
// their country-correct targets; nullopt for names with no listed zone (UTC,
// Etc/GMT+5, unknown names) and for the names of offset rules, which stand for
// no place though the data links them to one (CET, CST6CDT, EET, EST, EST5EDT,
// HST, MET, MST, MST7MDT, PST8PDT, WET).
[[nodiscard]] SOLVANE_API std::optional<std::string> canonicalTimeZoneName(
    std::string_view name) noexcept;
[[nodiscard]] SOLVANE_API std::optional<ZoneLocation> zoneLocation(std::string_view name) noexcept;
[[nodiscard]] SOLVANE_API std::optional<ZoneLocation> zoneLocation(const NSTimeZone& zone) noexcept;

// iso3166.tab's name of a country ("JP" -> "Japan"); nullopt when unknown.
[[nodiscard]] SOLVANE_API std::optional<std::string> countryName(
    std::string_view countryCode) noexcept;
// zone.tab's zones of a country, in file order (empty when none).
[[nodiscard]] SOLVANE_API std::vector<std::string> timeZonesForCountry(
    std::string_view countryCode) noexcept;

}  // namespace solvane

#endif  // SOLVANE_TIMEZONELOCATION_H_
