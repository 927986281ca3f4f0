// Sunrises in a plain loop, for counting instructions with callgrind, which
// the machine's noise does not move:
//
//   valgrind --tool=callgrind --callgrind-out-file=sunrise.out ./solvane_sunrise_instructions
//   callgrind_annotate --inclusive=yes sunrise.out | grep -E 'sunrise(Library|Floor)'
//
// Each function computes 100,000 sunrises in Paris, over the same 1000 days
// as solvane_bench, the library's from location records and the floor's
// from its prepared inputs.
#include <solvane/Solvane.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "sunrise_floor.h"

namespace {

constexpr int kEvents = 100000;
constexpr solvane::CLLocationCoordinate2D kParis{48.8667, 2.3333};

template <class T>
void keep(const T& value) {
  asm volatile("" : : "r"(&value) : "memory");
}

[[gnu::noinline]] void sunriseLibrary(
    const std::vector<std::chrono::system_clock::time_point>& noons) {
  for (int i = 0; i < kEvents; ++i) {
    const solvane::CLLocation location(kParis, noons[static_cast<std::size_t>(i) % noons.size()]);
    keep(solvane::sunriseDate(location));
  }
}

[[gnu::noinline]] void sunriseFloor(const std::vector<SunriseFloorInput>& inputs) {
  for (int i = 0; i < kEvents; ++i) {
    keep(sunriseFloorSeconds(inputs[static_cast<std::size_t>(i) % inputs.size()]));
  }
}

}  // namespace

int main() {
  const auto paris = solvane::NSTimeZone::timeZoneWithName("Europe/Paris");
  if (!paris) return EXIT_FAILURE;
  solvane::NSTimeZone::setDefaultTimeZone(paris);
  // Noon UTC of 1000 consecutive days from 2024-01-01.
  std::vector<std::chrono::system_clock::time_point> noons;
  const auto start = std::chrono::sys_days(std::chrono::year(2024) / 1 / 1);
  for (int i = 0; i < 1000; ++i) {
    noons.push_back(start + std::chrono::days(i) + std::chrono::hours(12));
  }
  const std::vector<SunriseFloorInput> inputs = sunriseFloorInputs(*paris, kParis, noons);
  checkSunriseFloor(inputs, noons);
  sunriseLibrary(noons);
  sunriseFloor(inputs);
  return EXIT_SUCCESS;
}
