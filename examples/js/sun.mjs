// The user's zone, its place and a day's sun: what a page or a GNOME Shell
// extension knows (Intl's zone) and nothing else. Prints one day, fixed here
// so that the output can be checked; a page would use today.
import { load, userTimeZone } from "solvane";

const solvane = await load();
const zone = process.argv[2] ?? userTimeZone();
const place = solvane.zoneLocation(zone);
if (place === null) {
  console.log(`${zone}: no place`);
} else {
  console.log(`${zone}: ${place.zoneName}, ${place.countryName} (${place.latitude.toFixed(4)}, ${place.longitude.toFixed(4)})`);
  const day = solvane.sunTimes(place.latitude, place.longitude, "2026-06-21", zone);
  const time = (d) => d?.toLocaleTimeString("en-GB", { timeZone: zone }) ?? "none";
  console.log(`2026-06-21 sunrise ${time(day.rising)}, sunset ${time(day.setting)}`);
  const moon = solvane.moonIllumination(new Date("2026-06-21T12:00:00Z"));
  console.log(`moon ${(moon.fraction * 100).toFixed(1)}% lit, ${moon.phase}`);
}
