// Many threads at once filling the caches, preloading, querying and computing
// sun events while another switches the default zone; every answer must be
// the one a single thread gets for the zone in force, and once the caches are
// filled every caller gets the one cached location record of a zone.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "solvane/Solvane.h"
#include "test_support.h"

namespace solvane {
namespace {

using std::chrono::system_clock;
using testing::utc;

constexpr int kWorkers = 12;

struct ZoneAnswer {
  std::shared_ptr<const NSTimeZone> zone;
  std::optional<std::string> country;
  std::optional<CLLocationCoordinate2D> coordinate;
};

// Runs `work(worker)` on kWorkers threads at once and waits for all of them.
void runWorkers(const std::function<void(int)>& work) {
  std::vector<std::thread> workers;
  for (int t = 0; t < kWorkers; ++t) workers.emplace_back(work, t);
  for (auto& worker : workers) worker.join();
}

TEST(StressTest, ConcurrentQueriesAndDefaultZoneSwitches) {
  // Expected answers, from the file, without touching the caches.
  const auto table = QV_recordsByTimeZoneFromZoneTabFile(SOLVANE_TEST_ZONE_TAB, std::nullopt);
  ASSERT_NE(table, nullptr);
  std::vector<ZoneAnswer> answers;
  for (const auto& [name, record] : *table) {
    if (auto zone = NSTimeZone::timeZoneWithName(name)) {
      answers.push_back({zone, record.countryCode,
                         QV_locationFromCoordinatesString(record.coordinates)->coordinate()});
    }
  }
  for (const char* unlisted : {"UTC", "US/Eastern", "Etc/GMT-9", "GMT"}) {
    answers.push_back({NSTimeZone::timeZoneWithName(unlisted), std::nullopt, std::nullopt});
  }
  answers.push_back({NSTimeZone::timeZoneForSecondsFromGMT(19800), std::nullopt, std::nullopt});

  // Sun events under each default zone the switcher uses.
  const std::shared_ptr<const NSTimeZone> defaults[] = {
      NSTimeZone::timeZoneWithName("Asia/Tokyo"), NSTimeZone::timeZoneWithName("Europe/Paris"),
      NSTimeZone::timeZoneWithName("America/New_York")};
  const CLLocation place({48.8566, 2.3522}, utc(2016, 3, 27, 12));
  std::vector<std::optional<solvane::Instant>> sunrises;
  for (const auto& zone : defaults) {
    testing::ScopedDefaultTimeZone scoped(zone);
    sunrises.push_back(sunriseDate(place));
  }

  std::atomic<int> wrong{0};
  // One query of every kind for a zone; the location record it got.
  const auto query = [&](const ZoneAnswer& answer) {
    if (ISO3166CountryCode(*answer.zone) != answer.country) ++wrong;
    auto location = approximateLocation(*answer.zone);
    if (location.operator bool() != answer.coordinate.has_value() ||
        (location && (location->coordinate().latitude != answer.coordinate->latitude ||
                      location->coordinate().longitude != answer.coordinate->longitude))) {
      ++wrong;
    }
    const auto sunrise = sunriseDate(place);
    if (sunrise != sunrises[0] && sunrise != sunrises[1] && sunrise != sunrises[2]) ++wrong;
    return location;
  };

  std::atomic<bool> stop{false};
  std::thread switcher([&] {
    for (std::size_t i = 0; !stop; ++i) NSTimeZone::setDefaultTimeZone(defaults[i % 3]);
  });

  // First round: every worker asks for every zone, each starting at a zone
  // of its own, so that misses race each other on the file and, from halfway
  // through one worker's round, the preload.
  runWorkers([&](int t) {
    const std::size_t first = answers.size() * static_cast<std::size_t>(t) / kWorkers;
    for (std::size_t n = 0; n < answers.size(); ++n) {
      if (t == 0 && n == answers.size() / 2) preloadTimeZoneLocationTable();
      query(answers[(first + n) % answers.size()]);
    }
  });

  // Every listed zone now has its record in the cache. Racing first callers
  // may have been handed different (equal) records; from here on, every
  // caller in every thread gets the one the cache holds.
  std::vector<std::shared_ptr<const CLLocation>> cached;
  for (const ZoneAnswer& answer : answers) cached.push_back(approximateLocation(*answer.zone));
  std::atomic<int> notTheCachedRecord{0};
  runWorkers([&](int t) {
    for (std::size_t i = static_cast<std::size_t>(t); i < answers.size() * 2; i += 5) {
      if (i % 50 == 0) preloadTimeZoneLocationTable();
      const std::size_t zone = i % answers.size();
      if (query(answers[zone]) != cached[zone]) ++notTheCachedRecord;
    }
  });

  stop = true;
  switcher.join();
  NSTimeZone::setDefaultTimeZone(nullptr);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(notTheCachedRecord, 0);
}

}  // namespace
}  // namespace solvane
