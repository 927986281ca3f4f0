// NumPy's datetime64 values as the package takes them: ticks of a unit
// ("ms", "D", "M", "10us" …, NumPy's "Datetime units") to microseconds
// since 1970, where NumPy's own cast to datetime64[us] would wrap round to
// another date without a word.
#ifndef SOLVANE_BINDINGS_PYTHON_NUMPYTICKS_H_
#define SOLVANE_BINDINGS_PYTHON_NUMPYTICKS_H_

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace solvane::python {

// NumPy's NaT, the least int64.
inline constexpr std::int64_t kNotATime = std::numeric_limits<std::int64_t>::min();

// Ticks times a unit's factor need up to 127 bits.
__extension__ typedef __int128 WideTicks;

// `count` times one of datetime64's base units.
struct TickUnit {
  bool valueless = false;   // NumPy's generic unit, whose only value is NaT
  bool months = false;      // ticks of calendar months ("M", and "Y" as 12 of them)
  WideTicks numerator = 1;  // otherwise microseconds = floor(ticks * numerator / denominator)
  WideTicks denominator = 1;

  // `ticks` (not NaT) as microseconds since 1970-01-01T00:00:00, rounded
  // toward the past as NumPy's astype("datetime64[us]") rounds; nullopt
  // where that cast would overflow (beyond some 292,000 years either side
  // of 1970) and for any value of the generic unit.
  [[nodiscard]] std::optional<std::int64_t> micros(std::int64_t ticks) const noexcept;
};

// The unit NumPy's datetime_data names, as (unit, count); ValueError (a
// pybind11 value_error) for a unit it does not have or a count below 1.
TickUnit tickUnit(const std::string& unit, std::int64_t count);

}  // namespace solvane::python

#endif  // SOLVANE_BINDINGS_PYTHON_NUMPYTICKS_H_
