// The sun API's cases for solvane_bench: one position, one crossing search,
// one whole local day, in Paris over 1000 consecutive days; the moon's
// position, next crossing and local day likewise, and the seasons of a year. Their ratios to
// the almanac floor (BM_Sunrise_Floor in solvane_bench.cpp) are printed at
// the end of the run.
#include <benchmark/benchmark.h>
#include <solvane/Solvane.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using std::chrono::system_clock;

constexpr solvane::CLLocationCoordinate2D kParis{48.8667, 2.3333};
constexpr int kDays = 1000;

// 1000 instants from 2024-01-01, a day and 37 minutes apart, so that the
// time of day moves through the whole day.
std::vector<solvane::Instant> instants() {
  std::vector<solvane::Instant> all;
  const auto start = std::chrono::sys_days(std::chrono::year(2024) / 1 / 1);
  for (int i = 0; i < kDays; ++i) {
    all.push_back(start + std::chrono::days(i) + std::chrono::minutes(37 * i % 1440));
  }
  return all;
}

// The 1000 local days from 2024-01-01.
std::vector<std::chrono::year_month_day> localDays() {
  std::vector<std::chrono::year_month_day> all;
  const auto start = std::chrono::sys_days(std::chrono::year(2024) / 1 / 1);
  for (int i = 0; i < kDays; ++i) all.emplace_back(start + std::chrono::days(i));
  return all;
}

std::shared_ptr<const solvane::NSTimeZone> parisZone() {
  auto paris = solvane::NSTimeZone::timeZoneWithName("Europe/Paris");
  if (!paris) std::abort();
  return paris;
}

void BM_SunPosition(benchmark::State& state) {
  const auto when = instants();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(solvane::sunPosition(kParis, when[i++ % when.size()]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SunPosition);

void BM_NextSunCrossing(benchmark::State& state) {
  const auto when = instants();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        solvane::nextSunCrossing(kParis, when[i++ % when.size()], solvane::kSunriseElevation));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NextSunCrossing);

void BM_SunDay(benchmark::State& state) {
  const auto paris = parisZone();
  const auto days = localDays();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(solvane::sunDay(kParis, days[i++ % days.size()], *paris));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SunDay);

void BM_SunPhase(benchmark::State& state) {
  const auto when = instants();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(solvane::sunPhase(kParis, when[i++ % when.size()]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SunPhase);

void BM_SunTimes(benchmark::State& state) {
  const auto paris = parisZone();
  const auto days = localDays();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        solvane::sunTimes(kParis, days[i++ % days.size()], *paris, solvane::kSunriseElevation));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SunTimes);

// sunPositions over 10^6 instants a minute apart, per position; and the
// same instants one sunPosition at a time.
std::vector<solvane::Instant> minutes() {
  std::vector<solvane::Instant> all;
  const auto start = std::chrono::sys_days(std::chrono::year(2024) / 1 / 1);
  for (int i = 0; i < 1000000; ++i) all.push_back(start + std::chrono::minutes(i));
  return all;
}

void BM_SunPositions(benchmark::State& state) {
  const auto when = minutes();
  std::vector<solvane::SunPosition> out(when.size());
  for (auto _ : state) {
    solvane::sunPositions(kParis, when, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(when.size()));
}
BENCHMARK(BM_SunPositions)->Unit(benchmark::kMillisecond);

void BM_SunPositionLoop(benchmark::State& state) {
  const auto when = minutes();
  std::vector<solvane::SunPosition> out(when.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < when.size(); ++i) out[i] = solvane::sunPosition(kParis, when[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(when.size()));
}
BENCHMARK(BM_SunPositionLoop)->Unit(benchmark::kMillisecond);

// The moon and the seasons, beside the sun: the same instants and days.
void BM_MoonPosition(benchmark::State& state) {
  const auto when = instants();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(solvane::moonPosition(kParis, when[i++ % when.size()]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MoonPosition);

void BM_NextMoonCrossing(benchmark::State& state) {
  const auto when = instants();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(solvane::nextMoonCrossing(kParis, when[i++ % when.size()]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NextMoonCrossing);

void BM_MoonTimes(benchmark::State& state) {
  const auto paris = parisZone();
  const auto days = localDays();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(solvane::moonTimes(kParis, days[i++ % days.size()], *paris));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MoonTimes);

void BM_Seasons(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(solvane::seasons(std::chrono::year(1900 + i++ % 200)));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Seasons);

}  // namespace
