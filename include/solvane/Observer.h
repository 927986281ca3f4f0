// The observer as the sun's and the moon's rising and setting and apparent
// positions take it: how high above the horizon it stands, the skyline it
// sees, and the air between.
//
// Conventions (docs/sun.md, "The observer"):
//
// - `height` is metres above the horizon the observer sees, not above sea
//   level: a house on a plain at 1,600 m has a height of a few metres (its
//   eye above the plain), a lookout on a cliff 200 m above the sea 200 m.
//   The flat horizon lies lower by the dip, 1.76' sqrt(height) (the nautical
//   almanacs' figure, refraction included).
// - `horizon` is the skyline's apparent elevation in degrees as measured
//   from the observer's eye: a list of (azimuth, elevation) points, linear
//   between them and wrapping at 360 degrees; one point is a skyline of one
//   elevation all round; none is a flat horizon. At each azimuth the
//   observer sees the higher of the skyline and the flat horizon lowered
//   by the dip (so a skyline at 0 degrees hides the dip).
// - `temperature` (degrees Celsius) and `pressure` (hPa) scale every
//   refraction by (pressure / 1010) (283 / (273 + temperature)) (Meeus,
//   Astronomical Algorithms, 2nd ed., 1998, ch. 16); pressure 0 is no
//   atmosphere; nullopt is the standard air, 1010 hPa and 10 C.
//
// Rising and setting are then the instant the body's upper limb meets the
// observer's horizon: over the flat horizon, the centre's true elevation is
// -(34' s + semidiameter + dip), s the scale above (34' the standard
// refraction at the horizon); where the skyline at the body's azimuth
// stands as high or higher, h - R(h) s - semidiameter, h the skyline's elevation and R
// Bennett's refraction for an apparent elevation (Meeus eq. 16.3; below
// -1.7 degrees, where that formula peaks, its value there). The sun's
// semidiameter is 16' unless `trueSemidiameter` asks for its value of the
// day (the convention of the U.S. Naval Observatory's tables); the moon's
// is always its own. The default Observer (height 0, a flat horizon, the
// standard air, 16') gives the sun's kSunriseElevation and the moon's 34'
// exactly: every answer the same as the calls without an observer.
#ifndef SOLVANE_OBSERVER_H_
#define SOLVANE_OBSERVER_H_

#include <optional>
#include <span>

namespace solvane {

// A point of a skyline: azimuth in degrees east of north (any finite value,
// taken modulo 360), apparent elevation in degrees [-90, 90].
struct HorizonPoint {
  double azimuth;
  double elevation;
};

struct Observer {
  // Metres above the horizon the observer sees, finite and >= 0.
  double height = 0.0;
  // The skyline, in any order of azimuth; empty: a flat horizon. The span
  // is read during the call only.
  std::span<const HorizonPoint> horizon{};
  // Degrees Celsius, finite and above -273; nullopt: 10.
  std::optional<double> temperature;
  // hPa, finite and >= 0; nullopt: 1010.
  std::optional<double> pressure;
  // The sun's rising and setting only: its semidiameter of the day instead
  // of 16'.
  bool trueSemidiameter = false;
};

// An observer is bad, and every call that takes it answers as for bad input
// (NaN positions, nullopt searches, days of state noAnswer), when a field is
// out of its range above or not finite.

}  // namespace solvane

#endif  // SOLVANE_OBSERVER_H_
