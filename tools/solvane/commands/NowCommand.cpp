// solvane now: the sun's elevation, azimuth and phase now (or at --time),
// its daylight between two elevations, the moon's position and phase, and
// the next instant of each event of the table.
#include <solvane/Moon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Events.h"
#include "Moment.h"
#include "Number.h"
#include "Observer.h"
#include "Output.h"
#include "Place.h"
#include "Subcommands.h"
#include "SunText.h"
#include "render/Json.h"

namespace solvane::cli {

namespace {

const std::array kOptions{
    kTimeOption,
    OptionRule{.name = "--transition",
               .value = "LOW,HIGH",
               .help = "daylight 0 at or below LOW degrees, 1 at or above HIGH",
               .defaultValue = "-6,3",
               .manual = R"roff(The daylight's two elevations in degrees instead (LOW below HIGH, as
.BR \-6,3 ).)roff"},
    OptionRule{.name = "--format",
               .value = "FORMAT",
               .help = "text, or daylight: the daylight alone",
               .defaultValue = "text",
               .choices = "text daylight",
               .manual = R"roff(.B text
(the default), or
.BR daylight :
the daylight alone, a number with four decimals
.RB ( 0.4530 ),
for a script.
.B \-\-json
holds it as
.BR daylight ,
the moon as
.BR moon .)roff"},
};

// redshift's and gammastep's transition: night at or below -6 degrees, day
// at or above +3.
constexpr double kNightElevation = -6.0;  // degrees
constexpr double kDayElevation = 3.0;     // degrees

struct Transition {
  double low = kNightElevation, high = kDayElevation;
};

Transition transitionOf(const ParsedOptions& options) {
  Transition transition;
  const auto text = options.value("--transition");
  if (!text) return transition;
  const std::size_t comma = text->find(',');
  const auto low = parseDecimal(std::string_view(*text).substr(0, comma));
  const auto high = comma == std::string::npos
                        ? std::nullopt
                        : parseDecimal(std::string_view(*text).substr(comma + 1));
  if (!low || !high || !(*low < *high) || std::fabs(*low) > 90 || std::fabs(*high) > 90) {
    throw usageError("--transition", "not two elevations: " + quotedInput(*text) +
                                         " (LOW,HIGH in degrees from -90 to 90, LOW below "
                                         "HIGH, as -6,3)");
  }
  return {*low, *high};
}

}  // namespace

double daylightOf(double elevation, double low, double high) noexcept {
  if (std::isnan(elevation)) return 0;
  if (elevation <= low) return 0;
  if (elevation >= high) return 1;
  return (elevation - low) / (high - low);
}

std::span<const OptionRule> nowOptions() noexcept { return kOptions; }

int runNow(Invocation& invocation) {
  const ParsedOptions& options = invocation.options;
  const Transition transition = transitionOf(options);
  const std::string_view format = formatOf(options, {"text", "daylight"});
  if (format == "daylight" && options.has("--json")) {
    throw usageError("--json", "conflicts with --format daylight");
  }
  const Instant now = momentOf(invocation);
  const Place place = resolvePlace(invocation.options);
  const CLLocationCoordinate2D where = requireCoordinate(place).degrees;
  const NSTimeZone& zone = *place.zone;
  const SeenFrom& seen = seenFrom();
  // The elevations as seen with --apparent; the phase and daylight stay by
  // the true elevation, as their thresholds are.
  const SunPosition position = sunPosition(where, now);
  const double shownElevation =
      seen.apparent ? sunPosition(where, now, seen.observer, true).elevation : position.elevation;
  const SunPhase phase = sunPhase(where, now);
  const double daylight = daylightOf(position.elevation, transition.low, transition.high);
  if (format == "daylight") {
    std::fprintf(invocation.out, "%.4f\n", daylight);
    return kExitTrue;
  }
  const MoonPosition moon =
      seen.apparent ? moonPosition(where, now, seen.observer, true) : moonPosition(where, now);
  const MoonIllumination moonLight = moonIllumination(now);
  struct Next {
    const EventKind* event;
    std::optional<Instant> when;
  };
  std::vector<Next> next;
  for (const EventKind& event : eventTable())
    next.push_back({&event, event.next(event, where, zone, now)});

  if (invocation.options.has("--json")) {
    JsonWriter json;
    json.beginObject();
    writeZoneAndPlace(json, place);
    json.key("time").string(rfc3339Text(now, zone));
    json.key("elevation").number(shownElevation, 4);
    json.key("azimuth").number(position.azimuth, 4);
    json.key("phase").string(phaseName(phase));
    json.key("daylight").number(daylight, 4);
    json.key("transition").beginObject();
    json.key("low").number(transition.low, 4).key("high").number(transition.high, 4);
    json.endObject();
    json.key("moon").beginObject();
    json.key("elevation").number(moon.elevation, 4);
    json.key("azimuth").number(moon.azimuth, 4);
    json.key("fraction").number(moonLight.fraction, 4);
    json.key("phase").string(moonPhaseName(moonLight.phase));
    json.endObject();
    json.key("next").beginObject();
    for (const Next& n : next) {
      json.key(eventKey(n.event->name))
          .string(n.when ? std::optional(rfc3339Text(*n.when, zone)) : std::nullopt);
    }
    json.endObject().endObject();
    std::fputs(json.text().c_str(), invocation.out);
    return kExitTrue;
  }
  std::FILE* out = invocation.out;
  std::fprintf(out, "%s %s\n", padded("time", 18).c_str(), rfc3339Text(now, zone).c_str());
  std::fprintf(out, "%s %s, %s\n", padded("place", 18).c_str(), coordinateText(where).c_str(),
               zone.name().c_str());
  std::fprintf(out, "%s %.2f\u00B0\n", padded("elevation", 18).c_str(), shownElevation);
  std::fprintf(out, "%s %.2f\u00B0\n", padded("azimuth", 18).c_str(), position.azimuth);
  std::fprintf(out, "%s %s\n", padded("phase", 18).c_str(), phaseName(phase));
  std::fprintf(out, "%s %.4f\n", padded("daylight", 18).c_str(), daylight);
  std::fprintf(out, "%s %.2f\u00B0\n", padded("moon elevation", 18).c_str(), moon.elevation);
  std::fprintf(out, "%s %.2f\u00B0\n", padded("moon azimuth", 18).c_str(), moon.azimuth);
  std::fprintf(out, "%s %.0f%%\n", padded("moon lit", 18).c_str(), 100.0 * moonLight.fraction);
  std::fprintf(out, "%s %s\n", padded("moon phase", 18).c_str(), moonPhaseName(moonLight.phase));
  // The next instants in time order; those with none in the span searched
  // last.
  std::stable_sort(next.begin(), next.end(), [](const Next& a, const Next& b) {
    return a.when && (!b.when || *a.when < *b.when);
  });
  for (const Next& n : next) {
    std::fprintf(out, "%s %s\n", padded(n.event->name, 18).c_str(),
                 n.when ? rfc3339Text(*n.when, zone).c_str()
                        : ("none " + searchedSpanText(*n.event, now, zone)).c_str());
  }
  return kExitTrue;
}

}  // namespace solvane::cli
