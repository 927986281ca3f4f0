// Sunrises and the sun's and the moon's calls in plain loops, for counting instructions
// with callgrind, which the machine's noise does not move:
//
//   valgrind --tool=callgrind --callgrind-out-file=sunrise.out ./solvane_sunrise_instructions
//   callgrind_annotate --inclusive=yes sunrise.out | grep -E 'count[A-Z]|sunrise(Library|Floor)'
//
// sunriseLibrary and sunriseFloor each compute 100,000 sunrises in Paris,
// over the same 1000 days as solvane_bench, the library's from location
// records and the floor's from its prepared inputs. Each count* function
// makes its call a known number of times (kPositionCalls and the like) on
// the instants and days of solvane_bench's sun cases, countSunPositions
// makes one call for 10^6 positions; divide its inclusive count by that.
#include <solvane/Solvane.h>

#include <chrono>
#include <cstdio>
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

[[gnu::noinline]] void sunriseLibrary(const std::vector<solvane::Instant>& noons) {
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

// The instants of bench/sun_cases.cpp: a day and 37 minutes apart from
// 2024-01-01, so that the time of day moves through the whole day.
std::vector<solvane::Instant> sunInstants() {
  std::vector<solvane::Instant> all;
  const auto start = std::chrono::sys_days(std::chrono::year(2024) / 1 / 1);
  for (int i = 0; i < 1000; ++i) {
    all.push_back(start + std::chrono::days(i) + std::chrono::minutes(37 * i % 1440));
  }
  return all;
}

using Instants = std::vector<solvane::Instant>;
using Days = std::vector<std::chrono::year_month_day>;

constexpr int kPositionCalls = 100000;
constexpr int kCrossingCalls = 20000;
constexpr int kDayCalls = 5000;

[[gnu::noinline]] void countSunPosition(const Instants& when) {
  for (int i = 0; i < kPositionCalls; ++i) {
    keep(solvane::sunPosition(kParis, when[static_cast<std::size_t>(i) % when.size()]));
  }
}

[[gnu::noinline]] void countSunPhase(const Instants& when) {
  for (int i = 0; i < kPositionCalls; ++i) {
    keep(solvane::sunPhase(kParis, when[static_cast<std::size_t>(i) % when.size()]));
  }
}

[[gnu::noinline]] void countNextSunCrossing(const Instants& when) {
  for (int i = 0; i < kCrossingCalls; ++i) {
    keep(solvane::nextSunCrossing(kParis, when[static_cast<std::size_t>(i) % when.size()],
                                  solvane::kSunriseElevation));
  }
}

[[gnu::noinline]] void countSunTimes(const Days& days, const solvane::NSTimeZone& zone) {
  for (int i = 0; i < kCrossingCalls; ++i) {
    keep(solvane::sunTimes(kParis, days[static_cast<std::size_t>(i) % days.size()], zone,
                           solvane::kSunriseElevation));
  }
}

[[gnu::noinline]] void countSunDay(const Days& days, const solvane::NSTimeZone& zone) {
  for (int i = 0; i < kDayCalls; ++i) {
    keep(solvane::sunDay(kParis, days[static_cast<std::size_t>(i) % days.size()], zone));
  }
}

// sunPositions over 10^6 instants a minute apart, in one call.
constexpr int kBulkPositions = 1000000;

[[gnu::noinline]] void countSunPositions(const Instants& when,
                                         std::vector<solvane::SunPosition>& out) {
  solvane::sunPositions(kParis, when, out);
  keep(out.back());
}

// The moon and the seasons on the same instants and days; the searches
// fewer times, as each costs tens of positions.
constexpr int kMoonSearchCalls = 5000;

[[gnu::noinline]] void countMoonPosition(const Instants& when) {
  for (int i = 0; i < kPositionCalls; ++i) {
    keep(solvane::moonPosition(kParis, when[static_cast<std::size_t>(i) % when.size()]));
  }
}

[[gnu::noinline]] void countMoonIllumination(const Instants& when) {
  for (int i = 0; i < kPositionCalls; ++i) {
    keep(solvane::moonIllumination(when[static_cast<std::size_t>(i) % when.size()]));
  }
}

[[gnu::noinline]] void countNextMoonQuarter(const Instants& when) {
  for (int i = 0; i < kMoonSearchCalls; ++i) {
    keep(solvane::nextMoonQuarter(when[static_cast<std::size_t>(i) % when.size()]));
  }
}

[[gnu::noinline]] void countNextMoonCrossing(const Instants& when) {
  for (int i = 0; i < kMoonSearchCalls; ++i) {
    keep(solvane::nextMoonCrossing(kParis, when[static_cast<std::size_t>(i) % when.size()]));
  }
}

[[gnu::noinline]] void countMoonTimes(const Days& days, const solvane::NSTimeZone& zone) {
  for (int i = 0; i < kMoonSearchCalls; ++i) {
    keep(solvane::moonTimes(kParis, days[static_cast<std::size_t>(i) % days.size()], zone));
  }
}

// A year's four events, for the years of solvane_bench's BM_Seasons.
[[gnu::noinline]] void countSeasons() {
  for (int i = 0; i < kMoonSearchCalls; ++i)
    keep(solvane::seasons(std::chrono::year(1900 + i % 200)));
}

[[gnu::noinline]] void countCountryCode(const solvane::NSTimeZone& zone) {
  for (int i = 0; i < kPositionCalls; ++i) keep(solvane::ISO3166CountryCode(zone));
}

}  // namespace

int main() {
  // Which build is counted: the counts differ from one to another.
  std::printf("build: %s\n", SOLVANE_BENCH_BUILD);
  const auto paris = solvane::NSTimeZone::timeZoneWithName("Europe/Paris");
  if (!paris) return EXIT_FAILURE;
  solvane::NSTimeZone::setDefaultTimeZone(paris);
  // Noon UTC of 1000 consecutive days from 2024-01-01.
  std::vector<solvane::Instant> noons;
  const auto start = std::chrono::sys_days(std::chrono::year(2024) / 1 / 1);
  for (int i = 0; i < 1000; ++i) {
    noons.push_back(start + std::chrono::days(i) + std::chrono::hours(12));
  }
  const std::vector<SunriseFloorInput> inputs = sunriseFloorInputs(*paris, kParis, noons);
  checkSunriseFloor(inputs, noons);
  sunriseLibrary(noons);
  sunriseFloor(inputs);

  const Instants when = sunInstants();
  Days days;
  for (int i = 0; i < 1000; ++i) days.emplace_back(start + std::chrono::days(i));
  countSunPosition(when);
  countSunPhase(when);
  countNextSunCrossing(when);
  countSunTimes(days, *paris);
  countSunDay(days, *paris);
  Instants minutes;
  for (int i = 0; i < kBulkPositions; ++i) minutes.push_back(start + std::chrono::minutes(i));
  std::vector<solvane::SunPosition> positions(minutes.size());
  countSunPositions(minutes, positions);
  countMoonPosition(when);
  countMoonIllumination(when);
  countNextMoonQuarter(when);
  countNextMoonCrossing(when);
  countMoonTimes(days, *paris);
  countSeasons();
  const auto tokyo = solvane::NSTimeZone::timeZoneWithName("Asia/Tokyo");
  if (!tokyo) return EXIT_FAILURE;
  solvane::preloadTimeZoneLocationTable();
  keep(solvane::ISO3166CountryCode(*tokyo));  // fills the cache
  countCountryCode(*tokyo);
  return EXIT_SUCCESS;
}
