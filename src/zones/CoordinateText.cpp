// coordinateFromString: a coordinate as a person types it, read strictly.
#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>
#include <system_error>

#include "os/DecimalNumber.h"
#include "solvane/Places.h"

namespace solvane {

namespace {

bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// The unsigned integer of the `length` ASCII digits at `at`.
int digitsAt(std::string_view text, std::size_t at, std::size_t length) noexcept {
  int value = 0;
  for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

// One ISO 6709 angle as zone.tab writes it: a sign, `degreeDigits` digits of
// degrees (2 for a latitude, 3 for a longitude), two of minutes and, where
// given, two of seconds, each of those below 60. The value is computed as
// QV_degreesFromISO6709String computes it, so that the two agree to the bit
// on every text both take. `rounding` becomes half the unit of the last
// field given.
std::optional<double> iso6709Angle(std::string_view text, std::size_t degreeDigits,
                                   double& rounding) noexcept {
  const bool withSeconds = text.size() == 1 + degreeDigits + 4;
  if (!withSeconds && text.size() != 1 + degreeDigits + 2) return std::nullopt;
  if (text[0] != '+' && text[0] != '-') return std::nullopt;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (!isDigit(text[i])) return std::nullopt;
  }
  const int minutes = digitsAt(text, 1 + degreeDigits, 2);
  const int seconds = withSeconds ? digitsAt(text, 3 + degreeDigits, 2) : 0;
  if (minutes > 59 || seconds > 59) return std::nullopt;
  double value = 0.0;
  value += static_cast<double>(digitsAt(text, 1, degreeDigits));
  value += static_cast<double>(minutes) / 60.0;
  if (withSeconds) value += static_cast<double>(seconds) / 3600.0;
  rounding = 0.5 / (withSeconds ? 3600.0 : 60.0);
  return text[0] == '-' ? -value : value;
}

// One decimal number of degrees between spaces: an optional sign, digits with
// at most one '.', at least one digit. The value is the nearest double
// (std::from_chars'); `rounding` becomes half the unit of its last digit.
std::optional<double> decimalAngle(std::string_view text, double& rounding) noexcept {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  const std::size_t start = text.starts_with('-') ? 1 : 0;
  std::size_t digits = 0;
  std::size_t point = std::string_view::npos;
  for (std::size_t i = start; i < text.size(); ++i) {
    if (isDigit(text[i])) {
      ++digits;
    } else if (text[i] == '.' && point == std::string_view::npos) {
      point = i;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  double value = 0.0;
  const char* const last = text.data() + text.size();
  const auto [end, error] = platform::fromChars(text.data(), last, value, std::chars_format::fixed);
  if (error != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
  const int decimals =
      point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
  rounding = 0.5 * std::pow(10.0, -decimals);
  return value;
}

}  // namespace

std::optional<CoordinateReading> coordinateFromString(std::string_view text) noexcept {
  if (text.size() > kLongestCoordinateText) return std::nullopt;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
  }
  std::optional<double> latitude, longitude;
  double latitudeRounding = 0, longitudeRounding = 0;
  if (const std::size_t comma = text.find(','); comma != std::string_view::npos) {
    latitude = decimalAngle(text.substr(0, comma), latitudeRounding);
    longitude = decimalAngle(text.substr(comma + 1), longitudeRounding);
  } else {
    // The longitude starts at the second sign.
    const std::size_t split = text.find_first_of("+-", 1);
    if (split == std::string_view::npos) return std::nullopt;
    latitude = iso6709Angle(text.substr(0, split), 2, latitudeRounding);
    longitude = iso6709Angle(text.substr(split), 3, longitudeRounding);
  }
  if (!latitude || !longitude || std::fabs(*latitude) > 90 || std::fabs(*longitude) > 180) {
    return std::nullopt;
  }
  return CoordinateReading{{*latitude, *longitude}, std::fmax(latitudeRounding, longitudeRounding)};
}

}  // namespace solvane
