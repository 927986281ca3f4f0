/*
 * Converts datetime64 ticks to whole microseconds since 1970, giving no value where the result
 * would not fit 64 bits. A unit's name and count are first resolved through a table into a factor,
 * which can then be applied to any number of ticks. Fixed-length units are scaled as a fraction in
 * 128 bits, while months and years go through the calendar because their lengths vary.
 */
#include "NumpyTicks.h"

#include <pybind11/pybind11.h>

namespace solvane::python {
namespace {

// Division in C++ truncates toward zero, so a negative remainder takes one more off: -1 by 12
// gives -1, not 0. This holds for positive `b` only.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) noexcept {
  return a / b - (a % b < 0 ? 1 : 0);
}

// The days from 1970-01-01 to the first of `month` (1-12) of `year`: H.
// Hinnant, "chrono-Compatible Low-Level Date Algorithms", days_from_civil,
// in 64 bits for NumPy's years.
std::int64_t daysFromCivil(std::int64_t year, std::int64_t month) noexcept {
  constexpr std::int64_t kDaysPerEra = 146'097;          // days in 400 Gregorian years
  constexpr std::int64_t kDaysFrom0000To1970 = 719'468;  // from 0000-03-01
  // The year is counted from March, which puts the leap day last; January and February belong to
  // the year before.
  if (month <= 2) --year;
  const std::int64_t era = floorDiv(year, 400);
  const std::int64_t yearOfEra = year - era * 400;
  // Days from 1 March to the first of the month: April gives (153 + 2) / 5 = 31, January (1530 +
  // 2) / 5 = 306.
  const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * kDaysPerEra + dayOfEra - kDaysFrom0000To1970;
}

}  // namespace

std::optional<std::int64_t> TickUnit::micros(std::int64_t ticks) const noexcept {
  constexpr WideTicks kMin = std::numeric_limits<std::int64_t>::min();
  constexpr WideTicks kMax = std::numeric_limits<std::int64_t>::max();
  if (valueless) return std::nullopt;
  WideTicks value = 0;
  // The numerator includes the unit's count, so a large count can overflow even 128 bits.
  if (__builtin_mul_overflow(WideTicks{ticks}, numerator, &value)) return std::nullopt;
  if (months) {
    // Checked at some 300,000 years first, so that the days fit 64 bits.
    constexpr WideTicks kMonthsInRange = WideTicks{300'000} * 12;
    if (value > kMonthsInRange || value < -kMonthsInRange) return std::nullopt;
    const auto total = static_cast<std::int64_t>(value);
    // Month -1 gives year -1 and month -1 + 12 + 1 = 12: December 1969.
    const std::int64_t years = floorDiv(total, 12);
    constexpr WideTicks kMicrosPerDay = WideTicks{86'400} * 1'000'000;
    value = WideTicks{daysFromCivil(1970 + years, total - years * 12 + 1)} * kMicrosPerDay;
  } else {
    value = value / denominator - (value % denominator < 0 ? 1 : 0);
  }
  // The least int64 is NaT in datetime64[us] too: no instant.
  if (value <= kMin || value > kMax) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

TickUnit tickUnit(const std::string& unit, std::int64_t count) {
  struct Base {
    const char* name;
    bool months;
    std::int64_t numerator, denominator;  // microseconds a tick, as a fraction
  };
  // For "Y" and "M" the numerator is in months, not microseconds.
  static constexpr Base kBases[] = {{"Y", true, 12, 1},
                                    {"M", true, 1, 1},
                                    {"W", false, 604'800'000'000, 1},
                                    {"D", false, 86'400'000'000, 1},
                                    {"h", false, 3'600'000'000, 1},
                                    {"m", false, 60'000'000, 1},
                                    {"s", false, 1'000'000, 1},
                                    {"ms", false, 1'000, 1},
                                    {"us", false, 1, 1},
                                    {"ns", false, 1, 1'000},
                                    {"ps", false, 1, 1'000'000},
                                    {"fs", false, 1, 1'000'000'000},
                                    {"as", false, 1, 1'000'000'000'000}};
  if (count < 1) throw pybind11::value_error("the instants' unit must count at least one");
  TickUnit tick;
  if (unit == "generic") {
    tick.valueless = true;
    return tick;
  }
  for (const Base& base : kBases) {
    if (unit == base.name) {
      tick.months = base.months;
      // Widened before multiplying, since a large count would overflow 64 bits; "10Y" becomes 120
      // months.
      tick.numerator = WideTicks{base.numerator} * count;
      tick.denominator = base.denominator;
      return tick;
    }
  }
  throw pybind11::value_error("the instants' datetime64 unit is not known: " + unit);
}

}  // namespace solvane::python
