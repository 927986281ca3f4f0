// solvane now: the sun's elevation, azimuth and phase now (or at --time),
// and the next instant of each event of the table.
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "Events.h"
#include "Moment.h"
#include "Place.h"
#include "Subcommands.h"
#include "SunText.h"
#include "render/Json.h"

namespace solvane::cli {

namespace {

const std::array kOptions{kTimeOption};

}  // namespace

std::span<const OptionRule> nowOptions() noexcept { return kOptions; }

int runNow(Invocation& invocation) {
  const Instant now = momentOf(invocation);
  const Place place = resolvePlace(invocation.options);
  const CLLocationCoordinate2D where = requireCoordinate(place).degrees;
  const NSTimeZone& zone = *place.zone;
  const SunPosition position = sunPosition(where, now);
  const SunPhase phase = sunPhase(where, now);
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
    json.key("elevation").number(position.elevation, 4);
    json.key("azimuth").number(position.azimuth, 4);
    json.key("phase").string(phaseName(phase));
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
  std::fprintf(out, "%s %.2f\u00B0\n", padded("elevation", 18).c_str(), position.elevation);
  std::fprintf(out, "%s %.2f\u00B0\n", padded("azimuth", 18).c_str(), position.azimuth);
  std::fprintf(out, "%s %s\n", padded("phase", 18).c_str(), phaseName(phase));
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
