// Solvane against its floors and peers, measured in one run of one binary.
// Each library case has a floor, the least work that gives the same answer,
// written here; the ratios are printed at the end of the run.
//
//   solvane_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <libnova/julian_day.h>
#include <libnova/solar.h>
#include <malloc.h>
#include <solvane/Solvane.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "cached_find.h"
#include "sunrise_floor.h"

using namespace solvane;
using std::chrono::system_clock;

// Bytes allocated through operator new, for the memory figure: every
// request counted, and the blocks still held (malloc's usable size of each,
// so that a block freed counts off what it counted on).
namespace {
std::atomic<std::size_t> gAllocatedBytes{0};
std::atomic<std::size_t> gHeldBytes{0};
}  // namespace

void* operator new(std::size_t size) {
  gAllocatedBytes.fetch_add(size, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) {
    gHeldBytes.fetch_add(malloc_usable_size(p), std::memory_order_relaxed);
    return p;
  }
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  if (p) gHeldBytes.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

std::shared_ptr<const NSTimeZone> zone(const char* name) {
  auto z = NSTimeZone::timeZoneWithName(name);
  if (!z) std::abort();
  return z;
}

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// --- country code, cached ---------------------------------------------------

// Asks every listed zone once, so that the library's caches hold what the
// floors' maps hold.
void warmCaches() {
  for (const auto& [name, record] :
       *QV_recordsByTimeZoneFromZoneTabFile(SOLVANE_BENCH_ZONE_TAB, std::nullopt)) {
    if (const auto z = NSTimeZone::timeZoneWithName(name)) {
      benchmark::DoNotOptimize(ISO3166CountryCode(*z));
      benchmark::DoNotOptimize(approximateLocation(*z));
    }
  }
}

void BM_CountryCodeCached(benchmark::State& state) {
  warmCaches();
  const auto tokyo = zone("Asia/Tokyo");
  if (ISO3166CountryCode(*tokyo) != "JP") std::abort();
  for (auto _ : state) benchmark::DoNotOptimize(ISO3166CountryCode(*tokyo));
}
BENCHMARK(BM_CountryCodeCached);

void BM_CountryCodeCached_Floor(benchmark::State& state) {
  std::recursive_mutex lock;
  std::unordered_map<std::string, std::string> cache;
  for (const auto& [name, record] :
       *QV_recordsByTimeZoneFromZoneTabFile(SOLVANE_BENCH_ZONE_TAB, std::nullopt)) {
    cache.emplace(name, record.countryCode);
  }
  const std::string key = "Asia/Tokyo";
  for (auto _ : state) benchmark::DoNotOptimize(cachedFind(lock, cache, key));
}
BENCHMARK(BM_CountryCodeCached_Floor);

void BM_CountryCodeCached_ICU(benchmark::State& state) {
  const icu::UnicodeString id("Asia/Tokyo");
  char region[8];
  for (auto _ : state) {
    UErrorCode status = U_ZERO_ERROR;
    benchmark::DoNotOptimize(icu::TimeZone::getRegion(id, region, sizeof region, status));
    benchmark::DoNotOptimize(std::string(region));
  }
}
BENCHMARK(BM_CountryCodeCached_ICU);

// --- location, cached -------------------------------------------------------

void BM_LocationCached(benchmark::State& state) {
  warmCaches();
  const auto tokyo = zone("Asia/Tokyo");
  if (!approximateLocation(*tokyo)) std::abort();
  for (auto _ : state) benchmark::DoNotOptimize(approximateLocation(*tokyo));
}
BENCHMARK(BM_LocationCached);

void BM_LocationCached_Floor(benchmark::State& state) {
  std::recursive_mutex lock;
  std::unordered_map<std::string, std::shared_ptr<const CLLocation>> cache;
  for (const auto& [name, record] :
       *QV_recordsByTimeZoneFromZoneTabFile(SOLVANE_BENCH_ZONE_TAB, std::nullopt)) {
    cache.emplace(name, QV_locationFromCoordinatesString(record.coordinates));
  }
  const std::string key = "Asia/Tokyo";
  for (auto _ : state) benchmark::DoNotOptimize(cachedFind(lock, cache, key));
}
BENCHMARK(BM_LocationCached_Floor);

// --- one-zone miss, no preload ----------------------------------------------

std::string lastZoneOfTheFile() {
  const std::string text = readFile(SOLVANE_BENCH_ZONE_TAB);
  std::string last;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto first = line.find('\t'), second = line.find('\t', first + 1);
    last = line.substr(second + 1, line.find('\t', second + 1) - second - 1);
  }
  return last;
}

void BM_OneZoneMiss(benchmark::State& state, const char* which) {
  const std::string name = std::strcmp(which, "last") == 0 ? lastZoneOfTheFile() : "UTC";
  for (auto _ : state) benchmark::DoNotOptimize(QV_timeZoneDictForTimeZoneName(name));
}
BENCHMARK_CAPTURE(BM_OneZoneMiss, last, "last");
BENCHMARK_CAPTURE(BM_OneZoneMiss, unlisted, "unlisted");

void BM_OneZoneMiss_Floor(benchmark::State& state, const char* which) {
  const std::string name =
      "\t" + (std::strcmp(which, "last") == 0 ? lastZoneOfTheFile() : std::string("UTC"));
  for (auto _ : state) {
    const std::string text = readFile(SOLVANE_BENCH_ZONE_TAB);
    benchmark::DoNotOptimize(memmem(text.data(), text.size(), name.data(), name.size()));
  }
}
BENCHMARK_CAPTURE(BM_OneZoneMiss_Floor, last, "last");
BENCHMARK_CAPTURE(BM_OneZoneMiss_Floor, unlisted, "unlisted");

// --- whole parse ------------------------------------------------------------

void BM_WholeParse(benchmark::State& state) {
  const std::filesystem::path file = SOLVANE_BENCH_ZONE_TAB;
  for (auto _ : state)
    benchmark::DoNotOptimize(QV_recordsByTimeZoneFromZoneTabFile(file, std::nullopt));
}
BENCHMARK(BM_WholeParse);

void BM_WholeParse_Floor(benchmark::State& state) {
  for (auto _ : state) {
    const std::string text = readFile(SOLVANE_BENCH_ZONE_TAB);
    std::unordered_map<std::string, std::vector<std::string>> table;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      if (text[start] != '#') {
        std::vector<std::string> fields;
        std::size_t from = start;
        for (;;) {
          const std::size_t tab = text.find('\t', from);
          if (tab == std::string::npos || tab > end) {
            fields.emplace_back(text, from, end - from);
            break;
          }
          fields.emplace_back(text, from, tab - from);
          from = tab + 1;
        }
        if (fields.size() >= 3) table[fields[2]] = std::move(fields);
      }
      start = end + 1;
    }
    benchmark::DoNotOptimize(table);
  }
}
BENCHMARK(BM_WholeParse_Floor);

// --- sunrise ----------------------------------------------------------------

constexpr double kParisLatitude = 48.8667, kParisLongitude = 2.3333;

// Noon UTC of 1000 consecutive days from 2024-01-01.
const std::vector<solvane::Instant>& days() {
  static const auto* all = [] {
    auto* v = new std::vector<solvane::Instant>;
    const auto start = std::chrono::sys_days(std::chrono::year(2024) / 1 / 1);
    for (int i = 0; i < 1000; ++i)
      v->push_back(start + std::chrono::days(i) + std::chrono::hours(12));
    return v;
  }();
  return *all;
}

void BM_Sunrise(benchmark::State& state) {
  if (state.thread_index() == 0) NSTimeZone::setDefaultTimeZone(zone("Europe/Paris"));
  const auto& noons = days();
  std::size_t i = static_cast<std::size_t>(state.thread_index()) * 37;
  for (auto _ : state) {
    const CLLocation location({kParisLatitude, kParisLongitude}, noons[i++ % noons.size()]);
    benchmark::DoNotOptimize(sunriseDate(location));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Sunrise);
BENCHMARK(BM_Sunrise)
    ->Name("BM_Sunrise_Threads")
    ->ThreadRange(1, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->UseRealTime();

// The floor's inputs are read from memory, one day after another, as the
// library reads its location records. They are not locals passed through
// DoNotOptimize: benchmark 1.7's DoNotOptimize(T&) gives a double the
// constraint "+m,r", and GCC 12 then never stores the double's value,
// so the floor ran on whatever the stack held (a latitude of 7e-310, an
// offset of 2025 hours whose reduction into [0, 24) took 84 subtractions):
// slower than the library it is the floor of.
void BM_Sunrise_Floor(benchmark::State& state) {
  const auto paris = zone("Europe/Paris");
  NSTimeZone::setDefaultTimeZone(paris);
  const std::vector<SunriseFloorInput> inputs =
      sunriseFloorInputs(*paris, {kParisLatitude, kParisLongitude}, days());
  checkSunriseFloor(inputs, days());
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(sunriseFloorSeconds(inputs[i++ % inputs.size()]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Sunrise_Floor);

void BM_Sunrise_libnova(benchmark::State& state) {
  std::vector<double> julianDays;
  for (const auto noon : days()) {
    time_t t = system_clock::to_time_t(noon);
    julianDays.push_back(ln_get_julian_from_timet(&t));
  }
  ln_lnlat_posn observer{kParisLongitude, kParisLatitude};
  std::size_t i = 0;
  for (auto _ : state) {
    ln_rst_time rst;
    benchmark::DoNotOptimize(
        ln_get_solar_rst(julianDays[i++ % julianDays.size()], &observer, &rst));
    benchmark::DoNotOptimize(rst);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Sunrise_libnova);

// --- scaling over (place, day) pairs ----------------------------------------

void BM_SunriseScaling(benchmark::State& state) {
  NSTimeZone::setDefaultTimeZone(zone("Europe/Paris"));
  const auto pairs = static_cast<std::size_t>(state.range(0));
  std::vector<CLLocation> locations;
  locations.reserve(pairs);
  const auto& noons = days();
  for (std::size_t i = 0; i < pairs; ++i) {
    locations.emplace_back(
        CLLocationCoordinate2D{-60.0 + double(i % 1201) * 0.1, -180.0 + double(i % 3599) * 0.1},
        noons[i % noons.size()]);
  }
  for (auto _ : state) {
    for (const CLLocation& location : locations) benchmark::DoNotOptimize(sunriseDate(location));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pairs));
}
BENCHMARK(BM_SunriseScaling)->Arg(1)->Arg(1000)->Arg(1000000);

// --- memory -----------------------------------------------------------------

// A whole parse of the library's own zone.tab: the bytes the table holds
// once it is made (what a preload keeps of zone.tab, less the 16-byte
// slot), and the bytes allocated while making it, the file's text and
// whatever the parse frees again included. Measured without preloading,
// which would turn the one-zone misses above into lookups in the kept
// table.
struct ParseBytes {
  std::size_t held, allocated;
};
ParseBytes wholeParseBytes() {
  const std::size_t heldBefore = gHeldBytes.load(), allocatedBefore = gAllocatedBytes.load();
  const auto table = QV_recordsByTimeZoneFromZoneTabFile(std::nullopt, std::nullopt);
  const ParseBytes bytes{gHeldBytes.load() - heldBefore, gAllocatedBytes.load() - allocatedBefore};
  if (!table) std::abort();
  return bytes;
}

// Collects each case's time per iteration for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With --benchmark_repetitions the median of the repetitions stands;
    // otherwise the one run.
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !median) continue;
      const std::string name = run.run_name.str();
      if (!median && medians.count(name)) continue;
      if (median) medians.insert(name);
      nanoseconds[name] = run.GetAdjustedRealTime();
      if (auto items = run.counters.find("items_per_second"); items != run.counters.end()) {
        throughput[name] = items->second.value;
      }
      for (const auto& [counterName, counter] : run.counters) {
        counters[name + "." + counterName] = counter.value;
      }
    }
  }
  std::map<std::string, double> nanoseconds, throughput, counters;
  std::set<std::string> medians;
};

void printRatio(const RatioReporter& r, const char* what, const std::string& library,
                const std::string& floor, double target) {
  auto l = r.nanoseconds.find(library), f = r.nanoseconds.find(floor);
  if (l == r.nanoseconds.end() || f == r.nanoseconds.end()) return;
  const double ratio = l->second / f->second;
  if (target <= 0) {
    std::printf("%-34s %10.1f ns %10.1f ns %7.2fx  (peer)\n", what, l->second, f->second, ratio);
    return;
  }
  std::printf("%-34s %10.1f ns %10.1f ns %7.2fx  target <= %.2fx  %s\n", what, l->second, f->second,
              ratio, target, ratio <= target ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::AddCustomContext("build", SOLVANE_BENCH_BUILD);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const ParseBytes bytes = wholeParseBytes();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n%-34s %13s %13s %8s\n", "ratio (same run)", "library", "floor", "");
  printRatio(reporter, "country code, cached", "BM_CountryCodeCached", "BM_CountryCodeCached_Floor",
             1.5);
  printRatio(reporter, "country code, ICU peer", "BM_CountryCodeCached_ICU",
             "BM_CountryCodeCached_Floor", 0);
  printRatio(reporter, "location, cached", "BM_LocationCached", "BM_LocationCached_Floor", 1.5);
  printRatio(reporter, "one-zone miss, last zone", "BM_OneZoneMiss/last",
             "BM_OneZoneMiss_Floor/last", 2.0);
  printRatio(reporter, "one-zone miss, unlisted", "BM_OneZoneMiss/unlisted",
             "BM_OneZoneMiss_Floor/unlisted", 2.0);
  printRatio(reporter, "whole parse", "BM_WholeParse", "BM_WholeParse_Floor", 2.0);
  printRatio(reporter, "sunrise", "BM_Sunrise", "BM_Sunrise_Floor", 1.3);
  printRatio(reporter, "sunrise, libnova peer", "BM_Sunrise_libnova", "BM_Sunrise_Floor", 0);
  printRatio(reporter, "sun position", "BM_SunPosition", "BM_Sunrise_Floor", 0.35);
  printRatio(reporter, "sun phase", "BM_SunPhase", "BM_Sunrise_Floor", 0.25);
  printRatio(reporter, "next sun crossing", "BM_NextSunCrossing", "BM_Sunrise_Floor", 1.0);
  printRatio(reporter, "sun times (one elevation)", "BM_SunTimes", "BM_Sunrise_Floor", 0.8);
  printRatio(reporter, "sun day (6 elevations, transits)", "BM_SunDay", "BM_Sunrise_Floor", 7.0);
  // Per position: the run's time over its 10^6 positions.
  for (const char* name : {"BM_SunPositions", "BM_SunPositionLoop"}) {
    auto bulk = reporter.nanoseconds.find(name),
         floor = reporter.nanoseconds.find("BM_Sunrise_Floor");
    if (bulk == reporter.nanoseconds.end() || floor == reporter.nanoseconds.end()) continue;
    // The runs report milliseconds.
    const double perPosition = bulk->second * 1e6 /* ns per ms */ / 1e6 /* positions */;
    const double ratio = perPosition / floor->second;
    const bool isBulk = std::string(name) == "BM_SunPositions";
    std::printf("%-34s %10.1f ns %10.1f ns %7.2fx  %s\n",
                isBulk ? "sun positions, per position" : "sun position loop, per position",
                perPosition, floor->second, ratio,
                isBulk ? (ratio <= 0.1 ? "target <= 0.1x  met" : "target <= 0.1x  MISSED") : "");
  }
  printRatio(reporter, "moon position", "BM_MoonPosition", "BM_Sunrise_Floor", 5.0);
  printRatio(reporter, "next moon crossing", "BM_NextMoonCrossing", "BM_Sunrise_Floor", 40.0);
  printRatio(reporter, "moon times (one local day)", "BM_MoonTimes", "BM_Sunrise_Floor", 80.0);
  printRatio(reporter, "seasons (one year)", "BM_Seasons", "BM_Sunrise_Floor", 50.0);

  const auto one = reporter.throughput.find("BM_Sunrise_Threads/real_time/threads:1");
  if (one != reporter.throughput.end()) {
    for (const auto& [name, items] : reporter.throughput) {
      const auto at = name.find("threads:");
      if (name.rfind("BM_Sunrise_Threads", 0) != 0 || at == std::string::npos) continue;
      const int threads = std::atoi(name.c_str() + at + 8);
      const double scaling = items / (threads * one->second);
      std::printf("%-34s %10.3g/s  %5.2f x threads x one thread  target >= 0.8  %s\n",
                  ("sunrise on " + std::to_string(threads) + " threads").c_str(), items, scaling,
                  scaling >= 0.8 ? "met" : "MISSED");
    }
  }
  for (const char* n : {"1", "1000", "1000000"}) {
    const auto found = reporter.nanoseconds.find(std::string("BM_SunriseScaling/") + n);
    if (found == reporter.nanoseconds.end()) continue;
    std::printf("%-34s %10.1f ns per pair\n", (std::string("sunrise over ") + n + " pairs").c_str(),
                found->second / std::atof(n));
  }
  const double file = double(readFile(SOLVANE_BENCH_ZONE_TAB).size());
  std::printf(
      "%-34s %10.0f bytes held, %.1f x the file's %.0f bytes (target <= 5x %s); %.0f "
      "allocated while parsing\n",
      "preload memory", double(bytes.held), double(bytes.held) / file, file,
      double(bytes.held) <= 5 * file ? "met" : "MISSED", double(bytes.allocated));
  benchmark::Shutdown();
  return 0;
}
