#include "Events.h"

#include <solvane/Moon.h>

#include <algorithm>
#include <array>

namespace solvane::cli {

namespace {

using std::chrono::days;
using std::chrono::seconds;

std::optional<Instant> nextCrossing(const EventKind& event, CLLocationCoordinate2D place,
                                    const NSTimeZone&, Instant after) {
  const auto crossing = nextSunCrossing(place, after, event.elevation, event.direction);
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
std::optional<Instant> nextMoonrise(const EventKind& event, CLLocationCoordinate2D place,
                                    const NSTimeZone&, Instant after) {
  const auto crossing = nextMoonCrossing(place, after, event.direction);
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

const std::array kEvents{
    EventKind{"astronomical-dawn", "the sun's centre 18\u00B0 below the horizon, rising",
              nextCrossing, kAstronomicalTwilightElevation, kRising},
    EventKind{"nautical-dawn", "the sun's centre 12\u00B0 below the horizon, rising", nextCrossing,
              kNauticalTwilightElevation, kRising},
    EventKind{"civil-dawn", "the sun's centre 6\u00B0 below the horizon, rising", nextCrossing,
              kCivilTwilightElevation, kRising},
    EventKind{"sunrise", "the sun's upper edge on the horizon, rising", nextCrossing,
              kSunriseElevation, kRising},
    EventKind{"golden-hour-end", "the sun's centre 6\u00B0 above the horizon, rising", nextCrossing,
              kGoldenHourElevation, kRising},
    EventKind{"solar-noon", "the sun on the meridian, highest", nextTransit<&SunDay::solarNoon>},
    EventKind{"golden-hour-start", "the sun's centre 6\u00B0 above the horizon, setting",
              nextCrossing, kGoldenHourElevation, kSetting},
    EventKind{"sunset", "the sun's upper edge on the horizon, setting", nextCrossing,
              kSunriseElevation, kSetting},
    EventKind{"civil-dusk", "the sun's centre 6\u00B0 below the horizon, setting", nextCrossing,
              kCivilTwilightElevation, kSetting},
    EventKind{"nautical-dusk", "the sun's centre 12\u00B0 below the horizon, setting", nextCrossing,
              kNauticalTwilightElevation, kSetting},
    EventKind{"astronomical-dusk", "the sun's centre 18\u00B0 below the horizon, setting",
              nextCrossing, kAstronomicalTwilightElevation, kSetting},
    EventKind{"solar-midnight", "the sun on the meridian opposite noon, lowest",
              nextTransit<&SunDay::solarMidnight>},
    EventKind{"moonrise", "the moon's upper edge on the horizon, rising", nextMoonrise, 0, kRising},
    EventKind{"moonset", "the moon's upper edge on the horizon, setting", nextMoonrise, 0,
              kSetting},
    EventKind{"new-moon", "the moon's apparent longitude equal to the sun's",
              nextQuarter<MoonQuarter::newMoon>},
    EventKind{"first-quarter", "the moon 90\u00B0 east of the sun in longitude",
              nextQuarter<MoonQuarter::firstQuarter>},
    EventKind{"full-moon", "the moon opposite the sun in longitude",
              nextQuarter<MoonQuarter::fullMoon>},
    EventKind{"last-quarter", "the moon 90\u00B0 west of the sun in longitude",
              nextQuarter<MoonQuarter::lastQuarter>},
    EventKind{"march-equinox", "the sun's apparent longitude 0\u00B0",
              nextSeason<&Seasons::marchEquinox>},
    EventKind{"june-solstice", "the sun's apparent longitude 90\u00B0",
              nextSeason<&Seasons::juneSolstice>},
    EventKind{"september-equinox", "the sun's apparent longitude 180\u00B0",
              nextSeason<&Seasons::septemberEquinox>},
    EventKind{"december-solstice", "the sun's apparent longitude 270\u00B0",
              nextSeason<&Seasons::decemberSolstice>},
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

EventKind elevationEvent(double elevation, SunDirection direction) noexcept {
  return EventKind{"elevation", "the sun's centre at an elevation", nextCrossing, elevation,
                   direction};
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
  Instant from = after - schedule.offset;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const auto event = schedule.event.next(schedule.event, place, zone, from);
    if (!event) return std::nullopt;
    Instant when = *event + schedule.offset;
    const auto day = localDate(when, zone);
    if (schedule.notBefore) {
      when = std::max(when, instantOfLocalTime(day, *schedule.notBefore, zone));
    }
    if (schedule.notAfter) {
      when = std::min(when, instantOfLocalTime(day, *schedule.notAfter, zone));
    }
    if (when > after) return Occurrence{*event, when};
    from = *event;
  }
  return std::nullopt;
}

}  // namespace solvane::cli
