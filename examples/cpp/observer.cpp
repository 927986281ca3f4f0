// The observer and the sky it asks for: sunset from a house on a plain and
// from a lookout, behind a skyline, in cold air; when the sun stands in the
// west; the moon's bright limb; the afternoon's shadow instants.
#include <solvane/Solvane.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace solvane;
using namespace std::chrono;

// `when` as the local time in `zone`, to the second: "21:57:50 +0200".
std::string localTime(const std::optional<solvane::Instant>& when, const NSTimeZone& zone) {
  if (!when) return "none";
  const int offset = zone.secondsFromGMTForDate(*when);
  const auto local = floor<seconds>(*when) + seconds(offset);
  const hh_mm_ss<seconds> time(local - floor<days>(local));
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld %c%02d%02d",
                static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
                static_cast<long>(time.seconds().count()), offset < 0 ? '-' : '+',
                std::abs(offset) / 3600, std::abs(offset) / 60 % 60);
  return text;
}

int main() {
  const auto paris = NSTimeZone::timeZoneWithName("Europe/Paris");
  const CLLocationCoordinate2D place{48.8566, 2.3522};
  const auto day = year(2026) / 6 / 21;

  // Height is metres above the horizon the observer sees: a house on a
  // plain at 1,600 m above the sea stands a few metres above its horizon.
  Observer house;
  house.height = 2.0;
  Observer lookout;  // a cliff 1,600 m above the sea that it looks over
  lookout.height = 1600.0;
  // A skyline of hills 3 degrees high to the west, a flat horizon east.
  const std::array<HorizonPoint, 3> hills{{{0, 0.0}, {180, 0.0}, {300, 3.0}}};
  Observer behindHills;
  behindHills.horizon = hills;
  Observer cold;
  cold.temperature = -20.0;
  cold.pressure = 1035.0;
  std::printf("sunset, standard     %s\n",
              localTime(sunTimes(place, day, *paris, Observer{}).setting, *paris).c_str());
  std::printf("sunset, house 2 m    %s\n",
              localTime(sunTimes(place, day, *paris, house).setting, *paris).c_str());
  std::printf("sunset, lookout      %s\n",
              localTime(sunTimes(place, day, *paris, lookout).setting, *paris).c_str());
  std::printf("sunset, behind hills %s\n",
              localTime(sunTimes(place, day, *paris, behindHills).setting, *paris).c_str());
  std::printf("sunset, cold air     %s\n",
              localTime(sunTimes(place, day, *paris, cold).setting, *paris).c_str());

  // Apparent against true elevation at 21:30 local time.
  const Instant evening{sys_days{day} + hours(19) + minutes(30)};
  std::printf("elevation true %.3f, apparent %.3f\n", sunPosition(place, evening).elevation,
              sunPosition(place, evening, Observer{}, true).elevation);

  // When the sun stands in the west (azimuth 270), and its coordinates.
  const Instant morning{sys_days{day}};
  std::printf("sun at azimuth 270   %s\n",
              localTime(nextSunAzimuth(place, morning, 270.0), *paris).c_str());
  const SunCoordinates c = sunCoordinates(morning);
  std::printf("sun RA %.4f, dec %.4f, %.6f au, equation of time %.2f min\n", c.rightAscension,
              c.declination, c.distance, c.equationOfTime);
  // Asr: the shadow its height (ratio 1) and twice it (2) longer than at noon.
  std::printf("shadow ratio 1       %s\n",
              localTime(sunShadowTime(place, day, *paris, 1.0), *paris).c_str());
  std::printf("shadow ratio 2       %s\n",
              localTime(sunShadowTime(place, day, *paris, 2.0), *paris).c_str());

  // The moon as it looks: the bright limb from the zenith, what an icon must
  // be turned by, in Paris and in Sydney; its transit and next apogee.
  std::printf("bright limb %.1f, from the zenith: Paris %.1f, Sydney %.1f\n",
              moonBrightLimbAngle(evening), moonBrightLimbZenithAngle(place, evening),
              moonBrightLimbZenithAngle({-33.8688, 151.2093}, evening));
  const auto transit = nextMoonTransit(place, morning);
  std::printf("moon transit         %s, elevation %.2f\n", localTime(transit->when, *paris).c_str(),
              transit->elevation);
  const auto apsis = nextMoonApsis(morning);
  std::printf("next %s %s UTC, %.0f km, %.4f degrees\n", apsis->perigee ? "perigee" : "apogee",
              localTime(apsis->when, *NSTimeZone::timeZoneWithName("UTC")).c_str(),
              apsis->distanceKm, apsis->diameterDegrees);
  return 0;
}
