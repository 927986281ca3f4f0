#include "SunText.h"

namespace solvane::cli {

const char* phaseName(SunPhase phase) noexcept {
  switch (phase) {
    case SunPhase::day:
      return "day";
    case SunPhase::civilTwilight:
      return "civil-twilight";
    case SunPhase::nauticalTwilight:
      return "nautical-twilight";
    case SunPhase::astronomicalTwilight:
      return "astronomical-twilight";
    case SunPhase::night:
      return "night";
  }
  return "night";
}

const char* stateName(SunState state) noexcept {
  switch (state) {
    case SunState::crosses:
      return "crosses";
    case SunState::alwaysAbove:
      return "always_above";
    case SunState::alwaysBelow:
      return "always_below";
    case SunState::noAnswer:
      return "no_answer";
  }
  return "crosses";
}

std::string padded(std::string_view text, std::size_t width) {
  std::size_t characters = 0;
  for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  std::string result(text);
  if (characters < width) result.append(width - characters, ' ');
  return result;
}

const char* moonPhaseName(MoonPhase phase) noexcept {
  // In MoonPhase's order.
  constexpr const char* kNames[] = {"new-moon",       "waxing-crescent", "first-quarter",
                                    "waxing-gibbous", "full-moon",       "waning-gibbous",
                                    "last-quarter",   "waning-crescent"};
  const int index = static_cast<int>(phase);
  return index >= 0 && index < 8 ? kNames[index] : "new-moon";
}

void writeLocation(JsonWriter& json, const Place& place) {
  json.key("location");
  if (!place.coordinate) {
    json.null();
    return;
  }
  json.beginObject();
  json.key("latitude").number(place.coordinate->degrees.latitude, 6);
  json.key("longitude").number(place.coordinate->degrees.longitude, 6);
  json.key("text").string(place.coordinate->text);
  json.key("source").string(placeSourceName(place));
  json.endObject();
}

void writeZoneAndPlace(JsonWriter& json, const Place& place) {
  json.key("zone").string(place.zone->name());
  json.key("latitude").number(place.coordinate->degrees.latitude, 6);
  json.key("longitude").number(place.coordinate->degrees.longitude, 6);
}

}  // namespace solvane::cli
