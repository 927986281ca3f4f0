// Where a zone's people live, and places by name: GeoNames' populated places
// (geonames.org, CC BY 4.0) as the library carries them in its resources
// (places.tab, zone-people.tab; docs/places.md tells the data and the
// method). Offline: nothing here touches the network.
#ifndef SOLVANE_PLACES_H_
#define SOLVANE_PLACES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "solvane/CLLocation.h"
#include "solvane/Export.h"

namespace solvane {

// A zone's people: the point Solvane gives for them and the error it leaves.
// The error is the population-weighted distribution of |sunrise - sunrise|
// and |sunset - sunset| between the point and each person's own place, on
// the 21st of each month of 2026 at the sunrise elevation (days without the
// event skipped), over GeoNames' places of 500 or more people. Asia/Shanghai
// (all of China) gives a point near 31.9 N 115.1 E, 665 million people, 90 %
// of them within 1314 km, the sun within 43 min for 90 % of them where
// zone.tab's Shanghai leaves 64 min.
struct ZonePeople {
  CLLocationCoordinate2D point;          // degrees, chosen to make the error small
  std::uint64_t population = 0;          // the people of the zone's places
  double radiusKmP90 = 0;                // km (great circle) around point holding 90 % of them
  double sunErrorMinutesP50 = 0;         // minutes, the error's median from point
  double sunErrorMinutesP90 = 0;         // minutes, its 90th percentile from point
  double zoneTabSunErrorMinutesP90 = 0;  // minutes, the 90th percentile from zone.tab's point
};

// The people of the zone `zoneName` stands for, by canonicalTimeZoneName's
// rules (US/Eastern and America/New_York alike). nullopt for a name that
// stands for no zone.tab zone, for a zone with no places in the data
// (Antarctica/Troll), and when the table cannot be read. approximateLocation
// and zoneLocation keep zone.tab's point.
[[nodiscard]] SOLVANE_API std::optional<ZonePeople> zonePeople(std::string_view zoneName) noexcept;

// A populated place of GeoNames.
struct Place {
  std::string name;                   // GeoNames' name, UTF-8 ("Zürich")
  std::string countryCode;            // ISO 3166 ("CH")
  std::string divisionCode;           // GeoNames' first-level division code ("25"), may be empty
  CLLocationCoordinate2D coordinate;  // degrees
  std::string zoneName;               // the zone.tab zone of its clocks ("Europe/Zurich")
  std::uint64_t population = 0;
};

// The places whose name or ASCII name is `text` or begins with it, at most
// `limit` of them: names equal to it first, then those it begins, each
// group most populous first. Matching ignores case and accents of Latin
// letters and runs of blanks ("zurich" finds Zürich, "Urumqi" Ürümqi, "sao
// paulo" São Paulo). "NAME, CC", a comma and a two-letter country code,
// keeps the places of that country ("Perth, GB" finds Perth in Scotland,
// not Perth in Australia). Empty for text that is empty or blank, not
// UTF-8, longer than 200 bytes, when nothing matches or the table cannot be
// read. The data holds every place of 1000 or more people.
[[nodiscard]] SOLVANE_API std::vector<Place> findPlaces(std::string_view text,
                                                        std::size_t limit = 10) noexcept;

// The place nearest to `coordinate` by great-circle distance (the first of
// equally near ones in the data). nullopt when a coordinate is not finite,
// the latitude lies beyond +-90, or the table cannot be read. Longitudes
// outside [-180, 180] are taken modulo 360.
[[nodiscard]] SOLVANE_API std::optional<Place> nearestPlace(
    CLLocationCoordinate2D coordinate) noexcept;

// The `limit` places nearest to `coordinate`, nearest first, by the
// distance nearestPlace goes by (its answer first); empty when it has none
// or `limit` is 0. A scan of the whole table: about a millisecond. Since
// 1.2.0.
[[nodiscard]] SOLVANE_API std::vector<Place> nearestPlaces(CLLocationCoordinate2D coordinate,
                                                           std::size_t limit) noexcept;

// All three are thread-safe. Each table is read once, on the first call that
// needs it, through the library's lock, and kept for the life of the
// process; a table that cannot be read is read again on the next call. After
// that first call findPlaces takes a few microseconds, nearestPlace about a
// microsecond, zonePeople a hash probe (bench/places.cpp); places.tab holds
// about 6 MB and takes about 20 MB once read.

}  // namespace solvane

#endif  // SOLVANE_PLACES_H_
