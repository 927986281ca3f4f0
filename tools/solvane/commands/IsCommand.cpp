// solvane is PHASE: exit 0 when the sun (or the moon) is in PHASE now (or at --time), 1
// when not; nothing on stdout unless --json.
#include <solvane/Moon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <string>

#include "Moment.h"
#include "Place.h"
#include "Subcommands.h"
#include "SunText.h"
#include "render/Json.h"

namespace solvane::cli {

namespace {

const std::array kOptions{kTimeOption};

// The moon's radius, km (IAU), and the refraction at the horizon that
// moonrise takes, degrees (34', as Moon.h's crossings).
constexpr double kMoonRadiusKm = 1737.4;
constexpr double kHorizonRefraction = 34.0 / 60.0;

// What a question looks at: the sun's phase and elevation, the moon's
// position (computed only for the questions about it).
struct Sky {
  SunPhase phase;
  double elevation;  // the sun's centre, degrees, true
  std::optional<MoonPosition> moon;
};

// The phases asked about, by the sky at the instant.
struct PhaseQuestion {
  std::string_view name;
  bool (*holds)(const Sky&);
  std::string_view description;
  bool moon = false;  // asks about the moon
};

// Whether the moon's upper limb is above the horizon, as moonrise and
// moonset (Moon.h) have it: the centre higher than -(34' + its topocentric
// semidiameter).
bool moonUp(const MoonPosition& moon) {
  const double semidiameter = std::asin(kMoonRadiusKm / moon.distance) * 180.0 / std::numbers::pi;
  return moon.elevation > -(kHorizonRefraction + semidiameter);
}

const std::array kPhases{
    PhaseQuestion{"day", [](const Sky& s) { return s.phase == SunPhase::day; },
                  "the sun's upper edge above the horizon (sunrise to sunset)"},
    PhaseQuestion{"night", [](const Sky& s) { return s.phase == SunPhase::night; },
                  "the sun's centre more than 18\u00B0 below the horizon"},
    PhaseQuestion{"civil-twilight", [](const Sky& s) { return s.phase == SunPhase::civilTwilight; },
                  "between sunset and 6\u00B0 below (or 6\u00B0 below and sunrise)"},
    PhaseQuestion{"nautical-twilight",
                  [](const Sky& s) { return s.phase == SunPhase::nauticalTwilight; },
                  "between 6\u00B0 and 12\u00B0 below"},
    PhaseQuestion{"astronomical-twilight",
                  [](const Sky& s) { return s.phase == SunPhase::astronomicalTwilight; },
                  "between 12\u00B0 and 18\u00B0 below"},
    // Light: the sun up or in civil twilight; dark: the rest.
    PhaseQuestion{
        "light",
        [](const Sky& s) { return s.phase == SunPhase::day || s.phase == SunPhase::civilTwilight; },
        "day or civil twilight"},
    PhaseQuestion{
        "dark",
        [](const Sky& s) { return s.phase != SunPhase::day && s.phase != SunPhase::civilTwilight; },
        "the rest: nautical or astronomical twilight, or night"},
    // The golden hour from -4 to +6 degrees, the blue hour from -6 to -4 (as
    // astral has them; the events golden-hour-end ... blue-hour-start).
    PhaseQuestion{"golden-hour",
                  [](const Sky& s) {
                    return s.elevation >= kBlueHourElevation && s.elevation < kGoldenHourElevation;
                  },
                  "the sun's centre from 4\u00B0 below the horizon to 6\u00B0 above"},
    PhaseQuestion{"blue-hour",
                  [](const Sky& s) {
                    return s.elevation >= kCivilTwilightElevation &&
                           s.elevation < kBlueHourElevation;
                  },
                  "the sun's centre from 6\u00B0 to 4\u00B0 below the horizon"},
    PhaseQuestion{"moon-up", [](const Sky& s) { return s.moon && moonUp(*s.moon); },
                  "the moon's upper edge above the horizon (moonrise to moonset)", true},
};

std::string phaseNames() {
  std::string names;
  for (const PhaseQuestion& phase : kPhases) {
    names += (names.empty() ? "" : ", ") + std::string(phase.name);
  }
  return names;
}

}  // namespace

std::span<const OptionRule> isOptions() noexcept { return kOptions; }

std::string phaseList() {
  std::string text = "phases:\n";
  for (const PhaseQuestion& phase : kPhases) {
    text += padded(std::string("  ").append(phase.name), 23) + " " +
            std::string(phase.description) + "\n";
  }
  return text;
}

int runIs(Invocation& invocation) {
  std::string asked = invocation.operands.front();
  std::replace(asked.begin(), asked.end(), '_', '-');
  const auto question = std::find_if(kPhases.begin(), kPhases.end(),
                                     [&](const PhaseQuestion& q) { return q.name == asked; });
  if (question == kPhases.end()) {
    throw usageError("PHASE", "unknown phase " + quotedInput(invocation.operands.front()) + " (" +
                                  phaseNames() + ")");
  }
  const Instant now = momentOf(invocation);
  const Place place = resolvePlace(invocation.options);
  const CLLocationCoordinate2D where = requireCoordinate(place).degrees;
  const SunPhase phase = sunPhase(where, now);
  const Sky sky{phase, sunPosition(where, now).elevation,
                question->moon ? std::optional(moonPosition(where, now)) : std::nullopt};
  const bool answer = question->holds(sky);
  if (invocation.options.has("--json")) {
    JsonWriter json;
    json.beginObject();
    writeZoneAndPlace(json, place);
    json.key("time").string(rfc3339Text(now, *place.zone));
    json.key("asked").string(question->name);
    json.key("answer").boolean(answer);
    json.key("phase").string(phaseName(phase));
    json.key("elevation").number(sky.elevation, 4);
    if (sky.moon) json.key("moon_elevation").number(sky.moon->elevation, 4);
    json.endObject();
    std::fputs(json.text().c_str(), invocation.out);
  }
  return answer ? kExitTrue : kExitFalse;
}

}  // namespace solvane::cli
