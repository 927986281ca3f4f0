// The sun API: the sun's position and phase, its next crossing, a whole
// local day, and every crossing of a day.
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

std::string localTime(const std::optional<solvane::Instant>& when, const NSTimeZone& zone) {
  return when ? localTime(*when, zone) : "none";
}

int main() {
  const CLLocationCoordinate2D oslo{59.9139, 10.7522};
  auto zone = NSTimeZone::timeZoneWithName("Europe/Oslo");
  const solvane::Instant now = sys_days{year(2026) / June / 21} + hours(20);

  // Where is the sun now, and what part of the day is it?
  SunPosition position = sunPosition(oslo, now);  // elevation, azimuth (degrees)
  SunPhase phase = sunPhase(oslo, now);           // day, civilTwilight, ..., night
  std::printf("elevation %.2f, azimuth %.2f, %s\n", position.elevation, position.azimuth,
              phase == SunPhase::day ? "day" : "not day");

  // When does it next change? (After a restart in the middle of the night too.)
  std::optional<SunCrossing> next = nextSunCrossing(oslo, now, kSunriseElevation);
  std::printf("next: %s at %s\n", next->direction == SunDirection::rising ? "sunrise" : "sunset",
              localTime(next->when, *zone).c_str());

  // A whole local day: every crossing that happens in it, and why one is missing.
  const year_month_day midsummer = year(2026) / June / 21;
  SunDay day = sunDay(oslo, midsummer, *zone);
  std::printf("sunrise %s, sunset %s\n", localTime(day.sunrise.rising, *zone).c_str(),
              localTime(day.sunrise.setting, *zone).c_str());
  // The first crossing in the day: near midsummer the civil dusk of a day is
  // the one just after its midnight, the evening's falling on the next day.
  std::printf("civil dawn %s, civil dusk %s\n", localTime(day.civilTwilight.rising, *zone).c_str(),
              localTime(day.civilTwilight.setting, *zone).c_str());
  // The sun does not reach -12 degrees: no nautical twilight, it stays above.
  std::printf("nautical twilight: %s\n", day.nauticalTwilight.state == SunState::alwaysAbove
                                             ? "the sun stays above -12"
                                             : "crossed");
  std::printf("solar noon %s at %.2f degrees, daylight %ld s\n",
              localTime(day.solarNoon, *zone).c_str(), day.noonElevation,
              static_cast<long>(day.daylight.count()));

  // One elevation of your own, for the same day.
  SunTimes tenDegrees = sunTimes(oslo, midsummer, *zone, 10.0);
  std::printf("10 degrees: %s rising, %s setting\n", localTime(tenDegrees.rising, *zone).c_str(),
              localTime(tenDegrees.setting, *zone).c_str());

  // Every crossing of a day in time order, also a second one in one
  // direction: Reykjavik sets just after midnight and again just before it.
  const CLLocationCoordinate2D reykjavik{64.1466, -21.9426};
  auto iceland = NSTimeZone::timeZoneWithName("Atlantic/Reykjavik");
  SunCrossing all[kMaxSunCrossingsInADay];  // always enough
  std::size_t count =
      sunCrossings(reykjavik, year(2026) / June / 29, *iceland, kSunriseElevation, all);
  for (std::size_t i = 0; i < count; ++i) {
    std::printf("Reykjavik %s %s\n", all[i].direction == SunDirection::rising ? "rises" : "sets",
                localTime(all[i].when, *iceland).c_str());
  }
}
