// The WebAssembly module's functions for index.js: the C++ API one for one,
// numbers in and out through two buffers of this module, since a call from
// JavaScript passes only numbers. An instant is two doubles, whole seconds
// since 1970 (floored) and the nanoseconds past them, both exact; an absent
// one has NaN seconds. Each function returns a Status.
//
// The buffers belong to the one thread a WebAssembly instance runs on, and
// each call overwrites them: index.js reads them before its next call.
#include <emscripten/emscripten.h>

#include <solvane/Solvane.h>
#include <solvane/solvane_c.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>

namespace {

using namespace std::chrono;
using solvane::Instant;

// Each function answers a solvane_status (solvane_c.h), as index.js reads
// it: SOLVANE_NOT_FOUND is null, the others but SOLVANE_OK a RangeError.
using Status = solvane_status;
constexpr Status kOk = SOLVANE_OK;
constexpr Status kInvalidArgument =
    SOLVANE_INVALID_ARGUMENT;                          // not finite, |latitude| > 90, no such date
constexpr Status kOutOfRange = SOLVANE_OUT_OF_RANGE;   // outside the supported years
constexpr Status kUnknownZone = SOLVANE_UNKNOWN_ZONE;  // no zone of that name
constexpr Status kNone = SOLVANE_NOT_FOUND;            // no such answer

// Numbers out: the largest answer, sunDay, takes 40 of them.
std::array<double, 64> out{};
// Text in (a zone name, a country code), NUL-terminated by index.js.
std::array<char, 256> in{};
// Text out: NUL-separated fields.
std::array<char, 1024> text{};
// The observer in, written by index.js before a call that takes one: height,
// temperature, pressure (NaN for none), true semidiameter (0 or 1), the
// skyline's count, then its azimuth and elevation pairs.
constexpr std::size_t kMaxSkyline = 720;
std::array<double, 5 + 2 * kMaxSkyline> observerIn{};
std::array<solvane::HorizonPoint, kMaxSkyline> skyline{};

// The observer index.js wrote; nullopt for one out of range (the library
// answers it as bad input).
std::optional<solvane::Observer> observerOf() {
  solvane::Observer observer;
  observer.height = observerIn[0];
  if (!std::isnan(observerIn[1])) observer.temperature = observerIn[1];
  if (!std::isnan(observerIn[2])) observer.pressure = observerIn[2];
  observer.trueSemidiameter = observerIn[3] != 0;
  const double count = observerIn[4];
  if (!(count >= 0 && count <= static_cast<double>(kMaxSkyline))) return std::nullopt;
  const auto n = static_cast<std::size_t>(count);
  for (std::size_t i = 0; i < n; ++i) skyline[i] = {observerIn[5 + 2 * i], observerIn[6 + 2 * i]};
  observer.horizon = std::span<const solvane::HorizonPoint>(skyline.data(), n);
  if (std::isnan(solvane::sunPosition({0, 0}, solvane::kFirstSupportedInstant, observer, false)
                     .elevation)) {
    return std::nullopt;
  }
  return observer;
}

void putInstant(std::size_t at, const std::optional<Instant>& when) {
  if (!when) {
    out[at] = std::nan("");
    out[at + 1] = 0;
    return;
  }
  const auto whole = floor<seconds>(*when);
  out[at] = static_cast<double>(whole.time_since_epoch().count());
  out[at + 1] = static_cast<double>((*when - whole).count());
}

// The instant `whole` seconds and `nanos` nanoseconds after 1970, or nullopt
// when it is no supported instant.
std::optional<Instant> instantOf(double whole, double nanos) {
  if (!std::isfinite(whole) || !std::isfinite(nanos)) return std::nullopt;
  const Instant first = solvane::kFirstSupportedInstant;
  const double firstSecond = static_cast<double>(floor<seconds>(first).time_since_epoch().count());
  const double endSecond =
      static_cast<double>(floor<seconds>(solvane::kEndSupportedInstant).time_since_epoch().count());
  if (whole < firstSecond || whole >= endSecond || nanos < 0 || nanos >= 1e9) return std::nullopt;
  return Instant(seconds(static_cast<std::int64_t>(whole))) +
         nanoseconds(static_cast<std::int64_t>(nanos));
}

// The instant of a JavaScript time value, `ms` milliseconds since 1970
// (an integer: Date.getTime()), or nullopt outside the supported instants.
std::optional<Instant> instantOfMilliseconds(double ms) {
  const double whole = std::floor(ms / 1000);
  return instantOf(whole, (ms - whole * 1000) * 1e6);
}

bool isPlace(double latitude, double longitude) {
  return solvane::isSupportedPlace({latitude, longitude});
}

std::optional<year_month_day> dayOf(int y, int m, int d) {
  const year_month_day day{year(y), month(static_cast<unsigned>(m)),
                           std::chrono::day(static_cast<unsigned>(d))};
  if (m < 1 || m > 12 || d < 1 || d > 31 || !day.ok()) return std::nullopt;
  return day;
}

std::string_view input() { return std::string_view(in.data(), ::strnlen(in.data(), in.size())); }

// The fields into `text`, each followed by NUL; false when they do not fit.
bool putText(std::initializer_list<std::string_view> fields) {
  std::size_t at = 0;
  for (const std::string_view field : fields) {
    if (at + field.size() + 1 > text.size()) return false;
    std::memcpy(text.data() + at, field.data(), field.size());
    at += field.size();
    text[at++] = '\0';
  }
  return true;
}

void putTimes(std::size_t at, const solvane::SunTimes& times) {
  out[at] = static_cast<double>(times.state);
  putInstant(at + 1, times.rising);
  putInstant(at + 3, times.setting);
}

// The zone in `in` and the day, checked: kOk and `zone` set, or why not.
Status dayAndZone(double latitude, double longitude, int y, int m, int d,
                  std::shared_ptr<const solvane::NSTimeZone>& zone, year_month_day& day) {
  if (!isPlace(latitude, longitude)) return kInvalidArgument;
  const auto parsed = dayOf(y, m, d);
  if (!parsed) return kInvalidArgument;
  if (!solvane::isSupportedDay(*parsed)) return kOutOfRange;
  zone = solvane::NSTimeZone::timeZoneWithName(input());
  if (!zone) return kUnknownZone;
  day = *parsed;
  return kOk;
}

std::optional<solvane::Direction> directionOf(int direction) {
  if (direction == 0) return solvane::Direction::rising;
  if (direction == 1) return solvane::Direction::setting;
  return std::nullopt;
}

// Whether `name` names a zone, with or without a place.
bool isZoneName(std::string_view name) {
  return solvane::NSTimeZone::timeZoneWithName(name) != nullptr;
}

}  // namespace

namespace solvane::sun::table {
// The sun's table decoded from the form the module carries it in
// (sun_table_rows.cpp, written by js/sun_table_form.py); at once after the
// first call. Each function below that may read the table calls it first,
// so that load() does not wait for it and the zone calls never do.
void decodeSunTable() noexcept;
}  // namespace solvane::sun::table

namespace {
using solvane::sun::table::decodeSunTable;

// What a call asks the library for besides the place, the time and the
// direction, as a tuple of the arguments its overloads take there: nothing,
// an elevation, or the observer index.js wrote (for a position, with whether
// it is apparent); nullopt for bad input. A plain call and its _seen variant
// differ in this alone, and share onDay or onInstant and their answer.
auto noSky() {
  return [] { return std::optional(std::tuple<>()); };
}
auto elevationSky(double elevation) {
  return [elevation] {
    return std::isfinite(elevation) ? std::optional(std::tuple<double>(elevation)) : std::nullopt;
  };
}
auto observerSky() {
  return [] {
    const auto observer = observerOf();
    return observer ? std::optional(std::tuple<solvane::Observer>(*observer)) : std::nullopt;
  };
}
auto observerSky(bool apparent) {
  return [apparent] {
    const auto observer = observerOf();
    return observer ? std::optional(std::tuple<solvane::Observer, bool>(*observer, apparent))
                    : std::nullopt;
  };
}

// `answer(place, day, zone, sky...)` for a local day: the day and the zone
// in `in` checked, then the sky.
template <class SkyOf, class Answer>
Status onDay(double latitude, double longitude, int y, int m, int d, SkyOf skyOf, Answer answer) {
  decodeSunTable();
  std::shared_ptr<const solvane::NSTimeZone> zone;
  year_month_day day{};
  if (const Status status = dayAndZone(latitude, longitude, y, m, d, zone, day); status != kOk) {
    return status;
  }
  const auto sky = skyOf();
  if (!sky) return kInvalidArgument;
  return std::apply(
      [&](const auto&... args) {
        return answer(solvane::CLLocationCoordinate2D{latitude, longitude}, day, *zone, args...);
      },
      *sky);
}

// `answer(place, when, sky...)` at an instant: the place checked, then the
// sky, then the instant (nullopt when it is no supported one).
template <class SkyOf, class Answer>
Status onInstant(double latitude, double longitude, std::optional<Instant> when, SkyOf skyOf,
                 Answer answer) {
  decodeSunTable();
  if (!isPlace(latitude, longitude)) return kInvalidArgument;
  const auto sky = skyOf();
  if (!sky) return kInvalidArgument;
  if (!when) return kOutOfRange;
  return std::apply(
      [&](const auto&... args) {
        return answer(solvane::CLLocationCoordinate2D{latitude, longitude}, *when, args...);
      },
      *sky);
}

// The answers, each for every sky. out: as each call says.
constexpr auto kSunTimes = [](auto place, year_month_day day, const auto& zone,
                              const auto&... sky) {
  putTimes(0, solvane::sunTimes(place, day, zone, sky...));
  return kOk;
};
constexpr auto kSunCrossings = [](auto place, year_month_day day, const auto& zone,
                                  const auto&... sky) {
  std::array<solvane::SunCrossing, solvane::kMaxSunCrossingsInADay> crossings{};
  const std::size_t count = solvane::sunCrossings(place, day, zone, sky..., crossings);
  out[0] = static_cast<double>(count);
  for (std::size_t i = 0; i < count && i < crossings.size(); ++i) {
    putInstant(1 + 3 * i, crossings[i].when);
    out[3 + 3 * i] = static_cast<double>(crossings[i].direction);
  }
  return kOk;
};
constexpr auto kSunDay = [](auto place, year_month_day day, const auto& zone, const auto&... sky) {
  const solvane::SunDay sun = solvane::sunDay(place, day, zone, sky...);
  putInstant(0, sun.start);
  putInstant(2, sun.end);
  std::size_t at = 4;
  for (const solvane::SunTimes* times :
       {&sun.sunrise, &sun.civilTwilight, &sun.nauticalTwilight, &sun.astronomicalTwilight,
        &sun.goldenHour, &sun.blueHour}) {
    putTimes(at, *times);
    at += 5;
  }
  putInstant(34, sun.solarNoon);
  putInstant(36, sun.solarMidnight);
  out[38] = sun.noonElevation;
  out[39] = static_cast<double>(sun.daylight.count());
  return kOk;
};
constexpr auto kMoonTimes = [](auto place, year_month_day day, const auto& zone,
                               const auto&... sky) {
  const solvane::MoonTimes moon = solvane::moonTimes(place, day, zone, sky...);
  out[0] = static_cast<double>(moon.state);
  putInstant(1, moon.rising);
  putInstant(3, moon.setting);
  return kOk;
};
constexpr auto kSunPosition = [](auto place, Instant when, const auto&... sky) {
  const solvane::SunPosition position = solvane::sunPosition(place, when, sky...);
  out[0] = position.elevation;
  out[1] = position.azimuth;
  return kOk;
};
constexpr auto kMoonPosition = [](auto place, Instant when, const auto&... sky) {
  const solvane::MoonPosition moon = solvane::moonPosition(place, when, sky...);
  out[0] = moon.elevation;
  out[1] = moon.azimuth;
  out[2] = moon.distance;
  out[3] = moon.parallacticAngle;
  return kOk;
};

// out: instant, direction.
template <class Crossing>
Status putCrossing(const std::optional<Crossing>& crossing) {
  if (!crossing) return kNone;
  putInstant(0, crossing->when);
  out[2] = static_cast<double>(crossing->direction);
  return kOk;
}

// The sun's or the moon's next crossing, or with `previous` 1 its previous
// one, in `direction` (-1 either).
auto sunCrossing(int direction, int previous) {
  return [direction, previous](auto place, Instant when, const auto&... sky) {
    const auto wanted = directionOf(direction);
    return putCrossing(previous ? solvane::previousSunCrossing(place, when, sky..., wanted)
                                : solvane::nextSunCrossing(place, when, sky..., wanted));
  };
}
auto moonCrossing(int direction, int previous) {
  return [direction, previous](auto place, Instant when, const auto&... sky) {
    const auto wanted = directionOf(direction);
    return putCrossing(previous ? solvane::previousMoonCrossing(place, when, sky..., wanted)
                                : solvane::nextMoonCrossing(place, when, sky..., wanted));
  };
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE double* solvane_js_out() { return out.data(); }
EMSCRIPTEN_KEEPALIVE char* solvane_js_in() { return in.data(); }
EMSCRIPTEN_KEEPALIVE char* solvane_js_text() { return text.data(); }
EMSCRIPTEN_KEEPALIVE double* solvane_js_observer() { return observerIn.data(); }

EMSCRIPTEN_KEEPALIVE const char* solvane_js_version() { return solvane_version(); }

// text: zoneName, countryCode, countryName, countryCodes (comma-separated),
// comment; out: latitude, longitude.
EMSCRIPTEN_KEEPALIVE int solvane_js_zone_location() {
  const std::optional<solvane::ZoneLocation> location = solvane::zoneLocation(input());
  if (!location) return isZoneName(input()) ? kNone : kUnknownZone;
  std::string codes;
  for (const std::string& code : location->countryCodes) {
    if (!codes.empty()) codes += ',';
    codes += code;
  }
  const std::optional<std::string> name = solvane::countryName(location->countryCode);
  if (!putText({location->zoneName, location->countryCode, name ? *name : std::string(), codes,
                location->comment})) {
    return kNone;
  }
  out[0] = location->coordinate.latitude;
  out[1] = location->coordinate.longitude;
  return kOk;
}

// out: latitude, longitude, population, radiusKmP90, sunErrorMinutesP50,
// sunErrorMinutesP90, zoneTabSunErrorMinutesP90.
EMSCRIPTEN_KEEPALIVE int solvane_js_zone_people() {
  const std::optional<solvane::ZonePeople> people = solvane::zonePeople(input());
  if (!people) return kNone;
  out[0] = people->point.latitude;
  out[1] = people->point.longitude;
  out[2] = static_cast<double>(people->population);
  out[3] = people->radiusKmP90;
  out[4] = people->sunErrorMinutesP50;
  out[5] = people->sunErrorMinutesP90;
  out[6] = people->zoneTabSunErrorMinutesP90;
  return kOk;
}

// The input read as coordinateFromString reads it. out: latitude,
// longitude, roundingDegrees.
EMSCRIPTEN_KEEPALIVE int solvane_js_coordinate_from_string() {
  const std::optional<solvane::CoordinateReading> reading = solvane::coordinateFromString(input());
  if (!reading) return kInvalidArgument;
  out[0] = reading->coordinate.latitude;
  out[1] = reading->coordinate.longitude;
  out[2] = reading->roundingDegrees;
  return kOk;
}

EMSCRIPTEN_KEEPALIVE int solvane_js_canonical_name() {
  const std::optional<std::string> name = solvane::canonicalTimeZoneName(input());
  if (!name) return isZoneName(input()) ? kNone : kUnknownZone;
  return putText({*name}) ? kOk : kNone;
}

EMSCRIPTEN_KEEPALIVE int solvane_js_zone_country_code() {
  const std::optional<std::string> code = solvane::zoneCountryCode(input());
  if (!code) return isZoneName(input()) ? kNone : kUnknownZone;
  return putText({*code}) ? kOk : kNone;
}

EMSCRIPTEN_KEEPALIVE int solvane_js_country_name() {
  const std::optional<std::string> name = solvane::countryName(input());
  if (!name) return kNone;
  return putText({*name}) ? kOk : kNone;
}

// The sun's position, the hot path: the place checked by index.js, the
// instant by instantOf. out: elevation, azimuth. `ms` the instant in
// milliseconds when `nanos` is NaN (a Date), else `ms` its whole seconds
// and `nanos` the nanoseconds past them (an Instant).
EMSCRIPTEN_KEEPALIVE int solvane_js_sun_position(double latitude, double longitude, double ms,
                                                 double nanos) {
  return onInstant(latitude, longitude,
                   std::isnan(nanos) ? instantOfMilliseconds(ms) : instantOf(ms, nanos), noSky(),
                   kSunPosition);
}

// out: the phase, as sunPosition takes its instant.
EMSCRIPTEN_KEEPALIVE int solvane_js_sun_phase(double latitude, double longitude, double ms,
                                              double nanos) {
  if (!isPlace(latitude, longitude)) return kInvalidArgument;
  decodeSunTable();
  const std::optional<Instant> when =
      std::isnan(nanos) ? instantOfMilliseconds(ms) : instantOf(ms, nanos);
  if (!when) return kOutOfRange;
  out[0] = static_cast<double>(solvane::sunPhase({latitude, longitude}, *when));
  return kOk;
}

// out: state, rising, setting.
EMSCRIPTEN_KEEPALIVE int solvane_js_sun_times(double latitude, double longitude, int y, int m,
                                              int d, double elevation) {
  return onDay(latitude, longitude, y, m, d, elevationSky(elevation), kSunTimes);
}

// out: count, then each crossing's instant and direction.
EMSCRIPTEN_KEEPALIVE int solvane_js_sun_crossings(double latitude, double longitude, int y, int m,
                                                  int d, double elevation) {
  return onDay(latitude, longitude, y, m, d, elevationSky(elevation), kSunCrossings);
}

// out: start, end, then sunrise, civil, nautical, astronomical twilight,
// golden and blue hour (state, rising, setting each), solar noon, solar
// midnight, noon elevation, daylight seconds.
EMSCRIPTEN_KEEPALIVE int solvane_js_sun_day(double latitude, double longitude, int y, int m,
                                            int d) {
  return onDay(latitude, longitude, y, m, d, noSky(), kSunDay);
}

// out: instant, direction. `direction` -1 for either; `previous` 1 to search
// backward.
EMSCRIPTEN_KEEPALIVE int solvane_js_sun_crossing(double latitude, double longitude, double whole,
                                                 double nanos, double elevation, int direction,
                                                 int previous) {
  return onInstant(latitude, longitude, instantOf(whole, nanos), elevationSky(elevation),
                   sunCrossing(direction, previous));
}

// out: elevation, azimuth, distance, parallactic angle.
EMSCRIPTEN_KEEPALIVE int solvane_js_moon_position(double latitude, double longitude, double whole,
                                                  double nanos) {
  return onInstant(latitude, longitude, instantOf(whole, nanos), noSky(), kMoonPosition);
}

// out: fraction, phase angle, cycle, phase, waxing.
EMSCRIPTEN_KEEPALIVE int solvane_js_moon_illumination(double whole, double nanos) {
  decodeSunTable();
  const std::optional<Instant> when = instantOf(whole, nanos);
  if (!when) return kOutOfRange;
  const solvane::MoonIllumination light = solvane::moonIllumination(*when);
  out[0] = light.fraction;
  out[1] = light.phaseAngle;
  out[2] = light.cycle;
  out[3] = static_cast<double>(light.phase);
  out[4] = light.waxing ? 1 : 0;
  return kOk;
}

// out: instant, quarter. `quarter` -1 for any.
EMSCRIPTEN_KEEPALIVE int solvane_js_moon_quarter(double whole, double nanos, int quarter,
                                                 int previous) {
  decodeSunTable();
  const std::optional<Instant> when = instantOf(whole, nanos);
  if (!when) return kOutOfRange;
  if (quarter < -1 || quarter > 3) return kInvalidArgument;
  const std::optional<solvane::MoonQuarter> which =
      quarter < 0 ? std::nullopt : std::optional(static_cast<solvane::MoonQuarter>(quarter));
  const auto found = previous ? solvane::previousMoonQuarter(*when, which)
                              : solvane::nextMoonQuarter(*when, which);
  if (!found) return kNone;
  putInstant(0, found->when);
  out[2] = static_cast<double>(found->quarter);
  return kOk;
}

// out: instant, direction.
EMSCRIPTEN_KEEPALIVE int solvane_js_moon_crossing(double latitude, double longitude, double whole,
                                                  double nanos, int direction, int previous) {
  return onInstant(latitude, longitude, instantOf(whole, nanos), noSky(),
                   moonCrossing(direction, previous));
}

// out: state, rising, setting.
EMSCRIPTEN_KEEPALIVE int solvane_js_moon_times(double latitude, double longitude, int y, int m,
                                               int d) {
  return onDay(latitude, longitude, y, m, d, noSky(), kMoonTimes);
}

// out: the MoonPhase code of the local day.
EMSCRIPTEN_KEEPALIVE int solvane_js_moon_phase_of_day(int y, int m, int d) {
  decodeSunTable();
  std::shared_ptr<const solvane::NSTimeZone> zone;
  year_month_day day{};
  if (const Status status = dayAndZone(0, 0, y, m, d, zone, day); status != kOk) return status;
  const auto phase = solvane::moonPhaseOfDay(day, *zone);
  if (!phase) return kInvalidArgument;  // a date the zone skipped
  out[0] = static_cast<double>(*phase);
  return kOk;
}

// The default zone, in which the almanac's functions take their day: the
// zone named in `in`, or with `clear` none set (the system's, UTC here).
EMSCRIPTEN_KEEPALIVE int solvane_js_set_default_zone(int clear) {
  if (clear) {
    solvane::NSTimeZone::setDefaultTimeZone(nullptr);
    return kOk;
  }
  auto zone = solvane::NSTimeZone::timeZoneWithName(input());
  if (!zone) return kUnknownZone;
  solvane::NSTimeZone::setDefaultTimeZone(std::move(zone));
  return kOk;
}

// text: the default zone's name.
EMSCRIPTEN_KEEPALIVE int solvane_js_default_zone_name() {
  return putText({solvane::NSTimeZone::defaultTimeZone()->name()}) ? kOk : kNone;
}

// text: the zones of the country code in `in`, comma-separated.
EMSCRIPTEN_KEEPALIVE int solvane_js_zones_for_country() {
  std::string zones;
  for (const std::string& zone : solvane::timeZonesForCountry(input())) {
    if (!zones.empty()) zones += ',';
    zones += zone;
  }
  return putText({zones}) ? kOk : kNone;
}

// The almanac's sunEvent (0 rising, 1 setting, 2 sunrise, 3 sunset, 4 dawn,
// 5 dusk): the Almanac for Computers' event on the day of `when` in the
// default zone. out: the instant.
EMSCRIPTEN_KEEPALIVE int solvane_js_almanac(double latitude, double longitude, double whole,
                                            double nanos, int event, double zenith) {
  decodeSunTable();
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || !std::isfinite(zenith)) {
    return kInvalidArgument;
  }
  if (!std::isfinite(whole) || !std::isfinite(nanos)) return kInvalidArgument;
  const Instant when = Instant(seconds(static_cast<std::int64_t>(whole))) +
                       nanoseconds(static_cast<std::int64_t>(nanos));
  const solvane::CLLocation location({latitude, longitude}, when);
  std::optional<Instant> found;
  switch (event) {
    case 0:
      found = solvane::dateForSunEvent(location, 0, zenith);
      break;
    case 1:
      found = solvane::dateForSunEvent(location, 1, zenith);
      break;
    case 2:
      found = solvane::sunriseDate(location);
      break;
    case 3:
      found = solvane::sunsetDate(location);
      break;
    case 4:
      found = solvane::dawnDate(location);
      break;
    case 5:
      found = solvane::duskDate(location);
      break;
    default:
      return kInvalidArgument;
  }
  if (!found) return kNone;
  putInstant(0, found);
  return kOk;
}

// out: the March equinox, June solstice, September equinox, December solstice.
EMSCRIPTEN_KEEPALIVE int solvane_js_seasons(int y) {
  decodeSunTable();
  const std::optional<solvane::Seasons> seasons = solvane::seasons(year(y));
  if (!seasons) return kOutOfRange;
  putInstant(0, seasons->marchEquinox);
  putInstant(2, seasons->juneSolstice);
  putInstant(4, seasons->septemberEquinox);
  putInstant(6, seasons->decemberSolstice);
  return kOk;
}

// The observer and the sky it asks for: each call with an observer reads
// it from solvane_js_observer()'s buffer.

// out: elevation, azimuth.
EMSCRIPTEN_KEEPALIVE int solvane_js_sun_position_seen(double latitude, double longitude,
                                                      double whole, double nanos, int apparent) {
  return onInstant(latitude, longitude, instantOf(whole, nanos), observerSky(apparent != 0),
                   kSunPosition);
}

// out: state, rising, setting.
EMSCRIPTEN_KEEPALIVE int solvane_js_sun_times_seen(double latitude, double longitude, int y, int m,
                                                   int d) {
  return onDay(latitude, longitude, y, m, d, observerSky(), kSunTimes);
}

// out: count, then each crossing's instant and direction.
EMSCRIPTEN_KEEPALIVE int solvane_js_sun_crossings_seen(double latitude, double longitude, int y,
                                                       int m, int d) {
  return onDay(latitude, longitude, y, m, d, observerSky(), kSunCrossings);
}

// out: as solvane_js_sun_day.
EMSCRIPTEN_KEEPALIVE int solvane_js_sun_day_seen(double latitude, double longitude, int y, int m,
                                                 int d) {
  return onDay(latitude, longitude, y, m, d, observerSky(), kSunDay);
}

// out: instant, direction; `moon` 1 for the moon's.
EMSCRIPTEN_KEEPALIVE int solvane_js_crossing_seen(double latitude, double longitude, double whole,
                                                  double nanos, int direction, int previous,
                                                  int moon) {
  if (moon) {
    return onInstant(latitude, longitude, instantOf(whole, nanos), observerSky(),
                     moonCrossing(direction, previous));
  }
  return onInstant(latitude, longitude, instantOf(whole, nanos), observerSky(),
                   sunCrossing(direction, previous));
}

// out: elevation, azimuth, distance, parallactic angle.
EMSCRIPTEN_KEEPALIVE int solvane_js_moon_position_seen(double latitude, double longitude,
                                                       double whole, double nanos, int apparent) {
  return onInstant(latitude, longitude, instantOf(whole, nanos), observerSky(apparent != 0),
                   kMoonPosition);
}

// out: state, rising, setting.
EMSCRIPTEN_KEEPALIVE int solvane_js_moon_times_seen(double latitude, double longitude, int y, int m,
                                                    int d) {
  return onDay(latitude, longitude, y, m, d, observerSky(), kMoonTimes);
}

// out: right ascension, declination, distance, equation of time.
EMSCRIPTEN_KEEPALIVE int solvane_js_sun_coordinates(double whole, double nanos) {
  decodeSunTable();
  const std::optional<Instant> when = instantOf(whole, nanos);
  if (!when) return kOutOfRange;
  const solvane::SunCoordinates c = solvane::sunCoordinates(*when);
  out[0] = c.rightAscension;
  out[1] = c.declination;
  out[2] = c.distance;
  out[3] = c.equationOfTime;
  return kOk;
}

// out: instant; `moon` 1 for the moon's azimuth, `previous` 1 backward.
EMSCRIPTEN_KEEPALIVE int solvane_js_azimuth(double latitude, double longitude, double whole,
                                            double nanos, double azimuth, int moon, int previous) {
  decodeSunTable();
  if (!isPlace(latitude, longitude) || !std::isfinite(azimuth)) return kInvalidArgument;
  const std::optional<Instant> when = instantOf(whole, nanos);
  if (!when) return kOutOfRange;
  const solvane::CLLocationCoordinate2D place{latitude, longitude};
  const auto found = moon ? (previous ? solvane::previousMoonAzimuth(place, *when, azimuth)
                                      : solvane::nextMoonAzimuth(place, *when, azimuth))
                          : (previous ? solvane::previousSunAzimuth(place, *when, azimuth)
                                      : solvane::nextSunAzimuth(place, *when, azimuth));
  if (!found) return kNone;
  putInstant(0, found);
  return kOk;
}

// out: instant.
EMSCRIPTEN_KEEPALIVE int solvane_js_sun_shadow_time(double latitude, double longitude, int y, int m,
                                                    int d, double ratio) {
  decodeSunTable();
  std::shared_ptr<const solvane::NSTimeZone> zone;
  year_month_day day{};
  if (const Status status = dayAndZone(latitude, longitude, y, m, d, zone, day); status != kOk) {
    return status;
  }
  if (!std::isfinite(ratio) || !(ratio > 0)) return kInvalidArgument;
  const auto found = solvane::sunShadowTime({latitude, longitude}, day, *zone, ratio);
  if (!found) return kNone;
  putInstant(0, found);
  return kOk;
}

// out: bright limb angle, and from the zenith of the place.
EMSCRIPTEN_KEEPALIVE int solvane_js_bright_limb(double latitude, double longitude, double whole,
                                                double nanos) {
  decodeSunTable();
  if (!isPlace(latitude, longitude)) return kInvalidArgument;
  const std::optional<Instant> when = instantOf(whole, nanos);
  if (!when) return kOutOfRange;
  out[0] = solvane::moonBrightLimbAngle(*when);
  out[1] = solvane::moonBrightLimbZenithAngle({latitude, longitude}, *when);
  return kOk;
}

// out: instant, elevation.
EMSCRIPTEN_KEEPALIVE int solvane_js_moon_transit(double latitude, double longitude, double whole,
                                                 double nanos, int lower) {
  decodeSunTable();
  if (!isPlace(latitude, longitude)) return kInvalidArgument;
  const std::optional<Instant> when = instantOf(whole, nanos);
  if (!when) return kOutOfRange;
  const auto found = solvane::nextMoonTransit({latitude, longitude}, *when, lower != 0);
  if (!found) return kNone;
  putInstant(0, found->when);
  out[2] = found->elevation;
  return kOk;
}

// out: instant, perigee (1 or 0), distance km, diameter degrees.
EMSCRIPTEN_KEEPALIVE int solvane_js_moon_apsis(double whole, double nanos) {
  decodeSunTable();
  const std::optional<Instant> when = instantOf(whole, nanos);
  if (!when) return kOutOfRange;
  const auto found = solvane::nextMoonApsis(*when);
  if (!found) return kNone;
  putInstant(0, found->when);
  out[2] = found->perigee ? 1 : 0;
  out[3] = found->distanceKm;
  out[4] = found->diameterDegrees;
  return kOk;
}

}  // extern "C"
