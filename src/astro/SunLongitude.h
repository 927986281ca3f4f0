// What the sun's truncated longitude series leaves out, for the equinoxes
// and solstices.
#ifndef SOLVANE_SRC_ASTRO_SUNLONGITUDE_H_
#define SOLVANE_SRC_ASTRO_SUNLONGITUDE_H_

namespace solvane::sun {

// The terms of the Earth's longitude in Meeus' Appendix III (Earth, L0 and
// L1) that apparentSunLongitude leaves out, summed at `centuriesTt` (Julian centuries
// of TT from J2000.0), radians: up to 4" over 1800-2200, which moves an
// equinox by up to 100 s. With it apparentSunLongitude is within 0.1" of
// the whole of Appendix III: the L1 terms below 30e-8 rad and the series
// L2 to L5 beyond its own terms stay below 0.02" together for
// |T| <= 2.
double longitudeTruncation(double centuriesTt) noexcept;

}  // namespace solvane::sun

#endif  // SOLVANE_SRC_ASTRO_SUNLONGITUDE_H_
