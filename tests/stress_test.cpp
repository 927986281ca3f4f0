// Many threads at once preloading, querying and computing sun events while
// another switches the default zone; every answer must be the one a single
// thread gets for the zone in force.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "solvane/Solvane.h"
#include "test_support.h"

namespace solvane {
namespace {

using std::chrono::system_clock;
using testing::utc;

struct ZoneAnswer {
  std::shared_ptr<const NSTimeZone> zone;
  std::optional<std::string> country;
  std::optional<CLLocationCoordinate2D> coordinate;
};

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
  std::vector<std::optional<system_clock::time_point>> sunrises;
  for (const auto& zone : defaults) {
    testing::ScopedDefaultTimeZone scoped(zone);
    sunrises.push_back(sunriseDate(place));
  }

  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::thread switcher([&] {
    for (std::size_t i = 0; !stop; ++i) NSTimeZone::setDefaultTimeZone(defaults[i % 3]);
  });
  std::vector<std::thread> workers;
  for (int t = 0; t < 12; ++t) {
    workers.emplace_back([&, t] {
      for (std::size_t i = static_cast<std::size_t>(t); i < answers.size() * 3; i += 7) {
        if (i % 50 == 0) preloadTimeZoneLocationTable();
        const ZoneAnswer& answer = answers[i % answers.size()];
        if (ISO3166CountryCode(*answer.zone) != answer.country) ++wrong;
        const auto location = approximateLocation(*answer.zone);
        if (location.operator bool() != answer.coordinate.has_value() ||
            (location && (location->coordinate().latitude != answer.coordinate->latitude ||
                          location->coordinate().longitude != answer.coordinate->longitude))) {
          ++wrong;
        }
        const auto sunrise = sunriseDate(place);
        if (sunrise != sunrises[0] && sunrise != sunrises[1] && sunrise != sunrises[2]) ++wrong;
      }
    });
  }
  for (auto& worker : workers) worker.join();
  stop = true;
  switcher.join();
  NSTimeZone::setDefaultTimeZone(nullptr);
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace solvane
