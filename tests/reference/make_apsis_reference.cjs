// Writes moon_apsis_reference.csv: the moon's perigees and apogees from a
// second, independent ephemeris, astronomy-engine 2.1 (its moon is the
// ELP-2000/82-based series of Montenbruck and Pfleger's "Astronomy on the
// Personal Computer"; its Delta T is Espenak and Meeus', the library's own).
//
//   npm install --prefix /tmp/obs-npm astronomy-engine@2.1.19
//   NODE_PATH=/tmp/obs-npm/node_modules node tests/reference/make_apsis_reference.cjs \
//       > tests/reference/moon_apsis_reference.csv
//
// Run once; the tests read the committed table and never need this script or
// the npm package, which nothing links or ships. Each row is a search from a
// random instant of 1900-2100 and the apsis it finds first (SearchLunarApsis:
// geocentric distance extremum), all times in Unix seconds, UTC:
//   apsis,<after>,<1 perigee | 0 apogee>,<time>,<distance km>
"use strict";
const Astronomy = require("astronomy-engine");

const J2000_UNIX = 946728000;  // 2000-01-01T12:00:00Z

// A small linear congruential generator, so that the rows are the same
// every run.
let seed = 34020;
function random() {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
}

const first = -2208988800, last = 4133894399;  // 1900-01-01 .. 2100-12-31
process.stdout.write("# Moon apsis reference: astronomy-engine 2.1.19, geocentric; " +
                     "written by make_apsis_reference.cjs\n");
for (let i = 0; i < 200; ++i) {
  const after = Math.round(first + random() * (last - first));
  const apsis = Astronomy.SearchLunarApsis(new Date(after * 1000));
  const t = apsis.time.ut * 86400 + J2000_UNIX;
  process.stdout.write(`apsis,${after},${apsis.kind === 0 ? 1 : 0},${t.toFixed(3)},` +
                       `${apsis.dist_km.toFixed(3)}\n`);
}
