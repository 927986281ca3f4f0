// The almanac's sunrise and sunset: on the calendar day of a location's
// timestamp in the process default zone.
#include <solvane/Solvane.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace solvane;
using namespace std::chrono;

// `when` as the local time in `zone`, to the second: "16:31:41 +0900".
std::string localTime(solvane::Instant when, const NSTimeZone& zone) {
  const int offset = zone.secondsFromGMTForDate(when);
  const auto local = floor<seconds>(when) + seconds(offset);
  const hh_mm_ss<seconds> time(local - floor<days>(local));
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld %c%02d%02d",
                static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
                static_cast<long>(time.seconds().count()), offset < 0 ? '-' : '+',
                std::abs(offset) / 3600, std::abs(offset) / 60 % 60);
  return text;
}

int main() {
  auto tokyo = NSTimeZone::timeZoneWithName("Asia/Tokyo");
  std::shared_ptr<const CLLocation> place = approximateLocation(*tokyo);  // 35.6544 N, 139.7447 E

  // Sun events fall on the calendar day of the location's timestamp in the
  // process default zone.
  NSTimeZone::setDefaultTimeZone(tokyo);
  const sys_days day{year(2026) / December / 22};
  CLLocation today(place->coordinate(), day + hours(12));

  std::optional<solvane::Instant> sunrise = sunriseDate(today);  // zenith 90
  std::optional<solvane::Instant> sunset = sunsetDate(today);    // zenith 90
  auto published = dateForSunEvent(today, 1, 90.8333);  // 1: setting; as tables count sunset
  auto civilDusk = dateForSunEvent(today, 1, 96.0);     // zenith 96: civil twilight
  auto dusk = duskDate(today);                          // zenith 83: the sun 7 degrees up

  std::printf("sunrise          %s\n", localTime(*sunrise, *tokyo).c_str());
  std::printf("dusk (7 deg up)  %s\n", localTime(*dusk, *tokyo).c_str());
  std::printf("sunset           %s\n", localTime(*sunset, *tokyo).c_str());
  std::printf("published sunset %s\n", localTime(*published, *tokyo).c_str());
  std::printf("civil dusk       %s\n", localTime(*civilDusk, *tokyo).c_str());

  // Polar night: no sunrise at Longyearbyen that day.
  CLLocation svalbard(78.2232, 15.6267);
  CLLocation winter(svalbard.coordinate(), day + hours(12));
  std::printf("Longyearbyen sunrise: %s\n", sunriseDate(winter) ? "yes" : "none");
}
