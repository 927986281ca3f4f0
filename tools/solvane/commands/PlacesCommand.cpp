// solvane places TEXT [--limit N] | --near LAT,LON [--limit N]: GeoNames'
// places by name (findPlaces) or the nearest to a coordinate
// (nearestPlaces), as lines or JSON.
#include <solvane/Places.h>

#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "Number.h"
#include "Place.h"
#include "Subcommands.h"
#include "SunText.h"
#include "render/Json.h"

namespace solvane::cli {

namespace {

// More than a screen of names is a search to narrow, not a list to read.
constexpr std::size_t kMaxLimit = 1000;
constexpr std::size_t kDefaultLimit = 10;

const std::array kOptions{
    OptionRule{.name = "--limit",
               .value = "N",
               .help = "at most N places, at most 1000",
               .defaultValue = "10; with --near, 1",
               .manual = R"roff(At most
.I N
places (default 10, at most 1000; with
.BR \-\-near ,
1).)roff"},
    OptionRule{.name = "--near",
               .value = "LAT,LON",
               .help = "the places nearest to LAT,LON instead of a name",
               .manual = R"roff(Instead of
.IR TEXT :
the places nearest to
.I LAT,LON
by great-circle distance, nearest first.)roff"},
};

std::size_t limitOf(const ParsedOptions& options) {
  const std::optional<std::string> text = options.value("--limit");
  if (!text) return kDefaultLimit;
  const std::optional<long long> limit = parseInteger(*text, 1, kMaxLimit);
  if (!limit) {
    throw usageError("--limit", "not a number of places from 1 to 1000: " + quotedInput(*text));
  }
  return static_cast<std::size_t>(*limit);
}

}  // namespace

std::span<const OptionRule> placesOptions() noexcept { return kOptions; }

int runPlaces(Invocation& invocation) {
  const ParsedOptions& options = invocation.options;
  std::vector<solvane::Place> places;
  if (const auto near = options.value("--near")) {
    if (!invocation.operands.empty()) {
      throw usageError("TEXT", "conflicts with --near, which finds the place by position");
    }
    const std::optional<Coordinate> at = parseCoordinate(*near);
    if (!at) {
      throw usageError("--near", "not a coordinate: " + quotedInput(*near) +
                                     " (LAT,LON in decimal degrees, north and east positive, "
                                     "or ISO 6709 such as +4852+00220)");
    }
    // One by default: the place nearest, as it always was.
    places = nearestPlaces(at->degrees, options.has("--limit") ? limitOf(options) : 1);
  } else {
    if (invocation.operands.empty()) {
      throw usageError("TEXT", "missing: give a place's name, or --near LAT,LON");
    }
    places = findPlaces(invocation.operands.front(), limitOf(options));
  }

  if (places.empty()) requirePlaceData(PlaceData::places);

  if (options.has("--json")) {
    JsonWriter json;
    json.beginArray();
    for (const solvane::Place& place : places) {
      json.beginObject();
      json.key("name").string(place.name);
      json.key("country").string(place.countryCode);
      json.key("division").string(place.divisionCode);
      json.key("latitude").number(place.coordinate.latitude, 5);
      json.key("longitude").number(place.coordinate.longitude, 5);
      json.key("zone").string(place.zoneName);
      json.key("population").number(static_cast<double>(place.population), 0);
      json.endObject();
    }
    json.endArray();
    std::fputs(json.text().c_str(), invocation.out);
  } else {
    for (const solvane::Place& place : places) {
      std::fprintf(invocation.out, "%s\t%s\t%s\t%s\t%s\t%llu\n", place.name.c_str(),
                   place.countryCode.c_str(), place.divisionCode.c_str(),
                   coordinateText(place.coordinate).c_str(), place.zoneName.c_str(),
                   static_cast<unsigned long long>(place.population));
    }
  }
  if (places.empty()) {
    if (const auto near = options.value("--near")) {
      std::fprintf(invocation.err, "solvane: no place near %s (the place table cannot be read)\n",
                   quotedInput(*near).c_str());
    } else {
      std::fprintf(invocation.err,
                   "solvane: no place named %s or with a name beginning so (try fewer letters, "
                   "or \"NAME, CC\" with another country)\n",
                   quotedInput(invocation.operands.front()).c_str());
    }
    return kExitFalse;
  }
  return kExitTrue;
}

}  // namespace solvane::cli
