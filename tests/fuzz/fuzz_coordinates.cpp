// The ISO 6709 converter and the strict coordinate reader on any bytes.
// Properties: no crash; a result's coordinate is the two halves, split at
// the sign, converted on their own; what the strict reader takes lies on the
// Earth, and, in ISO 6709, is what the lenient converter gives to the bit.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <utf8.h>

#include "solvane/NSTimeZone+QVCLLocation.h"
#include "solvane/Places.h"

using namespace solvane;

namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto reading = coordinateFromString(text)) {
    check(size <= kLongestCoordinateText);
    check(std::fabs(reading->coordinate.latitude) <= 90);
    check(std::fabs(reading->coordinate.longitude) <= 180);
    check(reading->roundingDegrees > 0 && reading->roundingDegrees <= 0.5);
    if (text.find(',') == std::string_view::npos) {
      const auto lenient = QV_locationFromCoordinatesString(text);
      check(lenient != nullptr);
      check(sameBits(lenient->coordinate().latitude, reading->coordinate.latitude));
      check(sameBits(lenient->coordinate().longitude, reading->coordinate.longitude));
    }
  }
  const double degrees = QV_degreesFromISO6709String(text);
  check(degrees == degrees);  // never NaN
  const auto location = QV_locationFromCoordinatesString(text);
  if (!utf8::is_valid(text.begin(), text.end())) {
    check(location == nullptr && sameBits(degrees, 0.0));
    return 0;
  }
  if (!location) return 0;

  // The first character is skipped whole, whatever its length in bytes.
  auto first = text.begin();
  utf8::next(first, text.end());
  const std::size_t from = static_cast<std::size_t>(first - text.begin());
  std::size_t split = text.find('+', from);
  if (split == std::string_view::npos) split = text.find('-', from);
  check(split != std::string_view::npos);
  check(sameBits(location->coordinate().latitude,
                 QV_degreesFromISO6709String(text.substr(0, split))));
  check(
      sameBits(location->coordinate().longitude, QV_degreesFromISO6709String(text.substr(split))));
  return 0;
}
