// Writes src/astro/SunTable.inc, the sun's precomputed ephemeris, to standard
// output; the fit's largest errors go to standard error. Run by hand once,
// when the series or the fit change:
//
//   cmake -S . -B build -DSOLVANE_BUILD_SUN_TABLE_GENERATOR=ON
//   cmake --build build --target solvane_sun_table_generator
//   build/resources/generator/solvane_sun_table_generator > src/astro/SunTable.inc
//   build/resources/generator/solvane_sun_table_generator --seasons > src/astro/SeasonTable.inc
//
// The series, all evaluated in full at each node:
// - the Earth's heliocentric longitude, latitude and radius from the whole
//   VSOP87D series (vsop87d_earth.inc; Meeus, Astronomical Algorithms,
//   2nd ed., ch. 32, whose Appendix III is its truncation);
// - the sun's geocentric place, L + 180 degrees and -B, to the FK5 system
//   (Meeus eq. 25.9), with the IAU 1980 nutation (Table 22.A, all 63
//   terms, nutation_iau1980.inc) and the aberration -20.4898" / R
//   (eq. 25.10), on the true equator of date (mean obliquity eq. 22.2;
//   eqs. 13.3 and 13.4);
// - the apparent sidereal time at Greenwich (eq. 12.4 and the equation of
//   the equinoxes, ch. 12);
// - TT - UT from the library's own deltaT (astro/SolarSeries.cpp: Espenak and
//   Meeus' polynomials), so that the table is in UT.
//
// Fitted per segment of kSegmentDays days: sin(declination), and the sun's
// Greenwich hour angle less the mean sun's, q = GHA - 2 pi frac(t / 86400)
// - pi (the equation of time, with the sidereal time folded in), each by
// Chebyshev interpolation at kOrder Chebyshev-Lobatto points, so that two
// segments meet at the value of the series. Coefficients are stored as
// integers in units of 2^-32 (rad, or of the sine), which rounds the sum
// by at most kOrder * 2^-33.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "astro/SolarSeries.h"

namespace {

struct VsopTerm {
  double amplitude, phase, frequency;
};

#include "vsop87d_earth.inc"

struct NutationTerm {
  int multiple[5];  // of D, M, M', F, Omega
  double sine, sineRate, cosine, cosineRate;
};

#include "nutation_iau1980.inc"

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kRadiansPerDegree = kPi / 180.0;
constexpr double kRadiansPerArcsecond = kPi / 648000.0;
constexpr double kSecondsPerDay = 86400.0;
constexpr double kJulianDayOfUnixEpoch = 2440587.5;
constexpr double kJ2000 = 2451545.0;

constexpr int kSegmentDays = 16;
constexpr int kOrder = 6;  // coefficients per series and segment
constexpr double kSegmentSeconds = kSegmentDays * kSecondsPerDay;
// The table reaches a segment beyond the supported instants at each end:
// a local day's ends lie up to two days outside them.
constexpr double kFirstSecond = solvane::sun::kFirstSupportedSecond - kSegmentSeconds;
constexpr double kScale = 4294967296.0;  // 2^32

template <std::size_t N>
double vsopSeries(const VsopTerm (&terms)[N], double tau) {
  double sum = 0.0;
  for (const VsopTerm& term : terms)
    sum += term.amplitude * std::cos(term.phase + term.frequency * tau);
  return sum;
}

// sum of series[k] tau^k, in 1e-8 units (Meeus eq. 32.2).
double vsopPower(const double (&series)[6], int count, double tau) {
  double sum = 0.0;
  for (int k = count - 1; k >= 0; --k) sum = sum * tau + series[k];
  return sum * 1e-8;
}

struct Apparent {
  double sinDeclination;
  double hourAngle;  // Greenwich, radians, in [0, 2 pi)
};

double reduced(double radians) {
  radians = std::fmod(radians, kTwoPi);
  return radians < 0 ? radians + kTwoPi : radians;
}

// The sun's apparent place of date at `T` (Julian centuries of TT from
// J2000.0): longitude and latitude (radians), the true obliquity, the
// nutation in longitude.
struct Ecliptic {
  double longitude, latitude, obliquity, nutationInLongitude;
};

Ecliptic eclipticAt(double T) {
  const double tau = T / 10.0;  // eq. 32.1

  const double l[6] = {vsopSeries(kL0, tau), vsopSeries(kL1, tau), vsopSeries(kL2, tau),
                       vsopSeries(kL3, tau), vsopSeries(kL4, tau), vsopSeries(kL5, tau)};
  const double b[6] = {vsopSeries(kB0, tau), vsopSeries(kB1, tau), vsopSeries(kB2, tau),
                       vsopSeries(kB3, tau), vsopSeries(kB4, tau), 0.0};
  const double r[6] = {vsopSeries(kR0, tau), vsopSeries(kR1, tau), vsopSeries(kR2, tau),
                       vsopSeries(kR3, tau), vsopSeries(kR4, tau), vsopSeries(kR5, tau)};
  const double earthLongitude = vsopPower(l, 6, tau);
  const double earthLatitude = vsopPower(b, 5, tau);
  const double radius = vsopPower(r, 6, tau);

  // Geocentric, then to FK5 (eq. 25.9).
  double longitude = earthLongitude + kPi;
  double latitude = -earthLatitude;
  const double shifted = longitude - (1.397 * T + 0.00031 * T * T) * kRadiansPerDegree;
  longitude += -0.09033 * kRadiansPerArcsecond;
  latitude += 0.03916 * (std::cos(shifted) - std::sin(shifted)) * kRadiansPerArcsecond;

  // Nutation, ch. 22: the fundamental arguments in degrees.
  const double D = 297.85036 + T * (445267.111480 + T * (-0.0019142 + T / 189474.0));
  const double M = 357.52772 + T * (35999.050340 + T * (-0.0001603 - T / 300000.0));
  const double Mp = 134.96298 + T * (477198.867398 + T * (0.0086972 + T / 56250.0));
  const double F = 93.27191 + T * (483202.017538 + T * (-0.0036825 + T / 327270.0));
  const double Omega = 125.04452 + T * (-1934.136261 + T * (0.0020708 + T / 450000.0));
  const double fundamental[5] = {D, M, Mp, F, Omega};
  double nutationInLongitude = 0.0, nutationInObliquity = 0.0;  // 0.0001"
  for (const NutationTerm& term : kNutation) {
    double argument = 0.0;
    for (int k = 0; k < 5; ++k) argument += term.multiple[k] * fundamental[k];
    argument *= kRadiansPerDegree;
    nutationInLongitude += (term.sine + term.sineRate * T) * std::sin(argument);
    nutationInObliquity += (term.cosine + term.cosineRate * T) * std::cos(argument);
  }
  nutationInLongitude *= 1e-4 * kRadiansPerArcsecond;
  nutationInObliquity *= 1e-4 * kRadiansPerArcsecond;
  const double meanObliquity =
      (23.0 + 26.0 / 60.0) * kRadiansPerDegree +
      (21.448 + T * (-46.8150 + T * (-0.00059 + T * 0.001813))) * kRadiansPerArcsecond;
  const double obliquity = meanObliquity + nutationInObliquity;

  // Apparent: nutation in longitude and aberration (eq. 25.10).
  longitude += nutationInLongitude - 20.4898 / radius * kRadiansPerArcsecond;
  return Ecliptic{longitude, latitude, obliquity, nutationInLongitude};
}

// TT - UT's centuries of TT at `seconds` of UT, as astro/SolarSeries.cpp asks.
double centuriesTtAt(double seconds, double* daysUtOut = nullptr) {
  const double daysUt = seconds / kSecondsPerDay + (kJulianDayOfUnixEpoch - kJ2000);
  const double year = 2000.0 + daysUt * (1.0 / 365.2425);
  const double daysTt = daysUt + solvane::sun::deltaT(year) / kSecondsPerDay;
  if (daysUtOut) *daysUtOut = daysUt;
  return daysTt / 36525.0;  // eq. 22.1
}

Apparent apparentAt(double seconds) {
  double daysUt;
  const double T = centuriesTtAt(seconds, &daysUt);
  const Ecliptic e = eclipticAt(T);
  const double longitude = e.longitude, latitude = e.latitude, obliquity = e.obliquity;
  const double nutationInLongitude = e.nutationInLongitude;

  // Ecliptic to equatorial, eqs. 13.3 and 13.4.
  const double rightAscension = std::atan2(
      std::sin(longitude) * std::cos(obliquity) - std::tan(latitude) * std::sin(obliquity),
      std::cos(longitude));
  const double sinDeclination = std::sin(latitude) * std::cos(obliquity) +
                                std::cos(latitude) * std::sin(obliquity) * std::sin(longitude);

  // Apparent sidereal time at Greenwich, eq. 12.4 (T of UT) and ch. 12.
  const double centuriesUt = daysUt / 36525.0;
  const double wholeDays = std::floor(daysUt);
  const double meanSidereal = 280.46061837 + 360.0 * (daysUt - wholeDays) + 0.98564736629 * daysUt +
                              centuriesUt * centuriesUt * (0.000387933 - centuriesUt / 38710000.0);
  const double sidereal = reduced(std::fmod(meanSidereal, 360.0) * kRadiansPerDegree +
                                  nutationInLongitude * std::cos(obliquity));
  return Apparent{sinDeclination, reduced(sidereal - rightAscension)};
}

// The fitted quantities at `seconds`: sin(declination) and q.
void quantitiesAt(double seconds, double& sinDeclination, double& q) {
  const Apparent a = apparentAt(seconds);
  sinDeclination = a.sinDeclination;
  const double dayFraction = seconds / kSecondsPerDay - std::floor(seconds / kSecondsPerDay);
  q = std::remainder(a.hourAngle - kTwoPi * dayFraction - kPi, kTwoPi);
}

// sum of c[k] T_k(x), by Clenshaw's recurrence.
double chebyshev(const double* c, double x) {
  double b1 = 0.0, b2 = 0.0;
  for (int k = kOrder - 1; k >= 1; --k) {
    const double b0 = 2.0 * x * b1 - b2 + c[k];
    b2 = b1;
    b1 = b0;
  }
  return x * b1 - b2 + c[0];
}

}  // namespace

// The equinoxes and solstices of 1800-2200 on this ephemeris' own apparent
// longitude (eclipticAt): the instants, UT by the library's deltaT, at which
// it is 0, 90, 180 and 270 degrees, by bisection on TT to 1 microsecond
// from Meeus' dates a few days either side; written as
// src/astro/SeasonTable.inc, milliseconds of UT since the Unix epoch. The
// longitude is counted from the equinox of the IAU 2006 precession, as the
// IAU's current standards (and ERFA) count it: VSOP87's equinox of date and
// FK5 follow the IAU 1976 precession, whose general precession in longitude
// is 5029.0966" T + 1.11113" T^2 (Lieske et al., A&A 58, 1, 1977) where IAU
// 2006's is 5028.796195" T + 1.1054348" T^2 (Capitaine et al., A&A 412, 567,
// 2003, eq. 39): the difference, -0.300405" T - 0.0056952" T^2, moves an
// equinox by 15 s at 1800 and 2200.
// Meeus' Table 27.B, its first two terms: the mean instant of season k in
// `year` (Julian ephemeris days c0 + c1 (year - 2000) / 1000), as Unix
// seconds rounded to the millisecond, a line the table's instants lie near.
double seasonLine(int k, int year) {
  constexpr double kMean[4][2] = {{2451623.80984, 365242.37404},
                                  {2451716.56767, 365241.62603},
                                  {2451810.21715, 365242.01767},
                                  {2451900.05952, 365242.74049}};
  const double origin =
      std::round((kMean[k][0] - kJulianDayOfUnixEpoch) * kSecondsPerDay * 1e3) / 1e3;
  const double perYear = std::round(kMean[k][1] * 1e-3 * kSecondsPerDay * 1e6) / 1e6;
  return origin + (year - 2000) * perYear;
}

int writeSeasons() {
  constexpr int kFirstYear = 1800, kLastYear = 2200;
  std::printf(
      "// The equinoxes and solstices on the sun's own ephemeris: written by\n"
      "// resources/generator/SunTableGenerator.cpp --seasons (see docs/sun-table.md); do\n"
      "// not edit. Row y - kSeasonTableFirstYear holds the March equinox, June\n"
      "// solstice, September equinox and December solstice of year y, each in\n"
      "// milliseconds of UT after its line, kSeasonLines[k][0] + (y - 2000)\n"
      "// kSeasonLines[k][1] seconds since 1970-01-01T00:00:00Z rounded to the\n"
      "// millisecond (Meeus' Table 27.B, its first two terms), so that the table\n"
      "// holds small numbers.\n"
      "inline constexpr int kSeasonTableFirstYear = %d;\n"
      "inline constexpr int kSeasonTableYears = %d;\n"
      "inline constexpr double kSeasonLines[4][2] = {\n",
      kFirstYear, kLastYear - kFirstYear + 1);
  for (int k = 0; k < 4; ++k) {
    std::printf("    {%.3f, %.6f},\n", seasonLine(k, 2000),
                seasonLine(k, 2001) - seasonLine(k, 2000));
  }
  std::printf("};\ninline constexpr std::int32_t kSeasonTable[kSeasonTableYears][4] = {\n");
  const int days[4][2] = {{3, 20}, {6, 21}, {9, 22}, {12, 21}};
  for (int year = kFirstYear; year <= kLastYear; ++year) {
    std::printf("    {");
    for (int k = 0; k < 4; ++k) {
      // Days from 1970-01-01 to the guess (the proleptic Gregorian calendar).
      const int y = days[k][0] <= 2 ? year - 1 : year;
      const int era = (y >= 0 ? y : y - 399) / 400;
      const int yoe = y - era * 400;
      const int m = days[k][0];
      const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + days[k][1] - 1;
      const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
      const double guess = (era * 146097.0 + doe - 719468.0) * kSecondsPerDay;
      const double target = k * 0.5 * kPi;
      // On TT: centuries from J2000.0 of the TT instant `tt` (Unix seconds).
      const auto f = [target](double tt) {
        const double T = (tt / kSecondsPerDay + (kJulianDayOfUnixEpoch - kJ2000)) / 36525.0;
        const double precession = (-0.300405 - 0.0056952 * T) * T * kRadiansPerArcsecond;
        return std::remainder(eclipticAt(T).longitude + precession - target, kTwoPi);
      };
      double a = guess - 5 * kSecondsPerDay, b = guess + 5 * kSecondsPerDay;
      double fa = f(a);
      while (b - a > 1e-6) {
        const double mid = 0.5 * (a + b);
        const double fm = f(mid);
        if ((fm >= 0) == (fa >= 0)) {
          a = mid;
          fa = fm;
        } else {
          b = mid;
        }
      }
      const double tt = 0.5 * (a + b);
      double ut = tt;
      for (int i = 0; i < 4; ++i) {
        const double daysUt = ut / kSecondsPerDay + (kJulianDayOfUnixEpoch - kJ2000);
        ut = tt - solvane::sun::deltaT(2000.0 + daysUt * (1.0 / 365.2425));
      }
      const long long offset = std::llround(ut * 1e3) - std::llround(seasonLine(k, year) * 1e3);
      if (offset < -2147483647LL || offset > 2147483647LL) {
        std::fprintf(stderr, "season %d of %d: %lld ms off its line\n", k, year, offset);
        return 1;
      }
      std::printf("%s%lld", k == 0 ? "" : ",", offset);
    }
    std::printf("},\n");
  }
  std::printf("};\n");
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--seasons") return writeSeasons();
  const double end = solvane::sun::kEndSupportedSecond + kSegmentSeconds;
  const int segments = static_cast<int>(std::ceil((end - kFirstSecond) / kSegmentSeconds));
  std::printf(
      "// The sun's precomputed ephemeris: written by\n"
      "// resources/generator/SunTableGenerator.cpp (see docs/sun-table.md); do not edit.\n"
      "//\n"
      "//   cmake -S . -B build -DSOLVANE_BUILD_SUN_TABLE_GENERATOR=ON\n"
      "//   cmake --build build --target solvane_sun_table_generator\n"
      "//   build/resources/generator/solvane_sun_table_generator > src/astro/SunTable.inc\n"
      "//\n"
      "// Segment i covers [kSunTableFirstSecond + i kSunTableSegmentSeconds, + one\n"
      "// segment), UT as Unix seconds. Row i holds the Chebyshev coefficients\n"
      "// c_0 .. c_%d of sin(declination), then those of q = GHA - 2 pi frac(t / 86400)\n"
      "// - pi (radians), each in units of 2^-32, for x = 2 (t - start) / segment - 1.\n"
      "inline constexpr double kSunTableFirstSecond = %.1f;\n"
      "inline constexpr double kSunTableSegmentSeconds = %.1f;\n"
      "inline constexpr int kSunTableSegments = %d;\n"
      "inline constexpr int kSunTableOrder = %d;\n"
      "inline constexpr std::int32_t kSunTable[kSunTableSegments][2 * kSunTableOrder] = {\n",
      kOrder - 1, kFirstSecond, kSegmentSeconds, segments, kOrder);
  double worstSine = 0.0, worstQ = 0.0, worstStoredSine = 0.0, worstStoredQ = 0.0;
  for (int i = 0; i < segments; ++i) {
    const double start = kFirstSecond + i * kSegmentSeconds;
    const double half = 0.5 * kSegmentSeconds;
    double values[2][kOrder];
    for (int j = 0; j < kOrder; ++j) {
      // Lobatto points from x = 1 down to x = -1; the ends exactly.
      const double x = j == 0 ? 1.0 : j == kOrder - 1 ? -1.0 : std::cos(kPi * j / (kOrder - 1));
      quantitiesAt(start + half * (1.0 + x), values[0][j], values[1][j]);
    }
    double coefficients[2][kOrder], stored[2][kOrder];
    std::int32_t integers[2][kOrder];
    for (int s = 0; s < 2; ++s) {
      for (int k = 0; k < kOrder; ++k) {
        double sum = 0.0;
        for (int j = 0; j < kOrder; ++j) {
          const double weight = (j == 0 || j == kOrder - 1) ? 0.5 : 1.0;
          sum += weight * values[s][j] * std::cos(kPi * j * k / (kOrder - 1));
        }
        sum *= 2.0 / (kOrder - 1);
        if (k == 0 || k == kOrder - 1) sum *= 0.5;
        coefficients[s][k] = sum;
        integers[s][k] = static_cast<std::int32_t>(std::llround(sum * kScale));
        stored[s][k] = integers[s][k] / kScale;
      }
    }
    // The fit against the series between the nodes.
    constexpr int kChecks = 64;
    for (int m = 0; m < kChecks; ++m) {
      const double x = -1.0 + (2.0 * m + 1.0) / kChecks;
      double sine, q;
      quantitiesAt(start + half * (1.0 + x), sine, q);
      worstSine = std::fmax(worstSine, std::fabs(chebyshev(coefficients[0], x) - sine));
      worstQ = std::fmax(worstQ, std::fabs(chebyshev(coefficients[1], x) - q));
      worstStoredSine = std::fmax(worstStoredSine, std::fabs(chebyshev(stored[0], x) - sine));
      worstStoredQ = std::fmax(worstStoredQ, std::fabs(chebyshev(stored[1], x) - q));
    }
    std::printf("    {");
    for (int s = 0; s < 2; ++s) {
      for (int k = 0; k < kOrder; ++k) {
        std::printf("%s%ld", s == 0 && k == 0 ? "" : ",", static_cast<long>(integers[s][k]));
      }
    }
    std::printf("},\n");
  }
  std::printf("};\n");
  std::fprintf(stderr,
               "%d segments of %d days, %d coefficients each\n"
               "largest fit error: sin(declination) %.3g, q %.3g rad\n"
               "as stored:         sin(declination) %.3g, q %.3g rad\n",
               segments, kSegmentDays, kOrder, worstSine, worstQ, worstStoredSine, worstStoredQ);
  return 0;
}
