// The floor of sunriseDate, shared by the benchmark programs: the almanac's
// arithmetic alone, for a known civil day and offset.
#ifndef SOLVANE_BENCH_SUNRISE_FLOOR_H_
#define SOLVANE_BENCH_SUNRISE_FLOOR_H_

#include <solvane/Solvane.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

// What sunriseDate reads from its location and works out with its calendar,
// made ready in advance.
struct SunriseFloorInput {
  double latitude, longitude;  // degrees
  int year, month, day;        // the civil day of the timestamp in the zone
  int secondsFromGMT;          // the zone's offset at the timestamp
  std::int64_t midnight;       // that day's local midnight, seconds since 1970
};

constexpr std::int64_t kNoSunrise = std::numeric_limits<std::int64_t>::min();

// The steps of the library's sunriseDate (rising, zenith 90) in the same
// order, with the same truncation to whole seconds, on inputs read from
// memory as the library reads its location record, so that nothing of them
// is known where it is compiled; not inlined, as the library's call is not.
// The constants are the almanac's, named where the library uses them.
// Seconds since 1970, or kNoSunrise.
[[gnu::noinline]] inline std::int64_t sunriseFloorSeconds(const SunriseFloorInput& in) noexcept {
  constexpr double kRad = 0.017453292519943295, kDeg = 57.29577951308232;
  // Step 1, the day of the year, in integers as the library takes it.
  const int n1 = (275 * in.month) / 9;
  const int n2 = (in.month + 9) / 12;
  const int n3 = in.year % 4 == 0 ? 1 : 2;
  const double n = n1 - n3 * n2 + in.day - 30;
  const double lngHour = in.longitude / 15.0;
  const double t = (6.0 - lngHour) / 24.0 + n;
  const double m = 0.9856 * t - 3.289;
  double l = std::sin(m * kRad) * 1.916 + m;
  l = l + std::sin((m + m) * kRad) * 0.02;
  l = l + 282.634;
  while (l < 0.0) l += 360.0;
  while (l >= 360.0) l -= 360.0;
  double ra = std::atan(std::tan(l * kRad) * 0.91764) * kDeg;
  while (ra < 0.0) ra += 360.0;
  while (ra >= 360.0) ra -= 360.0;
  const double rah = (std::floor(l / 90.0) * 90.0 - std::floor(ra / 90.0) * 90.0 + ra) / 15.0;
  const double sinDec = std::sin(l * kRad) * 0.39782;
  const double cosDec = std::cos(std::asin(sinDec) * kDeg * kRad);
  const double cosH = (std::cos(90.0 * kRad) - std::sin(in.latitude * kRad) * sinDec) /
                      (std::cos(in.latitude * kRad) * cosDec);
  if (!(cosH <= 1.0 && cosH >= -1.0)) return kNoSunrise;
  double h = std::acos(cosH) * kDeg;
  h = 360.0 - h;
  h = h / 15.0;
  double ut = t * -0.06571 + (rah + h);
  ut = ut - 6.622;
  ut = ut - lngHour;
  while (ut < 0.0) ut += 24.0;
  while (ut >= 24.0) ut -= 24.0;
  double local = in.secondsFromGMT / 3600.0 + ut;
  while (local < 0.0) local += 24.0;
  while (local >= 24.0) local -= 24.0;
  const int hour = static_cast<int>(local);
  const int seconds = static_cast<int>((local - hour) * 3600);
  const int minute = seconds / 60;
  return in.midnight + std::int64_t{hour} * 3600 + minute * 60 + (seconds - 60 * minute);
}

// The floor's inputs for `location` at each of `timestamps` in `zone`.
inline std::vector<SunriseFloorInput> sunriseFloorInputs(
    const solvane::NSTimeZone& zone, solvane::CLLocationCoordinate2D location,
    const std::vector<solvane::Instant>& timestamps) {
  using namespace std::chrono;
  std::vector<SunriseFloorInput> inputs;
  for (const auto timestamp : timestamps) {
    const int offset = zone.secondsFromGMTForDate(timestamp);
    const auto localDay = floor<days>(timestamp + seconds(offset));
    const year_month_day civil(localDay);
    inputs.push_back({location.latitude, location.longitude, int(civil.year()),
                      static_cast<int>(unsigned(civil.month())),
                      static_cast<int>(unsigned(civil.day())), offset,
                      duration_cast<seconds>(localDay.time_since_epoch()).count() - offset});
  }
  return inputs;
}

// Stops the program unless the floor gives the library's sunrise, to the
// second, for every input: a floor that computes something else (inputs
// lost on the way, as GCC 12 loses a double passed through benchmark 1.7's
// DoNotOptimize) measures nothing. `zone` must be the default zone.
inline void checkSunriseFloor(const std::vector<SunriseFloorInput>& inputs,
                              const std::vector<solvane::Instant>& timestamps) {
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const auto library = solvane::sunriseDate(
        solvane::CLLocation({inputs[i].latitude, inputs[i].longitude}, timestamps[i]));
    const std::int64_t floor = sunriseFloorSeconds(inputs[i]);
    const std::int64_t expected =
        library
            ? std::chrono::duration_cast<std::chrono::seconds>(library->time_since_epoch()).count()
            : kNoSunrise;
    if (floor != expected) std::abort();
  }
}

#endif  // SOLVANE_BENCH_SUNRISE_FLOOR_H_
