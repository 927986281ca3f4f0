#include "Schedule.h"

#include "Jitter.h"
#include "Number.h"
#include "Place.h"
#include "Subcommands.h"
#include "SunText.h"

#include <cmath>
#include <limits>
#include <string>

namespace solvane::cli {

namespace {

std::string eventNames() {
  std::string names;
  for (const EventKind& event : eventTable()) {
    names += (names.empty() ? "" : " ") + std::string(event.name);
  }
  return names;
}

}  // namespace

EventSchedule scheduleFromInvocation(const Invocation& invocation) {
  const ParsedOptions& options = invocation.options;
  const auto elevationText = options.value("--elevation");
  const bool rising = options.has("--rising"), setting = options.has("--setting");
  EventSchedule schedule{elevationEvent(0, SunDirection::rising), std::chrono::seconds(0),
                         std::nullopt, std::nullopt};
  if (const auto azimuthText = options.value("--azimuth")) {
    if (!invocation.operands.empty()) {
      throw usageError(invocation.operands.front(), "an EVENT and --azimuth: give one of them");
    }
    if (elevationText) throw usageError("--azimuth", "conflicts with --elevation");
    if (rising || setting) {
      throw usageError(rising ? "--rising" : "--setting", "goes with --elevation only");
    }
    const std::optional<double> azimuth = parseDecimal(*azimuthText);
    if (!azimuth || !std::isfinite(*azimuth)) {
      throw usageError("--azimuth",
                       "not an azimuth: " + quotedInput(*azimuthText) + " (degrees east of north)");
    }
    schedule.event = azimuthEvent(*azimuth);
  } else if (elevationText) {
    if (!invocation.operands.empty()) {
      throw usageError(invocation.operands.front(), "an EVENT and --elevation: give one of them");
    }
    const std::optional<double> parsed = parseDecimal(*elevationText);
    const double elevation = parsed.value_or(0.0);
    if (!parsed || std::fabs(elevation) > 90) {
      throw usageError("--elevation", "not an elevation: " + quotedInput(*elevationText) +
                                          " (degrees from -90 to 90)");
    }
    if (rising == setting) throw usageError("--elevation", "needs one of --rising and --setting");
    schedule.event =
        elevationEvent(elevation, rising ? SunDirection::rising : SunDirection::setting);
  } else {
    if (rising || setting) {
      throw usageError(rising ? "--rising" : "--setting", "goes with --elevation only");
    }
    if (invocation.operands.empty()) {
      throw usageError("EVENT", "missing: one of " + eventNames() + ", or --elevation DEG");
    }
    const EventKind* event = findEvent(invocation.operands.front());
    if (!event) {
      throw usageError("EVENT", "unknown event " + quotedInput(invocation.operands.front()) +
                                    " (one of " + eventNames() + ")");
    }
    schedule.event = *event;
  }
  if (const auto text = options.value("--offset")) {
    const auto offset = parseOffset(*text);
    if (!offset) {
      throw usageError("--offset", "not an offset: " + quotedInput(*text) +
                                       " (expected [+|-]HH:MM[:SS], or [+|-]N with s, m or h; "
                                       "at most 24 hours)");
    }
    schedule.offset = *offset;
  }
  for (const auto& [name, field] : {std::pair{"--not-before", &EventSchedule::notBefore},
                                    std::pair{"--not-after", &EventSchedule::notAfter}}) {
    if (const auto text = options.value(name)) {
      schedule.*field = parseTimeOfDay(*text);
      if (!(schedule.*field)) {
        throw usageError(
            name, "not a local time: " + quotedInput(*text) + " (expected HH:MM, 00:00 to 23:59)");
      }
    }
  }
  if (schedule.notBefore && schedule.notAfter && *schedule.notBefore > *schedule.notAfter) {
    throw usageError("--not-before", "later than --not-after");
  }
  schedule.jitter = jitterFromOptions(options);
  return schedule;
}

WaitSettings waitSettingsFromOptions(const ParsedOptions& options) {
  WaitSettings settings;
  if (const auto text = options.value("--grace")) {
    const auto grace = parseGrace(*text);
    if (!grace) {
      throw usageError("--grace", "not a duration: " + quotedInput(*text) +
                                      " (N seconds, N with s, m or h, or HH:MM[:SS]; up to a "
                                      "year)");
    }
    settings.grace = *grace;
  }
  settings.runMissed = options.has("--run-missed");
  return settings;
}

std::optional<long long> countFromOptions(const ParsedOptions& options, std::string_view what) {
  const auto text = options.value("--count");
  if (!text) return std::nullopt;
  const std::optional<long long> count =
      parseInteger(*text, 1, std::numeric_limits<long long>::max());
  if (!count) {
    throw usageError("--count",
                     "not a number of " + std::string(what) + ", 1 or more: " + quotedInput(*text));
  }
  return count;
}

std::string eventList() {
  std::string text = "events (or --elevation DEG with --rising or --setting):\n";
  for (const EventKind& event : eventTable()) {
    text += padded(std::string("  ").append(event.name), 23) + " " +
            std::string(event.description) + "\n";
  }
  return text;
}

void writeEvent(JsonWriter& json, const EventSchedule& schedule) {
  json.key("event").string(schedule.event.name);
  if (schedule.event.name == "elevation") {
    json.key("elevation").number(schedule.event.elevation, 4);
    json.key("direction")
        .string(schedule.event.direction == SunDirection::rising ? "rising" : "setting");
  }
  if (schedule.event.name == "azimuth") json.key("azimuth").number(schedule.event.azimuth, 4);
}

std::string noOccurrenceMessage(const EventSchedule& schedule, CLLocationCoordinate2D degrees,
                                Instant after, const NSTimeZone& zone) {
  return "solvane: no " + scheduleName(schedule) + " at " + coordinateText(degrees) + " " +
         searchedSpanText(schedule.event, after, zone) + "\n";
}

std::string scheduleName(const EventSchedule& schedule) {
  std::string name(schedule.event.name);
  if (schedule.event.name == "elevation") {
    char text[64];
    std::snprintf(text, sizeof text, " %g %s", schedule.event.elevation,
                  schedule.event.direction == SunDirection::rising ? "rising" : "setting");
    name += text;
  }
  if (schedule.event.name == "azimuth") {
    char text[32];
    std::snprintf(text, sizeof text, " %g", schedule.event.azimuth);
    name += text;
  }
  if (schedule.offset.count() != 0) {
    name += offsetText(static_cast<int>(schedule.offset.count()), true);
  }
  return name;
}

}  // namespace solvane::cli
