// Names and pieces of output that several subcommands share.
#ifndef SOLVANE_TOOLS_SUNTEXT_H_
#define SOLVANE_TOOLS_SUNTEXT_H_

#include <solvane/Moon.h>
#include <solvane/Sun.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "Place.h"
#include "render/Json.h"

namespace solvane::cli {

// "day", "civil-twilight", "nautical-twilight", "astronomical-twilight", "night".
const char* phaseName(SunPhase phase) noexcept;

// The moon's phase as the outputs name it: "new-moon", "waxing-crescent",
// "first-quarter", "waxing-gibbous", "full-moon", "waning-gibbous",
// "last-quarter", "waning-crescent".
const char* moonPhaseName(MoonPhase phase) noexcept;

// "crosses", "always_above", "always_below".
const char* stateName(SunState state) noexcept;

// `text` padded with blanks to `width` characters (UTF-8, not bytes).
std::string padded(std::string_view text, std::size_t width);

// The member "location": {"latitude", "longitude", "text", "source"}, null
// when the place has no coordinate.
void writeLocation(JsonWriter& json, const Place& place);

// The members "zone", "latitude" and "longitude" of a single-place answer.
void writeZoneAndPlace(JsonWriter& json, const Place& place);

}  // namespace solvane::cli

#endif  // SOLVANE_TOOLS_SUNTEXT_H_
