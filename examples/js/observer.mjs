// The observer from JavaScript: sunset seen from a house 2 m above a plain,
// behind hills of 3 degrees to the west; when the sun stands in the west;
// the angle a moon icon drawn upright must be turned by.
import { load } from "solvane";

const solvane = await load();
const paris = [48.8566, 2.3522];
const house = solvane.sunTimes(...paris, "2026-06-21", "Europe/Paris", null, { height: 2 });
const hills = solvane.sunTimes(...paris, "2026-06-21", "Europe/Paris", null,
                               { horizon: [[0, 0], [180, 0], [300, 3]] });
console.log(`sunset, house 2 m    ${house.setting.toISOString()}`);
console.log(`sunset, behind hills ${hills.setting.toISOString()}`);
const west = solvane.nextSunAzimuth(...paris, new Date("2026-06-21T00:00:00Z"), 270);
console.log(`sun at azimuth 270   ${west.toISOString()}`);
const moon = solvane.moonPosition(...paris, new Date("2026-06-21T19:30:00Z"));
console.log(`moon icon turned by  ${moon.brightLimbZenithAngle.toFixed(1)} degrees`);
