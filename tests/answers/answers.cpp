// Prints a fixed set of the library's answers, instants as integer
// nanoseconds since 1970 and numbers with all 17 digits, one line each with
// the question it answers:
//
//   sunTimes LAT LON YYYY-MM-DD ZONE ELEVATION | STATE RISING SETTING
//   sunCrossings LAT LON YYYY-MM-DD ZONE ELEVATION | WHEN DIRECTION ...
//   nextSunCrossing LAT LON AFTER ELEVATION | WHEN DIRECTION
//   sunPosition LAT LON WHEN | ELEVATION AZIMUTH
//   moonTimes LAT LON YYYY-MM-DD ZONE | STATE RISING SETTING
//   moonPosition LAT LON WHEN | ELEVATION AZIMUTH DISTANCE PARALLACTIC_ANGLE
//   moonIllumination WHEN | FRACTION PHASE_ANGLE CYCLE PHASE WAXING
//   nextMoonQuarter AFTER | WHEN QUARTER
//   seasons YEAR | MARCH JUNE SEPTEMBER DECEMBER
//   zoneLocation NAME | ZONE COUNTRY LATITUDE LONGITUDE
//   almanac LAT LON WHEN ZONE | SUNRISE SUNSET DAWN DUSK RISING_90.8333 SETTING_90.8333
//       (the Almanac for Computers' functions, the day taken in ZONE as the
//       default zone)
//
// "-" stands for an absent answer. Two builds of the library (GCC with
// libstdc++, clang with libc++; native and WebAssembly) that print the same
// text answer the same to the nanosecond: the test answers.match compares
// every build's output with the committed answers.txt, and the npm
// package's tests compare its answers with that file.
#include <solvane/Solvane.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

namespace {

using namespace std::chrono;
using solvane::Instant;

struct Place {
  double latitude, longitude;
  const char* zone;
};

// Mid-latitudes east and west, the tropics, the southern hemisphere, both
// polar circles (days with no crossing, two sunsets) and a zone with a
// half-hour offset.
constexpr std::array kPlaces = {
    Place{35.6895, 139.69171, "Asia/Tokyo"},         Place{40.7128, -74.006, "America/New_York"},
    Place{-33.8688, 151.2093, "Australia/Sydney"},   Place{-0.1807, -78.4678, "America/Guayaquil"},
    Place{64.1466, -21.9426, "Atlantic/Reykjavik"},  Place{69.6496, 18.956, "Europe/Oslo"},
    Place{-77.8419, 166.6863, "Antarctica/McMurdo"}, Place{28.6139, 77.209, "Asia/Kolkata"},
};

// Zones whose rules after their last irregular change come from a TZ
// string that a slim zone file starts in the middle of a year (America/Havana
// and Cuba, its link, from 2027-11-07; America/Nuuk and America/Godthab from
// 2023): at their zone.tab points, on days before, within and after those
// changes.
constexpr std::array kLateRulePlaces = {
    Place{23.1333, -82.3667, "America/Havana"}, Place{23.1333, -82.3667, "Cuba"},
    Place{-72.0114, 2.535, "Antarctica/Troll"}, Place{35.1167, 33.95, "Asia/Famagusta"},
    Place{64.1833, -51.7333, "America/Nuuk"},   Place{64.1833, -51.7333, "America/Godthab"},
    Place{-29.05, 167.9667, "Pacific/Norfolk"}, Place{55.1269, -131.5764, "America/Metlakatla"},
};
constexpr std::array kLateRuleDays = {
    year_month_day{year(2026), month(6), day(21)},
    year_month_day{year(2027), month(1), day(15)},
    year_month_day{year(2028), month(3), day(29)},
    year_month_day{year(2099), month(10), day(30)},
};

constexpr std::array kDays = {
    year_month_day{year(2026), month(1), day(1)},  year_month_day{year(2026), month(3), day(29)},
    year_month_day{year(2026), month(6), day(21)}, year_month_day{year(2026), month(11), day(1)},
    year_month_day{year(1901), month(1), day(1)},  year_month_day{year(2099), month(12), day(31)},
};

constexpr std::array kElevations = {solvane::kSunriseElevation, solvane::kCivilTwilightElevation,
                                    solvane::kGoldenHourElevation};

long long nanos(Instant t) { return static_cast<long long>(t.time_since_epoch().count()); }

std::string text(const std::optional<Instant>& t) {
  return t ? std::to_string(nanos(*t)) : std::string("-");
}

std::string dateText(year_month_day d) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(d.year()),
                static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
  return buffer;
}

int stateNumber(solvane::HorizonState state) { return static_cast<int>(state); }

void printSunTimes(const Place& place, year_month_day d, const solvane::NSTimeZone& zone,
                   double elevation) {
  const solvane::SunTimes times =
      solvane::sunTimes({place.latitude, place.longitude}, d, zone, elevation);
  std::printf("sunTimes %.17g %.17g %s %s %.17g | %d %s %s\n", place.latitude, place.longitude,
              dateText(d).c_str(), place.zone, elevation, stateNumber(times.state),
              text(times.rising).c_str(), text(times.setting).c_str());
}

}  // namespace

int main() {
  // Instants spread over the years the npm package's table covers.
  std::array<Instant, 5> instants{};
  for (std::size_t i = 0; i < instants.size(); ++i) {
    instants[i] = Instant(seconds(-2'208'988'800LL + static_cast<long long>(i) * 1'577'836'837LL));
  }

  for (const Place& place : kPlaces) {
    const auto zone = solvane::NSTimeZone::timeZoneWithName(place.zone);
    if (!zone) {
      std::printf("no zone %s\n", place.zone);
      return 1;
    }
    const solvane::CLLocationCoordinate2D at{place.latitude, place.longitude};
    for (const year_month_day d : kDays) {
      for (const double elevation : kElevations) {
        printSunTimes(place, d, *zone, elevation);
        std::array<solvane::SunCrossing, solvane::kMaxSunCrossingsInADay> crossings{};
        const std::size_t count = solvane::sunCrossings(at, d, *zone, elevation, crossings);
        std::printf("sunCrossings %.17g %.17g %s %s %.17g |", place.latitude, place.longitude,
                    dateText(d).c_str(), place.zone, elevation);
        for (std::size_t i = 0; i < count; ++i) {
          std::printf(" %lld %d", nanos(crossings[i].when),
                      static_cast<int>(crossings[i].direction));
        }
        std::printf("\n");
      }
      const solvane::MoonTimes moon = solvane::moonTimes(at, d, *zone);
      std::printf("moonTimes %.17g %.17g %s %s | %d %s %s\n", place.latitude, place.longitude,
                  dateText(d).c_str(), place.zone, stateNumber(moon.state),
                  text(moon.rising).c_str(), text(moon.setting).c_str());
    }
    for (const Instant t : instants) {
      for (const double elevation : kElevations) {
        const auto next = solvane::nextSunCrossing(at, t, elevation);
        std::printf("nextSunCrossing %.17g %.17g %lld %.17g | %s %d\n", place.latitude,
                    place.longitude, nanos(t), elevation, next ? text(next->when).c_str() : "-",
                    next ? static_cast<int>(next->direction) : -1);
      }
      solvane::NSTimeZone::setDefaultTimeZone(zone);
      const solvane::CLLocation location(at, t);
      std::printf(
          "almanac %.17g %.17g %lld %s | %s %s %s %s %s %s\n", place.latitude, place.longitude,
          nanos(t), place.zone, text(solvane::sunriseDate(location)).c_str(),
          text(solvane::sunsetDate(location)).c_str(), text(solvane::dawnDate(location)).c_str(),
          text(solvane::duskDate(location)).c_str(),
          text(solvane::dateForSunEvent(location, 0, 90.8333)).c_str(),
          text(solvane::dateForSunEvent(location, 1, 90.8333)).c_str());
      solvane::NSTimeZone::setDefaultTimeZone(nullptr);
      const solvane::SunPosition sun = solvane::sunPosition(at, t);
      std::printf("sunPosition %.17g %.17g %lld | %.17g %.17g\n", place.latitude, place.longitude,
                  nanos(t), sun.elevation, sun.azimuth);
      const solvane::MoonPosition moon = solvane::moonPosition(at, t);
      std::printf("moonPosition %.17g %.17g %lld | %.17g %.17g %.17g %.17g\n", place.latitude,
                  place.longitude, nanos(t), moon.elevation, moon.azimuth, moon.distance,
                  moon.parallacticAngle);
    }
  }
  for (const Place& place : kLateRulePlaces) {
    const auto zone = solvane::NSTimeZone::timeZoneWithName(place.zone);
    if (!zone) {
      std::printf("no zone %s\n", place.zone);
      return 1;
    }
    for (const year_month_day d : kLateRuleDays) {
      printSunTimes(place, d, *zone, solvane::kSunriseElevation);
    }
  }
  for (const Instant t : instants) {
    const solvane::MoonIllumination light = solvane::moonIllumination(t);
    std::printf("moonIllumination %lld | %.17g %.17g %.17g %d %d\n", nanos(t), light.fraction,
                light.phaseAngle, light.cycle, static_cast<int>(light.phase), light.waxing ? 1 : 0);
    const auto quarter = solvane::nextMoonQuarter(t);
    std::printf("nextMoonQuarter %lld | %s %d\n", nanos(t),
                quarter ? text(quarter->when).c_str() : "-",
                quarter ? static_cast<int>(quarter->quarter) : -1);
  }
  for (const int y : {1900, 1969, 2000, 2026, 2100}) {
    const auto s = solvane::seasons(year(y));
    std::printf("seasons %d | %s %s %s %s\n", y, s ? text(s->marchEquinox).c_str() : "-",
                s ? text(s->juneSolstice).c_str() : "-",
                s ? text(s->septemberEquinox).c_str() : "-",
                s ? text(s->decemberSolstice).c_str() : "-");
  }
  for (const char* name : {"Asia/Tokyo", "Asia/Calcutta", "US/Eastern", "Europe/Kiev", "UTC",
                           "Etc/GMT+5", "America/Argentina/ComodRivadavia", "Nowhere/City"}) {
    const auto location = solvane::zoneLocation(name);
    if (location) {
      std::printf("zoneLocation %s | %s %s %.17g %.17g\n", name, location->zoneName.c_str(),
                  location->countryCode.c_str(), location->coordinate.latitude,
                  location->coordinate.longitude);
    } else {
      std::printf("zoneLocation %s | -\n", name);
    }
  }
  return 0;
}
