// The equinoxes and solstices: the instants the sun's apparent longitude of
// date reaches a multiple of 90 degrees (Meeus ch. 27), solved once on the
// ephemeris the sun's positions use (the whole VSOP87D series, the IAU
// 1980 nutation, the aberration; the equinox of the IAU 2006 precession)
// by resources/generator/SunTableGenerator.cpp --seasons and kept in
// SeasonTable.inc, to the millisecond, UT by the library's TT - UT.
#include <chrono>
#include <cstdint>
#include <optional>

#include "solvane/Moon.h"
#include "solvane/Sun.h"  // SOLVANE_FIRST_YEAR, SOLVANE_LAST_YEAR

namespace solvane {

namespace {

#include "astro/SeasonTable.inc"

Instant instantOfMilliseconds(std::int64_t milliseconds) noexcept {
  return Instant(std::chrono::milliseconds(milliseconds));
}

}  // namespace

std::optional<Seasons> seasons(std::chrono::year year) noexcept {
  if (!year.ok()) return std::nullopt;
  const int y = static_cast<int>(year);
  if (y < SOLVANE_FIRST_YEAR || y > SOLVANE_LAST_YEAR) return std::nullopt;
  static_assert(kSeasonTableFirstYear <= SOLVANE_FIRST_YEAR &&
                SOLVANE_LAST_YEAR < kSeasonTableFirstYear + kSeasonTableYears);
  const std::int64_t(&row)[4] = kSeasonTable[y - kSeasonTableFirstYear];
  return Seasons{instantOfMilliseconds(row[0]), instantOfMilliseconds(row[1]),
                 instantOfMilliseconds(row[2]), instantOfMilliseconds(row[3])};
}

}  // namespace solvane
