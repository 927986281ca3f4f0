#include "Events.h"

#include <solvane/Moon.h>

#include <algorithm>
#include <array>

#include "Jitter.h"
#include "Observer.h"

namespace solvane::cli {

namespace {

using std::chrono::days;
using std::chrono::seconds;

std::optional<Instant> nextCrossing(const EventKind& event, CLLocationCoordinate2D place,
                                    const NSTimeZone&, Instant after) {
  // Sunrise and sunset as the command's observer sees them (--height ...).
  const SeenFrom& seen = seenFrom();
  const auto crossing = !seen.isDefault && event.elevation == kSunriseElevation
                            ? nextSunCrossing(place, after, seen.observer, event.direction)
                            : nextSunCrossing(place, after, event.elevation, event.direction);
  if (!crossing) return std::nullopt;
  return crossing->when;
}

// A transit of the local days (sunDay) after `after`: from the day of
// `after` on. Every local day of 23 h or more holds a noon or midnight
// within a day or so; four days leave room for a day that holds none.
template <std::optional<Instant> SunDay::*kTransit>
std::optional<Instant> nextTransit(const EventKind&, CLLocationCoordinate2D place,
                                   const NSTimeZone& zone, Instant after) {
  const std::chrono::sys_days first(localDate(after, zone));
  for (int day = 0; day < 4; ++day) {
    const SunDay sun = sunDay(place, std::chrono::year_month_day(first + days(day)), zone);
    const auto transit = sun.*kTransit;
    if (transit && *transit > after) return transit;
  }
  return std::nullopt;
}

// Moonrise and moonset: the moon's upper limb on the horizon.
std::optional<Instant> nextMoonHorizonCrossing(const EventKind& event, CLLocationCoordinate2D place,
                                               const NSTimeZone&, Instant after) {
  const SeenFrom& seen = seenFrom();
  const auto crossing = seen.isDefault
                            ? nextMoonCrossing(place, after, event.direction)
                            : nextMoonCrossing(place, after, seen.observer, event.direction);
  if (!crossing) return std::nullopt;
  return crossing->when;
}

template <MoonQuarter kQuarter>
std::optional<Instant> nextQuarter(const EventKind&, CLLocationCoordinate2D, const NSTimeZone&,
                                   Instant after) {
  const auto quarter = nextMoonQuarter(after, kQuarter);
  if (!quarter) return std::nullopt;
  return quarter->when;
}

// An equinox or solstice: this year's, or the next year's once it is past.
template <solvane::Instant Seasons::*kSeason>
std::optional<Instant> nextSeason(const EventKind&, CLLocationCoordinate2D, const NSTimeZone&,
                                  Instant after) {
  const std::chrono::year year =
      std::chrono::year_month_day(std::chrono::floor<days>(after)).year();
  for (const std::chrono::year y : {year, year + std::chrono::years(1)}) {
    const auto s = seasons(y);
    if (!s) return std::nullopt;
    if ((*s).*kSeason > after) return (*s).*kSeason;
  }
  return std::nullopt;
}

constexpr auto kRising = SunDirection::rising;
constexpr auto kSetting = SunDirection::setting;

// A crossing of the sun's: its row's next and SunDay fields.
constexpr EventKind crossing(std::string_view name, std::string_view title,
                             std::string_view description, double elevation, SunDirection direction,
                             SunTimes SunDay::*crossings, std::string_view level) noexcept {
  return EventKind{.name = name,
                   .title = title,
                   .description = description,
                   .next = nextCrossing,
                   .elevation = elevation,
                   .direction = direction,
                   .crossings = crossings,
                   .level = level};
}

constexpr std::string_view k18Below = "18\u00B0 below the horizon";
constexpr std::string_view k12Below = "12\u00B0 below the horizon";
constexpr std::string_view k6Below = "6\u00B0 below the horizon";
constexpr std::string_view k6Above = "6\u00B0 above the horizon";
constexpr std::string_view k4Below = "4\u00B0 below the horizon";

constexpr std::array kEvents{
    crossing("astronomical-dawn", "Astronomical dawn",
             "the sun's centre 18\u00B0 below the horizon, rising", kAstronomicalTwilightElevation,
             kRising, &SunDay::astronomicalTwilight, k18Below),
    crossing("nautical-dawn", "Nautical dawn",
             "the sun's centre 12\u00B0 below the horizon, rising", kNauticalTwilightElevation,
             kRising, &SunDay::nauticalTwilight, k12Below),
    crossing("civil-dawn", "Civil dawn", "the sun's centre 6\u00B0 below the horizon, rising",
             kCivilTwilightElevation, kRising, &SunDay::civilTwilight, k6Below),
    // The blue hour spans -6 to -4 degrees, the golden hour -4 to +6 (as
    // astral has them): their other ends are civil dawn and dusk and these.
    crossing("blue-hour-end", "Blue hour ends",
             "the sun's centre 4\u00B0 below the horizon, rising: blue hour ends, golden begins",
             kBlueHourElevation, kRising, &SunDay::blueHour, k4Below),
    crossing("sunrise", "Sunrise", "the sun's upper edge on the horizon, rising", kSunriseElevation,
             kRising, &SunDay::sunrise, "the horizon"),
    crossing("golden-hour-end", "Golden hour ends",
             "the sun's centre 6\u00B0 above the horizon, rising: morning golden hour ends",
             kGoldenHourElevation, kRising, &SunDay::goldenHour, k6Above),
    EventKind{.name = "solar-noon",
              .title = "Solar noon",
              .description = "the sun on the meridian, highest",
              .next = nextTransit<&SunDay::solarNoon>,
              .transit = &SunDay::solarNoon},
    crossing("golden-hour-start", "Golden hour begins",
             "the sun's centre 6\u00B0 above the horizon, setting: evening golden hour begins",
             kGoldenHourElevation, kSetting, &SunDay::goldenHour, k6Above),
    crossing("sunset", "Sunset", "the sun's upper edge on the horizon, setting", kSunriseElevation,
             kSetting, &SunDay::sunrise, "the horizon"),
    crossing("blue-hour-start", "Blue hour begins",
             "the sun's centre 4\u00B0 below the horizon, setting: golden hour ends, blue begins",
             kBlueHourElevation, kSetting, &SunDay::blueHour, k4Below),
    crossing("civil-dusk", "Civil dusk", "the sun's centre 6\u00B0 below the horizon, setting",
             kCivilTwilightElevation, kSetting, &SunDay::civilTwilight, k6Below),
    crossing("nautical-dusk", "Nautical dusk",
             "the sun's centre 12\u00B0 below the horizon, setting", kNauticalTwilightElevation,
             kSetting, &SunDay::nauticalTwilight, k12Below),
    crossing("astronomical-dusk", "Astronomical dusk",
             "the sun's centre 18\u00B0 below the horizon, setting", kAstronomicalTwilightElevation,
             kSetting, &SunDay::astronomicalTwilight, k18Below),
    EventKind{.name = "solar-midnight",
              .title = "Solar midnight",
              .description = "the sun on the meridian opposite noon, lowest",
              .next = nextTransit<&SunDay::solarMidnight>,
              .transit = &SunDay::solarMidnight},
    EventKind{.name = "moonrise",
              .title = "Moonrise",
              .description = "the moon's upper edge on the horizon, rising",
              .next = nextMoonHorizonCrossing,
              .direction = kRising},
    EventKind{.name = "moonset",
              .title = "Moonset",
              .description = "the moon's upper edge on the horizon, setting",
              .next = nextMoonHorizonCrossing,
              .direction = kSetting},
    EventKind{.name = "new-moon",
              .title = "New moon",
              .description = "the moon's apparent longitude equal to the sun's",
              .next = nextQuarter<MoonQuarter::newMoon>},
    EventKind{.name = "first-quarter",
              .title = "First quarter",
              .description = "the moon 90\u00B0 east of the sun in longitude",
              .next = nextQuarter<MoonQuarter::firstQuarter>},
    EventKind{.name = "full-moon",
              .title = "Full moon",
              .description = "the moon opposite the sun in longitude",
              .next = nextQuarter<MoonQuarter::fullMoon>},
    EventKind{.name = "last-quarter",
              .title = "Last quarter",
              .description = "the moon 90\u00B0 west of the sun in longitude",
              .next = nextQuarter<MoonQuarter::lastQuarter>},
    EventKind{.name = "march-equinox",
              .title = "March equinox",
              .description = "the sun's apparent longitude 0\u00B0",
              .next = nextSeason<&Seasons::marchEquinox>},
    EventKind{.name = "june-solstice",
              .title = "June solstice",
              .description = "the sun's apparent longitude 90\u00B0",
              .next = nextSeason<&Seasons::juneSolstice>},
    EventKind{.name = "september-equinox",
              .title = "September equinox",
              .description = "the sun's apparent longitude 180\u00B0",
              .next = nextSeason<&Seasons::septemberEquinox>},
    EventKind{.name = "december-solstice",
              .title = "December solstice",
              .description = "the sun's apparent longitude 270\u00B0",
              .next = nextSeason<&Seasons::decemberSolstice>},
};

}  // namespace

std::span<const EventKind> eventTable() noexcept { return kEvents; }

const EventKind* findEvent(std::string_view name) noexcept {
  for (const EventKind& event : kEvents) {
    if (event.name.size() != name.size()) continue;
    if (std::equal(name.begin(), name.end(), event.name.begin(), [](char typed, char listed) {
          return (typed == '_' ? '-' : typed) == listed;
        })) {
      return &event;
    }
  }
  return nullptr;
}

std::optional<Instant> sunEventInDay(const EventKind& event, const SunDay& day) noexcept {
  if (event.transit != nullptr) return day.*event.transit;
  if (event.crossings == nullptr) return std::nullopt;
  const SunTimes& times = day.*event.crossings;
  return event.direction == SunDirection::rising ? times.rising : times.setting;
}

const EventKind* sunDayEvent(SunTimes SunDay::*crossings, SunDirection direction) noexcept {
  for (const EventKind& event : kEvents) {
    if (event.crossings == crossings && event.direction == direction) return &event;
  }
  return nullptr;
}

std::string lowercaseTitle(const EventKind& event) {
  std::string text(event.title);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

EventKind elevationEvent(double elevation, SunDirection direction) noexcept {
  return EventKind{.name = "elevation",
                   .title = "Elevation",
                   .description = "the sun's centre at an elevation",
                   .next = nextCrossing,
                   .elevation = elevation,
                   .direction = direction};
}

namespace {

std::optional<Instant> nextAzimuth(const EventKind& event, CLLocationCoordinate2D place,
                                   const NSTimeZone&, Instant after) {
  return nextSunAzimuth(place, after, event.azimuth);
}

}  // namespace

EventKind azimuthEvent(double azimuth) noexcept {
  return EventKind{.name = "azimuth",
                   .title = "Azimuth",
                   .description = "the sun at an azimuth",
                   .next = nextAzimuth,
                   .azimuth = azimuth};
}

std::string searchedSpanText(const EventKind& event, Instant from, const NSTimeZone& zone,
                             bool forward) {
  // The days the library searches for the event, 0 for none but the
  // supported years'.
  const int searchDays = event.next == nextCrossing              ? kSunCrossingSearchDays
                         : event.next == nextMoonHorizonCrossing ? kMoonCrossingSearchDays
                                                                 : 0;
  const days span(searchDays);
  if (event.next == nextAzimuth) {
    return std::string(forward ? "within 2 days after " : "within 2 days before ") +
           rfc3339Text(from, zone);
  }
  if (forward && searchDays > 0 && from + span < kEndSupportedInstant) {
    return "within " + std::to_string(searchDays) + " days after " + rfc3339Text(from, zone);
  }
  if (!forward && searchDays > 0 && from - span >= kFirstSupportedInstant) {
    return "within " + std::to_string(searchDays) + " days before " + rfc3339Text(from, zone);
  }
  return forward
             ? "before the end of the supported years (" +
                   utcText(kEndSupportedInstant - seconds(1)) + ")"
             : "after the start of the supported years (" + utcText(kFirstSupportedInstant) + ")";
}

std::string eventKey(std::string_view name) {
  std::string key(name);
  std::replace(key.begin(), key.end(), '-', '_');
  return key;
}

std::optional<Occurrence> nextOccurrence(const EventSchedule& schedule,
                                         CLLocationCoordinate2D place, const NSTimeZone& zone,
                                         Instant after) {
  // The event plus the offset is after `after` when the event is after
  // `after - offset`; a clamp may still move it back, and then the search
  // goes on from that event. A clamp moves an instant by less than a day,
  // so a few events settle it.
  // A jitter moves it by up to its bound either way: the search starts
  // that much earlier.
  Instant from = after - schedule.offset - schedule.jitter;
  const std::string key = schedule.jitter.count() > 0 ? jitterKey(schedule.event) : "";
  for (int attempt = 0; attempt < 8; ++attempt) {
    const auto event = schedule.event.next(schedule.event, place, zone, from);
    if (!event) return std::nullopt;
    const std::chrono::seconds jitter =
        jitterOf(key, localDate(*event, zone), place, schedule.jitter);
    Instant when = *event + schedule.offset + jitter;
    const auto day = localDate(when, zone);
    if (schedule.notBefore) {
      when = std::max(when, instantOfLocalTime(day, *schedule.notBefore, zone));
    }
    if (schedule.notAfter) {
      when = std::min(when, instantOfLocalTime(day, *schedule.notAfter, zone));
    }
    if (when > after) return Occurrence{*event, when, jitter};
    from = *event;
  }
  return std::nullopt;
}

DayEvents::DayEvents(std::span<const EventKind* const> events, CLLocationCoordinate2D place,
                     const NSTimeZone& zone, std::chrono::seconds jitter)
    : events_(events.begin(), events.end()),
      pending_(events.size()),
      place_(place),
      zone_(&zone),
      jitter_(jitter) {}

std::optional<Instant> DayEvents::in(std::size_t index, const SunDay& sun) {
  const EventKind& event = *events_[index];
  if (sun.sunrise.state == SunState::noAnswer) return std::nullopt;
  std::optional<Instant> found;
  if (inSunDay(event)) {
    found = sunEventInDay(event, sun);
  } else {
    // The first instant at or after the day's start: searched again once the
    // one kept is given or passed, and after a fruitless search only when a
    // month has gone by (the moon's crossings near a pole).
    Pending& pending = pending_[index];
    const bool stale = pending.next ? *pending.next < sun.start
                                    : !pending.searched ||
                                          sun.start - pending.searchedFrom > std::chrono::days(30);
    if (stale) {
      pending.searchedFrom = sun.start - Instant::duration(1);
      pending.next = event.next(event, place_, *zone_, pending.searchedFrom);
      pending.searched = true;
    }
    if (pending.next && *pending.next >= sun.start && *pending.next < sun.end) {
      found = pending.next;
      // The next one is searched for from this one.
      pending.searchedFrom = *pending.next;
      pending.next = event.next(event, place_, *zone_, *pending.next);
    }
  }
  if (!found || jitter_.count() <= 0) return found;
  return *found + jitterOf(jitterKey(event), localDate(*found, *zone_), place_, jitter_);
}

}  // namespace solvane::cli
