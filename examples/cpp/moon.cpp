// The moon: its position and light, moonrise and moonset, quarters and the
// year's seasons.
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

// `when` as a UTC date and time, to the second: "2026-12-21 20:50:08 UTC".
std::string utc(solvane::Instant when) {
  const auto second = floor<seconds>(when);
  const year_month_day date(floor<days>(second));
  const hh_mm_ss<seconds> time(second - floor<days>(second));
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02ld:%02ld:%02ld UTC",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<long>(time.hours().count()),
                static_cast<long>(time.minutes().count()),
                static_cast<long>(time.seconds().count()));
  return text;
}

int main() {
  const CLLocationCoordinate2D oslo{59.9139, 10.7522};
  auto zone = NSTimeZone::timeZoneWithName("Europe/Oslo");
  const solvane::Instant now = sys_days{year(2026) / June / 21} + hours(20);

  // Where is the moon, and how much of it is lit?
  MoonPosition moon = moonPosition(oslo, now);
  std::printf("moon: elevation %.2f, azimuth %.2f, %.0f km away\n", moon.elevation, moon.azimuth,
              moon.distance);
  MoonIllumination light = moonIllumination(now);  // fraction 0..1, phase, waxing
  std::printf("lit %.3f, %s\n", light.fraction, light.waxing ? "waxing" : "waning");

  // Moonrise and moonset of a local day: about once a month one of them is missing.
  MoonTimes tonight = moonTimes(oslo, year(2026) / June / 21, *zone);
  std::printf("moonrise %s, moonset %s\n",
              tonight.rising ? localTime(*tonight.rising, *zone).c_str() : "none",
              tonight.setting ? localTime(*tonight.setting, *zone).c_str() : "none");
  std::optional<MoonCrossing> rise = nextMoonCrossing(oslo, now, Direction::rising);
  std::printf("next moonrise %s\n", utc(rise->when).c_str());

  // The next full moon, and the seasons of a year.
  std::optional<MoonQuarterTime> full = nextMoonQuarter(now, MoonQuarter::fullMoon);
  std::printf("full moon %s\n", utc(full->when).c_str());
  std::optional<Seasons> seasons2026 = seasons(year(2026));
  std::printf("March equinox %s\n", utc(seasons2026->marchEquinox).c_str());
  std::printf("December solstice %s\n", utc(seasons2026->decemberSolstice).c_str());
}
