// The decimal reader behind fromChars where the standard library has no
// std::from_chars for a double (os/DecimalNumber.h: correctlyRounded),
// against the C library's correctly rounded strtod: random decimals of every
// length and exponent, the halfway points between neighbouring doubles (and
// the decimals just either side of them), digits far beyond the 800 it
// keeps, subnormals, and the ends of the range.
#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "os/DecimalNumber.h"

namespace {

// What strtod makes of `text`: its double, or nullopt where it overflows to
// infinity or underflows to zero.
std::optional<double> expected(const std::string& text) {
  errno = 0;
  const double value = std::strtod(text.c_str(), nullptr);
  if (errno == ERANGE && (std::isinf(value) || value == 0.0)) return std::nullopt;
  return value;
}

void expectAsStrtod(const std::string& text) {
  double value = 12345;
  const bool read =
      solvane::platform::correctlyRounded(text.data(), text.data() + text.size(), value);
  const std::optional<double> want = expected(text);
  ASSERT_EQ(read, want.has_value()) << text;
  if (!want) {
    EXPECT_EQ(value, 12345) << text;  // untouched
    return;
  }
  ASSERT_EQ(std::signbit(value), std::signbit(*want)) << text;
  ASSERT_EQ(value, *want) << text;
}

struct Random {
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  std::uint64_t operator()() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  int below(int n) { return static_cast<int>((*this)() % static_cast<std::uint64_t>(n)); }
};

TEST(DecimalNumbers, RandomDecimalsAsStrtod) {
  Random random;
  for (int round = 0; round < 100000; ++round) {
    std::string text = random.below(2) ? "-" : "";
    const int count = 1 + random.below(round % 10 == 0 ? 60 : 20);
    const int point = random.below(count + 1);
    const char filler = "0123456789990005"[random.below(16)];
    for (int i = 0; i < count; ++i) {
      if (i == point && point > 0) text.push_back('.');
      text.push_back(random.below(3) == 0 ? filler : static_cast<char>('0' + random.below(10)));
    }
    if (random.below(4) != 0) {
      text += random.below(2) ? "e" : "E";
      text += "+-"[random.below(2)];
      text += std::to_string(random.below(360));
    }
    expectAsStrtod(text);
  }
}

TEST(DecimalNumbers, HalfwayPointsAndTheirNeighboursAsStrtod) {
  if constexpr (LDBL_MANT_DIG < 64) {
    GTEST_SKIP() << "needs a long double that holds a double's halfway points exactly";
  } else {
    Random random;
    for (int round = 0; round < 3000; ++round) {
      // A double of any exponent, subnormals included, and the one above it.
      std::uint64_t bits = random() & 0x7FEFFFFFFFFFFFFFu;
      if (round % 5 == 0) bits &= 0x000FFFFFFFFFFFFFu;
      double low = 0;
      std::memcpy(&low, &bits, sizeof low);
      const double high = std::nextafter(low, INFINITY);
      const long double middle = (static_cast<long double>(low) + high) / 2;
      // Its decimal expansion, exact: at most 1,100 digits.
      std::vector<char> digits(1300);
      std::snprintf(digits.data(), digits.size(), "%.1150Le", middle);
      std::string exact = digits.data();
      const std::size_t e = exact.find('e');
      std::string mantissa = exact.substr(0, e), power = exact.substr(e);
      while (mantissa.back() == '0') mantissa.pop_back();
      expectAsStrtod(mantissa + power);
      // Just above it (a digit far beyond the 800 kept) and just below it.
      expectAsStrtod(mantissa + std::string(900, '0') + "1" + power);
      std::string below = mantissa;
      for (std::size_t i = below.size(); i-- > 0;) {
        if (below[i] == '.') continue;
        if (below[i] != '0') {
          --below[i];
          break;
        }
        below[i] = '9';
      }
      expectAsStrtod(below + std::string(850, '9') + power);
    }
  }
}

TEST(DecimalNumbers, TheEndsOfTheRangeAsStrtod) {
  for (const char* text : {"0",
                           "-0",
                           "0.000",
                           "0e999999",
                           "-0e-5",
                           "1e-400",
                           "-1e-400",
                           "1e400",
                           "-1e400",
                           "1e99999999999",
                           "1e-99999999999",
                           "1.7976931348623157e308",
                           "1.7976931348623158e308",
                           "1.797693134862315807e308",
                           "1.7976931348623159e308",
                           "4.9406564584124654e-324",
                           "2.4703282292062327e-324",
                           "2.4703282292062328e-324",
                           "2.2250738585072011e-308",
                           "2.2250738585072014e-308",
                           "9007199254740993",
                           "123456789012345678901234567890",
                           "0.1",
                           "1.5e-323",
                           "1e23",
                           "8.5e-322"}) {
    expectAsStrtod(text);
  }
  // 1,000 digits of 3s: the 800 kept, the rest a 1.
  expectAsStrtod("0." + std::string(1000, '3'));
  expectAsStrtod(std::string(400, '1') + "e-400");
  // More digits than any exponent's cap, balanced by the exponent: 1 and 0.1.
  expectAsStrtod("1" + std::string(200000, '0') + "e-200000");
  expectAsStrtod("0." + std::string(200000, '0') + "1e200000");
}

}  // namespace
