// The events the command knows: each a row of one table, with its name, its
// title, a function that finds its next instant strictly after a given one,
// and, for the sun's, where a local day's SunDay holds it. The sun's rows
// are crossings of an elevation (nextSunCrossing) and the transits of the
// local days (sunDay); other bodies' events are rows with functions of their
// own. next, wait, now, day, calendar, chart and (through --help's lists,
// from which the bash completion and docs/command.md's tables are written)
// all read this table.
#ifndef SOLVANE_TOOLS_EVENTS_H_
#define SOLVANE_TOOLS_EVENTS_H_

#include <solvane/CLLocation.h>
#include <solvane/NSTimeZone.h>
#include <solvane/Sun.h>

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "TimeText.h"

namespace solvane::cli {

struct EventKind;

// The first instant of `event` at `place` strictly after `after`; nullopt
// when there is none within the span the API searches (searchedSpanText).
// `zone` is the zone of the local days, for events defined by them.
using NextEventFunction = std::optional<Instant> (*)(const EventKind& event,
                                                     CLLocationCoordinate2D place,
                                                     const NSTimeZone& zone, Instant after);

struct EventKind {
  std::string_view name;         // as typed: "civil-dawn"
  std::string_view title;        // "Civil dawn": a calendar entry's, a chart's label
  std::string_view description;  // one line, for --help and the manual page
  NextEventFunction next;
  // For the sun's crossings: the elevation in degrees and the direction.
  double elevation = 0;
  SunDirection direction = SunDirection::rising;
  // Where a SunDay holds the event: the crossings of its elevation (the
  // rising or setting one by `direction`), or a transit. Both nullptr for
  // the events no SunDay holds (the moon's, the seasons).
  SunTimes SunDay::*crossings = nullptr;
  std::optional<Instant> SunDay::*transit = nullptr;
  std::string_view level = {};  // a crossing's elevation in words: "6\u00B0 below the horizon"
  double azimuth = 0;           // azimuthEvent's, degrees east of north
};

// The table, in the order "now" lists it; the sun's events of a day come
// first, in the order of a day.
std::span<const EventKind> eventTable() noexcept;

// The row named `name`, "_" taken as "-"; nullptr when none is.
const EventKind* findEvent(std::string_view name) noexcept;

// Whether a SunDay holds `event` (sunEventInDay answers for it).
constexpr bool inSunDay(const EventKind& event) noexcept {
  return event.crossings != nullptr || event.transit != nullptr;
}

// The instant of `event`, one inSunDay holds, in `day`; nullopt when the
// day has none.
std::optional<Instant> sunEventInDay(const EventKind& event, const SunDay& day) noexcept;

// The row of the crossings `crossings` of a SunDay in `direction`: the
// dawn or the dusk of an elevation; nullptr for blueHour, which spans two
// elevations and is no event of the table.
const EventKind* sunDayEvent(SunTimes SunDay::*crossings, SunDirection direction) noexcept;

// The title as running text: "civil dawn".
std::string lowercaseTitle(const EventKind& event);

// A crossing of `elevation` degrees in `direction`: --elevation DEG with
// --rising or --setting.
EventKind elevationEvent(double elevation, SunDirection direction) noexcept;

// The sun at `azimuth` degrees east of north: --azimuth DEG, searched
// within two days (nextSunAzimuth).
EventKind azimuthEvent(double azimuth) noexcept;

// How far a search for `event` from `from` looked, for the message that
// finds none: "within 400 days after 2026-01-01T00:00:00+01:00" (before,
// searching back), the span the library's search covers
// (kSunCrossingSearchDays, kMoonCrossingSearchDays), or "before the end of
// the supported years (2200-12-31T23:59:59Z)" ("after the start ...") where
// that comes first, as it always does for the events found wherever the
// supported years go on (transits, the moon's phases, the seasons).
std::string searchedSpanText(const EventKind& event, Instant from, const NSTimeZone& zone,
                             bool forward = true);

// The name as a JSON key: "civil_dawn".
std::string eventKey(std::string_view name);

// When to act on an event: its instant plus an offset, then clamped to a
// local time window of that instant's day.
struct EventSchedule {
  EventKind event;
  std::chrono::seconds offset{0};
  std::optional<std::chrono::minutes> notBefore, notAfter;  // since local midnight
  // --jitter: the instant moved by jitterOf(the event, its local day, the
  // place, jitter) after the offset, before the clamp.
  std::chrono::seconds jitter{0};
};

struct Occurrence {
  Instant event;                   // the event itself
  Instant when;                    // offset, jittered and clamped
  std::chrono::seconds jitter{0};  // the jitter it was moved by
};

// The first occurrence whose instant (offset and clamped) is strictly after
// `after`: an offset or a clamp that puts one at or before `after` goes on
// to the next event. nullopt when the event has no further instant within
// the span searched.
std::optional<Occurrence> nextOccurrence(const EventSchedule& schedule,
                                         CLLocationCoordinate2D place, const NSTimeZone& zone,
                                         Instant after);

// The instants of events over a run of local days, for the calendar: a
// SunDay's for the events it holds (inSunDay), a search for the others (the
// moon's, the seasons), each instant found once and kept until its day
// comes; each moved by its jitter (jitterOf) when `jitter` is given.
class DayEvents {
 public:
  DayEvents(std::span<const EventKind* const> events, CLLocationCoordinate2D place,
            const NSTimeZone& zone, std::chrono::seconds jitter = std::chrono::seconds(0));

  // The instant of the `index`th event in the local day `sun` is the SunDay
  // of; nullopt when it has none (or the day no answer). The days are asked
  // in increasing order.
  std::optional<Instant> in(std::size_t index, const SunDay& sun);

 private:
  struct Pending {
    std::optional<Instant> next;  // the first instant not yet given
    Instant searchedFrom{};       // the instant searched after
    bool searched = false;
  };
  std::vector<const EventKind*> events_;
  std::vector<Pending> pending_;
  CLLocationCoordinate2D place_;
  const NSTimeZone* zone_;
  std::chrono::seconds jitter_;
};

}  // namespace solvane::cli

#endif  // SOLVANE_TOOLS_EVENTS_H_
