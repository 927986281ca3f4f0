/*
 * Turns the options into a StateRule and then answers from it which state holds at an instant and
 * between which changes. The searches underneath run only forward in time: nextEvent finds the
 * first event after an instant, and lastAtOrBefore gets at the past by starting some days back and
 * stepping on. stateAt compares the last change of each kind and goes back to nextEvent for the
 * span's two ends. Nothing is kept between calls.
 */
#include "LightDark.h"

#include <solvane/Sun.h>

#include <array>
#include <cmath>
#include <cstdio>

#include "Jitter.h"
#include "Number.h"
#include "Subcommands.h"
#include "SunText.h"

namespace solvane::cli {

namespace {

using std::chrono::days;

// The spans searched back for an event's last instant, shortest first: a
// day's events are found in the first, a polar night's sunset in a later.
constexpr std::array kSearchedBack{days(2), days(8), days(40), days(400)};

// The first instant of `event`, moved by the rule's jitter, strictly
// after `after`.
std::optional<Instant> nextEvent(const EventKind& event, const StateRule& rule,
                                 CLLocationCoordinate2D place, const NSTimeZone& zone,
                                 Instant after) {
  const EventSchedule schedule{event, std::chrono::seconds(0), std::nullopt, std::nullopt,
                               rule.jitter};
  const std::optional<Occurrence> occurrence = nextOccurrence(schedule, place, zone, after);
  if (!occurrence) return std::nullopt;
  return occurrence->when;
}

// The last instant of `event` at or before `when`: the first after the
// start of a span back, then each next one while it is not after `when`.
std::optional<Instant> lastAtOrBefore(const EventKind& event, const StateRule& rule,
                                      CLLocationCoordinate2D place, const NSTimeZone& zone,
                                      Instant when) {
  // With sunset at 18:00 each day and `when` noon on the 10th, the search starts at noon on the
  // 8th, finds the 8th's sunset, steps to the 9th's, sees that the 10th's is too late and returns
  // the 9th's.
  for (const days span : kSearchedBack) {
    std::optional<Instant> last = nextEvent(event, rule, place, zone, when - span);
    if (!last || *last > when) continue;
    while (true) {
      // The search is strictly after `last`, so each pass moves on and the loop ends. An event
      // exactly at `when` is not after it and counts as having happened.
      const std::optional<Instant> next = nextEvent(event, rule, place, zone, *last);
      if (!next || *next > when) return last;
      last = next;
    }
  }
  return std::nullopt;
}

const EventKind& namedEvent(const ParsedOptions& options, std::string_view option,
                            std::string_view fallback) {
  const std::string name = options.value(option).value_or(std::string(fallback));
  if (const EventKind* event = findEvent(name)) return *event;
  std::string names;
  for (const EventKind& event : eventTable()) {
    if (!names.empty()) names += ' ';
    names += event.name;
  }
  throw usageError(option, "unknown event " + quotedInput(name) + " (one of " + names + ")");
}

}  // namespace

const char* lightStateName(LightState state) noexcept {
  return state == LightState::light ? "light" : "dark";
}

StateRule stateRuleFromOptions(const ParsedOptions& options) {
  if (const auto text = options.value("--elevation")) {
    for (const char* other : {"--light", "--dark"}) {
      if (options.has(other)) throw usageError(other, "goes with --elevation: give one of them");
    }
    const std::optional<double> parsed = parseDecimal(*text);
    if (!parsed || std::fabs(*parsed) > 90) {
      throw usageError("--elevation",
                       "not an elevation: " + quotedInput(*text) + " (degrees from -90 to 90)");
    }
    // Both crossings are taken at the same degrees. The elevation is stored as well, because its
    // presence is what tells stateAt and stateRuleName that the rule is of this kind.
    return StateRule{elevationEvent(*parsed, SunDirection::rising),
                     elevationEvent(*parsed, SunDirection::setting), *parsed,
                     jitterFromOptions(options)};
  }
  StateRule rule{namedEvent(options, "--light", "sunrise"), namedEvent(options, "--dark", "sunset"),
                 std::nullopt, jitterFromOptions(options)};
  // Compared after the defaults are filled in, so --light sunset alone fails against the default
  // --dark. The error then names --light, the option that was given.
  if (rule.light.name == rule.dark.name) {
    throw usageError(options.has("--dark") ? "--dark" : "--light",
                     "the same event as " +
                         std::string(options.has("--dark") ? "--light" : "--dark") +
                         " begins the other state: give two events");
  }
  return rule;
}

std::optional<StateSpan> stateAt(const StateRule& rule, CLLocationCoordinate2D place,
                                 const NSTimeZone& zone, Instant when) {
  const std::optional<Instant> lastLight = lastAtOrBefore(rule.light, rule, place, zone, when);
  const std::optional<Instant> lastDark = lastAtOrBefore(rule.dark, rule, place, zone, when);
  StateSpan span{LightState::dark, std::nullopt, std::nullopt};
  if (!lastLight && !lastDark) {
    // No change within the span: the sun stays on one side of the elevation.
    const bool crossings = rule.elevation || (rule.light.crossings && rule.dark.crossings);
    if (!crossings) return std::nullopt;
    const double elevation = sunPosition(place, when).elevation;
    // A NaN would compare false below and pass for dark.
    if (std::isnan(elevation)) return std::nullopt;
    span.state = elevation > rule.light.elevation ? LightState::light : LightState::dark;
  } else {
    // The later of the two changes decides, and a kind that was not found loses to the other.
    // Equal instants give dark.
    span.state =
        lastLight && (!lastDark || *lastLight > *lastDark) ? LightState::light : LightState::dark;
    const bool light = span.state == LightState::light;
    const EventKind& begins = light ? rule.light : rule.dark;
    // With dark last at 18:00 on the 1st and light at 06:00 on the 2nd and again at 09:00, since
    // is 06:00, not 09:00. Without a last change of the other kind the start of the run cannot be
    // told, and since stays empty.
    if (const std::optional<Instant> otherLast = light ? lastDark : lastLight) {
      span.since = nextEvent(begins, rule, place, zone, *otherLast);
    }
  }
  const EventKind& ends = span.state == LightState::light ? rule.dark : rule.light;
  // An event exactly at `when` is already counted in the state, so the end is looked for strictly
  // after it.
  span.until = nextEvent(ends, rule, place, zone, when);
  return span;
}

std::string stateEventList() {
  std::string text = "events (of --light and --dark):\n";
  for (const EventKind& event : eventTable()) {
    text += padded(std::string("  ").append(event.name), 23) + " " +
            std::string(event.description) + "\n";
  }
  return text;
}

std::string stateRuleName(const StateRule& rule) {
  if (rule.elevation) {
    char text[64];
    // %g keeps six significant digits and drops trailing zeros, so 12.3456789 reads 12.3457.
    std::snprintf(text, sizeof text, "elevation %g", *rule.elevation);
    return text;
  }
  return std::string(rule.light.name) + " and " + std::string(rule.dark.name);
}

}  // namespace solvane::cli
