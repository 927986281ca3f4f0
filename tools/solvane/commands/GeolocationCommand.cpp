// solvane geolocation: the place in the format of geoclue's static source
// (/etc/geolocation): latitude, longitude, altitude and accuracy radius, one
// per line, each with a "#" comment; or as gammastep's and redshift's -l
// take it, LAT:LON; or as JSON.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <span>
#include <string>

#include "Output.h"
#include "Place.h"
#include "Subcommands.h"
#include "SunText.h"
#include "render/Json.h"

namespace solvane::cli {

namespace {

// A town's people per square kilometre, roughly, for the size of a place
// named with --at (the densities of cities run from 1,000 to 10,000), and
// the least radius given for one.
constexpr double kPeoplePerSquareKm = 3000;
constexpr double kMinPlaceRadius = 1000;  // metres

// How far the machine may be from its zone's zone.tab place: the zone
// stands for a country or a region of one, and the place is its principal
// city. GeoClue's own scale calls 300 km country accuracy
// (GCLUE_LOCATION_ACCURACY_COUNTRY); see the README for the figure.
constexpr double kZonePlaceAccuracyRadius = 300'000;  // metres

// The length of a degree of latitude on a sphere of the Earth's mean
// radius, 6371.0 km (IUGG): 2 pi r / 360.
constexpr double kMetresPerDegree = 111'195;  // metres per degree

const std::array kOptions{
    OptionRule{.name = "--format",
               .value = "FORMAT",
               .help = "geoclue (/etc/geolocation), gammastep or redshift (LAT:LON for -l), or "
                       "json (as --json)",
               .defaultValue = "geoclue",
               .choices = "geoclue gammastep redshift json",
               .manual = R"roff(.B geoclue
(the default: the file above),
.B gammastep
or
.B redshift
.RI ( LAT : LON ,
as their
.B \-l
option takes it:
.BR "gammastep \-l \(dq$(solvane geolocation \-\-format gammastep)\(dq" ),
or
.B json
(also
.BR \-\-json ).)roff"},
    OptionRule{.name = "--output",
               .value = "FILE",
               .help = "write FILE instead of standard output (a file is replaced whole, and kept "
                       "as it was when the command fails)",
               .manual = R"roff(As for
.BR calendar :
the file is replaced whole, and left as it was when the command fails.)roff",
               .completion = ValueCompletion::fileName},
};

// printf's text, appended to `out`.
template <class... Arguments>
void appendf(std::string& out, const char* format, Arguments... arguments) {
  char text[512];
  std::snprintf(text, sizeof text, format, arguments...);
  out += text;
}

enum class GeolocationFormat { geoclue, latitudeColonLongitude, json };

GeolocationFormat geolocationFormat(const ParsedOptions& options) {
  const std::string_view format = formatOf(options, {"geoclue", "gammastep", "redshift", "json"});
  return format == "json"      ? GeolocationFormat::json
         : format == "geoclue" ? GeolocationFormat::geoclue
                               : GeolocationFormat::latitudeColonLongitude;
}

}  // namespace

std::span<const OptionRule> geolocationOptions() noexcept { return kOptions; }

int runGeolocation(Invocation& invocation) {
  const GeolocationFormat format = geolocationFormat(invocation.options);
  const Place place = resolvePlace(invocation.options);
  const Coordinate& coordinate = requireCoordinate(place);
  // A coordinate given with --at is as good as its last digit; a place
  // named with --at spreads over the disc its people would fill at
  // kPeoplePerSquareKm; the zone's people's point holds 90 % of them within
  // its radius_km_p90.
  double radius = kZonePlaceAccuracyRadius;
  if (place.atPlace) {
    const double km = std::sqrt(static_cast<double>(place.atPlace->population) /
                                (kPeoplePerSquareKm * std::numbers::pi));
    radius = std::max(kMinPlaceRadius, std::ceil(km * 1000.0));
  } else if (place.fromAt) {
    radius = std::max(1.0, std::ceil(coordinate.roundingDegrees * kMetresPerDegree));
  } else if (place.people) {
    radius = std::ceil(place.people->radiusKmP90 * 1000.0);
  }
  std::string out;
  if (format == GeolocationFormat::latitudeColonLongitude) {
    // gammastep -l LAT:LON and redshift -l LAT:LON: decimal degrees, north
    // and east positive.
    appendf(out, "%.6f:%.6f\n", coordinate.degrees.latitude, coordinate.degrees.longitude);
  } else if (format == GeolocationFormat::json) {
    JsonWriter json;
    json.beginObject();
    json.key("zone").string(place.zone->name());
    json.key("latitude").number(coordinate.degrees.latitude, 6);
    json.key("longitude").number(coordinate.degrees.longitude, 6);
    json.key("altitude").number(0, 0);
    json.key("accuracy_radius").number(radius, 0);
    json.key("source").string(placeSourceName(place));
    json.endObject();
    out = json.text();
  } else {
    const std::string note = configNote(place);
    if (place.atPlace) {
      appendf(out, "# solvane geolocation: %s, %s, named with --at%s (zone %s)\n",
              place.atPlace->name.c_str(), place.atPlace->countryCode.c_str(), note.c_str(),
              place.zone->name().c_str());
    } else if (place.fromAt) {
      appendf(out, "# solvane geolocation: the place given with --at %s%s (zone %s)\n",
              coordinate.text.c_str(), note.c_str(), place.zone->name().c_str());
    } else if (place.people) {
      appendf(out,
              "# solvane geolocation: where the people of %s%s live, 90 %% of them within "
              "%.0f km (give --at for your own place)\n",
              place.listedZone.c_str(), note.c_str(), place.people->radiusKmP90);
    } else {
      appendf(out,
              "# solvane geolocation: the principal place of %s%s in the tz database's "
              "zone table (%s)\n",
              place.listedZone.c_str(), note.c_str(), coordinate.text.c_str());
    }
    appendf(out, "%.6f  # latitude\n", coordinate.degrees.latitude);
    appendf(out, "%.6f  # longitude\n", coordinate.degrees.longitude);
    out += "0  # altitude in metres: not known, sea level\n";
    appendf(out, "%.0f  # accuracy radius in metres\n", radius);
  }
  writeAnswer(invocation, out);
  return kExitTrue;
}

}  // namespace solvane::cli
