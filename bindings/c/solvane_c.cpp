// The C interface: checks what C callers hand over, converts between C's plain
// values and the C++ types, and keeps every exception on this side.
#include "solvane/solvane_c.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "solvane/Moon.h"
#include "solvane/NSTimeZone.h"
#include "solvane/Places.h"
#include "solvane/Sun.h"
#include "solvane/TimeZoneLocation.h"

namespace {

using solvane::Instant;

// Double outputs of the C calls are set to this before the arguments are checked, so a caller that
// overlooks the status reads a NaN, which spreads through its arithmetic, and not a stale or
// plausible number. Integer fields cannot hold a NaN; they are cleared to 0, -1 or a named
// constant, and mean nothing until the status is SOLVANE_OK.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// system_clock counts nanoseconds in 64 bits, about 292 years either side of
// 1970; instants beyond these bounds cannot be represented and lie far outside
// the years the sun computations support anyway.
constexpr double kMaxAbsUnixSeconds = 9.0e9;

// The gate for coordinates coming from C: the entry points turn false into
// SOLVANE_INVALID_ARGUMENT before they search. Later steps lean on this, for a missing answer
// further on can then be put down to the date, the instant or the zone and not to the place.
bool isPlace(double latitude, double longitude) noexcept {
  return solvane::isSupportedPlace({latitude, longitude});
}

// Gives nullopt both for a value that is not finite and for one too large. The supported years fit
// well inside the bound: the start of 1800 is about -5.36e9 seconds and the end of 2200 about
// 7.29e9. The finite test is needed on its own, because a comparison with NaN is false and a NaN
// would pass the bound.
std::optional<Instant> instant(double unixSeconds) noexcept {
  if (!std::isfinite(unixSeconds) || std::fabs(unixSeconds) > kMaxAbsUnixSeconds) {
    return std::nullopt;
  }
  // The bound above keeps this conversion defined: 9.0e9 seconds are 9.0e18 nanoseconds, and a
  // signed 64-bit count ends near 9.22e18. Rounding takes the nearest tick, where a duration_cast
  // would drop the fraction towards zero.
  return Instant(std::chrono::round<Instant::duration>(std::chrono::duration<double>(unixSeconds)));
}

double unixSeconds(Instant when) noexcept {
  return std::chrono::duration<double>(when.time_since_epoch()).count();
}

// Rounds down and not towards zero, so that instants before 1970 fall in the right second: half a
// second before the epoch gives -1, where a duration_cast would give 0. It serves the integer
// fields of the day records; the crossing searches answer with unixSeconds and keep the fraction.
std::int64_t wholeUnixSeconds(Instant when) noexcept {
  return std::chrono::floor<std::chrono::seconds>(when).time_since_epoch().count();
}

// The instant `unixSeconds` when it is one the library answers for:
// SOLVANE_INVALID_ARGUMENT when it is not finite, SOLVANE_OUT_OF_RANGE when it
// lies outside the supported years.
solvane_status supportedInstant(double unixSeconds, Instant& when) noexcept {
  // Tested here although instant() tests it again: instant() answers nullopt for both kinds of
  // failure, and the two need different statuses.
  if (!std::isfinite(unixSeconds)) return SOLVANE_INVALID_ARGUMENT;
  const auto converted = instant(unixSeconds);
  if (!converted || !solvane::isSupportedInstant(*converted)) return SOLVANE_OUT_OF_RANGE;
  // Written on success alone. Callers declare `when` without a value and return on any other
  // status, so they do not go on with an unset instant.
  when = *converted;
  return SOLVANE_OK;
}

// The calendar date `year`-`month`-`day` as a day the library answers for:
// SOLVANE_INVALID_ARGUMENT for a date that does not exist,
// SOLVANE_OUT_OF_RANGE for one outside the supported years.
solvane_status supportedDate(int year, int month, int day,
                             std::chrono::year_month_day& date) noexcept {
  // Must come before the casts to unsigned below. A month of -1 would turn into a huge number, and
  // chrono keeps months and days in a byte, so that 257 could come out as a valid-looking 1.
  if (month < 1 || month > 12 || day < 1 || day > 31) return SOLVANE_INVALID_ARGUMENT;
  // chrono's year holds -32767..32767; far beyond the supported years.
  if (year < -30000 || year > 30000) return SOLVANE_OUT_OF_RANGE;
  date = std::chrono::year_month_day{std::chrono::year(year),
                                     std::chrono::month(static_cast<unsigned>(month)),
                                     std::chrono::day(static_cast<unsigned>(day))};
  // Catches dates whose parts are each in range but which are not in the calendar, such as 30
  // February or 29 February 2023. It stands before the test for supported years, so 30 February
  // 2500 is an invalid argument, while 30 February 40000 has already been answered as out of
  // range.
  if (!date.ok()) return SOLVANE_INVALID_ARGUMENT;
  return solvane::isSupportedDay(date) ? SOLVANE_OK : SOLVANE_OUT_OF_RANGE;
}

// The zone named `name`, or SOLVANE_UNKNOWN_ZONE when no zone has that name.
solvane_status namedZone(const char* name,
                         std::shared_ptr<const solvane::NSTimeZone>& zone) noexcept {
  // `name` must not be NULL, since the string_view reads it up to its NUL; callers check that
  // first. Besides finding a zone for a calculation, this serves as a second question after a
  // failed table lookup, to tell a name nobody knows from a known zone with no entry.
  zone = solvane::NSTimeZone::timeZoneWithName(std::string_view(name));
  return zone == nullptr ? SOLVANE_UNKNOWN_ZONE : SOLVANE_OK;
}

// Copies `text` with its NUL into `buffer`, or empties the buffer when it is
// too small.
solvane_status copyText(std::string_view text, char* buffer, std::size_t size) noexcept {
  if (buffer == nullptr) return SOLVANE_INVALID_ARGUMENT;
  // Equality is too small as well, because the NUL needs a byte: "Europe/Paris" has 12 characters
  // and needs a size of 13. With a size of 0 nothing is written, not even the NUL.
  if (text.size() >= size) {
    if (size > 0) buffer[0] = '\0';
    return SOLVANE_BUFFER_TOO_SMALL;
  }
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return SOLVANE_OK;
}

// Copies `text` into a fixed field when it fits whole.
template <std::size_t N>
bool copyField(std::string_view text, char (&field)[N]) noexcept {
  // N is deduced from the array, so the limit follows the struct's declaration. On false the field
  // keeps what it held; callers clear the whole record then, rather than hand over a shortened
  // name.
  if (text.size() >= N) return false;
  std::memcpy(field, text.data(), text.size());
  field[text.size()] = '\0';
  return true;
}

// The clear functions accept NULL so that an entry point can call them on its first line, before
// it has checked the pointer. They are overloads of one name because timesInto calls clear(out)
// for both the sun's and the moon's record.
void clear(solvane_zone_location* out) noexcept {
  if (out == nullptr) return;
  out->zone_name[0] = '\0';
  out->country_code[0] = '\0';
  out->latitude = kNaN;
  out->longitude = kNaN;
}

// The record is filled by position here and in solvane_zone_people, so both lists must follow the
// order of the struct's members. The third is the population, which has 0 in place of NaN.
void clear(solvane_zone_people_figures* out) noexcept {
  if (out == nullptr) return;
  *out = solvane_zone_people_figures{kNaN, kNaN, 0, kNaN, kNaN, kNaN, kNaN};
}

// The zeroed record gives empty strings and a population of 0. The coordinates are then
// overwritten with NaN, since latitude 0 and longitude 0 would be a real point on the globe.
void clear(solvane_place* out) noexcept {
  if (out == nullptr) return;
  *out = solvane_place{};
  out->latitude = kNaN;
  out->longitude = kNaN;
}

// `place` into `*out`: false when a field does not fit.
bool copyPlace(const solvane::Place& place, solvane_place* out) noexcept {
  // Stops at the first text that does not fit, which can leave earlier fields filled; the callers
  // clear the record on false. The numbers are written after the four texts have fitted.
  if (!copyField(place.name, out->name) || !copyField(place.countryCode, out->country_code) ||
      !copyField(place.divisionCode, out->division_code) ||
      !copyField(place.zoneName, out->zone_name)) {
    return false;
  }
  out->latitude = place.coordinate.latitude;
  out->longitude = place.coordinate.longitude;
  out->population = place.population;
  return true;
}

// The zeros for rising and setting are not instants in 1970: has_rising and has_setting are 0 as
// well, and they decide whether the times may be read.
void clear(solvane_sun_times* out) noexcept {
  if (out != nullptr) *out = solvane_sun_times{SOLVANE_SUN_NO_ANSWER, 0, 0, 0, 0};
}

void clear(solvane_moon_times* out) noexcept {
  if (out != nullptr) *out = solvane_moon_times{SOLVANE_SUN_NO_ANSWER, 0, 0, 0, 0};
}

// Both pointers may be NULL here, though a NULL `when` is refused later. The -1 for the direction
// is the value that means either direction on the way in, so it does not pass for a rising or a
// setting.
void clearCrossing(double* when, int* direction) noexcept {
  if (when != nullptr) *when = kNaN;
  if (direction != nullptr) *direction = -1;
}

// One mapping for each enum: the C constants are the C++ enumerators' values.
static_assert(static_cast<int>(solvane::HorizonState::crosses) == SOLVANE_SUN_CROSSES);
static_assert(static_cast<int>(solvane::HorizonState::alwaysAbove) == SOLVANE_SUN_ALWAYS_ABOVE);
static_assert(static_cast<int>(solvane::HorizonState::alwaysBelow) == SOLVANE_SUN_ALWAYS_BELOW);
static_assert(static_cast<int>(solvane::HorizonState::noAnswer) == SOLVANE_SUN_NO_ANSWER);
static_assert(static_cast<int>(solvane::Direction::rising) == SOLVANE_SUN_RISING);
static_assert(static_cast<int>(solvane::Direction::setting) == SOLVANE_SUN_SETTING);
static_assert(static_cast<int>(solvane::SunPhase::day) == SOLVANE_SUN_DAY);
static_assert(static_cast<int>(solvane::SunPhase::civilTwilight) == SOLVANE_SUN_CIVIL_TWILIGHT);
static_assert(static_cast<int>(solvane::SunPhase::nauticalTwilight) ==
              SOLVANE_SUN_NAUTICAL_TWILIGHT);
static_assert(static_cast<int>(solvane::SunPhase::astronomicalTwilight) ==
              SOLVANE_SUN_ASTRONOMICAL_TWILIGHT);
static_assert(static_cast<int>(solvane::PlaceDataFaultKind::missing) == SOLVANE_PLACE_DATA_MISSING);
static_assert(static_cast<int>(solvane::PlaceDataFaultKind::unreadable) ==
              SOLVANE_PLACE_DATA_UNREADABLE);
static_assert(static_cast<int>(solvane::PlaceDataFaultKind::tooLarge) ==
              SOLVANE_PLACE_DATA_TOO_LARGE);
static_assert(static_cast<int>(solvane::PlaceDataFaultKind::notUTF8) ==
              SOLVANE_PLACE_DATA_NOT_UTF8);
static_assert(static_cast<int>(solvane::PlaceDataFaultKind::damaged) == SOLVANE_PLACE_DATA_DAMAGED);
static_assert(static_cast<int>(solvane::SunPhase::night) == SOLVANE_SUN_NIGHT);
static_assert(static_cast<int>(solvane::MoonPhase::newMoon) == SOLVANE_MOON_PHASE_NEW);
static_assert(static_cast<int>(solvane::MoonPhase::waxingCrescent) ==
              SOLVANE_MOON_PHASE_WAXING_CRESCENT);
static_assert(static_cast<int>(solvane::MoonPhase::firstQuarter) ==
              SOLVANE_MOON_PHASE_FIRST_QUARTER);
static_assert(static_cast<int>(solvane::MoonPhase::waxingGibbous) ==
              SOLVANE_MOON_PHASE_WAXING_GIBBOUS);
static_assert(static_cast<int>(solvane::MoonPhase::fullMoon) == SOLVANE_MOON_PHASE_FULL);
static_assert(static_cast<int>(solvane::MoonPhase::waningGibbous) ==
              SOLVANE_MOON_PHASE_WANING_GIBBOUS);
static_assert(static_cast<int>(solvane::MoonPhase::lastQuarter) == SOLVANE_MOON_PHASE_LAST_QUARTER);
static_assert(static_cast<int>(solvane::MoonPhase::waningCrescent) ==
              SOLVANE_MOON_PHASE_WANING_CRESCENT);
static_assert(static_cast<int>(solvane::MoonQuarter::newMoon) == SOLVANE_MOON_QUARTER_NEW);
static_assert(static_cast<int>(solvane::MoonQuarter::firstQuarter) == SOLVANE_MOON_QUARTER_FIRST);
static_assert(static_cast<int>(solvane::MoonQuarter::fullMoon) == SOLVANE_MOON_QUARTER_FULL);
static_assert(static_cast<int>(solvane::MoonQuarter::lastQuarter) == SOLVANE_MOON_QUARTER_LAST);

// A plain cast is enough because the static_asserts above tie the two sets of values together.
// Renumbering an enum on one side stops the build there instead of giving C callers a wrong state.
// A new enumerator needs its own assert.
solvane_sun_state cState(solvane::HorizonState state) noexcept {
  return static_cast<solvane_sun_state>(state);
}

solvane_sun_phase cPhase(solvane::SunPhase phase) noexcept {
  return static_cast<solvane_sun_phase>(phase);
}

solvane_sun_direction cDirection(solvane::Direction direction) noexcept {
  return static_cast<solvane_sun_direction>(direction);
}

// The direction asked for: -1 for either, else the C constant's enumerator.
std::optional<solvane::Direction> wantedDirection(int direction) noexcept {
  // Does not check the upper end: findCrossing has refused values outside -1 to 1 before it calls
  // this. An empty optional leaves the search free to stop at a rising or a setting, whichever
  // comes first.
  if (direction < 0) return std::nullopt;
  return static_cast<solvane::Direction>(direction);
}

// Runs one entry point's work so that no exception reaches the C caller. The
// library's own functions throw nothing; what can escape here is the
// std::bad_alloc (or std::system_error) of a table, zone or string that could
// not be made.
template <typename Body>
solvane_status guarded(Body&& body) noexcept {
  // `body` must return a solvane_status on each path. Outputs it wrote before a throw stay
  // written, which is why entry points that fill a record piece by piece clear it again when the
  // status is not SOLVANE_OK.
  try {
    return body();
  } catch (...) {
    // Every exception type ends in this one status; the kind is not passed on to the caller.
    return SOLVANE_OUT_OF_MEMORY;
  }
}

// ---- What a plain call and its observer's (_seen) variant share ----

// A C observer as the C++ one, its skyline copied into `skyline`; nullopt
// for one that is not well formed (a skyline pointer NULL with a count).
std::optional<solvane::Observer> observerOf(const solvane_observer* observer,
                                            std::vector<solvane::HorizonPoint>& skyline) {
  // Allocates, and so has to run inside guarded. The sky functions below see to that by calling it
  // when they are invoked and not when they are made.
  solvane::Observer result;
  // A NULL observer is no error: it asks for the library's default Observer.
  if (observer == nullptr) return result;
  // NULL with a count of 0 passes and means no skyline. With a count above 0 the loop below would
  // read through the NULL pointer.
  if (observer->horizon == nullptr && observer->horizon_count > 0) return std::nullopt;
  skyline.reserve(observer->horizon_count);
  for (std::size_t i = 0; i < observer->horizon_count; ++i) {
    skyline.push_back({observer->horizon[i].azimuth, observer->horizon[i].elevation});
  }
  result.height = observer->height;
  // Set after the loop, when the vector has its final contents and will not move them again.
  // Callers declare the vector beside the observer's tuple and keep it until the library has
  // answered.
  result.horizon = skyline;
  // NaN is how a C caller says that it gives no temperature or no pressure, as a double has no
  // empty state; the Observer then keeps its own default. An infinite value is handed on and left
  // to the trial position below.
  if (!std::isnan(observer->temperature)) result.temperature = observer->temperature;
  if (!std::isnan(observer->pressure)) result.pressure = observer->pressure;
  result.trueSemidiameter = observer->true_semidiameter != 0;
  // A bad observer: the library answers a good place and instant with NaN.
  if (std::isnan(
          solvane::sunPosition({0, 0}, solvane::kFirstSupportedInstant, result, false).elevation)) {
    // The trial uses latitude 0, longitude 0 and the first supported instant, so the observer is
    // the one part that can spoil the answer. This reuses the library's own rules for heights,
    // skylines and air instead of repeating them here.
    return std::nullopt;
  }
  return result;
}

// A local day's zone and date checked as solvane_sun_times_for_day checks
// them.
solvane_status localDayOf(double latitude, double longitude, int year, int month, int day,
                          const char* zoneName, std::chrono::year_month_day& date,
                          std::shared_ptr<const solvane::NSTimeZone>& zone) {
  // The first failing check decides the status: a missing name or bad place, then the date, then
  // the zone's name. A bad date in an unknown zone is therefore reported as a bad date. `date` and
  // `zone` may be used after SOLVANE_OK alone.
  if (zoneName == nullptr || !isPlace(latitude, longitude)) return SOLVANE_INVALID_ARGUMENT;
  if (const solvane_status status = supportedDate(year, month, day, date); status != SOLVANE_OK) {
    return status;
  }
  return namedZone(zoneName, zone);
}

// What a call asks the library for besides the place, the time and the
// direction, as a tuple of the arguments its overloads take there: nothing
// (the moon's plain calls), an elevation, or an observer (with, for a
// position, whether it is apparent). `skyOf(skyline)` makes it, where the
// observer's checks stand (the observer's skyline copied into `skyline`),
// nullopt for an observer that is not well formed; a plain call checks its
// elevation with its other arguments. A plain call and its _seen variant
// differ in this alone, and share each function below.
auto noSky() {
  // The optional holds an empty tuple and is not itself empty. The callers' test for a bad sky
  // therefore passes, and std::apply adds no argument to the library call.
  return [](std::vector<solvane::HorizonPoint>&) { return std::optional(std::tuple<>()); };
}
// Does not judge the number. Entry points pass std::isfinite(elevation) as `wellFormed`, and that
// is tested before this function is called.
auto elevationSky(double elevation) {
  return [elevation](std::vector<solvane::HorizonPoint>&) {
    return std::optional(std::tuple<double>(elevation));
  };
}
// Captures the pointer and reads nothing yet. The observer is checked and its skyline copied when
// the lambda runs inside guarded, so that running out of memory there becomes a status.
auto observerSky(const solvane_observer* observer) {
  return [observer](std::vector<solvane::HorizonPoint>& skyline) {
    const auto seen = observerOf(observer, skyline);
    return seen ? std::optional(std::tuple<solvane::Observer>(*seen)) : std::nullopt;
  };
}
// The flag is the second element of the tuple, so unpacking it gives sunPosition(place, when,
// observer, apparent), the order of the library's overload. The moon's position takes the same
// two.
auto observerSky(const solvane_observer* observer, bool apparent) {
  return [observer, apparent](std::vector<solvane::HorizonPoint>& skyline) {
    const auto seen = observerOf(observer, skyline);
    return seen ? std::optional(std::tuple<solvane::Observer, bool>(*seen, apparent))
                : std::nullopt;
  };
}

// The library's calls, each for every sky: `sky` stands where its
// overloads take it.
constexpr auto kNextSunCrossing = [](auto place, Instant from, auto wanted, const auto&... sky) {
  // The library wants the elevation or observer before the direction, yet the pack is the last
  // parameter because it could not be deduced elsewhere. With an elevation of -0.5 the call
  // becomes nextSunCrossing(place, from, -0.5, wanted).
  return solvane::nextSunCrossing(place, from, sky..., wanted);
};
constexpr auto kPreviousSunCrossing = [](auto place, Instant from, auto wanted,
                                         const auto&... sky) {
  return solvane::previousSunCrossing(place, from, sky..., wanted);
};
constexpr auto kNextMoonCrossing = [](auto place, Instant from, auto wanted, const auto&... sky) {
  // With noSky the pack is empty and the call is nextMoonCrossing(place, from, wanted); with an
  // observer it stands between the last two. The lambda serves both without a branch.
  return solvane::nextMoonCrossing(place, from, sky..., wanted);
};
constexpr auto kPreviousMoonCrossing = [](auto place, Instant from, auto wanted,
                                          const auto&... sky) {
  return solvane::previousMoonCrossing(place, from, sky..., wanted);
};

// The crossing `search` finds from `fromUnixSeconds`, into `whenUnixSeconds`
// and `crossingDirection`, guarded; `wellFormed` the plain call's own check.
template <class SkyOf, class Search>
solvane_status findCrossing(Search search, double latitude, double longitude,
                            double fromUnixSeconds, int direction, bool wellFormed, SkyOf skyOf,
                            double* whenUnixSeconds, int* crossingDirection) noexcept {
  return guarded([&] {
    // Comes before the checks, so that NaN and -1 stand in the outputs for every failure below,
    // including SOLVANE_NOT_FOUND.
    clearCrossing(whenUnixSeconds, crossingDirection);
    // The instant's pointer is required, while `crossingDirection` may be NULL for a caller that
    // does not need it. The direction's range is settled here because wantedDirection casts the
    // number as it is.
    if (whenUnixSeconds == nullptr || direction < -1 || direction > 1 ||
        !isPlace(latitude, longitude) || !wellFormed) {
      return SOLVANE_INVALID_ARGUMENT;
    }
    // Declared outside the sky function so that the copied points last until the search has
    // returned. Do not move it into a smaller scope than `sky`.
    std::vector<solvane::HorizonPoint> skyline;
    const auto sky = skyOf(skyline);
    // The observer is judged before the instant here, so with both wrong the status is
    // SOLVANE_INVALID_ARGUMENT. In positionAt the instant comes first.
    if (!sky) return SOLVANE_INVALID_ARGUMENT;
    Instant from;
    if (const solvane_status status = supportedInstant(fromUnixSeconds, from);
        status != SOLVANE_OK) {
      return status;
    }
    // Unpacks the tuple into the search's trailing arguments: none, an elevation or an observer.
    // The overload is chosen at compile time from the tuple's type.
    const auto crossing = std::apply(
        [&](const auto&... args) {
          return search(solvane::CLLocationCoordinate2D{latitude, longitude}, from,
                        wantedDirection(direction), args...);
        },
        *sky);
    // The question was well put but the search came back empty. This is kept apart from the
    // argument errors, so a caller can treat it as an answer.
    if (!crossing) return SOLVANE_NOT_FOUND;
    *whenUnixSeconds = unixSeconds(crossing->when);
    if (crossingDirection != nullptr) *crossingDirection = cDirection(crossing->direction);
    return SOLVANE_OK;
  });
}

// A position at a place and an instant: `position(place, when, sky...)`
// answered through `answer`, which tells its status.
template <class SkyOf, class Position, class Answer>
solvane_status positionAt(double latitude, double longitude, double unixSeconds, bool wellFormed,
                          SkyOf skyOf, Position position, Answer answer) noexcept {
  // The cheap checks run outside guarded, and the sky is made inside it because it may allocate.
  // An instant outside the supported years is reported before a malformed observer is looked at.
  if (!isPlace(latitude, longitude) || !wellFormed) return SOLVANE_INVALID_ARGUMENT;
  Instant when;
  if (const solvane_status status = supportedInstant(unixSeconds, when); status != SOLVANE_OK) {
    return status;
  }
  return guarded([&] {
    std::vector<solvane::HorizonPoint> skyline;
    const auto sky = skyOf(skyline);
    if (!sky) return SOLVANE_INVALID_ARGUMENT;
    // `answer` receives the library's record, decides whether it counts as a result and fills the
    // caller's outputs. Its status becomes that of the whole call.
    return answer(std::apply(
        [&](const auto&... args) {
          return position(solvane::CLLocationCoordinate2D{latitude, longitude}, when, args...);
        },
        *sky));
  });
}

template <class SkyOf>
solvane_status sunPositionInto(double latitude, double longitude, double unixSeconds,
                               bool wellFormed, SkyOf skyOf, double* elevation,
                               double* azimuth) noexcept {
  // Each output is cleared on its own before the two are tested together, so a caller that passes
  // one valid pointer and one NULL still finds NaN in the valid one.
  if (elevation != nullptr) *elevation = kNaN;
  if (azimuth != nullptr) *azimuth = kNaN;
  if (elevation == nullptr || azimuth == nullptr) return SOLVANE_INVALID_ARGUMENT;
  return positionAt(
      latitude, longitude, unixSeconds, wellFormed, skyOf,
      [](auto place, Instant when, const auto&... sky) {
        return solvane::sunPosition(place, when, sky...);
      },
      [&](const solvane::SunPosition& position) {
        // The library reports a failure as NaN. Both numbers are tested before either is written,
        // so the caller gets the pair or neither half of it.
        if (std::isnan(position.elevation) || std::isnan(position.azimuth)) {
          return SOLVANE_OUT_OF_RANGE;
        }
        *elevation = position.elevation;
        *azimuth = position.azimuth;
        return SOLVANE_OK;
      });
}

template <class SkyOf>
solvane_status moonPositionInto(double latitude, double longitude, double unixSeconds,
                                bool wellFormed, SkyOf skyOf, solvane_moon_place* out) noexcept {
  if (out != nullptr) *out = solvane_moon_place{kNaN, kNaN, kNaN, kNaN};
  if (out == nullptr) return SOLVANE_INVALID_ARGUMENT;
  return positionAt(
      latitude, longitude, unixSeconds, wellFormed, skyOf,
      [](auto place, Instant when, const auto&... sky) {
        return solvane::moonPosition(place, when, sky...);
      },
      [&](const solvane::MoonPosition& p) {
        // The elevation stands for the whole record: if it is a number, the other three fields are
        // passed on as they are.
        if (std::isnan(p.elevation)) return SOLVANE_OUT_OF_RANGE;
        *out = solvane_moon_place{p.elevation, p.azimuth, p.distance, p.parallacticAngle};
        return SOLVANE_OK;
      });
}

// A local day's answer: the day and its zone checked as localDayOf checks
// them, then the sky, then `answer(place, date, zone, sky...)`'s status.
// The caller guards it.
template <class SkyOf, class Answer>
solvane_status onLocalDay(double latitude, double longitude, int year, int month, int day,
                          const char* zoneName, SkyOf skyOf, Answer answer) {
  std::chrono::year_month_day date;
  // Holds the zone for as long as `answer` runs, which is given a plain reference to it. The
  // dereference below is sound because localDayOf answers SOLVANE_OK for a zone it found and for
  // nothing else.
  std::shared_ptr<const solvane::NSTimeZone> zone;
  if (const solvane_status status =
          localDayOf(latitude, longitude, year, month, day, zoneName, date, zone);
      status != SOLVANE_OK) {
    return status;
  }
  std::vector<solvane::HorizonPoint> skyline;
  const auto sky = skyOf(skyline);
  // Reached after the day and zone have passed, so an unknown zone takes precedence over a
  // malformed observer.
  if (!sky) return SOLVANE_INVALID_ARGUMENT;
  return std::apply(
      [&](const auto&... args) {
        return answer(solvane::CLLocationCoordinate2D{latitude, longitude}, date, *zone, args...);
      },
      *sky);
}

// A day's first rising and setting as the C record holds them.
template <class Times, class Out>
void writeTimes(const Times& times, Out* out) noexcept {
  // Expects a cleared record: a time that does not exist is not written, and the 0 from clear
  // stays under its has_ flag. A day can have a rising and no setting, or the reverse, so the two
  // flags are set independently.
  out->state = cState(times.state);
  out->has_rising = times.rising.has_value() ? 1 : 0;
  out->has_setting = times.setting.has_value() ? 1 : 0;
  if (times.rising) out->rising = wholeUnixSeconds(*times.rising);
  if (times.setting) out->setting = wholeUnixSeconds(*times.setting);
}

// A local day's first rising and setting into `out` (cleared first, and
// again on any failure), as `times(place, date, zone, sky...)` gives them;
// for a day without an answer, `noAnswer(place, date, zone)`'s status.
template <class Out, class SkyOf, class Times, class NoAnswer>
solvane_status timesInto(double latitude, double longitude, int year, int month, int day,
                         const char* zoneName, bool wellFormed, SkyOf skyOf, Out* out, Times times,
                         NoAnswer noAnswer) noexcept {
  // `out` may still be NULL at this point, which clear allows. The overload is picked by the
  // record's type when the template is instantiated.
  clear(out);
  if (out == nullptr || !wellFormed) return SOLVANE_INVALID_ARGUMENT;
  const solvane_status status = guarded([&] {
    return onLocalDay(latitude, longitude, year, month, day, zoneName, skyOf,
                      [&](auto place, auto date, const auto& zone, const auto&... sky) {
                        const auto found = times(place, date, zone, sky...);
                        // The state alone cannot say why there is no answer, so `noAnswer` is
                        // asked. The sun and the moon supply different functions for it, as the
                        // same state has different causes for them.
                        if (found.state == solvane::HorizonState::noAnswer) {
                          return noAnswer(place, date, zone);
                        }
                        writeTimes(found, out);
                        return SOLVANE_OK;
                      });
  });
  if (status != SOLVANE_OK) clear(out);
  return status;
}

template <class SkyOf>
solvane_status sunTimesInto(double latitude, double longitude, int year, int month, int day,
                            const char* zoneName, bool wellFormed, SkyOf skyOf,
                            solvane_sun_times* out) noexcept {
  // The generic lambda passes on place, date, zone and whatever the sky adds, so an elevation and
  // an observer reach their own overloads of sunTimes through the same line.
  return timesInto(
      latitude, longitude, year, month, day, zoneName, wellFormed, skyOf, out,
      [](const auto&... a) { return solvane::sunTimes(a...); },
      // A day without an answer within the supported years and at a good
      // place: a date the zone skipped.
      [](auto, auto, const auto&) { return SOLVANE_INVALID_ARGUMENT; });
}

// Every crossing of a local day.
template <class SkyOf>
solvane_status sunCrossingsInto(double latitude, double longitude, int year, int month, int day,
                                const char* zoneName, bool wellFormed, SkyOf skyOf,
                                solvane_sun_crossing* out, size_t capacity,
                                size_t* count) noexcept {
  // The count is cleared at once, but the entries of `out` are not: on a failure the 0 tells the
  // caller that none may be read.
  if (count != nullptr) *count = 0;
  // A NULL `out` is accepted with a capacity of 0, which lets a caller ask for the number of
  // crossings first and make room afterwards.
  if (count == nullptr || (out == nullptr && capacity > 0) || !wellFormed) {
    return SOLVANE_INVALID_ARGUMENT;
  }
  return guarded([&] {
    return onLocalDay(latitude, longitude, year, month, day, zoneName, skyOf,
                      [&](auto place, auto date, const auto& zone, const auto&... sky) {
                        // The library fills this local array, which has room for a day's largest
                        // number of crossings, and not the caller's. The full number is therefore
                        // known even when the caller's array is shorter.
                        solvane::SunCrossing crossings[solvane::kMaxSunCrossingsInADay];
                        const std::size_t found =
                            solvane::sunCrossings(place, date, zone, sky..., crossings);
                        // No crossing: a day with none, or one without an answer.
                        if (found == 0 && solvane::sunTimes(place, date, zone, sky...).state ==
                                              solvane::SunState::noAnswer) {
                          // A date that the zone skipped. A day on which the sun stays on one side
                          // of the elevation also has no crossings, but its state differs and it
                          // ends in SOLVANE_OK with a count of 0.
                          return SOLVANE_INVALID_ARGUMENT;
                        }
                        // Copies as many as fit, while the count below gives the number found.
                        // With 2 crossings and a capacity of 1, one entry is written, the count is
                        // 2 and the status is SOLVANE_OK, so callers must not read `count` entries
                        // without comparing it with their capacity.
                        for (std::size_t i = 0; i < found && i < capacity; ++i) {
                          out[i] = solvane_sun_crossing{unixSeconds(crossings[i].when),
                                                        cDirection(crossings[i].direction)};
                        }
                        *count = found;
                        return SOLVANE_OK;
                      });
  });
}

template <class SkyOf>
solvane_status moonTimesInto(double latitude, double longitude, int year, int month, int day,
                             const char* zoneName, SkyOf skyOf, solvane_moon_times* out) noexcept {
  // Passes true for `wellFormed`, as there is no elevation to check: the moon's calls take nothing
  // or an observer, and the observer is checked when the sky is made.
  return timesInto(
      latitude, longitude, year, month, day, zoneName, true, skyOf, out,
      [](const auto&... a) { return solvane::moonTimes(a...); },
      [](auto place, auto date, const auto& zone) {
        // No answer for a date the zone skipped, which the sun's day has
        // none for either, or for a first or last supported day whose local
        // hours reach outside the supported instants, which the sun's day
        // answers.
        const solvane::SunTimes sun = solvane::sunTimes(place, date, zone, 0.0);
        // The elevation of 0.0 in the call above does not affect the outcome, since only the state
        // is read, and that is tested for noAnswer alone.
        return sun.state == solvane::SunState::noAnswer ? SOLVANE_INVALID_ARGUMENT
                                                        : SOLVANE_OUT_OF_RANGE;
      });
}

}  // namespace

extern "C" {

const char* solvane_version(void) noexcept { return SOLVANE_VERSION_TEXT; }

// "1800-2200": the supported years (Sun.h), as text where the compiler
// writes it, so that the messages are static strings.
#define SOLVANE_TEXT_OF(x) #x
// The second macro is needed because # takes its argument unexpanded. Going through SOLVANE_TEXT
// first replaces SOLVANE_FIRST_YEAR by its number; used directly, SOLVANE_TEXT_OF would give the
// text "SOLVANE_FIRST_YEAR".
#define SOLVANE_TEXT(x) SOLVANE_TEXT_OF(x)
// Neighbouring string literals are joined by the compiler, which makes this part of a single
// constant message. The year macros have to stay bare numbers, as brackets or a sum would show up
// in the text.
#define SOLVANE_SUPPORTED_YEARS_TEXT \
  SOLVANE_TEXT(SOLVANE_FIRST_YEAR) "-" SOLVANE_TEXT(SOLVANE_LAST_YEAR)

const char* solvane_status_message(solvane_status status) noexcept {
  // There is no default label, so that a compiler can warn when a new status has no message. A
  // number from C that matches no case drops through to the last return. The messages are string
  // literals: they last as long as the program and are not to be freed.
  switch (status) {
    case SOLVANE_OK:
      return "success";
    case SOLVANE_NOT_FOUND:
      return "no answer exists for this question";
    case SOLVANE_INVALID_ARGUMENT:
      return "an argument is missing, not finite or not a valid value";
    case SOLVANE_BUFFER_TOO_SMALL:
      return "the buffer is too small for the answer";
    case SOLVANE_OUT_OF_RANGE:
      return "the instant or day lies outside the supported years " SOLVANE_SUPPORTED_YEARS_TEXT;
    case SOLVANE_UNKNOWN_ZONE:
      return "no time zone has this name";
    case SOLVANE_OUT_OF_MEMORY:
      return "out of memory";
    case SOLVANE_DATA_UNREADABLE:
      return "a table of the library's data is missing, unreadable or damaged";
  }
  return "unknown status";
}

solvane_status solvane_system_zone_name(char* buffer, size_t size) noexcept {
  // Done before the guarded part, so the buffer holds a terminated string even if making the zone
  // throws. A NULL buffer is left for copyText to refuse.
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  // The name is copied within the same expression that obtains the zone, so nothing needs to keep
  // the zone once the call is over.
  return guarded(
      [&] { return copyText(solvane::NSTimeZone::systemTimeZone()->name(), buffer, size); });
}

solvane_status solvane_system_zone_ignored_tz(int* ignored) noexcept {
  if (ignored == nullptr) return SOLVANE_INVALID_ARGUMENT;
  *ignored = solvane::NSTimeZone::systemTimeZoneIgnoredTZ() ? 1 : 0;
  return SOLVANE_OK;
}

solvane_status solvane_zone_location_for_name(const char* zone_name,
                                              solvane_zone_location* out) noexcept {
  clear(out);
  if (zone_name == nullptr || out == nullptr) return SOLVANE_INVALID_ARGUMENT;
  const solvane_status status = guarded([&] {
    const auto location = solvane::zoneLocation(std::string_view(zone_name));
    // No location has two possible causes, so the name is looked up among the zones: a known one
    // has no listed place, an unknown one is the caller's mistake. The zone itself is not used.
    if (!location) {
      std::shared_ptr<const solvane::NSTimeZone> zone;
      return namedZone(zone_name, zone) == SOLVANE_OK ? SOLVANE_NOT_FOUND : SOLVANE_UNKNOWN_ZONE;
    }
    if (!copyField(location->zoneName, out->zone_name) ||
        !copyField(location->countryCode, out->country_code)) {
      return SOLVANE_BUFFER_TOO_SMALL;
    }
    out->latitude = location->coordinate.latitude;
    out->longitude = location->coordinate.longitude;
    return SOLVANE_OK;
  });
  // Needed besides the first clear, because the zone's name may have been copied before the
  // country code turned out not to fit.
  if (status != SOLVANE_OK) clear(out);
  return status;
}

namespace {

// A zone.tab field of the zone `zone_name` stands for, as `field` answers
// it, copied into `buffer`; NOT_FOUND for a zone without a listed place.
solvane_status copyZoneField(const char* zone_name, char* buffer, size_t size,
                             std::optional<std::string> (*field)(std::string_view) noexcept) {
  // Runs ahead of the NULL checks, so a missing zone name also leaves an empty string. `field` is
  // one of the library's lookups with this exact signature, which lets the two entry points below
  // share everything else.
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  if (zone_name == nullptr || buffer == nullptr) return SOLVANE_INVALID_ARGUMENT;
  const solvane_status status = guarded([&] {
    const auto text = field(std::string_view(zone_name));
    if (!text) {
      std::shared_ptr<const solvane::NSTimeZone> zone;
      return namedZone(zone_name, zone) == SOLVANE_OK ? SOLVANE_NOT_FOUND : SOLVANE_UNKNOWN_ZONE;
    }
    return copyText(*text, buffer, size);
  });
  // Only the size needs testing, as a NULL buffer has already returned above.
  if (status != SOLVANE_OK && size > 0) buffer[0] = '\0';
  return status;
}

}  // namespace

solvane_status solvane_zone_iso6709(const char* zone_name, char* buffer, size_t size) noexcept {
  return copyZoneField(zone_name, buffer, size, &solvane::zoneISO6709);
}

solvane_status solvane_zone_country_code(const char* zone_name, char* buffer,
                                         size_t size) noexcept {
  return copyZoneField(zone_name, buffer, size, &solvane::zoneCountryCode);
}

solvane_status solvane_zone_people(const char* zone_name,
                                   solvane_zone_people_figures* out) noexcept {
  clear(out);
  if (zone_name == nullptr || out == nullptr) return SOLVANE_INVALID_ARGUMENT;
  const solvane_status status = guarded([&] {
    const auto people = solvane::zonePeople(std::string_view(zone_name));
    // Three causes are told apart in order: a name that is no zone, a table with a fault, and a
    // zone the table has no figures for. Because the name comes first, a misspelt zone is reported
    // as such even when the table cannot be read.
    if (!people) {
      std::shared_ptr<const solvane::NSTimeZone> zone;
      if (namedZone(zone_name, zone) != SOLVANE_OK) return SOLVANE_UNKNOWN_ZONE;
      return solvane::placeDataFault(solvane::PlaceData::zonePeople) ? SOLVANE_DATA_UNREADABLE
                                                                     : SOLVANE_NOT_FOUND;
    }
    *out = solvane_zone_people_figures{people->point.latitude,
                                       people->point.longitude,
                                       people->population,
                                       people->radiusKmP90,
                                       people->sunErrorMinutesP50,
                                       people->sunErrorMinutesP90,
                                       people->zoneTabSunErrorMinutesP90};
    return SOLVANE_OK;
  });
  if (status != SOLVANE_OK) clear(out);
  return status;
}

solvane_status solvane_find_places(const char* text, solvane_place* out, size_t capacity,
                                   size_t* count) noexcept {
  if (count != nullptr) *count = 0;
  if (text == nullptr || count == nullptr || (out == nullptr && capacity > 0)) {
    return SOLVANE_INVALID_ARGUMENT;
  }
  // Returns without searching and leaves the count at 0. Unlike the calls for a day's crossings,
  // this one cannot be used to learn how much room is needed.
  if (capacity == 0) return SOLVANE_OK;
  return guarded([&] {
    const std::vector<solvane::Place> places =
        solvane::findPlaces(std::string_view(text), capacity);
    // An empty list may mean that nothing matched or that the table could not be read, so the
    // fault is asked for when the list is empty. Without this a damaged table would look like an
    // unknown place.
    if (places.empty() && solvane::placeDataFault(solvane::PlaceData::places)) {
      return SOLVANE_DATA_UNREADABLE;
    }
    // Relies on the capacity given to the search as its limit; the loop does not compare with it
    // again.
    for (std::size_t i = 0; i < places.size(); ++i) {
      clear(&out[i]);
      if (!copyPlace(places[i], &out[i])) {
        clear(&out[i]);
        // Records before this one stay filled, but the count is still 0 because it is set after
        // the loop. The caller gets the complete list or none.
        return SOLVANE_BUFFER_TOO_SMALL;
      }
    }
    *count = places.size();
    return SOLVANE_OK;
  });
}

solvane_status solvane_nearest_place(double latitude, double longitude,
                                     solvane_place* out) noexcept {
  clear(out);
  if (out == nullptr || !isPlace(latitude, longitude)) return SOLVANE_INVALID_ARGUMENT;
  const solvane_status status = guarded([&] {
    const auto place = solvane::nearestPlace({latitude, longitude});
    // The same split as for the searches by text: a fault in the table is reported as unreadable
    // data, and a sound table without a nearest place as SOLVANE_NOT_FOUND.
    if (!place) {
      return solvane::placeDataFault(solvane::PlaceData::places) ? SOLVANE_DATA_UNREADABLE
                                                                 : SOLVANE_NOT_FOUND;
    }
    return copyPlace(*place, out) ? SOLVANE_OK : SOLVANE_BUFFER_TOO_SMALL;
  });
  if (status != SOLVANE_OK) clear(out);
  return status;
}

solvane_status solvane_coordinate_from_string(const char* text,
                                              solvane_coordinate_reading* out) noexcept {
  if (out != nullptr) *out = {kNaN, kNaN, kNaN};
  if (text == nullptr || out == nullptr) return SOLVANE_INVALID_ARGUMENT;
  const std::optional<solvane::CoordinateReading> reading =
      solvane::coordinateFromString(std::string_view(text));
  // Text that cannot be read as a coordinate counts as a bad argument and not as a question
  // without an answer. The third value returned on success is the rounding of the text, in
  // degrees.
  if (!reading) return SOLVANE_INVALID_ARGUMENT;
  *out = {reading->coordinate.latitude, reading->coordinate.longitude, reading->roundingDegrees};
  return SOLVANE_OK;
}

solvane_status solvane_nearest_places(double latitude, double longitude, solvane_place* out,
                                      size_t capacity, size_t* count) noexcept {
  if (count != nullptr) *count = 0;
  // The place is checked before the shortcut for a capacity of 0, so a bad coordinate is reported
  // even by a call that asks for no records.
  if (count == nullptr || (out == nullptr && capacity > 0) || !isPlace(latitude, longitude)) {
    return SOLVANE_INVALID_ARGUMENT;
  }
  if (capacity == 0) return SOLVANE_OK;
  return guarded([&] {
    const std::vector<solvane::Place> places =
        solvane::nearestPlaces({latitude, longitude}, capacity);
    if (places.empty() && solvane::placeDataFault(solvane::PlaceData::places)) {
      return SOLVANE_DATA_UNREADABLE;
    }
    for (std::size_t i = 0; i < places.size(); ++i) {
      clear(&out[i]);
      if (!copyPlace(places[i], &out[i])) {
        clear(&out[i]);
        return SOLVANE_BUFFER_TOO_SMALL;
      }
    }
    *count = places.size();
    return SOLVANE_OK;
  });
}

solvane_status solvane_place_data_fault(solvane_place_data data, int* kind, char* buffer,
                                        size_t size) noexcept {
  // The -1 means that no fault is known, and it stays when the data are in order. A caller can
  // thus tell a bad argument from sound data by the status alone.
  if (kind != nullptr) *kind = -1;
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  if (kind == nullptr || buffer == nullptr ||
      (data != SOLVANE_PLACE_DATA_ZONE_PEOPLE && data != SOLVANE_PLACE_DATA_PLACES)) {
    return SOLVANE_INVALID_ARGUMENT;
  }
  return guarded([&] {
    const auto fault = solvane::placeDataFault(data == SOLVANE_PLACE_DATA_ZONE_PEOPLE
                                                   ? solvane::PlaceData::zonePeople
                                                   : solvane::PlaceData::places);
    if (!fault) return SOLVANE_OK;
    *kind = static_cast<int>(fault->kind);
    std::string text = fault->file;
    if (fault->line > 0) text.append(":").append(std::to_string(fault->line));
    text.append(": ").append(fault->reason);
    const solvane_status copied = copyText(text, buffer, size);
    // SOLVANE_DATA_UNREADABLE is the successful report of a fault here, while SOLVANE_OK means
    // there is none. If the text does not fit, SOLVANE_BUFFER_TOO_SMALL takes its place, but
    // `kind` has been set by then and can be used.
    return copied == SOLVANE_OK ? SOLVANE_DATA_UNREADABLE : copied;
  });
}

solvane_status solvane_country_name(const char* country_code, char* buffer, size_t size) noexcept {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  if (country_code == nullptr || buffer == nullptr) return SOLVANE_INVALID_ARGUMENT;
  return guarded([&] {
    const auto name = solvane::countryName(std::string_view(country_code));
    if (!name) return SOLVANE_NOT_FOUND;
    return copyText(*name, buffer, size);
  });
}

solvane_status solvane_sun_position(double latitude, double longitude, double unix_seconds,
                                    double* elevation, double* azimuth) noexcept {
  return sunPositionInto(latitude, longitude, unix_seconds, true, noSky(), elevation, azimuth);
}

solvane_status solvane_sun_positions(double latitude, double longitude, const double* unix_seconds,
                                     size_t count, solvane_sun_angles* out) noexcept {
  if (out != nullptr) {
    // Fills the caller's array before the other arguments are checked, so a NULL input or bad
    // place leaves NaN throughout. `out` must have room for `count` entries even in a call that
    // fails.
    for (size_t i = 0; i < count; ++i) out[i] = solvane_sun_angles{kNaN, kNaN};
  }
  // An empty batch may come with NULL pointers, yet the place is still judged, so a bad coordinate
  // does not go unnoticed until the first batch with contents.
  if (count == 0) return isPlace(latitude, longitude) ? SOLVANE_OK : SOLVANE_INVALID_ARGUMENT;
  if (out == nullptr || unix_seconds == nullptr || !isPlace(latitude, longitude)) {
    return SOLVANE_INVALID_ARGUMENT;
  }
  return guarded([&] {
    // In blocks, through the C++ form: instants that are not finite or
    // beyond the clock's range become the clock's earliest, which is no
    // supported instant, and so give NaN.
    constexpr size_t kBlock = 256;
    // Two arrays of fixed size are reused for each block, so the memory needed here does not grow
    // with `count`.
    Instant when[kBlock];
    solvane::SunPosition positions[kBlock];
    for (size_t base = 0; base < count; base += kBlock) {
      // Written as a subtraction because base + kBlock could overflow for a huge count, while base
      // is below count here. A count of 600 gives blocks of 256, 256 and 88.
      const size_t n = count - base < kBlock ? count - base : kBlock;
      for (size_t i = 0; i < n; ++i) {
        when[i] = instant(unix_seconds[base + i]).value_or(Instant::min());
      }
      solvane::sunPositions({latitude, longitude}, std::span(when, n), std::span(positions, n));
      for (size_t i = 0; i < n; ++i) {
        // The order of the input is kept. A bad instant gives NaN in its own entry and leaves the
        // status at SOLVANE_OK, unlike the call for one position, which reports it; callers of the
        // batch have to look at the entries.
        out[base + i] = solvane_sun_angles{positions[i].elevation, positions[i].azimuth};
      }
    }
    return SOLVANE_OK;
  });
}

solvane_status solvane_sun_phase_at(double latitude, double longitude, double unix_seconds,
                                    solvane_sun_phase* phase) noexcept {
  // The phases have no value for a missing answer, so night is what a failed call leaves behind.
  // The status is the one way to tell it from a real night.
  if (phase != nullptr) *phase = SOLVANE_SUN_NIGHT;
  if (phase == nullptr || !isPlace(latitude, longitude)) return SOLVANE_INVALID_ARGUMENT;
  Instant when;
  if (const solvane_status status = supportedInstant(unix_seconds, when); status != SOLVANE_OK) {
    return status;
  }
  return guarded([&] {
    *phase = cPhase(solvane::sunPhase({latitude, longitude}, when));
    return SOLVANE_OK;
  });
}

solvane_status solvane_sun_times_for_day(double latitude, double longitude, int year, int month,
                                         int day, const char* zone_name, double elevation,
                                         solvane_sun_times* out) noexcept {
  // The test of the elevation is evaluated here and its result handed down as `wellFormed`, so a
  // NaN or infinite elevation is refused before the day is looked at.
  return sunTimesInto(latitude, longitude, year, month, day, zone_name, std::isfinite(elevation),
                      elevationSky(elevation), out);
}

solvane_status solvane_next_sun_crossing(double latitude, double longitude,
                                         double after_unix_seconds, double elevation, int direction,
                                         double* when_unix_seconds,
                                         int* crossing_direction) noexcept {
  return findCrossing(kNextSunCrossing, latitude, longitude, after_unix_seconds, direction,
                      std::isfinite(elevation), elevationSky(elevation), when_unix_seconds,
                      crossing_direction);
}

solvane_status solvane_previous_sun_crossing(double latitude, double longitude,
                                             double before_unix_seconds, double elevation,
                                             int direction, double* when_unix_seconds,
                                             int* crossing_direction) noexcept {
  return findCrossing(kPreviousSunCrossing, latitude, longitude, before_unix_seconds, direction,
                      std::isfinite(elevation), elevationSky(elevation), when_unix_seconds,
                      crossing_direction);
}

// Every crossing of a local day.
solvane_status solvane_sun_crossings_for_day(double latitude, double longitude, int year, int month,
                                             int day, const char* zone_name, double elevation,
                                             solvane_sun_crossing* out, size_t capacity,
                                             size_t* count) noexcept {
  return sunCrossingsInto(latitude, longitude, year, month, day, zone_name,
                          std::isfinite(elevation), elevationSky(elevation), out, capacity, count);
}

}  // extern "C"

// ---- The moon and the seasons ----

namespace {

void clearQuarter(double* when, int* quarter) noexcept {
  // The quarter is reset to the constant for any quarter, which is not one a search can find, so
  // it does not pass for a result.
  if (when != nullptr) *when = kNaN;
  if (quarter != nullptr) *quarter = SOLVANE_MOON_QUARTER_ANY;
}

using QuarterSearch = std::optional<solvane::MoonQuarterTime> (*)(
    Instant, std::optional<solvane::MoonQuarter>) noexcept;

solvane_status findQuarter(QuarterSearch search, double fromUnixSeconds, int quarter,
                           double* whenUnixSeconds, int* foundQuarter) noexcept {
  // Not guarded itself: the entry points for the next and the previous quarter wrap it and differ
  // in the search they pass.
  clearQuarter(whenUnixSeconds, foundQuarter);
  if (whenUnixSeconds == nullptr || quarter < -1 || quarter > 3) return SOLVANE_INVALID_ARGUMENT;
  Instant from;
  if (const solvane_status status = supportedInstant(fromUnixSeconds, from); status != SOLVANE_OK) {
    return status;
  }
  std::optional<solvane::MoonQuarter> wanted;
  // Cast after the range check above, which admits 0 to 3, the values the static_asserts tie to
  // the library's quarters. With -1 the optional stays empty and the search may stop at whichever
  // quarter is nearest in its direction.
  if (quarter >= 0) wanted = static_cast<solvane::MoonQuarter>(quarter);
  const auto found = search(from, wanted);
  if (!found) return SOLVANE_NOT_FOUND;
  *whenUnixSeconds = unixSeconds(found->when);
  // Worth reading when the caller asked for any quarter; otherwise it repeats the one asked for.
  // NULL is allowed here, but not for the instant.
  if (foundQuarter != nullptr) *foundQuarter = static_cast<int>(found->quarter);
  return SOLVANE_OK;
}

}  // namespace

extern "C" {

solvane_status solvane_moon_position(double latitude, double longitude, double unix_seconds,
                                     solvane_moon_place* out) noexcept {
  return moonPositionInto(latitude, longitude, unix_seconds, true, noSky(), out);
}

solvane_status solvane_moon_illumination(double unix_seconds, solvane_moon_light* out) noexcept {
  // The new-moon phase and the waxing flag of 0 are fillers and no sign of failure by themselves;
  // the three NaN values are what marks the record as unset.
  if (out != nullptr) *out = solvane_moon_light{kNaN, kNaN, kNaN, SOLVANE_MOON_PHASE_NEW, 0};
  if (out == nullptr) return SOLVANE_INVALID_ARGUMENT;
  Instant when;
  if (const solvane_status status = supportedInstant(unix_seconds, when); status != SOLVANE_OK) {
    return status;
  }
  return guarded([&] {
    const solvane::MoonIllumination i = solvane::moonIllumination(when);
    if (std::isnan(i.fraction)) return SOLVANE_OUT_OF_RANGE;
    *out = solvane_moon_light{i.fraction, i.phaseAngle, i.cycle,
                              static_cast<solvane_moon_phase>(i.phase), i.waxing ? 1 : 0};
    return SOLVANE_OK;
  });
}

solvane_status solvane_next_moon_quarter(double after_unix_seconds, int quarter,
                                         double* when_unix_seconds, int* found_quarter) noexcept {
  return guarded([&] {
    return findQuarter(&solvane::nextMoonQuarter, after_unix_seconds, quarter, when_unix_seconds,
                       found_quarter);
  });
}

solvane_status solvane_previous_moon_quarter(double before_unix_seconds, int quarter,
                                             double* when_unix_seconds,
                                             int* found_quarter) noexcept {
  return guarded([&] {
    return findQuarter(&solvane::previousMoonQuarter, before_unix_seconds, quarter,
                       when_unix_seconds, found_quarter);
  });
}

solvane_status solvane_next_moon_crossing(double latitude, double longitude,
                                          double after_unix_seconds, int direction,
                                          double* when_unix_seconds,
                                          int* crossing_direction) noexcept {
  return findCrossing(kNextMoonCrossing, latitude, longitude, after_unix_seconds, direction, true,
                      noSky(), when_unix_seconds, crossing_direction);
}

solvane_status solvane_previous_moon_crossing(double latitude, double longitude,
                                              double before_unix_seconds, int direction,
                                              double* when_unix_seconds,
                                              int* crossing_direction) noexcept {
  return findCrossing(kPreviousMoonCrossing, latitude, longitude, before_unix_seconds, direction,
                      true, noSky(), when_unix_seconds, crossing_direction);
}

solvane_status solvane_moon_phase_of_day(int year, int month, int day, const char* zone_name,
                                         solvane_moon_phase* out) noexcept {
  // `out` is not cleared here: after a failure it still holds what the caller had in it, so it may
  // be read after SOLVANE_OK alone.
  if (zone_name == nullptr || out == nullptr) return SOLVANE_INVALID_ARGUMENT;
  std::chrono::year_month_day date;
  if (const solvane_status status = supportedDate(year, month, day, date); status != SOLVANE_OK) {
    return status;
  }
  return guarded([&] {
    std::shared_ptr<const solvane::NSTimeZone> zone;
    if (const solvane_status found = namedZone(zone_name, zone); found != SOLVANE_OK) {
      return found;
    }
    const std::optional<solvane::MoonPhase> phase = solvane::moonPhaseOfDay(date, *zone);
    if (!phase) return SOLVANE_INVALID_ARGUMENT;  // a date the zone skipped
    *out = static_cast<solvane_moon_phase>(*phase);
    return SOLVANE_OK;
  });
}

solvane_status solvane_moon_times_for_day(double latitude, double longitude, int year, int month,
                                          int day, const char* zone_name,
                                          solvane_moon_times* out) noexcept {
  return moonTimesInto(latitude, longitude, year, month, day, zone_name, noSky(), out);
}

solvane_status solvane_seasons(int year, solvane_season_times* out) noexcept {
  if (out != nullptr) *out = solvane_season_times{kNaN, kNaN, kNaN, kNaN};
  if (out == nullptr) return SOLVANE_INVALID_ARGUMENT;
  // Tested as an int before chrono::year is made, since that type holds a narrow range and a large
  // number could come out as another year.
  if (year < SOLVANE_FIRST_YEAR || year > SOLVANE_LAST_YEAR) return SOLVANE_OUT_OF_RANGE;
  return guarded([&] {
    const auto s = solvane::seasons(std::chrono::year(year));
    if (!s) return SOLVANE_OUT_OF_RANGE;
    *out = solvane_season_times{unixSeconds(s->marchEquinox), unixSeconds(s->juneSolstice),
                                unixSeconds(s->septemberEquinox), unixSeconds(s->decemberSolstice)};
    return SOLVANE_OK;
  });
}

}  // extern "C"

// ---- The observer and the sky it asks for ----

namespace {

using AzimuthSearch = std::optional<Instant> (*)(solvane::CLLocationCoordinate2D, Instant,
                                                 double) noexcept;

solvane_status findAzimuth(AzimuthSearch search, double latitude, double longitude,
                           double fromUnixSeconds, double azimuth, double* whenUnixSeconds) {
  // Like findQuarter, this is shared by several entry points that supply the search and the guard:
  // the sun's and the moon's, forwards and backwards. The azimuth must be finite, and beyond that
  // it goes to the search unchanged.
  if (whenUnixSeconds != nullptr) *whenUnixSeconds = kNaN;
  if (whenUnixSeconds == nullptr || !isPlace(latitude, longitude) || !std::isfinite(azimuth)) {
    return SOLVANE_INVALID_ARGUMENT;
  }
  Instant from;
  if (const solvane_status status = supportedInstant(fromUnixSeconds, from); status != SOLVANE_OK) {
    return status;
  }
  const auto found = search({latitude, longitude}, from, azimuth);
  if (!found) return SOLVANE_NOT_FOUND;
  *whenUnixSeconds = unixSeconds(*found);
  return SOLVANE_OK;
}

}  // namespace

extern "C" {

solvane_status solvane_sun_position_seen(double latitude, double longitude, double unix_seconds,
                                         const solvane_observer* observer, int apparent,
                                         double* elevation, double* azimuth) noexcept {
  // The flag has to be exactly 0 or 1; a 2 makes `wellFormed` false and ends in
  // SOLVANE_INVALID_ARGUMENT instead of counting as true. The observer is not read until the sky
  // is made.
  return sunPositionInto(latitude, longitude, unix_seconds, apparent == 0 || apparent == 1,
                         observerSky(observer, apparent == 1), elevation, azimuth);
}

solvane_status solvane_sun_times_seen(double latitude, double longitude, int year, int month,
                                      int day, const char* zone_name,
                                      const solvane_observer* observer,
                                      solvane_sun_times* out) noexcept {
  // Passes true for `wellFormed` because observerSky does the checking. A NULL observer means the
  // default one here, and no elevation is taken from the caller as in the plain call.
  return sunTimesInto(latitude, longitude, year, month, day, zone_name, true, observerSky(observer),
                      out);
}

solvane_status solvane_sun_crossings_seen(double latitude, double longitude, int year, int month,
                                          int day, const char* zone_name,
                                          const solvane_observer* observer,
                                          solvane_sun_crossing* out, size_t capacity,
                                          size_t* count) noexcept {
  return sunCrossingsInto(latitude, longitude, year, month, day, zone_name, true,
                          observerSky(observer), out, capacity, count);
}

solvane_status solvane_next_sun_crossing_seen(double latitude, double longitude,
                                              double after_unix_seconds,
                                              const solvane_observer* observer, int direction,
                                              double* when_unix_seconds,
                                              int* crossing_direction) noexcept {
  return findCrossing(kNextSunCrossing, latitude, longitude, after_unix_seconds, direction, true,
                      observerSky(observer), when_unix_seconds, crossing_direction);
}

solvane_status solvane_previous_sun_crossing_seen(double latitude, double longitude,
                                                  double before_unix_seconds,
                                                  const solvane_observer* observer, int direction,
                                                  double* when_unix_seconds,
                                                  int* crossing_direction) noexcept {
  return findCrossing(kPreviousSunCrossing, latitude, longitude, before_unix_seconds, direction,
                      true, observerSky(observer), when_unix_seconds, crossing_direction);
}

solvane_status solvane_moon_position_seen(double latitude, double longitude, double unix_seconds,
                                          const solvane_observer* observer, int apparent,
                                          solvane_moon_place* out) noexcept {
  return moonPositionInto(latitude, longitude, unix_seconds, apparent == 0 || apparent == 1,
                          observerSky(observer, apparent == 1), out);
}

solvane_status solvane_moon_times_seen(double latitude, double longitude, int year, int month,
                                       int day, const char* zone_name,
                                       const solvane_observer* observer,
                                       solvane_moon_times* out) noexcept {
  return moonTimesInto(latitude, longitude, year, month, day, zone_name, observerSky(observer),
                       out);
}

solvane_status solvane_next_moon_crossing_seen(double latitude, double longitude,
                                               double after_unix_seconds,
                                               const solvane_observer* observer, int direction,
                                               double* when_unix_seconds,
                                               int* crossing_direction) noexcept {
  return findCrossing(kNextMoonCrossing, latitude, longitude, after_unix_seconds, direction, true,
                      observerSky(observer), when_unix_seconds, crossing_direction);
}

solvane_status solvane_previous_moon_crossing_seen(double latitude, double longitude,
                                                   double before_unix_seconds,
                                                   const solvane_observer* observer, int direction,
                                                   double* when_unix_seconds,
                                                   int* crossing_direction) noexcept {
  return findCrossing(kPreviousMoonCrossing, latitude, longitude, before_unix_seconds, direction,
                      true, observerSky(observer), when_unix_seconds, crossing_direction);
}

solvane_status solvane_sun_coordinates_at(double unix_seconds,
                                          solvane_sun_coordinates* out) noexcept {
  if (out != nullptr) *out = solvane_sun_coordinates{kNaN, kNaN, kNaN, kNaN};
  if (out == nullptr) return SOLVANE_INVALID_ARGUMENT;
  Instant when;
  if (const solvane_status status = supportedInstant(unix_seconds, when); status != SOLVANE_OK) {
    return status;
  }
  const solvane::SunCoordinates c = solvane::sunCoordinates(when);
  // A NaN declination marks the whole answer as missing; the other three values are not tested.
  if (std::isnan(c.declination)) return SOLVANE_OUT_OF_RANGE;
  *out = solvane_sun_coordinates{c.rightAscension, c.declination, c.distance, c.equationOfTime};
  return SOLVANE_OK;
}

solvane_status solvane_next_sun_azimuth(double latitude, double longitude,
                                        double after_unix_seconds, double azimuth,
                                        double* when_unix_seconds) noexcept {
  return guarded([&] {
    return findAzimuth(&solvane::nextSunAzimuth, latitude, longitude, after_unix_seconds, azimuth,
                       when_unix_seconds);
  });
}

solvane_status solvane_previous_sun_azimuth(double latitude, double longitude,
                                            double before_unix_seconds, double azimuth,
                                            double* when_unix_seconds) noexcept {
  return guarded([&] {
    return findAzimuth(&solvane::previousSunAzimuth, latitude, longitude, before_unix_seconds,
                       azimuth, when_unix_seconds);
  });
}

solvane_status solvane_next_moon_azimuth(double latitude, double longitude,
                                         double after_unix_seconds, double azimuth,
                                         double* when_unix_seconds) noexcept {
  return guarded([&] {
    return findAzimuth(&solvane::nextMoonAzimuth, latitude, longitude, after_unix_seconds, azimuth,
                       when_unix_seconds);
  });
}

solvane_status solvane_previous_moon_azimuth(double latitude, double longitude,
                                             double before_unix_seconds, double azimuth,
                                             double* when_unix_seconds) noexcept {
  return guarded([&] {
    return findAzimuth(&solvane::previousMoonAzimuth, latitude, longitude, before_unix_seconds,
                       azimuth, when_unix_seconds);
  });
}

solvane_status solvane_sun_shadow_time(double latitude, double longitude, int year, int month,
                                       int day, const char* zone_name, double ratio,
                                       double* when_unix_seconds) noexcept {
  if (when_unix_seconds != nullptr) *when_unix_seconds = kNaN;
  // The ratio must be above zero and finite. NaN and infinity fail the first test, zero and
  // negative numbers the second.
  if (when_unix_seconds == nullptr || !std::isfinite(ratio) || !(ratio > 0.0)) {
    return SOLVANE_INVALID_ARGUMENT;
  }
  return guarded([&] {
    return onLocalDay(
        latitude, longitude, year, month, day, zone_name, noSky(),
        [&](auto place, auto date, const auto& zone) {
          // Asks first whether the day exists in the zone, since an empty result from the shadow
          // search would not tell a skipped date from a day on which the ratio is not reached. The
          // elevation of 0.0 is of no account, as only the state is read.
          if (solvane::sunTimes(place, date, zone, 0.0).state == solvane::SunState::noAnswer) {
            return SOLVANE_INVALID_ARGUMENT;
          }
          const auto found = solvane::sunShadowTime(place, date, zone, ratio);
          if (!found) return SOLVANE_NOT_FOUND;
          *when_unix_seconds = unixSeconds(*found);
          return SOLVANE_OK;
        });
  });
}

solvane_status solvane_moon_bright_limb_angle(double unix_seconds, double* degrees) noexcept {
  if (degrees != nullptr) *degrees = kNaN;
  if (degrees == nullptr) return SOLVANE_INVALID_ARGUMENT;
  Instant when;
  if (const solvane_status status = supportedInstant(unix_seconds, when); status != SOLVANE_OK) {
    return status;
  }
  *degrees = solvane::moonBrightLimbAngle(when);
  // The result is written straight into the output and tested there: a NaN from the library is
  // already the value that a failed call leaves.
  return std::isnan(*degrees) ? SOLVANE_OUT_OF_RANGE : SOLVANE_OK;
}

solvane_status solvane_moon_bright_limb_zenith_angle(double latitude, double longitude,
                                                     double unix_seconds,
                                                     double* degrees) noexcept {
  if (degrees != nullptr) *degrees = kNaN;
  if (degrees == nullptr || !isPlace(latitude, longitude)) return SOLVANE_INVALID_ARGUMENT;
  Instant when;
  if (const solvane_status status = supportedInstant(unix_seconds, when); status != SOLVANE_OK) {
    return status;
  }
  *degrees = solvane::moonBrightLimbZenithAngle({latitude, longitude}, when);
  return std::isnan(*degrees) ? SOLVANE_OUT_OF_RANGE : SOLVANE_OK;
}

solvane_status solvane_next_moon_transit(double latitude, double longitude,
                                         double after_unix_seconds, int lower,
                                         solvane_moon_transit* out) noexcept {
  if (out != nullptr) *out = solvane_moon_transit{kNaN, kNaN};
  // Here too the flag is strict: 0 asks for the upper transit and 1 for the lower, and other
  // numbers are refused rather than taken as true.
  if (out == nullptr || !isPlace(latitude, longitude) || (lower != 0 && lower != 1)) {
    return SOLVANE_INVALID_ARGUMENT;
  }
  Instant from;
  if (const solvane_status status = supportedInstant(after_unix_seconds, from);
      status != SOLVANE_OK) {
    return status;
  }
  const auto found = solvane::nextMoonTransit({latitude, longitude}, from, lower == 1);
  if (!found) return SOLVANE_NOT_FOUND;
  *out = solvane_moon_transit{unixSeconds(found->when), found->elevation};
  return SOLVANE_OK;
}

solvane_status solvane_next_moon_apsis(double after_unix_seconds,
                                       solvane_moon_apsis* out) noexcept {
  // The 0 for perigee does not mean an apogee after a failure; the NaN instant and distances show
  // that the record is unset. After SOLVANE_OK, 1 is a perigee and 0 the opposite end of the
  // orbit.
  if (out != nullptr) *out = solvane_moon_apsis{kNaN, 0, kNaN, kNaN};
  if (out == nullptr) return SOLVANE_INVALID_ARGUMENT;
  Instant from;
  if (const solvane_status status = supportedInstant(after_unix_seconds, from);
      status != SOLVANE_OK) {
    return status;
  }
  const auto found = solvane::nextMoonApsis(from);
  if (!found) return SOLVANE_NOT_FOUND;
  *out = solvane_moon_apsis{unixSeconds(found->when), found->perigee ? 1 : 0, found->distanceKm,
                            found->diameterDegrees};
  return SOLVANE_OK;
}

}  // extern "C"
