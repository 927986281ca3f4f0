// The zone and the place the command answers for: the system's zone by
// default, --zone NAME, and the coordinate of the zone's people (zonePeople),
// of its zone.tab place (--zone-tab-point, and for a zone without people),
// or the one --at gives, as a coordinate or a place's name.
#ifndef SOLVANE_TOOLS_PLACE_H_
#define SOLVANE_TOOLS_PLACE_H_

#include <solvane/CLLocation.h>
#include <solvane/NSTimeZone.h>
#include <solvane/Places.h>
#include <solvane/TimeZoneLocation.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Command.h"
#include "Options.h"

namespace solvane::cli {

struct Coordinate {
  CLLocationCoordinate2D degrees;
  // Half the unit of the last digit given, in degrees: how far the place
  // may lie from the coordinate by its rounding alone.
  double roundingDegrees;
  std::string text;  // as given, or zone.tab's ISO 6709 text
};

// Where the coordinate of a place comes from.
enum class PointSource {
  at,          // --at LAT,LON
  atPlace,     // --at NAME: the first place findPlaces finds
  zonePeople,  // the zone's people's point
  zoneTab,     // the zone's zone.tab place
};

struct Place {
  std::shared_ptr<const NSTimeZone> zone;
  // The zone.tab line the zone's name stands for, with its countries: only
  // when asked for (PlaceDetail::withCountries).
  std::optional<ZoneLocation> zoneLocation;
  std::string listedZone;                // the zone.tab name of the place, empty when none
  std::string listedCountryCode;         // zone.tab's code of the place, empty when none
  std::optional<Coordinate> coordinate;  // --at's, else the zone's people's or zone.tab place's
  bool fromAt = false;                   // the coordinate is --at's
  PointSource source = PointSource::zoneTab;
  std::optional<ZonePeople> people;       // the zone's people, when their point is used
  std::optional<solvane::Place> atPlace;  // the place --at names
  // Where the config file gave the place ("FILE:LINE" of its --at, or of
  // its --zone when the place is the zone's); empty when it did not.
  std::string configOrigin;
  bool zoneGiven = false;  // --zone named the zone (else --at's place or the system's)
};

// The JSON name of `source`: "at", "at_place", "zone_people", "zone_tab".
const char* pointSourceName(PointSource source) noexcept;

// The JSON name of where `place`'s point comes from: pointSourceName's, with
// "config_" before it when the config file gave the place ("config_at",
// "config_zone_people").
std::string placeSourceName(const Place& place);

// " (in FILE:LINE)" when the config file gave the place, else empty: for
// the text outputs that tell where the place came from.
std::string configNote(const Place& place);

// What a place named with --at stands for in the coordinate's rounding: it
// spreads over some kilometres, not a last digit's width.
inline constexpr double kNamedPlaceRoundingDegrees = 0.005;  // degrees

// What a place is resolved with: both read zone.tab once, a zone it lists
// by its own lines.
enum class PlaceDetail {
  // zone.tab's fields alone (zoneCountryCode, canonicalTimeZoneName and
  // zoneISO6709, all answered from the one line).
  coordinate,
  withCountries,  // zoneLocation, which also reads the zone's zone1970.tab lines
};

// Throws the error that ends the command (exit 2, the table's file named and
// what is wrong with it) when the place tables of `data` cannot be read
// whole: called where a place query gave nothing, so that a damaged table
// is never taken for "no such place" or "no people".
void requirePlaceData(PlaceData data);

// The zone `name` as timeZoneWithName loads it; throws a usage error naming
// `argument` when there is none.
std::shared_ptr<const NSTimeZone> zoneNamed(std::string_view name, std::string_view argument);

// LAT,LON in decimal degrees (north and east positive; spaces around the
// comma allowed) or an ISO 6709 pair ±DDMM[SS]±DDDMM[SS] ("+4852+00220",
// "+404251-0740023"), as the library's coordinateFromString reads them, with
// the text kept. nullopt for anything else, minutes or seconds of 60 or
// more, a latitude beyond ±90 or a longitude beyond ±180.
std::optional<Coordinate> parseCoordinate(std::string_view text);

// TZ's value when it is set to something the library could not read as a
// zone: neither a zone's name nor a zone file it can read nor a POSIX rule
// (TZ=/etc/passwd, a truncated zone file). The library then runs in UTC
// (NSTimeZone::systemTimeZoneIgnoredTZ, which tells it). nullopt when TZ
// is unset, says UTC ("", ":", "UTC"), or was read.
std::optional<std::string> unreadableTZ();

// The usage error for unreadableTZ's `value`, naming TZ.
CommandError unreadableTZError(const std::string& value);

// The places the options name: one per --zone (the system zone when none;
// the place's zone when --at names a place), each with --at's coordinate
// when given, else its people's point, else (--zone-tab-point, or a zone
// without people) its zone.tab place's. Throws a usage error for an
// unknown zone, a bad --at or a name that finds no place, and, when the
// system's zone is wanted without --at, for an unreadable TZ.
std::vector<Place> resolvePlaces(const ParsedOptions& options,
                                 PlaceDetail detail = PlaceDetail::withCountries);

// The single place of a subcommand that takes one zone; a usage error when
// --zone is given more than once.
Place resolvePlace(const ParsedOptions& options, PlaceDetail detail = PlaceDetail::coordinate);

// The coordinate of `place`; throws a usage error when its zone has no
// place (UTC, Etc/GMT+5), naming --zone when that gave the zone, and saying
// to give --at or to put it in the config file.
const Coordinate& requireCoordinate(const Place& place);

// "48.8667° N 2.3333° E".
std::string coordinateText(CLLocationCoordinate2D coordinate);

}  // namespace solvane::cli

#endif  // SOLVANE_TOOLS_PLACE_H_
