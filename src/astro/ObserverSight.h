// The observer's arithmetic (solvane/Observer.h): the refraction of its
// air, the dip of its horizon, its skyline, and the elevation of a body's
// centre at which its upper limb meets that horizon.
#ifndef SOLVANE_SRC_ASTRO_OBSERVERSIGHT_H_
#define SOLVANE_SRC_ASTRO_OBSERVERSIGHT_H_

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "astro/Units.h"
#include "solvane/Observer.h"

namespace solvane::astro {

// The standard refraction at the horizon, arcminutes, and the sun's
// conventional semidiameter (Sun.h's kSunriseElevation is their sum).
constexpr double kHorizonRefractionArcminutes = 34.0;
constexpr double kSunSemidiameterArcminutes = 16.0;
// The dip of the horizon, arcminutes per square root of a metre of height
// (the nautical almanacs' figure, refraction included).
constexpr double kDipPerRootMetre = 1.76;
// The sun's semidiameter at 1 au (15' 59.63", Meeus ch. 55).
constexpr double kSunSemidiameterAtOneAu = 959.63 / 60.0;  // arcminutes

// An observer checked and worked out once a call.
struct Sightline {
  double refractionScale;  // (P / 1010)(283 / (273 + T)), 1 in the standard air
  double dip;              // arcminutes
  std::span<const HorizonPoint> skyline;
  bool trueSemidiameter;
  // A flat horizon: the target elevation does not depend on the azimuth.
  bool flat() const noexcept { return skyline.empty(); }
};

// nullopt for a bad observer (a field out of its range or not finite).
inline std::optional<Sightline> sightlineOf(const Observer& observer) noexcept {
  if (!(std::isfinite(observer.height) && observer.height >= 0.0)) return std::nullopt;
  const double temperature = observer.temperature.value_or(10.0);
  const double pressure = observer.pressure.value_or(1010.0);
  if (!(std::isfinite(temperature) && temperature > -273.0)) return std::nullopt;
  if (!(std::isfinite(pressure) && pressure >= 0.0)) return std::nullopt;
  for (const HorizonPoint& p : observer.horizon) {
    if (!std::isfinite(p.azimuth) || !(std::fabs(p.elevation) <= 90.0)) return std::nullopt;
  }
  // Meeus ch. 16: the refraction scales as P / 1010 and 283 / (273 + T);
  // exactly 1 in the standard air.
  const double scale = observer.pressure || observer.temperature
                           ? (pressure / 1010.0) * (283.0 / (273.0 + temperature))
                           : 1.0;
  return Sightline{scale, kDipPerRootMetre * std::sqrt(observer.height), observer.horizon,
                   observer.trueSemidiameter};
}

// The refraction at the true elevation `h`, degrees, in the air of `scale`:
// Saemundsson's formula (Meeus eq. 16.4), 1.02 / tan(h + 10.3 / (h + 5.11))
// arcminutes, plus 0.0019279' so that it is 0 at the zenith. It peaks at
// -1.9 degrees; below, its value there, lessened in proportion to reach 0
// at -90, so that the apparent elevation keeps growing with the true one.
inline double trueToApparentRefraction(double h, double scale) noexcept {
  constexpr double kPeak = -1.9;
  const double at = h > kPeak ? h : kPeak;
  double r = (1.02 / std::tan((at + 10.3 / (at + 5.11)) * kRadiansPerDegree) + 0.0019279) / 60.0;
  if (h < kPeak) r *= (h + 90.0) / (kPeak + 90.0);
  return r * scale;
}

// The refraction at the apparent elevation `h`, degrees, in the air of
// `scale`: Bennett's formula (Meeus eq. 16.3), 1 / tan(h + 7.31 / (h +
// 4.4)) arcminutes; below -1.7 degrees, where it peaks, its value there.
inline double apparentToTrueRefraction(double h, double scale) noexcept {
  constexpr double kPeak = -1.7;
  const double at = h > kPeak ? h : kPeak;
  return 1.0 / std::tan((at + 7.31 / (at + 4.4)) * kRadiansPerDegree) / 60.0 * scale;
}

// The skyline's elevation at `azimuth` (degrees east of north), linear
// between the points nearest on either side, wrapping at 360; one point
// is its elevation all round. Scans the points (any order) without sorting.
inline double skylineAt(std::span<const HorizonPoint> skyline, double azimuth) noexcept {
  // The point at the least turn back from `azimuth` and that at the least
  // turn forward, turns in [0, 360).
  double back = 400.0, forward = 400.0, backElevation = kNaN, forwardElevation = kNaN;
  for (const HorizonPoint& p : skyline) {
    double turn = std::fmod(azimuth - p.azimuth, 360.0);
    if (turn < 0.0) turn += 360.0;
    if (turn < back) {
      back = turn;
      backElevation = p.elevation;
    }
    const double ahead = turn == 0.0 ? 0.0 : 360.0 - turn;
    if (ahead < forward) {
      forward = ahead;
      forwardElevation = p.elevation;
    }
  }
  const double span = back + forward;
  if (!(span > 0.0)) return backElevation;
  return backElevation + (forwardElevation - backElevation) * (back / span);
}

// The true elevation of a body's centre, degrees, at which its upper limb,
// `semidiameter` arcminutes, meets the flat horizon lowered by the dip:
// -(34' s + semidiameter + dip), summed in arcminutes so that the default
// observer's sun gives kSunriseElevation, -50' / 60, to the bit.
inline double limbOnFlatHorizon(const Sightline& sight, double semidiameter) noexcept {
  return -(kHorizonRefractionArcminutes * sight.refractionScale + semidiameter + sight.dip) / 60.0;
}

// The same at `azimuth` (solvane/Observer.h): where the skyline h stands
// as high as the flat horizon lowered by the dip or higher, h - R(h) s -
// semidiameter (so that a skyline at 0 degrees gives one answer at every
// height, the dip hidden).
inline double limbOnHorizon(const Sightline& sight, double azimuth, double semidiameter) noexcept {
  const double flat = limbOnFlatHorizon(sight, semidiameter);
  if (sight.flat()) return flat;
  const double h = skylineAt(sight.skyline, azimuth);
  if (!(h >= -sight.dip / 60.0)) return flat;
  return h - apparentToTrueRefraction(h, sight.refractionScale) - semidiameter / 60.0;
}

// A body's position as `observer` sees it: `truePosition()` (a true
// elevation), the elevation raised with `apparent` by the refraction of the
// observer's air, never above 90 degrees; `none` (NaN) for an observer that
// is not well formed. The sun's and the moon's positions seen.
template <class Position, class TruePosition>
Position seenPosition(const Observer& observer, bool apparent, TruePosition truePosition,
                      Position none) noexcept {
  const auto sightline = sightlineOf(observer);
  if (!sightline) return none;
  Position position = truePosition();
  if (apparent && !std::isnan(position.elevation)) {
    position.elevation =
        std::min(90.0, position.elevation + trueToApparentRefraction(position.elevation,
                                                                     sightline->refractionScale));
  }
  return position;
}

}  // namespace solvane::astro

#endif  // SOLVANE_SRC_ASTRO_OBSERVERSIGHT_H_
