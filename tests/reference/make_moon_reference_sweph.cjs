// Writes moon_reference_sweph.csv: the rows of moon_reference.csv (PyEphem)
// computed again from a second, independent ephemeris, the Swiss Ephemeris
// in its built-in Moshier mode (its analytical lunar theory, after ELP
// 2000-85, and the planets from Moshier's fits to DE404; no data files).
//
//   npm install --prefix /tmp/sweph sweph --nodedir=/usr
//   NODE_PATH=/tmp/sweph/node_modules node tests/reference/make_moon_reference_sweph.cjs \
//       < tests/reference/moon_reference.csv > tests/reference/moon_reference_sweph.csv
//
// Run once; the tests read the committed table and never need this script or
// the npm package `sweph`, which nothing links or ships. Each row keeps the
// place, instant and local day of PyEphem's row, so that the two tables ask
// the same questions. TT is UT plus Espenak and Meeus' Delta T (given to the
// Swiss Ephemeris by set_delta_t_userdef at each instant): the tables measure
// the ephemeris, not a choice of Delta T. Positions are topocentric at sea
// level without refraction; the day rows are the roots of alt + radius + 34'
// (the upper limb on a horizon 34' down; the radius is Meeus' eq. 55.2 of the
// topocentric distance), found by the same plain search as PyEphem's table
// (samples ten minutes apart, each extremum by golden-section search, each
// root by bisection to 1 ms). Quarters and seasons are the instants the
// moon's apparent geocentric longitude less the sun's, and the sun's, are a
// multiple of 90 degrees, by bisection to 1 ms near PyEphem's instant; both
// columns of their rows are the instant turned to UT by Espenak and Meeus'
// Delta T.
"use strict";
const readline = require("readline");
const sweph = require("sweph");
const C = sweph.constants;

const UNIX_EPOCH_JD = 2440587.5;
const DEGREE = Math.PI / 180;
const HORIZON = 34 / 60;  // degrees
const KM_PER_AU = 149597870.7;
const MOON_FLAGS = C.SEFLG_MOSEPH | C.SEFLG_EQUATORIAL | C.SEFLG_TOPOCTR;

// TT - UT, seconds: Espenak and Meeus, NASA eclipse web site, as
// make_moon_reference.py writes it out.
function deltaT(year) {
  let t;
  if (year < 1860) {
    t = year - 1800;
    return 13.72 - 0.332447 * t + 0.0068612 * t ** 2 + 0.0041116 * t ** 3 - 0.00037436 * t ** 4 +
        0.0000121272 * t ** 5 - 0.0000001699 * t ** 6 + 0.000000000875 * t ** 7;
  }
  if (year < 1900) {
    t = year - 1860;
    return 7.62 + 0.5737 * t - 0.251754 * t ** 2 + 0.01680668 * t ** 3 - 0.0004473624 * t ** 4 +
        t ** 5 / 233174;
  }
  if (year < 1920) {
    t = year - 1900;
    return -2.79 + 1.494119 * t - 0.0598939 * t ** 2 + 0.0061966 * t ** 3 - 0.000197 * t ** 4;
  }
  if (year < 1941) {
    t = year - 1920;
    return 21.20 + 0.84493 * t - 0.076100 * t ** 2 + 0.0020936 * t ** 3;
  }
  if (year < 1961) {
    t = year - 1950;
    return 29.07 + 0.407 * t - t ** 2 / 233 + t ** 3 / 2547;
  }
  if (year < 1986) {
    t = year - 1975;
    return 45.45 + 1.067 * t - t ** 2 / 260 - t ** 3 / 718;
  }
  if (year < 2005) {
    t = year - 2000;
    return 63.86 + 0.3345 * t - 0.060374 * t ** 2 + 0.0017275 * t ** 3 + 0.000651814 * t ** 4 +
        0.00002373599 * t ** 5;
  }
  if (year < 2050) {
    t = year - 2000;
    return 62.92 + 0.32217 * t + 0.005589 * t ** 2;
  }
  const u = (year - 1820) / 100;
  if (year < 2150) return -20 + 32 * u * u - 0.5628 * (2150 - year);
  return -20 + 32 * u * u;
}

const yearOf = (t) => 2000.0 + (t - 946728000.0) / 86400.0 / 365.2425;
const deltaTAt = (t) => deltaT(yearOf(t));

function julianUt(t) {
  sweph.set_delta_t_userdef(deltaTAt(t) / 86400);
  return UNIX_EPOCH_JD + t / 86400;
}

function check(result) {
  if (result.error) throw new Error(result.error);
  return result.data;
}

// The moon's topocentric true elevation and azimuth (degrees, azimuth east of
// north), topocentric right ascension and declination (degrees) and distance
// (au), from `place` at Unix time t.
function moonSeen(place, t) {
  const jd = julianUt(t);
  sweph.set_topo(place.lon, place.lat, 0);
  const [ra, dec, distance] = check(sweph.calc_ut(jd, C.SE_MOON, MOON_FLAGS));
  const [az, alt] = sweph.azalt(jd, C.SE_EQU2HOR, [place.lon, place.lat, 0], 0, 10,
                                [ra, dec, distance]);
  return {elevation: alt, azimuth: (az + 180) % 360, ra, dec, distance, jd};
}

function height(place, t) {
  const m = moonSeen(place, t);
  const radius = 358473400 / (m.distance * KM_PER_AU) / 3600;  // Meeus eq. 55.2, degrees
  return m.elevation + radius + HORIZON;
}

// Meeus eq. 14.1 from the topocentric apparent hour angle and declination.
function parallacticAngle(place, m) {
  const lst = sweph.sidtime(m.jd) * 15 + place.lon;
  const h = (lst - m.ra) * DEGREE, phi = place.lat * DEGREE, d = m.dec * DEGREE;
  return Math.atan2(Math.sin(h) * Math.cos(phi),
                    Math.sin(phi) * Math.cos(d) - Math.cos(phi) * Math.sin(d) * Math.cos(h)) /
      DEGREE;
}

// Geocentric apparent places of date (ecliptic longitude, latitude in
// degrees, distance in au) at the TT of the UT instant t.
function geocentric(body, t) {
  return check(sweph.calc_ut(julianUt(t), body, C.SEFLG_MOSEPH));
}
function geocentricEquatorial(body, t) {
  return check(sweph.calc_ut(julianUt(t), body, C.SEFLG_MOSEPH | C.SEFLG_EQUATORIAL));
}

function illumination(t) {
  const m = geocentricEquatorial(C.SE_MOON, t), s = geocentricEquatorial(C.SE_SUN, t);
  const [a1, d1, a2, d2] = [m[0], m[1], s[0], s[1]].map((x) => x * DEGREE);
  const psi = Math.acos(Math.sin(d1) * Math.sin(d2) + Math.cos(d1) * Math.cos(d2) *
                        Math.cos(a1 - a2));
  const r = s[2], delta = m[2];
  const i = Math.atan2(r * Math.sin(psi), delta - r * Math.cos(psi));  // Meeus eq. 48.3
  const ml = geocentric(C.SE_MOON, t)[0], sl = geocentric(C.SE_SUN, t)[0];
  const cycle = (((ml - sl) % 360) + 360) % 360 / 360;
  const phase = check(sweph.pheno_ut(julianUt(t), C.SE_MOON, C.SEFLG_MOSEPH))[1];
  return {fraction: (1 + Math.cos(i)) / 2, cycle, phase};
}

function golden(f, a, b, maximum) {
  const sign = maximum ? -1 : 1, g = (Math.sqrt(5) - 1) / 2;
  let c = b - g * (b - a), d = a + g * (b - a), fc = sign * f(c), fd = sign * f(d);
  while (b - a > 0.5) {
    if (fc < fd) {
      b = d; d = c; fd = fc; c = b - g * (b - a); fc = sign * f(c);
    } else {
      a = c; c = d; fc = fd; d = a + g * (b - a); fd = sign * f(d);
    }
  }
  const t = (a + b) / 2;
  return [t, f(t)];
}

function bisect(f, a, fa, b, fb) {
  while (b - a > 1e-3) {
    const m = (a + b) / 2, fm = f(m);
    if ((fm >= 0) === (fb >= 0)) { b = m; fb = fm; } else { a = m; fa = fm; }
  }
  return (a + b) / 2;
}

function dayCrossings(place, start, end) {
  const f = (t) => height(place, t);
  const n = Math.ceil((end - start) / 600);
  const step = (end - start) / n;
  const ts = [], fs = [];
  for (let i = 0; i < n + 3; i++) { ts.push(start + (i - 1) * step); fs.push(f(ts[i])); }
  const nodes = [[ts[0], fs[0]]], extremes = [];
  for (let i = 1; i < ts.length - 1; i++) {
    const before = fs[i] - fs[i - 1], after = fs[i + 1] - fs[i];
    if ((before > 0 && after <= 0) || (before < 0 && after >= 0)) {
      const [t, v] = golden(f, ts[i - 1], ts[i + 1], before > 0);
      nodes.push(...[[ts[i], fs[i]], [t, v]].sort((x, y) => x[0] - y[0]));
      if (start <= t && t < end) extremes.push(v);
    } else {
      nodes.push([ts[i], fs[i]]);
    }
  }
  nodes.push([ts[ts.length - 1], fs[fs.length - 1]]);
  const inside = nodes.filter(([t]) => start <= t && t < end).map(([, v]) => v).concat(extremes);
  const found = [];
  for (let i = 0; i + 1 < nodes.length; i++) {
    const [t0, f0] = nodes[i], [t1, f1] = nodes[i + 1];
    if ((f0 >= 0) === (f1 >= 0)) continue;
    const root = bisect(f, t0, f0, t1, f1);
    if (start <= root && root < end) found.push([root, f1 >= 0]);
  }
  return {found, highest: Math.max(...inside), lowest: Math.min(...inside)};
}

// The UT instant near `guess` (within two days) at which g(t), an angle in
// degrees, passes `target`.
function angleRoot(g, target, guess) {
  const f = (t) => ((((g(t) - target) % 360) + 540) % 360) - 180;
  let a = guess - 2 * 86400, b = guess + 2 * 86400;
  return bisect(f, a, f(a), b, f(b));
}
const elongation = (t) => geocentric(C.SE_MOON, t)[0] - geocentric(C.SE_SUN, t)[0];
const sunLongitude = (t) => geocentric(C.SE_SUN, t)[0];

const f3 = (x) => x.toFixed(3), f5 = (x) => x.toFixed(5), f6 = (x) => x.toFixed(6),
      f7 = (x) => x.toFixed(7);

async function main() {
  const out = [];
  const lines = readline.createInterface({input: process.stdin});
  for await (const line of lines) {
    if (line.startsWith("#")) {
      out.push(`# Moon reference: Swiss Ephemeris ${sweph.version()} (npm sweph), Moshier mode, ` +
               "refraction 0, topocentric, sea level, Espenak-Meeus Delta T; written by " +
               "make_moon_reference_sweph.cjs from the rows of moon_reference.csv");
      continue;
    }
    const f = line.split(",");
    if (f[0] === "position") {
      const place = {lat: +f[1], lon: +f[2]}, t = +f[3];
      const m = moonSeen(place, t);
      out.push(["position", f[1], f[2], f[3], f6(m.elevation), f6(m.azimuth),
                f5(parallacticAngle(place, m))].join(","));
    } else if (f[0] === "illumination") {
      const i = illumination(+f[1]);
      out.push(["illumination", f[1], f7(i.fraction), f7(i.cycle), f7(i.phase)].join(","));
    } else if (f[0] === "quarter") {
      const t = angleRoot(elongation, 90 * +f[1], +f[3]);
      out.push(["quarter", f[1], f3(t), f3(t)].join(","));
    } else if (f[0] === "season") {
      const t = angleRoot(sunLongitude, 90 * +f[2], +f[4]);
      out.push(["season", f[1], f[2], f3(t), f3(t)].join(","));
    } else if (f[0] === "day") {
      const place = {lat: +f[2], lon: +f[3]}, start = +f[6], end = +f[7];
      const {found, highest, lowest} = dayCrossings(place, start, end);
      const state = found.length ? "crosses" : (height(place, start) >= 0 ? "above" : "below");
      const pairs = found.map(([t, r]) => `${f3(t)}:${r ? "r" : "s"}`).join(" ");
      out.push(["day", f[1], f[2], f[3], f[4], f[5], f[6], f[7], state, f5(highest), f5(lowest),
                pairs].join(","));
    } else {
      throw new Error("unknown row: " + line);
    }
  }
  process.stdout.write(out.join("\n") + "\n");
}

main();
