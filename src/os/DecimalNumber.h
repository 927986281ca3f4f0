// Reading a double as std::from_chars does, where the standard library has
// no std::from_chars for floating point: clang 14's libc++ and Emscripten's
// declare it deleted. Header-only: the text reader and the place table
// inline it in their loops. Without the C library's strtod, which would
// bring its locales and, in WebAssembly, a software long double into the
// module.
#ifndef SOLVANE_SRC_OS_DECIMALNUMBER_H_
#define SOLVANE_SRC_OS_DECIMALNUMBER_H_

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <system_error>
#include <vector>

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

namespace decimal_number_detail {

// A natural number in base 2^32, its least significant limb first and no
// zero limb last (zero is empty).
using Natural = std::vector<std::uint32_t>;

inline void multiplyAdd(Natural& n, std::uint32_t factor, std::uint32_t addend) {
  std::uint64_t carry = addend;
  for (std::uint32_t& limb : n) {
    const std::uint64_t v = std::uint64_t{limb} * factor + carry;
    limb = static_cast<std::uint32_t>(v);
    carry = v >> 32;
  }
  if (carry != 0) n.push_back(static_cast<std::uint32_t>(carry));
}

inline void multiplyByPowerOfTen(Natural& n, std::int64_t power) {
  for (; power >= 9; power -= 9) multiplyAdd(n, 1000000000u, 0);
  static constexpr std::uint32_t kPowers[9] = {1,      10,      100,      1000,     10000,
                                               100000, 1000000, 10000000, 100000000};
  if (power > 0) multiplyAdd(n, kPowers[power], 0);
}

inline std::int64_t bitLength(const Natural& n) noexcept {
  if (n.empty()) return 0;
  return static_cast<std::int64_t>(32 * (n.size() - 1) +
                                   static_cast<std::size_t>(std::bit_width(n.back())));
}

inline void shiftLeft(Natural& n, std::int64_t bits) {
  if (n.empty() || bits <= 0) return;
  const auto limbs = static_cast<std::size_t>(bits / 32);
  const auto rest = static_cast<unsigned>(bits % 32);
  if (rest != 0) {
    std::uint32_t carry = 0;
    for (std::uint32_t& limb : n) {
      const std::uint32_t next = limb >> (32 - rest);
      limb = (limb << rest) | carry;
      carry = next;
    }
    if (carry != 0) n.push_back(carry);
  }
  n.insert(n.begin(), limbs, 0u);
}

inline void shiftRightOne(Natural& n) noexcept {
  for (std::size_t i = 0; i < n.size(); ++i) {
    n[i] = (n[i] >> 1) | (i + 1 < n.size() ? n[i + 1] << 31 : 0u);
  }
  if (!n.empty() && n.back() == 0) n.pop_back();
}

inline bool lessThan(const Natural& a, const Natural& b) noexcept {
  if (a.size() != b.size()) return a.size() < b.size();
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i];
  }
  return false;
}

// a - b, where b <= a.
inline void subtract(Natural& a, const Natural& b) noexcept {
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::int64_t v = std::int64_t{a[i]} - borrow - (i < b.size() ? std::int64_t{b[i]} : 0);
    borrow = v < 0 ? 1 : 0;
    if (v < 0) v += std::int64_t{1} << 32;
    a[i] = static_cast<std::uint32_t>(v);
  }
  while (!a.empty() && a.back() == 0) a.pop_back();
}

}  // namespace decimal_number_detail

// The double nearest to the decimal [first, last): an optional minus,
// digits with an optional point, an optional exponent ("e" or "E", a sign,
// digits), as std::from_chars and a correctly rounded strtod read it (ties
// to even). False when it overflows to infinity or underflows to zero
// (`value` then untouched). Exact: the decimal's first 800 significant
// digits, a 1 after them for any nonzero digit beyond (which the rounding of
// a double never needs more of: 767 digits decide it), as an integer over a
// power of ten, divided to 55 bits and a remainder. Throws std::bad_alloc.
inline bool correctlyRounded(const char* first, const char* last, double& value) {
  namespace detail = decimal_number_detail;
  constexpr int kMaxDigits = 800;
  const char* p = first;
  const bool negative = p != last && *p == '-';
  if (negative) ++p;
  detail::Natural numerator;
  int count = 0;
  std::int64_t exponent = 0;  // value = numerator 10^exponent
  bool point = false, beyond = false;
  for (; p != last && ((*p >= '0' && *p <= '9') || (*p == '.' && !point)); ++p) {
    if (*p == '.') {
      point = true;
    } else if (count == 0 && *p == '0') {
      if (point) --exponent;
    } else if (count < kMaxDigits) {
      detail::multiplyAdd(numerator, 10, static_cast<std::uint32_t>(*p - '0'));
      ++count;
      if (point) --exponent;
    } else {
      beyond = beyond || *p != '0';
      if (!point) ++exponent;
    }
  }
  if (beyond) {
    detail::multiplyAdd(numerator, 10, 1);
    ++count;
    --exponent;
  }
  if (p != last && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool below = p != last && *p == '-';
    if (p != last && (*p == '-' || *p == '+')) ++p;
    // Capped far beyond any text's digits, which it may have to balance
    // ("1" and 200,000 zeros "e-200000" is 1), and far from overflow.
    constexpr std::int64_t kMaxExponent = 1'000'000'000'000'000;
    std::int64_t e = 0;
    for (; p != last && *p >= '0' && *p <= '9'; ++p)
      e = std::min<std::int64_t>(e * 10 + (*p - '0'), kMaxExponent);
    exponent += below ? -e : e;
  }
  if (numerator.empty()) {
    value = negative ? -0.0 : 0.0;
    return true;
  }
  // Below 10^-324 it rounds to zero, from 10^309 on to infinity.
  if (count + exponent <= -324 || count + exponent > 309) return false;
  detail::Natural denominator{1};
  if (exponent >= 0) {
    detail::multiplyByPowerOfTen(numerator, exponent);
  } else {
    detail::multiplyByPowerOfTen(denominator, -exponent);
  }
  // numerator 2^scale / denominator has 55 or 56 bits.
  const std::int64_t scale = detail::bitLength(denominator) - detail::bitLength(numerator) + 55;
  detail::shiftLeft(numerator, scale);
  detail::shiftLeft(denominator, -scale);
  const std::int64_t bits = detail::bitLength(numerator) - detail::bitLength(denominator) + 1;
  detail::shiftLeft(denominator, bits - 1);
  std::uint64_t quotient = 0;
  for (std::int64_t i = 0; i < bits; ++i) {
    quotient <<= 1;
    if (!detail::lessThan(numerator, denominator)) {
      detail::subtract(numerator, denominator);
      quotient |= 1;
    }
    detail::shiftRightOne(denominator);
  }
  // value = quotient 2^-scale, and a remainder: 53 bits kept, fewer where
  // the double is subnormal (its last bit 2^-1074), the rest rounded.
  std::int64_t drop = static_cast<std::int64_t>(std::bit_width(quotient)) - 53;
  if (drop - scale < -1074) drop = scale - 1074;
  const std::uint64_t kept = drop < 64 ? quotient >> drop : 0;
  const bool half = drop - 1 < 64 && ((quotient >> (drop - 1)) & 1) != 0;
  const bool rest =
      !numerator.empty() ||
      (drop - 1 < 64 ? (quotient & ((std::uint64_t{1} << (drop - 1)) - 1)) != 0 : quotient != 0);
  const std::uint64_t rounded = kept + (half && (rest || (kept & 1) != 0) ? 1 : 0);
  if (rounded == 0) return false;
  if (static_cast<std::int64_t>(std::bit_width(rounded)) + drop - scale > 1024) return false;
  const double magnitude = std::ldexp(static_cast<double>(rounded), static_cast<int>(drop - scale));
  value = negative ? -magnitude : magnitude;
  return true;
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

}  // namespace decimal_number_detail

// std::from_chars for a double, by correctlyRounded on the prefix
// std::from_chars would take: the same double, the same end,
// result_out_of_range (and `value` untouched) where the number overflows to
// infinity or underflows to zero.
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
  const char* word = first + (*first == '-' ? 1 : 0);
  if (detail::lower(*word) == 'i' || detail::lower(*word) == 'n') {
    const double magnitude = detail::lower(*word) == 'i' ? std::numeric_limits<double>::infinity()
                                                         : std::numeric_limits<double>::quiet_NaN();
    value = *first == '-' ? -magnitude : magnitude;
    return {end, std::errc()};
  }
  try {
    if (!correctlyRounded(first, end, value)) return {end, std::errc::result_out_of_range};
  } catch (...) {
    return {first, std::errc::not_enough_memory};
  }
  return {end, std::errc()};
}

#endif

}  // namespace solvane::platform

#endif  // SOLVANE_SRC_OS_DECIMALNUMBER_H_
