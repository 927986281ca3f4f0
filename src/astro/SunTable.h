// The sun's place from its precomputed ephemeris (SunTable.inc, written by
// resources/generator/SunTableGenerator.cpp; see docs/sun-table.md): the
// whole VSOP87D series for the Earth, the IAU 1980 nutation, aberration,
// the apparent sidereal time and TT - UT, fitted by Chebyshev series in
// 16-day segments over 1800-2200 in UT. The table is constant data: the
// functions are pure, thread-safe and allocate nothing.
#ifndef SOLVANE_SRC_ASTRO_SUNTABLE_H_
#define SOLVANE_SRC_ASTRO_SUNTABLE_H_

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "astro/SolarSeries.h"

namespace solvane::sun {

// The sun at one instant in the frame of its own hour circle: the sine and
// cosine of its apparent declination, and its apparent Greenwich hour angle
// (apparent sidereal time less apparent right ascension), radians, within
// [-2 pi, 4 pi] (not reduced). Within 3.1e-7 of the series (sine, radians).
struct TablePlace {
  double sinDeclination, cosDeclination;
  double hourAngle;
};

// The same with the rates of sin(declination) and of the hour angle, per
// second of UT: the derivatives of the fitted series themselves.
struct TableMotion {
  TablePlace at;
  double sinDeclinationRate;
  double hourAngleRate;
};

// tableFirstSecond() and tableEndSecond(): the first and last instants the
// table holds (Unix seconds), a 16-day segment beyond the supported ones at
// each end. tablePlace and tableMotion: at `seconds` within them (an
// instant a little outside is extrapolated from the first or last segment;
// one beyond +-2^31 segments is undefined).
// Inline, without a call or an integer division, so that a loop
// over many instants can be vectorised (sunPositions).

namespace table {

#include "astro/SunTable.inc"

// A build with a shorter table (SOLVANE_SUN_TABLE_YEARS) includes a copy of
// SunTable.inc holding rows kFirstRow up to kSunTableSegments only, and
// reads them by the same segment numbers, so that each instant meets the
// same arithmetic as with the whole table.
#ifdef SOLVANE_SUN_TABLE_FIRST_ROW
constexpr int kFirstRow = SOLVANE_SUN_TABLE_FIRST_ROW;
#else
constexpr int kFirstRow = 0;
#endif

constexpr double kSecondsPerDay = 86400.0;
using astro::kPi;
using astro::kTwoPi;
constexpr double kUnit = 1.0 / 4294967296.0;  // 2^-32, the table's unit
constexpr double kPerSegment = 1.0 / kSunTableSegmentSeconds;

// The segment holding `seconds` and the instant's place in it, x in [-1, 1].
struct SegmentPoint {
  int row;  // an index, not a pointer: a vector loop gathers by index
  double x;
};

inline SegmentPoint segmentPoint(double seconds) noexcept {
  const double u = (seconds - kSunTableFirstSecond) * kPerSegment;
  // Truncation, then a clamp on the integer: no branch.
  const int index = std::clamp(static_cast<int>(u), kFirstRow, kSunTableSegments - 1);
  return SegmentPoint{index, 2.0 * (u - static_cast<double>(index)) - 1.0};
}

// sum of c[k] T_k(x) over the kSunTableOrder coefficients of both series
// of a row, in table units, by Clenshaw's recurrence (astro::chebyshevSums);
// the two sums side by side, as the instants' x is one.
struct SeriesPair {
  double sinDeclination, q;
};

// `c` a row of the table, or the same coefficients as doubles (SegmentRow):
// the same sums, bit for bit.
template <class Coefficients>
inline SeriesPair chebyshevSums(const Coefficients& c, double x) noexcept {
  const auto coefficient = [&c](int lane, int k) {
    return static_cast<double>(c[lane * kSunTableOrder + k]);
  };
  double sums[2];
  astro::chebyshevSums<kSunTableOrder>(x, coefficient, sums);
  return SeriesPair{sums[0], sums[1]};
}

inline SeriesPair chebyshevSums(int row, double x) noexcept {
  return chebyshevSums(kSunTable[row - kFirstRow], x);
}

// The same sums with their slopes d/dx (astro::chebyshevSumsAndSlopes).
struct SeriesSlopes {
  SeriesPair value, slope;
};

inline SeriesSlopes chebyshevSumsAndSlopes(int row, double x) noexcept {
  const std::int32_t(&c)[2 * kSunTableOrder] = kSunTable[row - kFirstRow];
  const auto coefficient = [&c](int lane, int k) {
    return static_cast<double>(c[lane * kSunTableOrder + k]);
  };
  double sums[2], slopes[2];
  astro::chebyshevSumsAndSlopes<kSunTableOrder>(x, coefficient, sums, slopes);
  return SeriesSlopes{SeriesPair{sums[0], sums[1]}, SeriesPair{slopes[0], slopes[1]}};
}

// The Greenwich hour angle of the mean sun, 2 pi frac(t / 86400) + pi, with
// the fraction in [-1/2, 1/2].
inline double meanSunHourAngle(double seconds) noexcept {
  const double days = seconds * (1.0 / kSecondsPerDay);
  return kTwoPi * (days - astro::nearestWhole(days)) + kPi;
}

}  // namespace table

// The table's place near one instant as quadratics in the time d from it
// (seconds): sin(declination) ~ s[0] + s[1] d + s[2] d^2 and the Greenwich
// hour angle ~ h[0] + h[1] d + h[2] d^2 (radians, not reduced), from the
// values and first and second derivatives of the instant's segment's
// series. Over half a day either side the terms left out (the third
// derivatives) and the segments' joins amount to 3e-7 at most in either
// (over 1800-2200): a guess for the searches, which finish on the table
// itself.
struct TableQuadratic {
  double s[3];
  double h[3];
};

inline TableQuadratic tableQuadratic(double seconds) noexcept {
  using namespace table;
  const SegmentPoint p = segmentPoint(seconds);
  const std::int32_t(&c)[2 * kSunTableOrder] = kSunTable[p.row - kFirstRow];
  // T_k(x) and its first two derivatives by the recurrences T_{k+1} =
  // 2x T_k - T_{k-1}, T'_{k+1} = 2 T_k + 2x T'_k - T'_{k-1} and T''_{k+1} =
  // 4 T'_k + 2x T''_k - T''_{k-1}.
  const double x = p.x;
  double t0 = 1.0, t1 = x, d0 = 0.0, d1 = 1.0, e0 = 0.0, e1 = 0.0;
  const double s1 = static_cast<double>(c[1]), q1 = static_cast<double>(c[kSunTableOrder + 1]);
  double sums[2][3] = {{static_cast<double>(c[0]) + s1 * x, s1, 0.0},
                       {static_cast<double>(c[kSunTableOrder]) + q1 * x, q1, 0.0}};
#pragma GCC unroll 16
  for (int k = 2; k < kSunTableOrder; ++k) {
    const double t2 = 2.0 * x * t1 - t0;
    const double d2 = 2.0 * t1 + 2.0 * x * d1 - d0;
    const double e2 = 4.0 * d1 + 2.0 * x * e1 - e0;
    const double sk = static_cast<double>(c[k]), qk = static_cast<double>(c[kSunTableOrder + k]);
    sums[0][0] += sk * t2;
    sums[0][1] += sk * d2;
    sums[0][2] += sk * e2;
    sums[1][0] += qk * t2;
    sums[1][1] += qk * d2;
    sums[1][2] += qk * e2;
    t0 = t1, t1 = t2, d0 = d1, d1 = d2, e0 = e1, e1 = e2;
  }
  // dx/dt = 2 / segment; the second derivative's half.
  constexpr double kRate = 2.0 * kPerSegment;
  TableQuadratic model;
  model.s[0] = sums[0][0] * kUnit;
  model.s[1] = sums[0][1] * (kUnit * kRate);
  model.s[2] = sums[0][2] * (0.5 * kUnit * kRate * kRate);
  model.h[0] = meanSunHourAngle(seconds) + sums[1][0] * kUnit;
  model.h[1] = kTwoPi / kSecondsPerDay + sums[1][1] * (kUnit * kRate);
  model.h[2] = sums[1][2] * (0.5 * kUnit * kRate * kRate);
  return model;
}

// The place the quadratics give `d` seconds from their instant.
inline TablePlace placeFrom(const TableQuadratic& model, double d) noexcept {
  const double sinDeclination = model.s[0] + d * (model.s[1] + d * model.s[2]);
  return TablePlace{sinDeclination, std::sqrt(1.0 - sinDeclination * sinDeclination),
                    model.h[0] + d * (model.h[1] + d * model.h[2])};
}

inline double tableFirstSecond() noexcept {
  return table::kSunTableFirstSecond + table::kFirstRow * table::kSunTableSegmentSeconds;
}

inline double tableEndSecond() noexcept {
  return table::kSunTableFirstSecond + table::kSunTableSegments * table::kSunTableSegmentSeconds;
}

// The coefficients of one segment as doubles, for many instants in it: a
// loop over them reads each coefficient once, where one over instants of
// different segments gathers them lane by lane.
struct SegmentRow {
  int row;
  double c[2 * table::kSunTableOrder];
};

inline SegmentRow segmentRow(int row) noexcept {
  SegmentRow r{row, {}};
  for (int k = 0; k < 2 * table::kSunTableOrder; ++k) {
    r.c[k] = static_cast<double>(table::kSunTable[row - table::kFirstRow][k]);
  }
  return r;
}

// The segment of `seconds`, as tablePlace finds it.
inline int tableSegment(double seconds) noexcept { return table::segmentPoint(seconds).row; }

// tablePlace(seconds), the coefficients read from `c` (the segment's row,
// or its SegmentRow): the same bits.
template <class Coefficients>
inline TablePlace tablePlaceFrom(const Coefficients& c, double x, double seconds) noexcept {
  using namespace table;
  const SeriesPair sums = chebyshevSums(c, x);
  const double sinDeclination = sums.sinDeclination * kUnit;
  return TablePlace{sinDeclination, std::sqrt(1.0 - sinDeclination * sinDeclination),
                    meanSunHourAngle(seconds) + sums.q * kUnit};
}

inline TablePlace tablePlace(double seconds) noexcept {
  const table::SegmentPoint p = table::segmentPoint(seconds);
  return tablePlaceFrom(table::kSunTable[p.row - table::kFirstRow], p.x, seconds);
}

// tablePlace(seconds) for an instant of the segment `segment` holds: its x
// as segmentPoint gives it, the row known.
inline TablePlace tablePlace(const SegmentRow& segment, double seconds) noexcept {
  using namespace table;
  const double u = (seconds - kSunTableFirstSecond) * kPerSegment;
  const double x = 2.0 * (u - static_cast<double>(segment.row)) - 1.0;
  return tablePlaceFrom(segment.c, x, seconds);
}

// tablePlace(seconds).hourAngle alone, the same bits: the q series' sum
// without the declination's.
inline double tableHourAngle(double seconds) noexcept {
  using namespace table;
  const SegmentPoint p = segmentPoint(seconds);
  const std::int32_t(&c)[2 * kSunTableOrder] = kSunTable[p.row - kFirstRow];
  const auto coefficient = [&c](int, int k) { return static_cast<double>(c[kSunTableOrder + k]); };
  double q[1];
  astro::chebyshevSums<kSunTableOrder>(p.x, coefficient, q);
  return meanSunHourAngle(seconds) + q[0] * kUnit;
}

inline TableMotion tableMotion(double seconds) noexcept {
  using namespace table;
  const SegmentPoint p = segmentPoint(seconds);
  // dx/dt = 2 / segment.
  constexpr double kRateUnit = kUnit * 2.0 * kPerSegment;
  const SeriesSlopes both = chebyshevSumsAndSlopes(p.row, p.x);
  const SeriesPair& sums = both.value;
  const SeriesPair& slopes = both.slope;
  TableMotion motion;
  motion.at.sinDeclination = sums.sinDeclination * kUnit;
  motion.at.cosDeclination = std::sqrt(1.0 - motion.at.sinDeclination * motion.at.sinDeclination);
  motion.at.hourAngle = meanSunHourAngle(seconds) + sums.q * kUnit;
  motion.sinDeclinationRate = slopes.sinDeclination * kRateUnit;
  motion.hourAngleRate = kTwoPi / kSecondsPerDay + slopes.q * kRateUnit;
  return motion;
}

}  // namespace solvane::sun

#endif  // SOLVANE_SRC_ASTRO_SUNTABLE_H_
