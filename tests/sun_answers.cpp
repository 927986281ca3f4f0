// Prints the sun API's own answers, for the tests that run the solvane
// command as a process and compare what it prints with them.
//
//   sun_answers position LAT LON UNIX_SECONDS
//       elevation azimuth phase (sunPosition, sunPhase)
//   sun_answers next LAT LON UNIX_SECONDS ELEVATION rising|setting
//       the instant of nextSunCrossing in Unix seconds, or "none"
//   sun_answers day LAT LON ZONE YYYY-MM-DD
//       sunDay: one "name unix_seconds" line per field ("none" when absent)
//
// Unix seconds are printed with milliseconds; instants are read as double.
#include <solvane/Solvane.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

using std::chrono::system_clock;

solvane::Instant instantOf(const char* text) {
  const double seconds = std::strtod(text, nullptr);
  return solvane::Instant(std::chrono::duration_cast<solvane::Instant::duration>(
      std::chrono::duration<double>(seconds)));
}

void printInstant(const char* name, const std::optional<solvane::Instant>& when) {
  if (!when) {
    std::printf("%s none\n", name);
    return;
  }
  // Whole seconds and nanoseconds, exactly: a value rounded to milliseconds
  // can cross a whole second that the command floors to.
  const auto whole = std::chrono::floor<std::chrono::seconds>(*when);
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(*when - whole);
  std::printf("%s %lld.%09lld\n", name, static_cast<long long>(whole.time_since_epoch().count()),
              static_cast<long long>(nanoseconds.count()));
}

const char* phaseName(solvane::SunPhase phase) {
  switch (phase) {
    case solvane::SunPhase::day:
      return "day";
    case solvane::SunPhase::civilTwilight:
      return "civil-twilight";
    case solvane::SunPhase::nauticalTwilight:
      return "nautical-twilight";
    case solvane::SunPhase::astronomicalTwilight:
      return "astronomical-twilight";
    case solvane::SunPhase::night:
      return "night";
  }
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fputs("usage: sun_answers position|next|day LAT LON ...\n", stderr);
    return 2;
  }
  const std::string_view what = argv[1];
  const solvane::CLLocationCoordinate2D place{std::strtod(argv[2], nullptr),
                                              std::strtod(argv[3], nullptr)};
  if (what == "position") {
    const auto when = instantOf(argv[4]);
    const auto position = solvane::sunPosition(place, when);
    std::printf("%.10f %.10f %s\n", position.elevation, position.azimuth,
                phaseName(solvane::sunPhase(place, when)));
    return 0;
  }
  if (what == "next" && argc == 7) {
    const auto direction = std::string_view(argv[6]) == "rising" ? solvane::SunDirection::rising
                                                                 : solvane::SunDirection::setting;
    const auto crossing = solvane::nextSunCrossing(place, instantOf(argv[4]),
                                                   std::strtod(argv[5], nullptr), direction);
    printInstant("next", crossing ? std::optional(crossing->when) : std::nullopt);
    return 0;
  }
  if (what == "day" && argc == 6) {
    const auto zone = solvane::NSTimeZone::timeZoneWithName(argv[4]);
    int year = 0;
    unsigned month = 0, day = 0;
    if (!zone || std::sscanf(argv[5], "%d-%u-%u", &year, &month, &day) != 3) return 2;
    const auto sun = solvane::sunDay(
        place,
        std::chrono::year_month_day{std::chrono::year(year), std::chrono::month(month),
                                    std::chrono::day(day)},
        *zone);
    const std::pair<const char*, const solvane::SunTimes*> all[] = {
        {"astronomical_twilight", &sun.astronomicalTwilight},
        {"nautical_twilight", &sun.nauticalTwilight},
        {"civil_twilight", &sun.civilTwilight},
        {"sunrise", &sun.sunrise},
        {"golden_hour", &sun.goldenHour},
        {"blue_hour", &sun.blueHour}};
    for (const auto& [name, times] : all) {
      printInstant((std::string(name) + ".rising").c_str(), times->rising);
      printInstant((std::string(name) + ".setting").c_str(), times->setting);
    }
    printInstant("solar_noon", sun.solarNoon);
    printInstant("solar_midnight", sun.solarMidnight);
    printInstant("day_start", sun.start);
    printInstant("day_end", sun.end);
    std::printf("daylight_seconds %lld\n", static_cast<long long>(sun.daylight.count()));
    return 0;
  }
  std::fputs("sun_answers: bad arguments\n", stderr);
  return 2;
}
