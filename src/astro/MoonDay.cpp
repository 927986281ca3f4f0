// The moon's phase of a local day: moonPhaseOfDay (Moon.h), from the
// quarters' instants alone.
#include <algorithm>

#include "astro/LocalDay.h"
#include "astro/Units.h"
#include "solvane/Moon.h"
#include "solvane/Sun.h"

namespace solvane {

namespace {

// The phase a day carries after `quarter` until the next: the octant between.
MoonPhase phaseAfter(MoonQuarter quarter) noexcept {
  switch (quarter) {
    case MoonQuarter::newMoon:
      return MoonPhase::waxingCrescent;
    case MoonQuarter::firstQuarter:
      return MoonPhase::waxingGibbous;
    case MoonQuarter::fullMoon:
      return MoonPhase::waningGibbous;
    case MoonQuarter::lastQuarter:
      break;
  }
  return MoonPhase::waningCrescent;
}

MoonPhase phaseAt(MoonQuarter quarter) noexcept {
  switch (quarter) {
    case MoonQuarter::newMoon:
      return MoonPhase::newMoon;
    case MoonQuarter::firstQuarter:
      return MoonPhase::firstQuarter;
    case MoonQuarter::fullMoon:
      return MoonPhase::fullMoon;
    case MoonQuarter::lastQuarter:
      break;
  }
  return MoonPhase::lastQuarter;
}

}  // namespace

std::optional<MoonPhase> moonPhaseOfDay(std::chrono::year_month_day day,
                                        const NSTimeZone& zone) noexcept {
  if (!day.ok()) return std::nullopt;
  const auto bounds = astro::localDay(zone, day);
  if (!bounds) return std::nullopt;
  const Instant start = astro::instantOf(bounds->start), end = astro::instantOf(bounds->end);
  // The last quarter before the day's end. previousMoonQuarter takes one
  // less than 10 ms before the instant it is given as that instant's own:
  // asked from a little past the end, it misses none in the day, and one
  // found at or past the end (quarters are a week apart) gives the one
  // before it.
  constexpr auto kOwnInstant = std::chrono::milliseconds(20);
  auto quarter = previousMoonQuarter(end + kOwnInstant);
  if (quarter && quarter->when >= end) quarter = previousMoonQuarter(quarter->when);
  if (quarter) {
    return quarter->when >= start ? phaseAt(quarter->quarter) : phaseAfter(quarter->quarter);
  }
  // The first supported days, whose quarter before lies outside the
  // supported instants: the phase before the next quarter.
  const auto next = nextMoonQuarter(std::max(start, kFirstSupportedInstant));
  if (!next) return std::nullopt;
  if (next->when < end) return phaseAt(next->quarter);
  return phaseAfter(static_cast<MoonQuarter>((static_cast<int>(next->quarter) + 3) % 4));
}

}  // namespace solvane
