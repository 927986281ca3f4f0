// Places by name, the nearest place and a zone's people, once the first call
// has read the tables.
#include <benchmark/benchmark.h>
#include <solvane/Places.h>

#include <array>
#include <random>
#include <string_view>
#include <vector>

namespace {

// Names as people type them: exact, accent-free, a country, a short prefix.
constexpr std::array<std::string_view, 8> kTexts = {
    "Lyon", "zurich", "Sao Paulo", "Perth, GB", "new york", "Urumqi", "Springfield", "Ber"};

void FindPlaces(benchmark::State& state) {
  benchmark::DoNotOptimize(solvane::findPlaces("warm", 1));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(solvane::findPlaces(kTexts[i++ % kTexts.size()], 10));
  }
}
BENCHMARK(FindPlaces);

// A one-letter prefix: the widest range the search scans.
void FindPlacesOneLetter(benchmark::State& state) {
  benchmark::DoNotOptimize(solvane::findPlaces("warm", 1));
  for (auto _ : state) benchmark::DoNotOptimize(solvane::findPlaces("s", 10));
}
BENCHMARK(FindPlacesOneLetter);

void NearestPlace(benchmark::State& state) {
  benchmark::DoNotOptimize(solvane::nearestPlace({0, 0}));
  std::mt19937 random(26);
  std::uniform_real_distribution<double> latitude(-60.0, 70.0), longitude(-180.0, 180.0);
  std::vector<solvane::CLLocationCoordinate2D> points(1024);
  for (auto& point : points) point = {latitude(random), longitude(random)};
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(solvane::nearestPlace(points[i++ % points.size()]));
}
BENCHMARK(NearestPlace);

void ZonePeople(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(solvane::zonePeople("Asia/Calcutta"));
}
BENCHMARK(ZonePeople);

}  // namespace

BENCHMARK_MAIN();
