// solvane is PHASE: exit 0 when the sun is in PHASE now (or at --time), 1
// when not; nothing on stdout unless --json.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "Moment.h"
#include "Place.h"
#include "Subcommands.h"
#include "SunText.h"
#include "render/Json.h"

namespace solvane::cli {

namespace {

const std::array kOptions{kTimeOption};

// The phases asked about, by sunPhase's phases.
struct PhaseQuestion {
  std::string_view name;
  bool (*holds)(SunPhase);
  std::string_view description;
};

const std::array kPhases{
    PhaseQuestion{"day", [](SunPhase p) { return p == SunPhase::day; },
                  "the sun's upper edge above the horizon (sunrise to sunset)"},
    PhaseQuestion{"night", [](SunPhase p) { return p == SunPhase::night; },
                  "the sun's centre more than 18\u00B0 below the horizon"},
    PhaseQuestion{"civil-twilight", [](SunPhase p) { return p == SunPhase::civilTwilight; },
                  "between sunset and 6\u00B0 below (or 6\u00B0 below and sunrise)"},
    PhaseQuestion{"nautical-twilight", [](SunPhase p) { return p == SunPhase::nauticalTwilight; },
                  "between 6\u00B0 and 12\u00B0 below"},
    PhaseQuestion{"astronomical-twilight",
                  [](SunPhase p) { return p == SunPhase::astronomicalTwilight; },
                  "between 12\u00B0 and 18\u00B0 below"},
    // Light: the sun up or in civil twilight; dark: the rest.
    PhaseQuestion{"light",
                  [](SunPhase p) { return p == SunPhase::day || p == SunPhase::civilTwilight; },
                  "day or civil twilight"},
    PhaseQuestion{"dark",
                  [](SunPhase p) { return p != SunPhase::day && p != SunPhase::civilTwilight; },
                  "the rest: nautical or astronomical twilight, or night"},
};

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
    throw usageError("PHASE", "unknown phase " + quotedInput(invocation.operands.front()) +
                                  " (day, night, civil-twilight, nautical-twilight, "
                                  "astronomical-twilight, light, dark)");
  }
  const Instant now = momentOf(invocation);
  const Place place = resolvePlace(invocation.options);
  const CLLocationCoordinate2D where = requireCoordinate(place).degrees;
  const SunPhase phase = sunPhase(where, now);
  const bool answer = question->holds(phase);
  if (invocation.options.has("--json")) {
    JsonWriter json;
    json.beginObject();
    writeZoneAndPlace(json, place);
    json.key("time").string(rfc3339Text(now, *place.zone));
    json.key("asked").string(question->name);
    json.key("answer").boolean(answer);
    json.key("phase").string(phaseName(phase));
    json.key("elevation").number(sunPosition(where, now).elevation, 4);
    json.endObject();
    std::fputs(json.text().c_str(), invocation.out);
  }
  return answer ? kExitTrue : kExitFalse;
}

}  // namespace solvane::cli
