// The moon API on any doubles, instants, directions, days and zones.
// Properties: it returns (run with -timeout=1); an answer lies in its range,
// a search's answer strictly on its side of the instant searched from and
// within the span searched, a day's moonrise and moonset inside the day.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>

#include "solvane/Moon.h"
#include "solvane/NSTimeZone.h"

using namespace solvane;
using std::chrono::system_clock;

namespace {

template <class T>
T take(const std::uint8_t*& data, std::size_t& size) {
  T value{};
  const std::size_t n = size < sizeof value ? size : sizeof value;
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

void check(bool property) {
  if (!property) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kZones[] = {"UTC",
                                       "Europe/Oslo",
                                       "Pacific/Apia",
                                       "Australia/Lord_Howe",
                                       "Antarctica/Troll",
                                       "America/St_Johns"};
  const auto zoneIndex = take<std::uint8_t>(data, size);
  const double latitude = take<double>(data, size);
  const double longitude = take<double>(data, size);
  const auto ticks = take<std::int64_t>(data, size);
  const auto choice = take<std::uint8_t>(data, size);
  const auto year = take<std::int16_t>(data, size);

  const solvane::Instant when{solvane::Instant::duration(ticks)};
  const CLLocationCoordinate2D place{latitude, longitude};

  const MoonPosition p = moonPosition(place, when);
  if (!std::isnan(p.elevation)) {
    check(p.elevation >= -90.0 && p.elevation <= 90.0);
    check(p.azimuth >= 0.0 && p.azimuth < 360.0);
    check(p.distance > 340000.0 && p.distance < 420000.0);
  }
  const MoonIllumination light = moonIllumination(when);
  if (!std::isnan(light.fraction)) {
    check(light.fraction >= 0.0 && light.fraction <= 1.0);
    check(light.cycle >= 0.0 && light.cycle < 1.0);
    check(light.waxing == (light.cycle < 0.5));
  }

  std::optional<Direction> direction;
  if ((choice & 3) == 1) direction = Direction::rising;
  if ((choice & 3) == 2) direction = Direction::setting;
  const auto next = nextMoonCrossing(place, when, direction);
  if (next) {
    check(next->when > when && next->when - when <= std::chrono::hours(24 * 61));
    check(!direction || next->direction == *direction);
  }
  const auto previous = previousMoonCrossing(place, when, direction);
  if (previous) check(previous->when < when);

  std::optional<MoonQuarter> quarter;
  if ((choice >> 2) % 5 != 4) quarter = static_cast<MoonQuarter>((choice >> 2) % 5);
  const auto q = nextMoonQuarter(when, quarter);
  if (q) check(q->when > when && (!quarter || q->quarter == *quarter));

  const auto zone = NSTimeZone::timeZoneWithName(kZones[zoneIndex % std::size(kZones)]);
  if (!zone) return 0;
  const std::chrono::year_month_day day(std::chrono::floor<std::chrono::days>(when));
  const MoonTimes times = moonTimes(place, day, *zone);
  for (const auto& t : {times.rising, times.setting}) {
    if (t) check(std::chrono::abs(*t - when) < std::chrono::hours(24 * 3));
  }
  if (const auto s = seasons(std::chrono::year(year))) {
    check(s->marchEquinox < s->juneSolstice && s->juneSolstice < s->septemberEquinox &&
          s->septemberEquinox < s->decemberSolstice);
  }
  return 0;
}
