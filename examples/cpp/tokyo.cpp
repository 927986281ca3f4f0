// A zone's country and place, and the sun's day there.
#include <solvane/Solvane.h>

#include <chrono>
#include <cstdio>
#include <string>

using namespace solvane;
using namespace std::chrono;

// `when` as the local time in `zone`, to the second: "16:31:41".
std::string localTime(solvane::Instant when, const NSTimeZone& zone) {
  const auto local = floor<seconds>(when) + seconds(zone.secondsFromGMTForDate(when));
  const hh_mm_ss<seconds> time(local - floor<days>(local));
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
  return text;
}

int main() {
  std::shared_ptr<const NSTimeZone> tokyo = NSTimeZone::timeZoneWithName("Asia/Tokyo");
  std::optional<std::string> country = ISO3166CountryCode(*tokyo);        // "JP"
  std::shared_ptr<const CLLocation> place = approximateLocation(*tokyo);  // zone.tab's place
  std::printf("%s %s %.4f %.4f\n", tokyo->name().c_str(), country->c_str(),
              place->coordinate().latitude, place->coordinate().longitude);

  SunDay day = sunDay(place->coordinate(), year(2026) / December / 22, *tokyo);
  std::printf("sunrise %s\n", localTime(*day.sunrise.rising, *tokyo).c_str());
  std::printf("sunset  %s\n", localTime(*day.sunrise.setting, *tokyo).c_str());
  std::printf("daylight %ld s\n", static_cast<long>(day.daylight.count()));
}
