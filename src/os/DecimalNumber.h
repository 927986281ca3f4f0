// Reading a double as std::from_chars does, where the standard library has
// no std::from_chars for floating point: clang 14's libc++ and Emscripten's
// declare it deleted. Header-only: the text reader and the place table
// inline it in their loops.
#ifndef SOLVANE_SRC_OS_DECIMALNUMBER_H_
#define SOLVANE_SRC_OS_DECIMALNUMBER_H_

#include <cfloat>
#include <charconv>
#include <cstdint>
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

// [first, last) read whole as a plain decimal, "-12.345": an optional
// minus, digits, an optional point and digits, at most 15 digits in all; false
// for anything else (the caller then reads it by the full rule). Its integer
// of digits is below 2^53 and the power of ten it is divided by at most
// 10^15, both exact doubles, so that the one division, correctly rounded,
// gives the correctly rounded double of the text: std::from_chars' own
// (Clinger's fast path, "How to read floating point numbers accurately",
// PLDI 1990). Only where double arithmetic is done in double (an x87
// unit's extended precision would round twice). It spares the tables'
// thousands of numbers the full algorithm's cost.
inline bool plainDecimal(const char* first, const char* last, double& value) noexcept {
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
  constexpr int kMaxDigits = 15;  // 10^15 < 2^53
  static constexpr double kPowersOfTen[kMaxDigits + 1] = {
      1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* p = first;
  const bool negative = p != last && *p == '-';
  if (negative) ++p;
  std::uint64_t digits = 0;
  int count = 0, fraction = 0;
  bool point = false;
  for (; p != last; ++p) {
    if (*p >= '0' && *p <= '9') {
      if (++count > kMaxDigits) return false;
      digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
      if (point) ++fraction;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // At least one digit before the point and one after it, if it has one.
  if (count == 0 || (point && (fraction == 0 || fraction == count))) return false;
  const double magnitude = static_cast<double>(digits) / kPowersOfTen[fraction];
  value = negative ? -magnitude : magnitude;
  return true;
#else
  (void)first, (void)last, (void)value;
  return false;
#endif
}

#if defined(__cpp_lib_to_chars)

// std::from_chars for a double: the standard library has it.
inline std::from_chars_result fromChars(
    const char* first, const char* last, double& value,
    std::chars_format format = std::chars_format::general) noexcept {
  if ((format & std::chars_format::fixed) == std::chars_format::fixed &&
      plainDecimal(first, last, value)) {
    return {last, std::errc()};
  }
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
  if ((format & std::chars_format::fixed) == std::chars_format::fixed &&
      plainDecimal(first, last, value)) {
    return {last, std::errc()};
  }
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
