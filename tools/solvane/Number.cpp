/*
 * Reads a whole argument as a decimal or an integer and gives nullopt for what does not fit,
 * leaving the error's wording to the caller. Decimals pass isDecimal before strtod converts them,
 * because strtod alone would take blanks, '+', "inf" and hexadecimal and stop quietly at trailing
 * text.
 */
#include "Number.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace solvane::cli {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `text` is a decimal number of the form parseDecimal takes.
bool isDecimal(std::string_view text, bool exponent) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  std::size_t digits = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (isDigit(text[i])) {
      ++digits;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // Refuses "", "-" and "."; "5." and ".5" have a digit and pass.
  if (digits == 0) return false;
  if (i == text.size()) return true;
  if (!exponent || (text[i] != 'e' && text[i] != 'E')) return false;
  ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (!isDigit(text[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<double> parseDecimal(std::string_view text, bool exponent) {
  // An argument of this length is no number a person writes.
  constexpr std::size_t kLongestNumber = 400;
  if (text.size() > kLongestNumber || !isDecimal(text, exponent)) return std::nullopt;
  const std::string copy(text);
  errno = 0;
  const double value = std::strtod(copy.c_str(), nullptr);
  // ERANGE alone is not enough to refuse: 1e400 overflows to infinity, but an underflow such as
  // 1e-400 may set it too and still gives a finite value, which is kept.
  if (errno == ERANGE && !std::isfinite(value)) return std::nullopt;
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<long long> parseInteger(std::string_view text, long long least,
                                      long long most) noexcept {
  long long value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < least || value > most) {
    return std::nullopt;
  }
  return value;
}

}  // namespace solvane::cli
