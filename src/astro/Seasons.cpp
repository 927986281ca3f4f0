// The equinoxes and solstices: the instants the sun's apparent longitude of
// date reaches a multiple of 90 degrees (Meeus ch. 27), solved once on the
// ephemeris the sun's positions use (the whole VSOP87D series, the IAU
// 1980 nutation, the aberration; the equinox of the IAU 2006 precession)
// by resources/generator/SunTableGenerator.cpp --seasons and kept in
// SeasonTable.inc, to the millisecond, UT by the library's TT - UT.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>

#include "solvane/Instant.h"  // SOLVANE_FIRST_YEAR, SOLVANE_LAST_YEAR
#include "solvane/Moon.h"

namespace solvane {

namespace {

#include "astro/SeasonTable.inc"

// Season k of `year` from its line and the table's offset, as the
// generator wrote it: the line's seconds rounded to the millisecond, the
// same arithmetic.
Instant seasonOf(int k, int year, std::int32_t offset) noexcept {
  const double line = kSeasonLines[k][0] + (year - 2000) * kSeasonLines[k][1];
  return Instant(std::chrono::milliseconds(std::llround(line * 1e3) + offset));
}

}  // namespace

std::optional<Seasons> seasons(std::chrono::year year) noexcept {
  if (!year.ok()) return std::nullopt;
  const int y = static_cast<int>(year);
  if (y < SOLVANE_FIRST_YEAR || y > SOLVANE_LAST_YEAR) return std::nullopt;
  static_assert(kSeasonTableFirstYear <= SOLVANE_FIRST_YEAR &&
                SOLVANE_LAST_YEAR < kSeasonTableFirstYear + kSeasonTableYears);
  const std::int32_t(&row)[4] = kSeasonTable[y - kSeasonTableFirstYear];
  return Seasons{seasonOf(0, y, row[0]), seasonOf(1, y, row[1]), seasonOf(2, y, row[2]),
                 seasonOf(3, y, row[3])};
}

}  // namespace solvane
