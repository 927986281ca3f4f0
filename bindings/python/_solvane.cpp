// The compiled part of the Python package `solvane`: the C++ API with plain
// Python values at its edge. Instants cross as integer microseconds since
// 1970-01-01 UTC (Python's datetime resolution), rounded toward the past;
// solvane/__init__.py makes datetimes, enums and records of them.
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
#include <vector>

#include "solvane/CLLocation+SunriseSunset.h"
#include "solvane/CLLocation.h"
#include "solvane/Moon.h"
#include "solvane/NSTimeZone.h"
#include "solvane/Places.h"
#include "solvane/Sun.h"
#include "solvane/TimeZoneLocation.h"
#include "solvane/solvane_c.h"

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

solvane::CLLocationCoordinate2D place(double latitude, double longitude) {
  if (!std::isfinite(latitude) || std::fabs(latitude) > 90.0) {
    throw py::value_error("latitude must be a finite number of degrees in [-90, 90]");
  }
  if (!std::isfinite(longitude)) throw py::value_error("longitude must be finite");
  return {latitude, longitude};
}

void checkElevation(double elevation) {
  if (!std::isfinite(elevation)) throw py::value_error("elevation must be finite");
}

void checkSupported(Instant when) {
  if (!solvane::isSupportedInstant(when)) {
    throw py::value_error("the instant lies outside the years Solvane supports");
  }
}

// The library's answer to `call()`, found with the GIL released: the zone and
// table queries may read files (a zone file, the tz tables), and other
// Python threads run meanwhile. The result is converted after the GIL is
// taken again.
template <class Call>
auto withoutGil(Call&& call) {
  py::gil_scoped_release release;
  return call();
}

std::shared_ptr<const solvane::NSTimeZone> zoneNamed(const std::string& name) {
  auto zone = withoutGil([&] { return solvane::NSTimeZone::timeZoneWithName(name); });
  if (zone == nullptr) throw py::value_error("unknown time zone: " + name);
  return zone;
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

using Times = std::tuple<OptionalMicros, OptionalMicros, int>;

Times times(const solvane::SunTimes& times) noexcept {
  return {micros(times.rising), micros(times.setting), code(times.state)};
}

using Crossing = std::optional<std::tuple<Micros, int>>;
using CrossingSearch =
    std::optional<solvane::SunCrossing> (*)(solvane::CLLocationCoordinate2D, Instant, double,
                                            std::optional<solvane::SunDirection>) noexcept;

Crossing crossing(CrossingSearch search, double latitude, double longitude, Micros from,
                  double elevation, int directionCode) {
  const auto at = place(latitude, longitude);
  const auto when = instant(from);
  checkElevation(elevation);
  const auto wanted = direction(directionCode);
  checkSupported(when);
  std::optional<solvane::SunCrossing> found;
  {
    py::gil_scoped_release release;
    found = search(at, when, elevation, wanted);
  }
  if (!found) return std::nullopt;
  return std::make_tuple(micros(found->when), code(found->direction));
}

std::chrono::year_month_day date(int year, int month, int day) {
  // chrono's year holds -32767..32767; Python's dates 1..9999.
  const std::chrono::year_month_day ymd{std::chrono::year(year),
                                        std::chrono::month(static_cast<unsigned>(month)),
                                        std::chrono::day(static_cast<unsigned>(day))};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || !ymd.ok()) {
    throw py::value_error("no such date");
  }
  return ymd;
}

// A day's noon UTC lies within a day of the local day everywhere: the
// local dates answered are those whose noon UTC is a supported instant.
void checkSupportedDay(std::chrono::year_month_day day) {
  // In seconds: Python's years reach past system_clock's nanoseconds.
  const std::chrono::sys_seconds noon = std::chrono::sys_days(day) + std::chrono::hours(12);
  if (noon < std::chrono::floor<std::chrono::seconds>(solvane::kFirstSupportedInstant) ||
      noon >= std::chrono::floor<std::chrono::seconds>(solvane::kEndSupportedInstant)) {
    throw py::value_error("the day lies outside the years Solvane supports");
  }
}

using AlmanacEvent = std::optional<Instant> (*)(const solvane::CLLocation&) noexcept;

OptionalMicros almanac(AlmanacEvent event, double latitude, double longitude, Micros when) {
  const solvane::CLLocation location({latitude, longitude}, instant(when));
  py::gil_scoped_release release;
  return micros(event(location));
}

// The moon and the seasons.
void defineMoon(py::module_& m);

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
  m.def("system_zone_name",
        [] { return withoutGil([] { return solvane::NSTimeZone::systemTimeZone()->name(); }); });
  m.def("default_time_zone_name",
        [] { return withoutGil([] { return solvane::NSTimeZone::defaultTimeZone()->name(); }); });
  m.def("default_time_zone_offset", [](Micros when) {
    const auto at = instant(when);
    return withoutGil(
        [&] { return solvane::NSTimeZone::defaultTimeZone()->secondsFromGMTForDate(at); });
  });
  m.def("set_default_time_zone", [](const std::optional<std::string>& name) {
    solvane::NSTimeZone::setDefaultTimeZone(name ? zoneNamed(*name) : nullptr);
  });
  m.def("is_zone_name", [](const std::string& name) {
    return withoutGil([&] { return solvane::NSTimeZone::timeZoneWithName(name) != nullptr; });
  });
  m.def("canonical_time_zone_name", [](const std::string& name) {
    return withoutGil([&] { return solvane::canonicalTimeZoneName(name); });
  });
  m.def("country_name", [](const std::string& code) {
    return withoutGil([&] { return solvane::countryName(code); });
  });
  m.def("time_zones_for_country", [](const std::string& code) {
    return withoutGil([&] { return solvane::timeZonesForCountry(code); });
  });
  m.def("zone_location", [](const std::string& name) {
    using Record = std::tuple<std::string, std::string, std::vector<std::string>, double, double,
                              std::string, std::string>;
    const auto location = withoutGil([&] { return solvane::zoneLocation(name); });
    if (!location) return std::optional<Record>();
    return std::optional<Record>(std::in_place, location->zoneName, location->countryCode,
                                 location->countryCodes, location->coordinate.latitude,
                                 location->coordinate.longitude, location->comment,
                                 location->iso6709);
  });

  // Where a zone's people are, and places by name.
  m.def("zone_people", [](const std::string& name) {
    using Record = std::tuple<double, double, std::uint64_t, double, double, double, double>;
    const auto people = withoutGil([&] { return solvane::zonePeople(name); });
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
    const auto places = withoutGil([&] { return solvane::findPlaces(text, limit); });
    std::vector<PlaceRecord> records;
    records.reserve(places.size());
    for (const solvane::Place& place : places) records.push_back(placeRecord(place));
    return records;
  });
  m.def("nearest_place", [placeRecord](double latitude, double longitude) {
    const auto at = place(latitude, longitude);
    const auto found = withoutGil([&] { return solvane::nearestPlace(at); });
    return found ? std::optional<PlaceRecord>(placeRecord(*found)) : std::nullopt;
  });

  // The sun.
  m.def("sun_position", [](double latitude, double longitude, Micros when) {
    const auto at = place(latitude, longitude);
    const auto moment = instant(when);
    checkSupported(moment);
    const solvane::SunPosition position = solvane::sunPosition(at, moment);
    return std::make_tuple(position.elevation, position.azimuth);
  });
  // Positions in bulk: a list from microseconds, each one checked as
  // sun_position checks it; an array from an int64 array of microseconds
  // (NumPy's datetime64[us]), with NaN rows where sunPositions has them.
  m.def("sun_positions", [](double latitude, double longitude, const std::vector<Micros>& whens) {
    const auto at = place(latitude, longitude);
    std::vector<Instant> when;
    when.reserve(whens.size());
    for (const Micros micros : whens) when.push_back(instant(micros));
    std::vector<solvane::SunPosition> out(when.size());
    withoutGil([&] {
      solvane::sunPositions(at, when, out);
      return 0;
    });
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
        [](double latitude, double longitude,
           const py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>& whens) {
          const auto at = place(latitude, longitude);
          if (whens.ndim() != 1)
            throw py::value_error("the instants must be a 1-dimensional array");
          const auto n = static_cast<std::size_t>(whens.shape(0));
          std::vector<Instant> when(n);
          const std::int64_t* micros = whens.data();
          for (std::size_t i = 0; i < n; ++i) {
            // NaT (the least int64) and other instants beyond the clock's
            // range: its earliest, which is no supported instant.
            when[i] = micros[i] > kMaxAbsMicros || micros[i] < -kMaxAbsMicros ? Instant::min()
                                                                              : instant(micros[i]);
          }
          py::array_t<double> result({static_cast<py::ssize_t>(n), py::ssize_t{2}});
          auto* out = reinterpret_cast<solvane::SunPosition*>(result.mutable_data());
          static_assert(sizeof(solvane::SunPosition) == 2 * sizeof(double));
          withoutGil([&] {
            solvane::sunPositions(at, when, std::span(out, n));
            return 0;
          });
          return result;
        });
  m.def("sun_phase", [](double latitude, double longitude, Micros when) {
    const auto at = place(latitude, longitude);
    const auto moment = instant(when);
    checkSupported(moment);
    return code(solvane::sunPhase(at, moment));
  });
  m.def("next_sun_crossing", [](double latitude, double longitude, Micros after, double elevation,
                                int direction) {
    return crossing(&solvane::nextSunCrossing, latitude, longitude, after, elevation, direction);
  });
  m.def("previous_sun_crossing",
        [](double latitude, double longitude, Micros before, double elevation, int direction) {
          return crossing(&solvane::previousSunCrossing, latitude, longitude, before, elevation,
                          direction);
        });
  m.def("sun_times", [](double latitude, double longitude, int year, int month, int day,
                        const std::string& zone, double elevation) {
    const auto at = place(latitude, longitude);
    const auto ymd = date(year, month, day);
    const auto rules = zoneNamed(zone);
    checkElevation(elevation);
    checkSupportedDay(ymd);
    solvane::SunTimes sun;
    {
      py::gil_scoped_release release;
      sun = solvane::sunTimes(at, ymd, *rules, elevation);
    }
    if (sun.state == solvane::SunState::noAnswer) {
      throw py::value_error("the zone has no such local date");
    }
    return times(sun);
  });
  m.def("sun_day", [](double latitude, double longitude, int year, int month, int day,
                      const std::string& zone) {
    const auto at = place(latitude, longitude);
    const auto ymd = date(year, month, day);
    const auto rules = zoneNamed(zone);
    checkSupportedDay(ymd);
    solvane::SunDay sun;
    {
      py::gil_scoped_release release;
      sun = solvane::sunDay(at, ymd, *rules);
    }
    if (sun.sunrise.state == solvane::SunState::noAnswer) {
      throw py::value_error("the zone has no such local date");
    }
    const py::object noonElevation =
        std::isnan(sun.noonElevation) ? py::object(py::none()) : py::float_(sun.noonElevation);
    return py::make_tuple(micros(sun.start), micros(sun.end), times(sun.sunrise),
                          times(sun.civilTwilight), times(sun.nauticalTwilight),
                          times(sun.astronomicalTwilight), times(sun.goldenHour),
                          times(sun.blueHour), micros(sun.solarNoon), micros(sun.solarMidnight),
                          noonElevation, static_cast<std::int64_t>(sun.daylight.count()));
  });

  // Every crossing of a local day: (microseconds, direction code) in time order.
  m.def("sun_crossings", [](double latitude, double longitude, int year, int month, int day,
                            const std::string& zone, double elevation) {
    const auto at = place(latitude, longitude);
    const auto ymd = date(year, month, day);
    const auto rules = zoneNamed(zone);
    checkElevation(elevation);
    checkSupportedDay(ymd);
    solvane::SunCrossing found[solvane::kMaxSunCrossingsInADay];
    std::size_t count;
    solvane::SunTimes sun;
    {
      py::gil_scoped_release release;
      count = solvane::sunCrossings(at, ymd, *rules, elevation, found);
      if (count == 0) sun = solvane::sunTimes(at, ymd, *rules, elevation);
    }
    if (count == 0 && sun.state == solvane::SunState::noAnswer) {
      throw py::value_error("the zone has no such local date");
    }
    std::vector<std::tuple<Micros, int>> crossings;
    for (std::size_t i = 0; i < count; ++i) {
      crossings.emplace_back(micros(found[i].when), code(found[i].direction));
    }
    return crossings;
  });

  // The almanac functions, on the calendar day of `when` in the default zone.
  m.def("date_for_sun_event",
        [](double latitude, double longitude, Micros when, std::int32_t sunEvent, double zenith) {
          const solvane::CLLocation location({latitude, longitude}, instant(when));
          py::gil_scoped_release release;
          return micros(solvane::dateForSunEvent(location, sunEvent, zenith));
        });
  m.def("sunrise_date", [](double latitude, double longitude, Micros when) {
    return almanac(&solvane::sunriseDate, latitude, longitude, when);
  });
  m.def("sunset_date", [](double latitude, double longitude, Micros when) {
    return almanac(&solvane::sunsetDate, latitude, longitude, when);
  });
  m.def("dawn_date", [](double latitude, double longitude, Micros when) {
    return almanac(&solvane::dawnDate, latitude, longitude, when);
  });
  m.def("dusk_date", [](double latitude, double longitude, Micros when) {
    return almanac(&solvane::duskDate, latitude, longitude, when);
  });

  defineMoon(m);
}

namespace {

using MoonCrossingSearch = std::optional<solvane::MoonCrossing> (*)(
    solvane::CLLocationCoordinate2D, Instant, std::optional<solvane::Direction>) noexcept;

Crossing moonCrossing(MoonCrossingSearch search, double latitude, double longitude, Micros from,
                      int directionCode) {
  const auto at = place(latitude, longitude);
  const auto when = instant(from);
  const auto wanted = direction(directionCode);
  checkSupported(when);
  std::optional<solvane::MoonCrossing> found;
  {
    py::gil_scoped_release release;
    found = search(at, when, wanted);
  }
  if (!found) return std::nullopt;
  return std::make_tuple(micros(found->when), code(found->direction));
}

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
  m.def("moon_position", [](double latitude, double longitude, Micros when) {
    const auto at = place(latitude, longitude);
    const auto moment = instant(when);
    checkSupported(moment);
    const solvane::MoonPosition p = solvane::moonPosition(at, moment);
    return std::make_tuple(p.elevation, p.azimuth, p.distance, p.parallacticAngle);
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
  m.def("next_moon_crossing", [](double latitude, double longitude, Micros after, int direction) {
    return moonCrossing(&solvane::nextMoonCrossing, latitude, longitude, after, direction);
  });
  m.def("previous_moon_crossing", [](double latitude, double longitude, Micros before,
                                     int direction) {
    return moonCrossing(&solvane::previousMoonCrossing, latitude, longitude, before, direction);
  });
  m.def("moon_times", [](double latitude, double longitude, int year, int month, int day,
                         const std::string& zone) {
    const auto at = place(latitude, longitude);
    const auto ymd = date(year, month, day);
    const auto rules = zoneNamed(zone);
    checkSupportedDay(ymd);
    solvane::MoonTimes t;
    {
      py::gil_scoped_release release;
      t = solvane::moonTimes(at, ymd, *rules);
    }
    if (t.state == solvane::HorizonState::noAnswer) {
      throw py::value_error(
          "no answer for the day: the zone skipped it, or its hours reach outside the years "
          "Solvane supports");
    }
    return Times{micros(t.rising), micros(t.setting), code(t.state)};
  });
  m.def("seasons", [](int year) {
    if (year < 1800 || year > 2200) {
      throw py::value_error("the year lies outside the years Solvane supports (1800-2200)");
    }
    const auto s = solvane::seasons(std::chrono::year(year));
    if (!s) throw py::value_error("the year lies outside the years Solvane supports");
    return std::make_tuple(micros(s->marchEquinox), micros(s->juneSolstice),
                           micros(s->septemberEquinox), micros(s->decemberSolstice));
  });
}

}  // namespace
