// solvane state: light or dark now (or at --time), since when and until
// when, by the rule watch takes (LightDark.h).
#include <array>
#include <cstdio>
#include <string>

#include "Jitter.h"
#include "LightDark.h"
#include "Moment.h"
#include "Place.h"
#include "Subcommands.h"
#include "SunText.h"
#include "render/Json.h"

namespace solvane::cli {

namespace {

const std::array kOptions{kLightOption, kDarkOption, kStateElevationOption, kJitterOption,
                          kTimeOption};

}  // namespace

std::span<const OptionRule> stateOptions() noexcept { return kOptions; }

int runState(Invocation& invocation) {
  const ParsedOptions& options = invocation.options;
  const StateRule rule = stateRuleFromOptions(options);
  const Instant now = momentOf(invocation);
  const Place place = resolvePlace(options);
  const Coordinate& coordinate = requireCoordinate(place);
  const NSTimeZone& zone = *place.zone;
  const std::optional<StateSpan> span = stateAt(rule, coordinate.degrees, zone, now);
  if (!span) {
    std::fprintf(invocation.err, "solvane: neither %s at %s within 400 days of %s\n",
                 stateRuleName(rule).c_str(), coordinateText(coordinate.degrees).c_str(),
                 rfc3339Text(now, zone).c_str());
    return kExitFalse;
  }
  const auto text = [&](const std::optional<Instant>& when) {
    return when ? std::optional(rfc3339Text(*when, zone)) : std::nullopt;
  };
  if (options.has("--json")) {
    JsonWriter json;
    json.beginObject();
    writeZoneAndPlace(json, place);
    json.key("time").string(rfc3339Text(now, zone));
    json.key("state").string(lightStateName(span->state));
    json.key("since").string(text(span->since));
    json.key("until").string(text(span->until));
    json.key("light_event").string(rule.light.name);
    json.key("dark_event").string(rule.dark.name);
    json.key("elevation");
    if (rule.elevation) {
      json.number(*rule.elevation, 4);
    } else {
      json.null();
    }
    json.endObject();
    std::fputs(json.text().c_str(), invocation.out);
    return kExitTrue;
  }
  std::fprintf(invocation.out, "%s\nsince %s\nuntil %s\n", lightStateName(span->state),
               text(span->since).value_or("none within 400 days").c_str(),
               text(span->until).value_or("none within 400 days").c_str());
  return kExitTrue;
}

}  // namespace solvane::cli
