// The observer and the sky it asks for against independent references:
// tests/reference/observer_reference.csv, written once by
// tests/reference/make_observer_reference.py from PyEphem (rising and
// setting by the observer's height, horizon and air, refraction, the moon's
// bright limb and transits, shadows, azimuths) and ERFA (refraction, the
// sun's apparent coordinates), and moon_apsis_reference.csv from
// astronomy-engine (make_apsis_reference.cjs). Each test prints its maxima,
// which docs/sun.md and docs/moon.md quote.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "reference_table.h"
#include "solvane/Moon.h"
#include "solvane/NSTimeZone.h"
#include "solvane/Sun.h"

namespace solvane {
namespace {

using reference::instant;
using reference::seconds;
using reference::split;

void report(const char* what, const std::vector<double>& values, const char* unit) {
  reference::report(what, values, unit, 50, 5);
}

// The table's rows of one kind, each split into fields.
std::vector<std::vector<std::string>> rows(const char* path, const std::string& kind) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::vector<std::vector<std::string>> found;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    auto f = split(line, ',');
    if (f[0] == kind) found.push_back(std::move(f));
  }
  EXPECT_FALSE(found.empty()) << kind;
  return found;
}

std::vector<std::vector<std::string>> observerRows(const std::string& kind) {
  return rows(SOLVANE_TEST_OBSERVER_REFERENCE, kind);
}

// The difference of two angles in degrees, into [-180, 180].
double angleDifference(double a, double b) { return std::remainder(a - b, 360.0); }

// The refraction of the apparent positions against PyEphem's (every
// elevation from -1 degree up) and ERFA's (zenith distances to 80 degrees).
TEST(ObserverReference, Refraction) {
  std::vector<double> ephemLow, ephemHigh, erfa;
  for (const auto& f : observerRows("refraction")) {
    const CLLocationCoordinate2D place{std::stod(f[1]), std::stod(f[2])};
    const Instant when = instant(std::stod(f[3]));
    const double elevation = std::stod(f[4]);
    Observer observer;
    observer.temperature = std::stod(f[5]);
    observer.pressure = std::stod(f[6]);
    // The sun's apparent less its true elevation: the refraction alone, at
    // the row's true elevation to a few ten-thousandths of a degree.
    const double mine =
        sunPosition(place, when, observer, true).elevation - sunPosition(place, when).elevation;
    const double ephem = std::stod(f[7]);
    (elevation < 5.0 ? ephemLow : ephemHigh).push_back(std::fabs(mine - ephem) * 60.0);
    if (!f[8].empty()) erfa.push_back(std::fabs(mine - std::stod(f[8])) * 60.0);
  }
  report("refraction - PyEphem's, below 5 degrees, arcmin", ephemLow, "'");
  report("refraction - PyEphem's, 5 degrees and up, arcmin", ephemHigh, "'");
  report("refraction - ERFA's, to z = 80 degrees, arcmin", erfa, "'");
  EXPECT_LT(reference::maximum(ephemLow), 1.0);
  EXPECT_LT(reference::maximum(ephemHigh), 0.25);
  EXPECT_LT(reference::maximum(erfa), 0.2);
}

// A reference row's observer: height, horizon ("", a number, or
// azimuth:elevation pairs by blanks), temperature, pressure, true
// semidiameter.
struct RowObserver {
  std::vector<HorizonPoint> skyline;
  Observer observer;
};

RowObserver observerOf(const std::vector<std::string>& f, std::size_t first) {
  RowObserver row;
  row.observer.height = std::stod(f[first]);
  const std::string& horizon = f[first + 1];
  if (horizon.find(':') != std::string::npos) {
    for (const std::string& pair : split(horizon, ' ')) {
      const auto parts = split(pair, ':');
      row.skyline.push_back({std::stod(parts[0]), std::stod(parts[1])});
    }
  } else if (!horizon.empty()) {
    row.skyline.push_back({0.0, std::stod(horizon)});
  }
  if (!f[first + 2].empty()) row.observer.temperature = std::stod(f[first + 2]);
  if (!f[first + 3].empty()) row.observer.pressure = std::stod(f[first + 3]);
  row.observer.trueSemidiameter = f[first + 4] == "1";
  row.observer.horizon = row.skyline;
  return row;
}

// Rising and setting for a table of observers (heights, flat and profiled
// horizons, temperatures and pressures, none) against the convention of
// Observer.h on PyEphem's positions, and how far PyEphem's own refraction
// below the horizon puts them.
TEST(ObserverReference, RisingAndSetting) {
  std::vector<double> sun, moon, sunNative, moonNative;
  for (const auto& f : observerRows("rise")) {
    const bool isSun = f[1] == "sun";
    const CLLocationCoordinate2D place{std::stod(f[2]), std::stod(f[3])};
    const Instant after = instant(std::stod(f[4]));
    const RowObserver row = observerOf(f, 5);
    for (std::size_t k = 0; k < 2; ++k) {
      const Direction direction = k == 0 ? Direction::rising : Direction::setting;
      std::optional<Instant> found;
      if (isSun) {
        const auto c = nextSunCrossing(place, after, row.observer, direction);
        if (c) found = c->when;
      } else {
        const auto c = nextMoonCrossing(place, after, row.observer, direction);
        if (c) found = c->when;
      }
      const std::string& convention = f[10 + k];
      const std::string& native = f[12 + k];
      ASSERT_EQ(found.has_value(), !convention.empty()) << f[1] << " " << f[2] << " " << f[6];
      if (!found) continue;
      const double error = std::fabs(seconds(*found) - std::stod(convention));
      (isSun ? sun : moon).push_back(error);
      (isSun ? sunNative : moonNative).push_back(std::fabs(seconds(*found) - std::stod(native)));
      EXPECT_LT(error, isSun ? 1.0 : 5.0) << f[1] << " " << f[2] << " " << f[6] << " " << k;
    }
  }
  report("sunrise/sunset by the observer, seconds", sun, "s");
  report("moonrise/moonset by the observer, seconds", moon, "s");
  report("sun, PyEphem's own refraction, seconds", sunNative, "s");
  report("moon, PyEphem's own refraction, seconds", moonNative, "s");
}

// The sun's apparent coordinates and the equation of time against ERFA's
// over 1800-2200, with the same TT - UT.
TEST(ObserverReference, SunCoordinates) {
  std::vector<double> ra, dec, distance, equation;
  for (const auto& f : observerRows("coordinates")) {
    const SunCoordinates c = sunCoordinates(instant(std::stod(f[1])));
    const double declination = std::stod(f[3]);
    ra.push_back(std::fabs(angleDifference(c.rightAscension, std::stod(f[2]))) * 3600.0 *
                 std::cos(declination * 0.017453292519943295));
    dec.push_back(std::fabs(c.declination - declination) * 3600.0);
    distance.push_back(std::fabs(c.distance - std::stod(f[4])));
    equation.push_back(std::fabs(c.equationOfTime - std::stod(f[5])) * 60.0);
  }
  report("sun right ascension x cos(dec) - ERFA's, arcsec", ra, "\"");
  report("sun declination - ERFA's, arcsec", dec, "\"");
  report("sun distance - ERFA's, au", distance, "au");
  report("equation of time - ERFA's, seconds", equation, "s");
  EXPECT_LT(reference::maximum(ra), 1.0);
  EXPECT_LT(reference::maximum(dec), 1.0);
  EXPECT_LT(reference::maximum(distance), 1e-4);
  EXPECT_LT(reference::maximum(equation), 0.1);
}

// The moon's bright limb against Meeus eq. 48.5 on PyEphem's places, in
// both hemispheres (the zenith angle of a waxing moon is about -90 in the
// north and +90 in the south: the icon turned the other way).
TEST(ObserverReference, BrightLimb) {
  std::vector<double> limb, north, south;
  for (const auto& f : observerRows("limb")) {
    const CLLocationCoordinate2D place{std::stod(f[1]), std::stod(f[2])};
    const Instant when = instant(std::stod(f[3]));
    limb.push_back(std::fabs(angleDifference(moonBrightLimbAngle(when), std::stod(f[4]))));
    const double zenith = moonBrightLimbZenithAngle(place, when);
    EXPECT_GT(zenith, -180.0);
    EXPECT_LE(zenith, 180.0);
    (place.latitude >= 0 ? north : south)
        .push_back(std::fabs(angleDifference(zenith, std::stod(f[5]))));
  }
  report("bright limb angle - PyEphem's, degrees", limb, "deg");
  report("bright limb from the zenith, north, degrees", north, "deg");
  report("bright limb from the zenith, south, degrees", south, "deg");
  EXPECT_LT(reference::maximum(limb), 0.05);
  EXPECT_LT(reference::maximum(north), 0.05);
  EXPECT_LT(reference::maximum(south), 0.05);
}

// Azimuth crossings at a few latitudes, from the equator to 78 N, where
// the sun and the moon reach the azimuth and where they do not (10 N and
// the equator in June, south; 10 S in December, north).
TEST(ObserverReference, Azimuths) {
  std::vector<double> sun, moon;
  for (const auto& f : observerRows("azimuth")) {
    const bool isSun = f[1] == "sun";
    const CLLocationCoordinate2D place{std::stod(f[2]), std::stod(f[3])};
    const Instant after = instant(std::stod(f[4]));
    const double azimuth = std::stod(f[5]);
    const auto found =
        isSun ? nextSunAzimuth(place, after, azimuth) : nextMoonAzimuth(place, after, azimuth);
    ASSERT_EQ(found.has_value(), !f[6].empty()) << f[1] << " " << f[2] << " " << f[5];
    if (!found) continue;
    const double error = std::fabs(seconds(*found) - std::stod(f[6]));
    (isSun ? sun : moon).push_back(error);
    // Back from just after it, the same crossing.
    const auto back = isSun ? previousSunAzimuth(place, *found + std::chrono::seconds(1), azimuth)
                            : previousMoonAzimuth(place, *found + std::chrono::seconds(1), azimuth);
    ASSERT_TRUE(back.has_value());
    EXPECT_LT(std::fabs(seconds(*back) - seconds(*found)), 0.05);
    // And on from it, the next one, not itself.
    const auto next =
        isSun ? nextSunAzimuth(place, *found, azimuth) : nextMoonAzimuth(place, *found, azimuth);
    if (next) {
      EXPECT_GT(seconds(*next) - seconds(*found), 60.0);
    }
  }
  report("sun azimuth crossings, seconds", sun, "s");
  report("moon azimuth crossings, seconds", moon, "s");
  EXPECT_LT(reference::maximum(sun), 1.0);
  EXPECT_LT(reference::maximum(moon), 5.0);
}

// The afternoon shadow instants (ratios 0.5, 1 and 2) from the tropics to
// polar night, where there is none.
TEST(ObserverReference, ShadowTimes) {
  std::vector<double> errors;
  for (const auto& f : observerRows("shadow")) {
    const CLLocationCoordinate2D place{std::stod(f[1]), std::stod(f[2])};
    const auto zone = NSTimeZone::timeZoneWithName(f[3]);
    ASSERT_TRUE(zone) << f[3];
    const auto found = sunShadowTime(place, reference::date(f[4]), *zone, std::stod(f[5]));
    ASSERT_EQ(found.has_value(), !f[6].empty()) << f[1] << " " << f[4] << " " << f[5];
    if (found) errors.push_back(std::fabs(seconds(*found) - std::stod(f[6])));
  }
  report("shadow times, seconds", errors, "s");
  EXPECT_LT(reference::maximum(errors), 1.0);
}

// Upper and lower transits of the moon against PyEphem's.
TEST(ObserverReference, MoonTransits) {
  std::vector<double> times, elevations;
  for (const auto& f : observerRows("transit")) {
    const CLLocationCoordinate2D place{std::stod(f[1]), std::stod(f[2])};
    const auto found = nextMoonTransit(place, instant(std::stod(f[3])), f[4] == "1");
    ASSERT_TRUE(found.has_value());
    times.push_back(std::fabs(seconds(found->when) - std::stod(f[5])));
    elevations.push_back(std::fabs(found->elevation - std::stod(f[6])));
  }
  report("moon transits, seconds", times, "s");
  report("moon transit elevations, degrees", elevations, "deg");
  EXPECT_LT(reference::maximum(times), 5.0);
  EXPECT_LT(reference::maximum(elevations), 0.01);
}

// Perigees and apogees against astronomy-engine's over 1900-2100.
TEST(ObserverReference, MoonApsides) {
  std::vector<double> times, distances, mismatched;
  for (const auto& f : rows(SOLVANE_TEST_APSIS_REFERENCE, "apsis")) {
    const auto found = nextMoonApsis(instant(std::stod(f[1])));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->perigee, f[2] == "1") << f[1];
    times.push_back(std::fabs(seconds(found->when) - std::stod(f[3])) / 60.0);
    distances.push_back(std::fabs(found->distanceKm - std::stod(f[4])));
    EXPECT_NEAR(found->diameterDegrees,
                2.0 * std::asin(1737.4 / found->distanceKm) * 57.29577951308232, 1e-9);
  }
  report("moon apsides, minutes", times, "min");
  report("moon apsis distances, km", distances, "km");
  EXPECT_LT(reference::maximum(times), 30.0);
  EXPECT_LT(reference::maximum(distances), 20.0);
}

}  // namespace
}  // namespace solvane
