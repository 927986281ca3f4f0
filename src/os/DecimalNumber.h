// Reading a double as std::from_chars does, where the standard library has
// no std::from_chars for floating point: clang 14's libc++ and Emscripten's
// declare it deleted. Header-only: the text reader and the place table
// inline it in their loops.
#ifndef SOLVANE_SRC_OS_DECIMALNUMBER_H_
#define SOLVANE_SRC_OS_DECIMALNUMBER_H_

#include <charconv>
#include <system_error>

#if !defined(__cpp_lib_to_chars)
#include <locale.h>
#include <stdlib.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <string>
#endif

namespace solvane::platform {

#if defined(__cpp_lib_to_chars)

// std::from_chars for a double: the standard library has it.
inline std::from_chars_result fromChars(
    const char* first, const char* last, double& value,
    std::chars_format format = std::chars_format::general) noexcept {
  return std::from_chars(first, last, value, format);
}

#else

namespace decimal_number_detail {

inline bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

inline char lower(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether [p, last) starts with `word` (lower case), letters in any case.
inline bool startsWithWord(const char* p, const char* last, const char* word) noexcept {
  for (; *word != '\0'; ++p, ++word) {
    if (p == last || lower(*p) != *word) return false;
  }
  return true;
}

// The end of the longest prefix of [first, last) that std::from_chars takes
// as a number in `format` (fixed or general, not hex or scientific-only, which
// the library never reads): an optional minus, digits with an optional
// fraction, an exponent unless fixed; "inf", "infinity", "nan", "nan(...)".
// `first` when there is none.
inline const char* numberEnd(const char* first, const char* last,
                             std::chars_format format) noexcept {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (startsWithWord(p, last, "infinity")) return p + 8;
  if (startsWithWord(p, last, "inf")) return p + 3;
  if (startsWithWord(p, last, "nan")) {
    p += 3;
    if (p != last && *p == '(') {
      const char* q = p + 1;
      while (q != last && (isDigit(*q) || (lower(*q) >= 'a' && lower(*q) <= 'z') || *q == '_')) ++q;
      if (q != last && *q == ')') return q + 1;
    }
    return p;
  }
  const char* digits = p;
  while (p != last && isDigit(*p)) ++p;
  bool any = p != digits;
  if (p != last && *p == '.') {
    const char* fraction = ++p;
    while (p != last && isDigit(*p)) ++p;
    any = any || p != fraction;
  }
  if (!any) return first;
  if (format != std::chars_format::fixed && p != last && lower(*p) == 'e') {
    const char* exponent = p + 1;
    if (exponent != last && (*exponent == '+' || *exponent == '-')) ++exponent;
    const char* exponentDigits = exponent;
    while (exponent != last && isDigit(*exponent)) ++exponent;
    if (exponent != exponentDigits) p = exponent;
  }
  return p;
}

// The "C" locale, made on first use and never freed, so that strtod_l reads
// '.' whatever the program's locale.
inline locale_t cLocale() noexcept {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

}  // namespace decimal_number_detail

// std::from_chars for a double, by the C library's correctly rounded strtod
// in the "C" locale on the prefix std::from_chars would take: the same
// double, the same end, result_out_of_range (and `value` untouched) where the
// number overflows to infinity or underflows to zero.
inline std::from_chars_result fromChars(
    const char* first, const char* last, double& value,
    std::chars_format format = std::chars_format::general) noexcept {
  namespace detail = decimal_number_detail;
  const char* end = detail::numberEnd(first, last, format);
  if (end == first) return {first, std::errc::invalid_argument};
  const locale_t locale = detail::cLocale();
  if (locale == static_cast<locale_t>(0)) return {first, std::errc::not_enough_memory};

  const auto length = static_cast<std::size_t>(end - first);
  std::array<char, 64> small{};
  std::string large;
  char* text = small.data();
  if (length >= small.size()) {
    try {
      large.assign(first, length);
    } catch (...) {
      return {first, std::errc::not_enough_memory};
    }
    text = large.data();
  } else {
    for (std::size_t i = 0; i < length; ++i) small[i] = first[i];
  }

  const int savedErrno = errno;
  errno = 0;
  char* parsedEnd = nullptr;
  const double parsed = strtod_l(text, &parsedEnd, locale);
  const bool range = errno == ERANGE;
  errno = savedErrno;
  if (parsedEnd != text + length) return {first, std::errc::invalid_argument};
  if (range && (std::isinf(parsed) || parsed == 0.0)) return {end, std::errc::result_out_of_range};
  value = parsed;
  return {end, std::errc()};
}

#endif

}  // namespace solvane::platform

#endif  // SOLVANE_SRC_OS_DECIMALNUMBER_H_
