// Where a zone's people live, and places by name: GeoNames' populated places
// (geonames.org, CC BY 4.0) as the library carries them in its resources
// (places.bin, zone-people.tab; docs/places.md tells the data and the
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
// (Antarctica/Troll), and when the table cannot be read (placeDataFault
// tells why). approximateLocation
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
// paulo" São Paulo), accents typed as combining marks as composed ones
// ("Zu\u0308rich"). "NAME, CC", a comma and a two-letter country code,
// keeps the places of that country ("Perth, GB" finds Perth in Scotland,
// not Perth in Australia); when the letters are no country of the data, or
// that country has no such place, the whole text is the name ("New
// Century, KS"). Empty for text that is empty or blank, not UTF-8, longer
// than 200 bytes, when nothing matches or the tables cannot be read
// (placeDataFault tells why). The data holds every place of 1000 or more
// people; a city's sections (Lyon 03) are their city's.
[[nodiscard]] SOLVANE_API std::vector<Place> findPlaces(std::string_view text,
                                                        std::size_t limit = 10) noexcept;

// The place nearest to `coordinate` by great-circle distance (the first of
// equally near ones in the data). nullopt when a coordinate is not finite,
// the latitude lies beyond +-90, or the tables cannot be read
// (placeDataFault tells why). Longitudes
// outside [-180, 180] are taken modulo 360.
[[nodiscard]] SOLVANE_API std::optional<Place> nearestPlace(
    CLLocationCoordinate2D coordinate) noexcept;

// The `limit` places nearest to `coordinate`, nearest first, by the
// distance nearestPlace goes by (its answer first); empty when it has none
// or `limit` is 0 (placeDataFault tells why when the tables cannot be
// read). The k-d tree searched for `limit` places. Since 1.2.0.
[[nodiscard]] SOLVANE_API std::vector<Place> nearestPlaces(CLLocationCoordinate2D coordinate,
                                                           std::size_t limit) noexcept;

// A coordinate as a person types it or a file keeps it, and how precise the
// text is.
struct CoordinateReading {
  CLLocationCoordinate2D coordinate;  // degrees, north and east positive
  // Half the unit of the last digit given, in degrees, of the coarser of the
  // two angles: how far the place may lie from the coordinate by the text's
  // rounding alone ("48.85,2.3": 0.05; "+4852+00220": half a minute).
  double roundingDegrees;
};

// The longest text coordinateFromString reads, in bytes.
inline constexpr std::size_t kLongestCoordinateText = 200;

// `text` read whole and strictly as a coordinate, in one of two forms:
//  - decimal degrees "LAT,LON", north and east positive ("48.8566,2.3522",
//    "-33.9 , 18.4"): each angle an optional "+" or "-", digits with at
//    most one ".", at least one digit (".5" and "5." are 0.5 and 5), with
//    spaces around it; no exponent, no other blank. Each value is the
//    nearest double to the decimal (std::from_chars');
//  - ISO 6709 as zone.tab writes it, "+4852+00220" or "+404251-0740023":
//    ±DDMM or ±DDMMSS for the latitude, at once ±DDDMM or ±DDDMMSS for the
//    longitude, minutes and seconds below 60, nothing around them. The
//    value is degrees + minutes / 60 + seconds / 3600, as
//    QV_degreesFromISO6709String gives it for the same text.
// The latitude must lie in [-90, 90] and the longitude in [-180, 180] (90,
// -180 and "+9000-18000" are taken). nullopt for anything else: one angle
// or three, an empty angle, a second sign, letters (nan, inf, 1e2, 0x10),
// any byte that is not ASCII, text longer than kLongestCoordinateText.
// Pure: it reads no file and no state. It allocates nothing where the
// standard library reads a double (std::from_chars), nor for an angle of at
// most 15 digits with digits either side of its point; elsewhere (libc++,
// the WebAssembly module) it may, for the decimal's exact reading. Where
// QV_degreesFromISO6709String and QV_locationFromCoordinatesString read
// zone.tab's field as they always have, leniently, this refuses what a
// person or a file should not have meant. Since 1.1.0.
[[nodiscard]] SOLVANE_API std::optional<CoordinateReading> coordinateFromString(
    std::string_view text) noexcept;

// Why the place tables cannot be used, when they cannot: the answer to ask
// for when zonePeople, findPlaces or nearestPlace gave nothing, to tell "no
// such place" from "no data".
enum class PlaceDataFaultKind {
  missing,     // the table is not in the library's resource folder
  unreadable,  // it cannot be opened or read, or is not a regular file
  tooLarge,    // larger than any table of the data (places.bin: 24 MB)
  notUTF8,     // not valid UTF-8 text
  damaged,     // a line that does not read, a field out of its range, a
               // place whose zone has no people's line, or fewer or more
               // records than the table says it has
};

struct PlaceDataFault {
  PlaceDataFaultKind kind = PlaceDataFaultKind::damaged;
  std::string file;    // the table's path ("/usr/share/solvane/places.bin")
  std::size_t line;    // from 1, the line of the damage; 0 for the file as a whole
  std::string reason;  // in words: "latitude \"999\" is not a number of degrees in [-90, 90]"
};

// The tables a query reads: zonePeople zone-people.tab, findPlaces and
// nearestPlace places.bin too (its places name their zones there).
enum class PlaceData { zonePeople, places };

// nullopt when the tables of `data` read whole (and then stay read), else
// the first table's fault. A table is taken whole or not at all: a damaged
// one gives no answer, never a part of one. Reads what the queries read, as
// they read it; thread-safe.
[[nodiscard]] SOLVANE_API std::optional<PlaceDataFault> placeDataFault(PlaceData data) noexcept;

// All three are thread-safe. zone-people.tab is read once, on the first
// call that needs it, through the library's lock, and kept for the life of
// the process; a table that cannot be read whole is read again on the next
// call. places.bin is never read whole: a lookup reads the 4 KiB blocks its
// search visits, keeps them, and reads them from memory the next time (a
// first lookup reads some tens of KiB); findPlaces then takes a few
// microseconds, nearestPlace some 15, zonePeople a hash probe
// (bench/places.cpp). A damaged record of places.bin, found when a lookup
// reads it, makes that lookup and every later one answer nothing
// (placeDataFault tells it).

}  // namespace solvane

#endif  // SOLVANE_PLACES_H_
