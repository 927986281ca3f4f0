// Reading the reference tables under tests/reference/ (comma-separated rows
// written by the scripts there) and summing up how far the library is from
// them.
#ifndef SOLVANE_TESTS_REFERENCE_TABLE_H_
#define SOLVANE_TESTS_REFERENCE_TABLE_H_

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "solvane/Instant.h"

namespace solvane::reference {

// The fields of `line`, an empty one after a trailing separator included.
inline std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  for (std::string field; std::getline(stream, field, separator);) fields.push_back(field);
  if (!line.empty() && line.back() == separator) fields.emplace_back();
  return fields;
}

// POSIX seconds to an instant and back, whole seconds apart from their
// fraction: nanoseconds before 1824 or after 2116 are more than a double
// holds exactly, and a day's bounds must compare equal to the table's.
inline solvane::Instant instant(double seconds) {
  const double whole = std::floor(seconds);
  return solvane::Instant(std::chrono::seconds(static_cast<std::int64_t>(whole))) +
         std::chrono::nanoseconds(std::llround((seconds - whole) * 1e9));
}

inline double seconds(solvane::Instant t) {
  const auto whole = std::chrono::floor<std::chrono::seconds>(t);
  return static_cast<double>(whole.time_since_epoch().count()) +
         std::chrono::duration<double>(t - whole).count();
}

// "2026-06-21" to a civil date.
inline std::chrono::year_month_day date(const std::string& text) {
  return std::chrono::year_month_day(
      std::chrono::year(std::stoi(text.substr(0, 4))),
      std::chrono::month(static_cast<unsigned>(std::stoul(text.substr(5, 2)))),
      std::chrono::day(static_cast<unsigned>(std::stoul(text.substr(8, 2)))));
}

// The value below which the fraction `p` of `values` lies (0 for none).
inline double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index =
      static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
  return values[std::min(index, values.size() - 1)];
}

inline double maximum(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// One line of a test's summary: the count, the 95th and 99th percentiles and
// the largest of `values`, with `decimals` places, in a column `width` wide.
inline void report(const char* what, const std::vector<double>& values, const char* unit, int width,
                   int decimals) {
  std::printf("%-*s n=%5zu  p95 %*.*f  p99 %*.*f  max %*.*f %s\n", width, what, values.size(),
              decimals + 5, decimals, percentile(values, 0.95), decimals + 5, decimals,
              percentile(values, 0.99), decimals + 5, decimals, maximum(values), unit);
}

}  // namespace solvane::reference

#endif  // SOLVANE_TESTS_REFERENCE_TABLE_H_
