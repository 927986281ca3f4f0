#include "Observer.h"

#include <solvane/TimeZoneLocation.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "Command.h"
#include "Number.h"

namespace solvane::cli {

namespace {

SeenFrom& theSeenFrom() noexcept {
  // Set once, before any event is searched; never destroyed, so that no
  // static destructor runs at exit.
  static SeenFrom* const seen = new SeenFrom;
  return *seen;
}

double numberOption(const ParsedOptions& options, std::string_view name, double low, bool above,
                    std::string_view what) {
  const std::string text = *options.value(name);
  const auto value = parseDecimal(text);
  if (!value || !std::isfinite(*value) || (above ? !(*value > low) : !(*value >= low))) {
    throw usageError(name, "not " + std::string(what) + ": " + quotedInput(text));
  }
  return *value;
}

// The rows of a skyline file: two numbers a line.
std::vector<HorizonPoint> skylineFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw usageError("--horizon", "cannot read " + quotedInput(path));
  std::vector<HorizonPoint> points;
  bool fromSouth = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find("H_hor") != std::string::npos) fromSouth = true;
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == ',' || c == ';' || c == '\t'; }, ' ');
    std::istringstream fields(line);
    std::string a, e;
    if (!(fields >> a >> e)) continue;
    const auto azimuth = parseDecimal(a), elevation = parseDecimal(e);
    if (!azimuth || !elevation || !std::isfinite(*azimuth) || !std::isfinite(*elevation)) continue;
    if (std::fabs(*elevation) > 90) {
      throw usageError("--horizon", "an elevation beyond 90 degrees in " + quotedInput(path));
    }
    points.push_back({fromSouth ? *azimuth + 180.0 : *azimuth, *elevation});
  }
  if (points.empty()) {
    throw usageError("--horizon", "no azimuth,elevation row in " + quotedInput(path));
  }
  return points;
}

}  // namespace

void readSeenFrom(const ParsedOptions& options) {
  SeenFrom& seen = theSeenFrom();
  seen = SeenFrom{};
  if (options.has("--height")) {
    seen.observer.height = numberOption(options, "--height", 0.0, false, "a height in metres >= 0");
  }
  if (const auto text = options.value("--horizon")) {
    const auto degrees = parseDecimal(*text);
    if (degrees) {
      if (!std::isfinite(*degrees) || std::fabs(*degrees) > 90) {
        throw usageError("--horizon", "not an elevation in [-90, 90]: " + quotedInput(*text));
      }
      seen.skyline = {{0.0, *degrees}};
    } else {
      seen.skyline = skylineFile(*text);
    }
  }
  if (options.has("--temperature")) {
    seen.observer.temperature =
        numberOption(options, "--temperature", -273.0, true, "a temperature above -273 C");
  }
  if (options.has("--pressure")) {
    seen.observer.pressure = numberOption(options, "--pressure", 0.0, false, "a pressure >= 0 hPa");
  }
  seen.observer.horizon = seen.skyline;
  seen.apparent = options.has("--apparent");
  seen.isDefault = !options.has("--height") && !options.has("--horizon") &&
                   !options.has("--temperature") && !options.has("--pressure");
}

const SeenFrom& seenFrom() noexcept { return theSeenFrom(); }

Observer observerOf(const Place& place) {
  const Coordinate& coordinate = requireCoordinate(place);
  Observer observer{coordinate.degrees, place.zone.get(), coordinateText(coordinate.degrees),
                    coordinateText(coordinate.degrees)};
  if (place.atPlace) {
    observer.placeName = place.atPlace->name;
    observer.shortName = place.atPlace->name;
    if (const auto country = countryName(place.atPlace->countryCode)) {
      observer.placeName += ", " + *country;
    }
  } else if (place.people) {
    observer.placeName = "the people of " + place.listedZone;
    observer.shortName = place.listedZone;
  } else if (!place.fromAt && !place.listedZone.empty()) {
    // The city of the zone.tab zone, "Arctic/Longyearbyen" -> "Longyearbyen",
    // "America/Argentina/Rio_Gallegos" -> "Rio Gallegos", and its country.
    std::string city = place.listedZone.substr(place.listedZone.rfind('/') + 1);
    std::replace(city.begin(), city.end(), '_', ' ');
    observer.placeName = city;
    observer.shortName = city;
    if (const auto country = countryName(place.listedCountryCode)) {
      observer.placeName += ", " + *country;
    }
  }
  return observer;
}

double localClockSeconds(Instant instant, std::chrono::year_month_day day,
                         const NSTimeZone& zone) noexcept {
  const auto local = instant + std::chrono::seconds(zone.secondsFromGMTForDate(instant));
  return std::chrono::duration<double>(local - std::chrono::sys_days(day)).count();
}

std::optional<std::chrono::year> parseSunYear(std::string_view text) noexcept {
  const std::optional<long long> year = parseInteger(text, int(kFirstSunYear), int(kLastSunYear));
  if (!year) return std::nullopt;
  return std::chrono::year(static_cast<int>(*year));
}

}  // namespace solvane::cli
