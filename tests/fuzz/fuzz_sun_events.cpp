// The sun calculator on any doubles, event kinds, timestamps and default
// zones. Properties: it returns (run with -timeout=1); a result lies on the
// calendar day of the timestamp in the default zone.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "solvane/CLLocation+SunriseSunset.h"
#include "solvane/NSTimeZone.h"

using namespace solvane;
using std::chrono::system_clock;

namespace {

template <class T>
T take(const std::uint8_t*& data, std::size_t& size) {
  T value{};
  const std::size_t n = size < sizeof value ? size : sizeof value;
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

std::int64_t localDay(const NSTimeZone& zone, solvane::Instant t) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(t).time_since_epoch().count() +
                       zone.secondsFromGMTForDate(t);
  return seconds / 86400 - (seconds % 86400 < 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kZones[] = {
      "UTC",          "Europe/Paris",   "America/New_York", "Pacific/Apia", "Australia/Lord_Howe",
      "Asia/Kolkata", "America/Havana", "Antarctica/Troll"};
  const auto zoneIndex = take<std::uint8_t>(data, size);
  const double latitude = take<double>(data, size);
  const double longitude = take<double>(data, size);
  const double zenith = take<double>(data, size);
  const auto kind = take<std::int32_t>(data, size);
  const auto ticks = take<std::int64_t>(data, size);

  std::shared_ptr<const NSTimeZone> zone;
  if (zoneIndex & 0x80) {
    zone = NSTimeZone::timeZoneForSecondsFromGMT((zoneIndex & 0x7F) * 900 - 18 * 3600);
  } else {
    zone = NSTimeZone::timeZoneWithName(kZones[zoneIndex % (sizeof kZones / sizeof *kZones)]);
  }
  if (!zone) return 0;
  NSTimeZone::setDefaultTimeZone(zone);

  const solvane::Instant timestamp{solvane::Instant::duration(ticks)};
  const CLLocation location({latitude, longitude}, timestamp);
  const auto event = dateForSunEvent(location, kind, zenith);
  if (event && localDay(*zone, *event) != localDay(*zone, timestamp)) std::abort();
  return 0;
}
