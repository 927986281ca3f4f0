// Solvane's npm package, suncalc and astronomy-engine on the same days and
// places, in one Node process: nanoseconds per call, the median of five
// rounds after one to warm up. The other two are this folder's dependencies only (npm install
// here), never the package's.
//
//   (cd js && npm run build) && cd bench/js && npm install && npm run bench
import * as suncalc from "suncalc";
import * as Astronomy from "astronomy-engine";
import { load } from "../../js/index.js";

const solvane = await load();
const places = [
  { name: "Tokyo", latitude: 35.6895, longitude: 139.69171, zone: "Asia/Tokyo" },
  { name: "New York", latitude: 40.7128, longitude: -74.006, zone: "America/New_York" },
  { name: "Sydney", latitude: -33.8688, longitude: 151.2093, zone: "Australia/Sydney" },
  { name: "Oslo", latitude: 59.9139, longitude: 10.7522, zone: "Europe/Oslo" },
];
// 366 days of 2026, as text and as the Date of their UTC noon.
const days = [];
for (let i = 0; i < 366; ++i) {
  const noon = new Date(Date.UTC(2026, 0, 1 + i, 12));
  days.push({ text: noon.toISOString().slice(0, 10), noon });
}
// Objects of one literal shape: objects made by spreading are slow to read
// (some 150 ns a call, for every library alike, which hid the libraries' own
// costs).
const cases = places.flatMap((p) => days.map((d) => ({
  name: p.name, latitude: p.latitude, longitude: p.longitude, zone: p.zone, text: d.text, noon: d.noon,
})));
const observers = new Map(places.map((p) => [p.name, new Astronomy.Observer(p.latitude, p.longitude, 0)]));

// Each round runs the cases this many times, long enough for the JIT.
const kRepeats = 5;
let sink = 0;
function measure(run) {
  const rounds = [];
  for (let round = 0; round < 6; ++round) {
    const start = process.hrtime.bigint();
    for (let repeat = 0; repeat < kRepeats; ++repeat) {
      for (const c of cases) sink += run(c) ? 1 : 0;
    }
    const ns = Number(process.hrtime.bigint() - start) / (kRepeats * cases.length);
    if (round > 0) rounds.push(ns);  // the first round warms up
  }
  rounds.sort((a, b) => a - b);
  return rounds[2];
}

const rows = [
  ["sunrise and sunset of a day",
   (c) => solvane.sunTimes(c.latitude, c.longitude, c.text, c.zone).rising,
   (c) => suncalc.getTimes(c.noon, c.latitude, c.longitude).sunrise,
   (c) => {
     const start = Astronomy.MakeTime(new Date(c.noon.getTime() - 12 * 3600e3));
     const o = observers.get(c.name);
     return Astronomy.SearchRiseSet(Astronomy.Body.Sun, o, +1, start, 1) &&
            Astronomy.SearchRiseSet(Astronomy.Body.Sun, o, -1, start, 1);
   }],
  ["the sun's position",
   (c) => solvane.sunPosition(c.latitude, c.longitude, c.noon).elevation,
   (c) => suncalc.getPosition(c.noon, c.latitude, c.longitude).altitude,
   (c) => {
     const o = observers.get(c.name);
     const e = Astronomy.Equator(Astronomy.Body.Sun, c.noon, o, true, true);
     return Astronomy.Horizon(c.noon, o, e.ra, e.dec).altitude;
   }],
  ["the moon's position",
   (c) => solvane.moonPosition(c.latitude, c.longitude, c.noon).elevation,
   (c) => suncalc.getMoonPosition(c.noon, c.latitude, c.longitude).altitude,
   (c) => {
     const o = observers.get(c.name);
     const e = Astronomy.Equator(Astronomy.Body.Moon, c.noon, o, true, true);
     return Astronomy.Horizon(c.noon, o, e.ra, e.dec).altitude;
   }],
  ["moonrise and moonset of a day",
   (c) => solvane.moonTimes(c.latitude, c.longitude, c.text, c.zone).rising,
   (c) => suncalc.getMoonTimes(c.noon, c.latitude, c.longitude).rise,
   (c) => {
     const start = Astronomy.MakeTime(new Date(c.noon.getTime() - 12 * 3600e3));
     const o = observers.get(c.name);
     return Astronomy.SearchRiseSet(Astronomy.Body.Moon, o, +1, start, 1) &&
            Astronomy.SearchRiseSet(Astronomy.Body.Moon, o, -1, start, 1);
   }],
  ["the moon's lit fraction",
   (c) => solvane.moonIllumination(c.noon).fraction,
   (c) => suncalc.getMoonIllumination(c.noon).fraction,
   (c) => Astronomy.Illumination(Astronomy.Body.Moon, c.noon).phase_fraction],
];

console.log(`Node ${process.version}, ${kRepeats * cases.length} calls a round (${kRepeats} x 4 places x 366 days of 2026)`);
console.log("| call | Solvane (WebAssembly) | suncalc 2.0.2 | astronomy-engine 2.1.19 |");
console.log("|---|---:|---:|---:|");
for (const [name, ...runs] of rows) {
  const ns = runs.map(measure);
  console.log(`| ${name} | ${ns.map((n) => `${Math.round(n).toLocaleString("en-US")} ns`).join(" | ")} |`);
}
if (sink < 0) console.log(sink);
