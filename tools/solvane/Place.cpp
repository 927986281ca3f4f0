#include "Place.h"

#include "Observer.h"

#include <solvane/NSTimeZone+QVCLLocation.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Command.h"
#include "Config.h"
#include "Number.h"

namespace solvane::cli {

void requirePlaceData(PlaceData data) {
  const std::optional<PlaceDataFault> fault = placeDataFault(data);
  if (!fault) return;
  std::string where = fault->file;
  if (fault->line > 0) where.append(":").append(std::to_string(fault->line));
  throw CommandError(kExitUsage, where + ": cannot use the place table: " + fault->reason +
                                     " (reinstall the library's data, or give --at LAT,LON)");
}

std::shared_ptr<const NSTimeZone> zoneNamed(std::string_view name, std::string_view argument) {
  auto zone = NSTimeZone::timeZoneWithName(name);
  if (!zone) {
    throw usageError(argument, "unknown time zone " + quotedInput(name) +
                                   " (a tz database name such as Europe/Paris)");
  }
  return zone;
}

std::optional<std::string> unreadableTZ() {
  const char* tz = std::getenv("TZ");
  if (!tz || !NSTimeZone::systemTimeZoneIgnoredTZ()) return std::nullopt;
  return std::string(tz);
}

CommandError unreadableTZError(const std::string& value) {
  return usageError("TZ", "cannot read the zone " + quotedInput(value) +
                              " (not a zone name, a readable zone file or a POSIX TZ rule), so "
                              "the system zone is UTC, which has no place; set TZ to a zone "
                              "such as Europe/Paris, or give --zone NAME or --at LAT,LON");
}

std::optional<Coordinate> parseCoordinate(std::string_view text) {
  const std::optional<CoordinateReading> reading = coordinateFromString(text);
  if (!reading) return std::nullopt;
  return Coordinate{reading->coordinate, reading->roundingDegrees, std::string(text)};
}

const char* pointSourceName(PointSource source) noexcept {
  switch (source) {
    case PointSource::at:
      return "at";
    case PointSource::atPlace:
      return "at_place";
    case PointSource::zonePeople:
      return "zone_people";
    case PointSource::zoneTab:
      break;
  }
  return "zone_tab";
}

std::string placeSourceName(const Place& place) {
  const std::string name = pointSourceName(place.source);
  return place.configOrigin.empty() ? name : "config_" + name;
}

std::string configNote(const Place& place) {
  return place.configOrigin.empty() ? std::string() : " (in " + place.configOrigin + ")";
}

namespace {

// The zone's people; nullopt for a zone without people in the data, never
// for a table that cannot be read (requirePlaceData).
std::optional<ZonePeople> zonePeopleOrFault(const std::string& zoneName) {
  std::optional<ZonePeople> people = zonePeople(zoneName);
  if (!people) requirePlaceData(PlaceData::zonePeople);
  return people;
}

}  // namespace

std::vector<Place> resolvePlaces(const ParsedOptions& options, PlaceDetail detail) {
  readSeenFrom(options);  // the observer's options go with the place's
  std::optional<Coordinate> at;
  std::optional<solvane::Place> named;
  if (const auto text = options.value("--at")) {
    at = parseCoordinate(*text);
    // Text without a letter was meant as a coordinate, and is told so.
    const bool hasLetter = std::any_of(text->begin(), text->end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c & 0x80);
    });
    if (!at && !hasLetter) {
      throw usageError("--at", "not a coordinate: " + quotedInput(*text) +
                                   " (LAT,LON in decimal degrees, north and east positive, "
                                   "or ISO 6709 such as +4852+00220; or a place's name)");
    }
    if (!at) {
      const std::vector<solvane::Place> found = findPlaces(*text, 1);
      if (found.empty()) requirePlaceData(PlaceData::places);
      if (found.empty()) {
        throw usageError("--at", "no place named " + quotedInput(*text) +
                                     " (a place such as Lyon or \"Perth, GB\"; or LAT,LON in "
                                     "decimal degrees, north and east positive, or ISO 6709 such "
                                     "as +4852+00220)");
      }
      named = found.front();
      at = Coordinate{named->coordinate, kNamedPlaceRoundingDegrees, named->name};
    }
    if (options.has("--zone-tab-point")) {
      throw usageError("--zone-tab-point", "conflicts with --at, which gives the place");
    }
  }
  std::vector<std::shared_ptr<const NSTimeZone>> zones;
  for (const std::string& name : options.values("--zone")) {
    zones.push_back(zoneNamed(name, "--zone"));
  }
  if (zones.empty() && named) zones.push_back(zoneNamed(named->zoneName, "--at"));
  if (zones.empty()) {
    if (const auto tz = unreadableTZ(); tz && !at) throw unreadableTZError(*tz);
    zones.push_back(NSTimeZone::systemTimeZone());
  }

  std::vector<Place> places;
  for (auto& zone : zones) {
    Place place;
    place.zone = zone;
    place.zoneGiven = options.has("--zone");
    std::optional<CLLocationCoordinate2D> listedCoordinate;
    std::string text;
    // The zone.tab line the name as the zone was made stands for (an old
    // name or a link resolves here), read once: with zone1970.tab's
    // countries when asked for, else its fields alone.
    if (detail == PlaceDetail::withCountries) {
      place.zoneLocation = solvane::zoneLocation(*zone);
      if (place.zoneLocation) {
        place.listedZone = place.zoneLocation->zoneName;
        place.listedCountryCode = place.zoneLocation->countryCode;
        if (std::isfinite(place.zoneLocation->coordinate.latitude)) {
          listedCoordinate = place.zoneLocation->coordinate;
        }
        text = solvane::zoneISO6709(place.listedZone).value_or("");
      }
    } else if (auto code = zoneCountryCode(zone->name())) {
      place.listedCountryCode = std::move(*code);
      place.listedZone = canonicalTimeZoneName(zone->name()).value_or("");
      text = zoneISO6709(zone->name()).value_or("");
      if (const auto location = QV_locationFromCoordinatesString(text)) {
        listedCoordinate = location->coordinate();
      }
    }
    if (at) {
      place.coordinate = at;
      place.fromAt = true;
      place.source = named ? PointSource::atPlace : PointSource::at;
      place.atPlace = named;
    } else if (auto people = options.has("--zone-tab-point") ? std::nullopt
                                                             : zonePeopleOrFault(zone->name())) {
      // zone-people.tab gives four decimals.
      place.coordinate = Coordinate{people->point, 0.00005, "the people of " + place.listedZone};
      place.source = PointSource::zonePeople;
      place.people = people;
    } else if (listedCoordinate) {
      // zone.tab gives minutes or seconds of arc.
      const double rounding = text.size() > 12 ? 0.5 / 3600 : 0.5 / 60;
      place.coordinate = Coordinate{*listedCoordinate, rounding, text};
    }
    if (at) {
      place.configOrigin = options.origin("--at").value_or("");
    } else if (options.has("--zone")) {
      place.configOrigin = options.origin("--zone").value_or("");
    }
    places.push_back(std::move(place));
  }
  return places;
}

Place resolvePlace(const ParsedOptions& options, PlaceDetail detail) {
  if (options.values("--zone").size() > 1) {
    throw usageError("--zone", "given more than once (day and zone take several, the others one)");
  }
  return resolvePlaces(options, detail).front();
}

const Coordinate& requireCoordinate(const Place& place) {
  if (!place.coordinate) {
    const std::optional<ConfigLocation> config = configLocation();
    const std::string why =
        "the zone " + place.zone->name() +
        " has no place (the tz database's zone table lists none for it): give the place with "
        "--at LAT,LON or a place's name" +
        (config ? ", or put a line --at=LAT,LON in the config file " + config->path : "");
    if (place.zoneGiven) throw usageError("--zone", why);
    throw CommandError(kExitUsage, "the system's zone is " + place.zone->name() + ", which" +
                                       why.substr(why.find(" has no place")));
  }
  return *place.coordinate;
}

std::string coordinateText(CLLocationCoordinate2D coordinate) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f\u00B0 %c %.4f\u00B0 %c", std::fabs(coordinate.latitude),
                coordinate.latitude < 0 ? 'S' : 'N', std::fabs(coordinate.longitude),
                coordinate.longitude < 0 ? 'W' : 'E');
  return text;
}

}  // namespace solvane::cli
