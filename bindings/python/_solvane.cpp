// The compiled part of the Python package `solvane`: the C++ API with plain
// Python values at its edge. Instants cross as integer microseconds since
// 1970-01-01 UTC (Python's datetime resolution), rounded toward the past;
// solvane/__init__.py makes datetimes, enums and records of them. The
// functions of a local day make the package's records themselves
// (LocalDays.cpp).
//
// The GIL is released only around work long enough to be worth it: reading
// a zone or the zone tables, which may read files, and positions in bulk.
// Every other call takes microseconds, less than giving the GIL to another
// thread and taking it back would cost (docs/performance.md).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "solvane/CLLocation+SunriseSunset.h"
#include "solvane/CLLocation.h"
#include "solvane/Moon.h"
#include "solvane/NSTimeZone.h"
#include "solvane/Places.h"
#include "solvane/Sun.h"
#include "solvane/TimeZoneLocation.h"
#include "solvane/solvane_c.h"

#include "Conversions.h"
#include "LocalDays.h"
#include "NumpyTicks.h"

namespace py = pybind11;

namespace {

using solvane::Instant;
using Micros = std::int64_t;
using OptionalMicros = std::optional<Micros>;

// system_clock counts nanoseconds in 64 bits, about 292 years either side of
// 1970; instants beyond these bounds lie far outside the supported years.
constexpr Micros kMaxAbsMicros = 9'000'000'000'000'000;

Instant instant(Micros micros) {
  if (micros > kMaxAbsMicros || micros < -kMaxAbsMicros) {
    throw py::value_error("the instant lies outside the years Solvane supports");
  }
  return Instant(std::chrono::microseconds(micros));
}

Micros micros(Instant when) noexcept {
  return std::chrono::floor<std::chrono::microseconds>(when).time_since_epoch().count();
}

OptionalMicros micros(const std::optional<Instant>& when) noexcept {
  if (!when) return std::nullopt;
  return micros(*when);
}

// The arguments a user gives come in as Python objects and are checked
// here, so that a bad one is named in the package's words ("latitude must
// be a number, not str") rather than in pybind11's, which would list the
// compiled function's signature.
using Argument = const py::handle&;

// A latitude and a longitude (Conversions.h: numbers, finite, |latitude| <= 90).
solvane::CLLocationCoordinate2D place(Argument latitude, Argument longitude) {
  return solvane::python::placeArgument(latitude.ptr(), longitude.ptr());
}

// A finite number of degrees.
double elevationOf(Argument elevation) {
  return solvane::python::elevationArgument(elevation.ptr());
}

// A latitude and a longitude as the almanac functions take them: numbers,
// not checked further (an answer of None for one that is not finite).
solvane::CLLocationCoordinate2D almanacPlace(Argument latitude, Argument longitude) {
  return {solvane::python::numberArgument(latitude.ptr(), "latitude"),
          solvane::python::numberArgument(longitude.ptr(), "longitude")};
}

void checkSupported(Instant when) {
  if (!solvane::isSupportedInstant(when)) {
    throw py::value_error("the instant lies outside the years Solvane supports");
  }
}

// Positions in bulk, with the GIL released when there are enough of them
// to be worth it: sunPositions takes some 20 to 80 ns a position.
constexpr std::size_t kPositionsWorthReleasing = 4096;

void positionsInBulk(solvane::CLLocationCoordinate2D at, std::span<const Instant> when,
                     std::span<solvane::SunPosition> out) {
  if (when.size() < kPositionsWorthReleasing) {
    solvane::sunPositions(at, when, out);
    return;
  }
  py::gil_scoped_release release;
  solvane::sunPositions(at, when, out);
}

// The library's answer to `call()`, found with the GIL released: the table
// queries may read files (the tz tables), and other Python threads run
// meanwhile. The result is converted after the GIL is taken again.
template <class Call>
auto withoutGil(Call&& call) {
  py::gil_scoped_release release;
  return call();
}

// The names whose answer the library keeps (TimeZoneLocation.h: answers
// found are cached for the life of the process): asking again reads no file
// and takes some hundred nanoseconds, so the GIL stays held. Any other name
// may read the tables, and is asked without the GIL. zonePeople answers a
// name from its canonical name, kept so, and a table read once (Places.h).
// (zoneLocation keeps no answer made while zone1970.tab cannot be read: then
// a name noted here is read again with the GIL held, until that file is
// back.)
class KeptAnswers {
 public:
  template <class Query>
  auto ask(const std::string& key, Query&& query) {
    if (names_.contains(key)) return query();
    auto answer = withoutGil(query);
    if (found(answer)) names_.insert(key);
    return answer;
  }

 private:
  template <class T>
  static bool found(const std::optional<T>& answer) noexcept {
    return answer.has_value();
  }
  static bool found(const std::vector<std::string>& answer) noexcept { return !answer.empty(); }

  std::unordered_set<std::string> names_;  // read and written under the GIL
};

// One for each query; made on first use, never destroyed.
KeptAnswers& keptAnswers(int query) {
  static auto* kept = new KeptAnswers[6];
  return kept[query];
}
enum : int {
  kCanonicalNames,
  kCountryNames,
  kCountryZones,
  kZoneCountryCodes,
  kZoneLocations,
  kZonePeople
};

// Places.h reads its tables on the first call that answers, and keeps
// them; after that findPlaces and nearestPlace take microseconds, and keep the
// GIL.
bool placeTableRead = false;  // read and written under the GIL

template <class Query>
auto askPlaces(Query&& query) {
  if (placeTableRead) return query();
  auto answer = withoutGil(query);
  if constexpr (requires { answer.has_value(); }) {
    placeTableRead = answer.has_value();
  } else {
    placeTableRead = !answer.empty();
  }
  return answer;
}

// The system's zone is determined once per process, on first use, reading
// /etc/localtime or TZ's file: only until then are its queries worth
// releasing the GIL for.
bool systemZoneKnown = false;  // read and written under the GIL

template <class Call>
auto withSystemZone(Call&& call) {
  if (systemZoneKnown) return call();
  auto answer = withoutGil(call);
  systemZoneKnown = true;
  return answer;
}

const solvane::NSTimeZone& zoneNamed(const py::str& name) {
  const solvane::NSTimeZone* zone = solvane::python::zoneNamed(name.ptr());
  if (zone == nullptr) {
    throw py::value_error("unknown time zone: " + py::repr(name).cast<std::string>());
  }
  return *zone;
}

std::optional<solvane::Direction> direction(int code) {
  if (code == -1) return std::nullopt;
  if (code != 0 && code != 1) {
    throw py::value_error("direction must be -1 (either), 0 (rising) or 1 (setting)");
  }
  return static_cast<solvane::Direction>(code);
}

// Python's values of the enums (solvane/__init__.py) are the C++
// enumerators' values, as the C interface's are.
template <class Enum>
int code(Enum value) noexcept {
  return static_cast<int>(value);
}

using solvane::python::ObserverArgument;
using solvane::python::observerArgument;

// ValueError where the library gives no answer for an observer the package
// let through (it checks every field first).
void checkObserverAnswered(bool answered) {
  if (!answered) throw py::value_error("no answer for this observer");
}

// What a call asks the library for besides the place, the time and the
// direction: nothing, an elevation, or an observer as _observer() makes it
// (for a position, with whether it is apparent). A plain call and its _seen
// variant differ in this alone. An elevation is read with the call's other
// arguments (skyOf() makes the sky where it stands among them), an observer
// as the library is asked, after the instant or the day is checked;
// `ask(call)` is call(sky...).
struct NoSky {
  template <class Call>
  auto ask(Call call) const {
    return call();
  }
};
struct ElevationSky {
  double elevation;
  template <class Call>
  auto ask(Call call) const {
    return call(elevation);
  }
};
template <bool kApparent = false>
struct ObserverSky {
  py::handle observer;
  bool apparent = false;
  template <class Call>
  auto ask(Call call) const {
    ObserverArgument seen;
    observerArgument(observer.ptr(), seen);
    if constexpr (kApparent) {
      return call(seen.observer, apparent);
    } else {
      return call(seen.observer);
    }
  }
};
auto noSky() {
  return [] { return NoSky{}; };
}
auto elevationSky(Argument elevation) {
  return [&elevation] { return ElevationSky{elevationOf(elevation)}; };
}
auto observerSky(const py::handle& observer) {
  return [observer] { return ObserverSky<>{observer}; };
}
auto observerSky(const py::handle& observer, bool apparent) {
  return [observer, apparent] { return ObserverSky<true>{observer, apparent}; };
}

// The library's calls, each for every sky: `sky` stands where its
// overloads take it.
constexpr auto kNextSunCrossing = [](auto at, Instant from, auto wanted, const auto&... sky) {
  return solvane::nextSunCrossing(at, from, sky..., wanted);
};
constexpr auto kPreviousSunCrossing = [](auto at, Instant from, auto wanted, const auto&... sky) {
  return solvane::previousSunCrossing(at, from, sky..., wanted);
};
constexpr auto kNextMoonCrossing = [](auto at, Instant from, auto wanted, const auto&... sky) {
  return solvane::nextMoonCrossing(at, from, sky..., wanted);
};
constexpr auto kPreviousMoonCrossing = [](auto at, Instant from, auto wanted, const auto&... sky) {
  return solvane::previousMoonCrossing(at, from, sky..., wanted);
};

using Crossing = std::optional<std::tuple<Micros, int>>;

// The crossing `search` finds from `from`.
template <class Search, class SkyOf>
Crossing crossing(Search search, Argument latitude, Argument longitude, Micros from, SkyOf skyOf,
                  int directionCode) {
  const auto at = place(latitude, longitude);
  const auto when = instant(from);
  const auto sky = skyOf();
  const auto wanted = direction(directionCode);
  checkSupported(when);
  const auto found =
      sky.ask([&](const auto&... args) { return search(at, when, wanted, args...); });
  if (!found) return std::nullopt;
  return std::make_tuple(micros(found->when), code(found->direction));
}

// The sun's or the moon's position (`position(place, when, sky...)`).
template <class Position, class SkyOf>
auto positionAt(Position position, Argument latitude, Argument longitude, Micros when,
                SkyOf skyOf) {
  const auto at = place(latitude, longitude);
  const auto moment = instant(when);
  const auto sky = skyOf();
  checkSupported(moment);
  const auto p = sky.ask([&](const auto&... args) { return position(at, moment, args...); });
  checkObserverAnswered(!std::isnan(p.elevation));
  return p;
}

template <class SkyOf>
std::tuple<double, double> sunPositionOf(Argument latitude, Argument longitude, Micros when,
                                         SkyOf skyOf) {
  const solvane::SunPosition p =
      positionAt([](const auto&... a) { return solvane::sunPosition(a...); }, latitude, longitude,
                 when, skyOf);
  return std::make_tuple(p.elevation, p.azimuth);
}

template <class SkyOf>
std::tuple<double, double, double, double> moonPositionOf(Argument latitude, Argument longitude,
                                                          Micros when, SkyOf skyOf) {
  const solvane::MoonPosition p =
      positionAt([](const auto&... a) { return solvane::moonPosition(a...); }, latitude, longitude,
                 when, skyOf);
  return std::make_tuple(p.elevation, p.azimuth, p.distance, p.parallacticAngle);
}

// Every crossing of a local day: (microseconds, direction code) in time order.
template <class SkyOf>
std::vector<std::tuple<Micros, int>> dayCrossings(Argument latitude, Argument longitude,
                                                  Argument day, const py::str& zone, SkyOf skyOf) {
  const auto at = place(latitude, longitude);
  const auto ymd = solvane::python::dayArgument(day.ptr());
  const solvane::NSTimeZone& rules = zoneNamed(zone);
  const auto sky = skyOf();
  solvane::python::checkSupportedDay(ymd);
  return sky.ask([&](const auto&... args) {
    solvane::SunCrossing found[solvane::kMaxSunCrossingsInADay];
    const std::size_t count = solvane::sunCrossings(at, ymd, rules, args..., found);
    if (count == 0 &&
        solvane::sunTimes(at, ymd, rules, args...).state == solvane::SunState::noAnswer) {
      throw py::value_error("the zone has no such local date");
    }
    std::vector<std::tuple<Micros, int>> crossings;
    for (std::size_t i = 0; i < count; ++i) {
      crossings.emplace_back(micros(found[i].when), code(found[i].direction));
    }
    return crossings;
  });
}

using AlmanacEvent = std::optional<Instant> (*)(const solvane::CLLocation&) noexcept;

OptionalMicros almanac(AlmanacEvent event, Argument latitude, Argument longitude, Micros when) {
  const solvane::CLLocation location(almanacPlace(latitude, longitude), instant(when));
  return micros(event(location));
}

// The moon and the seasons.
void defineMoon(py::module_& m);
void defineObserver(py::module_& m);

}  // namespace

PYBIND11_MODULE(_solvane, m) {
  m.doc() = "The compiled part of solvane; use the package solvane.";

  m.attr("SUNRISE_ELEVATION") = solvane::kSunriseElevation;
  m.attr("CIVIL_TWILIGHT_ELEVATION") = solvane::kCivilTwilightElevation;
  m.attr("NAUTICAL_TWILIGHT_ELEVATION") = solvane::kNauticalTwilightElevation;
  m.attr("ASTRONOMICAL_TWILIGHT_ELEVATION") = solvane::kAstronomicalTwilightElevation;
  m.attr("GOLDEN_HOUR_ELEVATION") = solvane::kGoldenHourElevation;
  m.attr("BLUE_HOUR_ELEVATION") = solvane::kBlueHourElevation;
  m.attr("VERSION") = solvane_version();

  // Zones and their places.
  m.def("system_zone_name", [] {
    return withSystemZone([] { return solvane::NSTimeZone::systemTimeZone()->name(); });
  });
  m.def("system_zone_ignored_tz", [] {
    return withSystemZone([] { return solvane::NSTimeZone::systemTimeZoneIgnoredTZ(); });
  });
  m.def("default_time_zone_name", [] {
    return withSystemZone([] { return solvane::NSTimeZone::defaultTimeZone()->name(); });
  });
  m.def("default_time_zone_offset", [](Micros when) {
    const auto at = instant(when);
    return withSystemZone(
        [&] { return solvane::NSTimeZone::defaultTimeZone()->secondsFromGMTForDate(at); });
  });
  m.def("set_default_time_zone", [](const std::optional<py::str>& name) {
    // The library keeps every zone it finds: the one set outlives this call.
    const std::shared_ptr<const solvane::NSTimeZone> zone =
        name ? solvane::NSTimeZone::timeZoneWithName(zoneNamed(*name).name()) : nullptr;
    solvane::NSTimeZone::setDefaultTimeZone(zone);
  });
  m.def("canonical_time_zone_name", [](const std::string& name) {
    return keptAnswers(kCanonicalNames).ask(name, [&] {
      return solvane::canonicalTimeZoneName(name);
    });
  });
  m.def("zone_country_code", [](const std::string& name) {
    return keptAnswers(kZoneCountryCodes).ask(name, [&] { return solvane::zoneCountryCode(name); });
  });
  m.def("country_name", [](const std::string& code) {
    return keptAnswers(kCountryNames).ask(code, [&] { return solvane::countryName(code); });
  });
  m.def("time_zones_for_country", [](const std::string& code) {
    return keptAnswers(kCountryZones).ask(code, [&] { return solvane::timeZonesForCountry(code); });
  });
  m.def("zone_location", [](const std::string& name) {
    using Record = std::tuple<std::string, std::string, std::vector<std::string>, double, double,
                              std::string, std::string>;
    const auto location = keptAnswers(kZoneLocations).ask(name, [&] {
      auto found = solvane::zoneLocation(name);
      // Its ISO 6709 text found here too, without the GIL: the library
      // keeps it, and the call below reads no file.
      if (found) (void)solvane::zoneISO6709(found->zoneName);
      return found;
    });
    if (!location) return std::optional<Record>();
    return std::optional<Record>(std::in_place, location->zoneName, location->countryCode,
                                 location->countryCodes, location->coordinate.latitude,
                                 location->coordinate.longitude, location->comment,
                                 solvane::zoneISO6709(location->zoneName).value_or(""));
  });

  // Where a zone's people are, and places by name.
  m.def("zone_people", [](const std::string& name) {
    using Record = std::tuple<double, double, std::uint64_t, double, double, double, double>;
    const auto people =
        keptAnswers(kZonePeople).ask(name, [&] { return solvane::zonePeople(name); });
    if (!people) return std::optional<Record>();
    return std::optional<Record>(std::in_place, people->point.latitude, people->point.longitude,
                                 people->population, people->radiusKmP90,
                                 people->sunErrorMinutesP50, people->sunErrorMinutesP90,
                                 people->zoneTabSunErrorMinutesP90);
  });
  using PlaceRecord =
      std::tuple<std::string, std::string, std::string, double, double, std::string, std::uint64_t>;
  const auto placeRecord = [](const solvane::Place& place) {
    return PlaceRecord(place.name, place.countryCode, place.divisionCode, place.coordinate.latitude,
                       place.coordinate.longitude, place.zoneName, place.population);
  };
  m.def("find_places", [placeRecord](const std::string& text, std::size_t limit) {
    const auto places = askPlaces([&] { return solvane::findPlaces(text, limit); });
    std::vector<PlaceRecord> records;
    records.reserve(places.size());
    for (const solvane::Place& place : places) records.push_back(placeRecord(place));
    return records;
  });
  // A coordinate read from text: (latitude, longitude, rounding_degrees),
  // or None for text that is not one.
  m.def("coordinate_from_string", [](const std::string& text) {
    using Record = std::tuple<double, double, double>;
    const auto reading = solvane::coordinateFromString(text);
    if (!reading) return std::optional<Record>();
    return std::optional<Record>(std::in_place, reading->coordinate.latitude,
                                 reading->coordinate.longitude, reading->roundingDegrees);
  });
  // Why the place tables cannot be used: None, or (kind, file, line,
  // reason), the kind as PlaceDataFaultKind's name.
  m.def("place_data_fault", [](bool places) {
    using Record = std::tuple<std::string, std::string, std::size_t, std::string>;
    const auto fault = withoutGil([&] {
      return solvane::placeDataFault(places ? solvane::PlaceData::places
                                            : solvane::PlaceData::zonePeople);
    });
    if (!fault) return std::optional<Record>();
    constexpr const char* kKinds[] = {"missing", "unreadable", "too_large", "not_utf8", "damaged"};
    return std::optional<Record>(std::in_place, kKinds[static_cast<int>(fault->kind)], fault->file,
                                 fault->line, fault->reason);
  });
  m.def("nearest_place", [placeRecord](Argument latitude, Argument longitude) {
    const auto at = place(latitude, longitude);
    const auto found = askPlaces([&] { return solvane::nearestPlace(at); });
    return found ? std::optional<PlaceRecord>(placeRecord(*found)) : std::nullopt;
  });

  m.def("nearest_places", [placeRecord](Argument latitude, Argument longitude, std::size_t limit) {
    const auto at = place(latitude, longitude);
    const auto places = askPlaces([&] { return solvane::nearestPlaces(at, limit); });
    std::vector<PlaceRecord> records;
    records.reserve(places.size());
    for (const solvane::Place& found : places) records.push_back(placeRecord(found));
    return records;
  });

  // The sun.
  m.def("sun_position", [](Argument latitude, Argument longitude, Micros when) {
    return sunPositionOf(latitude, longitude, when, noSky());
  });
  // Positions in bulk: a list from microseconds, each one checked as
  // sun_position checks it; an array from an int64 array of NumPy datetime64
  // ticks and their unit, with NaN rows where sunPositions has them.
  m.def("sun_positions",
        [](Argument latitude, Argument longitude, const std::vector<Micros>& whens) {
          const auto at = place(latitude, longitude);
          std::vector<Instant> when;
          when.reserve(whens.size());
          for (const Micros micros : whens) when.push_back(instant(micros));
          std::vector<solvane::SunPosition> out(when.size());
          positionsInBulk(at, when, out);
          std::vector<std::tuple<double, double>> positions;
          positions.reserve(out.size());
          for (const solvane::SunPosition& p : out) {
            if (std::isnan(p.elevation)) {
              throw py::value_error("the instant lies outside the years Solvane supports");
            }
            positions.emplace_back(p.elevation, p.azimuth);
          }
          return positions;
        });
  m.def("sun_positions_array",
        [](Argument latitude, Argument longitude,
           const py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>& ticks,
           const std::string& unit, std::int64_t count) {
          const auto at = place(latitude, longitude);
          const solvane::python::TickUnit tick = solvane::python::tickUnit(unit, count);
          const auto n = static_cast<std::size_t>(ticks.size());
          std::vector<Instant> when(n);
          const std::int64_t* values = ticks.data();
          for (std::size_t i = 0; i < n; ++i) {
            if (values[i] == solvane::python::kNotATime) {
              // NaT: the clock's earliest instant, which is no supported one.
              when[i] = Instant::min();
              continue;
            }
            const std::optional<Micros> micros = tick.micros(values[i]);
            if (!micros) {
              throw py::value_error(
                  "an instant of the array lies beyond the range of datetime64[us] (some "
                  "290,000 years either side of 1970)");
            }
            // Beyond the clock's range: its earliest instant too.
            when[i] = *micros > kMaxAbsMicros || *micros < -kMaxAbsMicros ? Instant::min()
                                                                          : instant(*micros);
          }
          py::array_t<double> result({static_cast<py::ssize_t>(n), py::ssize_t{2}});
          auto* out = reinterpret_cast<solvane::SunPosition*>(result.mutable_data());
          static_assert(sizeof(solvane::SunPosition) == 2 * sizeof(double));
          positionsInBulk(at, when, std::span(out, n));
          return result;
        });
  m.def("sun_phase", [](Argument latitude, Argument longitude, Micros when) {
    const auto at = place(latitude, longitude);
    const auto moment = instant(when);
    checkSupported(moment);
    return code(solvane::sunPhase(at, moment));
  });
  m.def("next_sun_crossing",
        [](Argument latitude, Argument longitude, Micros after, Argument elevation, int direction) {
          return crossing(kNextSunCrossing, latitude, longitude, after, elevationSky(elevation),
                          direction);
        });
  m.def("previous_sun_crossing", [](Argument latitude, Argument longitude, Micros before,
                                    Argument elevation, int direction) {
    return crossing(kPreviousSunCrossing, latitude, longitude, before, elevationSky(elevation),
                    direction);
  });
  // Every crossing of a local day: (microseconds, direction code) in time order.
  m.def("sun_crossings", [](Argument latitude, Argument longitude, Argument day,
                            const py::str& zone, Argument elevation) {
    return dayCrossings(latitude, longitude, day, zone, elevationSky(elevation));
  });

  // The almanac functions, on the calendar day of `when` in the default zone.
  // sun_event: any integral number (operator.index), 0 rising and any
  // other value, however large, setting.
  m.def("date_for_sun_event",
        [](Argument latitude, Argument longitude, Micros when, Argument sunEvent, Argument zenith) {
          const solvane::CLLocationCoordinate2D at = almanacPlace(latitude, longitude);
          const bool rising = solvane::python::isZeroArgument(sunEvent.ptr(), "sun_event");
          const double degrees = solvane::python::numberArgument(zenith.ptr(), "zenith");
          const solvane::CLLocation location(at, instant(when));
          return micros(solvane::dateForSunEvent(location, rising ? 0 : 1, degrees));
        });
  m.def("sunrise_date", [](Argument latitude, Argument longitude, Micros when) {
    return almanac(&solvane::sunriseDate, latitude, longitude, when);
  });
  m.def("sunset_date", [](Argument latitude, Argument longitude, Micros when) {
    return almanac(&solvane::sunsetDate, latitude, longitude, when);
  });
  m.def("dawn_date", [](Argument latitude, Argument longitude, Micros when) {
    return almanac(&solvane::dawnDate, latitude, longitude, when);
  });
  m.def("dusk_date", [](Argument latitude, Argument longitude, Micros when) {
    return almanac(&solvane::duskDate, latitude, longitude, when);
  });

  defineMoon(m);
  defineObserver(m);
  solvane::python::defineLocalDays(m);
}

namespace {

using QuarterSearch = std::optional<solvane::MoonQuarterTime> (*)(
    Instant, std::optional<solvane::MoonQuarter>) noexcept;

std::optional<std::tuple<Micros, int>> quarter(QuarterSearch search, Micros from, int quarterCode) {
  const auto when = instant(from);
  if (quarterCode < -1 || quarterCode > 3) throw py::value_error("quarter must be 0 to 3 or -1");
  checkSupported(when);
  std::optional<solvane::MoonQuarter> wanted;
  if (quarterCode >= 0) wanted = static_cast<solvane::MoonQuarter>(quarterCode);
  const auto found = search(when, wanted);
  if (!found) return std::nullopt;
  return std::make_tuple(micros(found->when), code(found->quarter));
}

void defineMoon(py::module_& m) {
  m.def("moon_position", [](Argument latitude, Argument longitude, Micros when) {
    return moonPositionOf(latitude, longitude, when, noSky());
  });
  // moon_position's record made here, not by the NamedTuple's Python
  // __new__: an instance of `record` (a tuple subclass of four fields with a
  // __dict__) whose "_at" holds the arguments bright_limb_zenith_angle
  // reads, as the Python code set it, at about the cost of the bare tuple.
  m.def("moon_position_record",
        [](const py::handle& record, Argument latitude, Argument longitude,
           Micros when) -> py::object {
          const auto at = place(latitude, longitude);
          const auto moment = instant(when);
          checkSupported(moment);
          const solvane::MoonPosition p = solvane::moonPosition(at, moment);
          auto* type = reinterpret_cast<PyTypeObject*>(record.ptr());
          if (!PyType_Check(record.ptr()) || !PyType_IsSubtype(type, &PyTuple_Type)) {
            throw py::type_error("record must be a tuple type");
          }
          py::object fields[] = {py::float_(p.elevation), py::float_(p.azimuth),
                                 py::float_(p.distance), py::float_(p.parallacticAngle)};
          py::tuple arguments = py::make_tuple(latitude, longitude, when);
          py::object made = py::reinterpret_steal<py::object>(type->tp_alloc(type, 4));
          if (!made) throw py::error_already_set();
          for (Py_ssize_t i = 0; i < 4; ++i) {
            PyTuple_SET_ITEM(made.ptr(), i, fields[i].release().ptr());
          }
          py::object dict =
              py::reinterpret_steal<py::object>(PyObject_GenericGetDict(made.ptr(), nullptr));
          if (!dict || PyDict_SetItemString(dict.ptr(), "_at", arguments.ptr()) != 0) {
            throw py::error_already_set();
          }
          return made;
        });
  m.def("moon_illumination", [](Micros when) {
    const auto moment = instant(when);
    checkSupported(moment);
    const solvane::MoonIllumination i = solvane::moonIllumination(moment);
    return std::make_tuple(i.fraction, i.phaseAngle, i.cycle, code(i.phase), i.waxing);
  });
  m.def("next_moon_quarter",
        [](Micros after, int which) { return quarter(&solvane::nextMoonQuarter, after, which); });
  m.def("previous_moon_quarter", [](Micros before, int which) {
    return quarter(&solvane::previousMoonQuarter, before, which);
  });
  m.def("next_moon_crossing",
        [](Argument latitude, Argument longitude, Micros after, int direction) {
          return crossing(kNextMoonCrossing, latitude, longitude, after, noSky(), direction);
        });
  m.def("previous_moon_crossing",
        [](Argument latitude, Argument longitude, Micros before, int direction) {
          return crossing(kPreviousMoonCrossing, latitude, longitude, before, noSky(), direction);
        });
  // Any integral year (operator.index) but a bool; one outside the
  // supported years, however large, is a ValueError.
  // The moon's phase of a local day: its MoonPhase code.
  m.def("moon_phase_of_day", [](const py::handle& day, const py::str& zone) {
    const auto ymd = solvane::python::dayArgument(day.ptr());
    const solvane::NSTimeZone& rules = zoneNamed(zone);
    solvane::python::checkSupportedDay(ymd);
    const auto phase = solvane::moonPhaseOfDay(ymd, rules);
    if (!phase) throw py::value_error("the zone has no such local date");
    return static_cast<int>(*phase);
  });
  m.def("seasons", [](const py::handle& year) {
    if (PyBool_Check(year.ptr())) throw py::type_error("year must be an int, not bool");
    py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(year.ptr()));
    if (!index) {
      if (!PyErr_ExceptionMatches(PyExc_TypeError)) throw py::error_already_set();
      PyErr_Clear();
      throw py::type_error("year must be an int, not " +
                           py::str(py::type::handle_of(year).attr("__name__")).cast<std::string>());
    }
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (value == -1 && PyErr_Occurred() != nullptr) throw py::error_already_set();
    if (overflow != 0 || value < SOLVANE_FIRST_YEAR || value > SOLVANE_LAST_YEAR) {
      throw py::value_error("the year lies outside the years Solvane supports (" +
                            std::to_string(SOLVANE_FIRST_YEAR) + "-" +
                            std::to_string(SOLVANE_LAST_YEAR) + ")");
    }
    const auto s = solvane::seasons(std::chrono::year(static_cast<int>(value)));
    if (!s) throw py::value_error("the year lies outside the years Solvane supports");
    return std::make_tuple(micros(s->marchEquinox), micros(s->juneSolstice),
                           micros(s->septemberEquinox), micros(s->decemberSolstice));
  });
}

}  // namespace

namespace {

using AzimuthSearch = std::optional<Instant> (*)(solvane::CLLocationCoordinate2D, Instant,
                                                 double) noexcept;

OptionalMicros azimuthCrossing(AzimuthSearch search, Argument latitude, Argument longitude,
                               Micros from, double azimuth) {
  const auto at = place(latitude, longitude);
  const auto when = instant(from);
  checkSupported(when);
  if (!std::isfinite(azimuth)) throw py::value_error("azimuth must be finite");
  const auto found = search(at, when, azimuth);
  if (!found) return std::nullopt;
  return micros(*found);
}

void defineObserver(py::module_& m) {
  m.def("sun_position_seen", [](Argument latitude, Argument longitude, Micros when,
                                const py::handle& observer, bool apparent) {
    return sunPositionOf(latitude, longitude, when, observerSky(observer, apparent));
  });
  m.def("moon_position_seen", [](Argument latitude, Argument longitude, Micros when,
                                 const py::handle& observer, bool apparent) {
    return moonPositionOf(latitude, longitude, when, observerSky(observer, apparent));
  });
  m.def("next_sun_crossing_seen", [](Argument latitude, Argument longitude, Micros after,
                                     const py::handle& observer, int direction) {
    return crossing(kNextSunCrossing, latitude, longitude, after, observerSky(observer), direction);
  });
  m.def("previous_sun_crossing_seen", [](Argument latitude, Argument longitude, Micros before,
                                         const py::handle& observer, int direction) {
    return crossing(kPreviousSunCrossing, latitude, longitude, before, observerSky(observer),
                    direction);
  });
  m.def("next_moon_crossing_seen", [](Argument latitude, Argument longitude, Micros after,
                                      const py::handle& observer, int direction) {
    return crossing(kNextMoonCrossing, latitude, longitude, after, observerSky(observer),
                    direction);
  });
  m.def("previous_moon_crossing_seen", [](Argument latitude, Argument longitude, Micros before,
                                          const py::handle& observer, int direction) {
    return crossing(kPreviousMoonCrossing, latitude, longitude, before, observerSky(observer),
                    direction);
  });
  m.def("sun_crossings_seen", [](Argument latitude, Argument longitude, const py::handle& day,
                                 const py::str& zone, const py::handle& observer) {
    return dayCrossings(latitude, longitude, day, zone, observerSky(observer));
  });
  m.def("sun_coordinates", [](Micros when) {
    const auto moment = instant(when);
    checkSupported(moment);
    const solvane::SunCoordinates c = solvane::sunCoordinates(moment);
    return std::make_tuple(c.rightAscension, c.declination, c.distance, c.equationOfTime);
  });
  m.def("next_sun_azimuth",
        [](Argument latitude, Argument longitude, Micros after, double azimuth) {
          return azimuthCrossing(&solvane::nextSunAzimuth, latitude, longitude, after, azimuth);
        });
  m.def("previous_sun_azimuth", [](Argument latitude, Argument longitude, Micros before,
                                   double azimuth) {
    return azimuthCrossing(&solvane::previousSunAzimuth, latitude, longitude, before, azimuth);
  });
  m.def("next_moon_azimuth",
        [](Argument latitude, Argument longitude, Micros after, double azimuth) {
          return azimuthCrossing(&solvane::nextMoonAzimuth, latitude, longitude, after, azimuth);
        });
  m.def("previous_moon_azimuth", [](Argument latitude, Argument longitude, Micros before,
                                    double azimuth) {
    return azimuthCrossing(&solvane::previousMoonAzimuth, latitude, longitude, before, azimuth);
  });
  m.def("sun_shadow_time",
        [](Argument latitude, Argument longitude, const py::handle& day, const py::str& zone,
           double ratio) -> OptionalMicros {
          const auto at = place(latitude, longitude);
          const auto ymd = solvane::python::dayArgument(day.ptr());
          const solvane::NSTimeZone& rules = zoneNamed(zone);
          solvane::python::checkSupportedDay(ymd);
          if (!std::isfinite(ratio) || !(ratio > 0.0)) {
            throw py::value_error("ratio must be a finite number above 0");
          }
          if (solvane::sunTimes(at, ymd, rules, 0.0).state == solvane::SunState::noAnswer) {
            throw py::value_error("the zone has no such local date");
          }
          const auto found = solvane::sunShadowTime(at, ymd, rules, ratio);
          if (!found) return std::nullopt;
          return micros(*found);
        });
  m.def("moon_bright_limb_angle", [](Micros when) {
    const auto moment = instant(when);
    checkSupported(moment);
    return solvane::moonBrightLimbAngle(moment);
  });
  m.def("moon_bright_limb_zenith_angle", [](Argument latitude, Argument longitude, Micros when) {
    const auto at = place(latitude, longitude);
    const auto moment = instant(when);
    checkSupported(moment);
    return solvane::moonBrightLimbZenithAngle(at, moment);
  });
  m.def("next_moon_transit",
        [](Argument latitude, Argument longitude, Micros after,
           bool lower) -> std::optional<std::tuple<Micros, double>> {
          const auto at = place(latitude, longitude);
          const auto when = instant(after);
          checkSupported(when);
          const auto found = solvane::nextMoonTransit(at, when, lower);
          if (!found) return std::nullopt;
          return std::make_tuple(micros(found->when), found->elevation);
        });
  m.def("next_moon_apsis",
        [](Micros after) -> std::optional<std::tuple<Micros, bool, double, double>> {
          const auto when = instant(after);
          checkSupported(when);
          const auto found = solvane::nextMoonApsis(when);
          if (!found) return std::nullopt;
          return std::make_tuple(micros(found->when), found->perigee, found->distanceKm,
                                 found->diameterDegrees);
        });
}

}  // namespace
