// The user's zone (Intl), its principal place, and today's sun there, with a
// chart of the sun's elevation: all the page knows is the zone.
import { load, userTimeZone } from "/solvane/index.js";

const zoneText = document.getElementById("zone");
const sunText = document.getElementById("sun");
try {
  const solvane = await load();
  // ?zone= lets a test pick the zone; a page would take the user's.
  const zone = new URLSearchParams(location.search).get("zone") ?? userTimeZone();
  const place = solvane.zoneLocation(zone);
  if (place === null) {
    zoneText.textContent = `${zone}: a zone without a place`;
  } else {
    zoneText.textContent = `${zone}: ${place.zoneName}, ${place.countryName} ` +
      `(${place.latitude.toFixed(2)}, ${place.longitude.toFixed(2)})`;
    const today = new Intl.DateTimeFormat("en-CA", { timeZone: zone }).format(new Date());
    const day = solvane.sunDay(place.latitude, place.longitude, today, zone);
    const time = (d) => (d ? d.toLocaleTimeString("en-GB", { timeZone: zone }) : "none");
    sunText.textContent = `${today}: sunrise ${time(day.sunrise.rising)}, ` +
      `sunset ${time(day.sunrise.setting)}, solar noon ${time(day.solarNoon)}`;
    drawChart(solvane, place, day);
  }
} catch (error) {
  zoneText.textContent = `Solvane did not load: ${error}`;
  zoneText.className = "error";
}

// The elevation every 15 minutes of the local day: the horizon across the
// middle, the sun's path above and below it.
function drawChart(solvane, place, day) {
  const svg = document.getElementById("chart");
  const start = day.start.getTime(), span = day.end.getTime() - start;
  const points = [];
  for (let i = 0; i <= 96; ++i) {
    const when = new Date(start + (span * i) / 96);
    const { elevation } = solvane.sunPosition(place.latitude, place.longitude, when);
    points.push(`${(i * 5).toFixed(1)},${(80 - (elevation * 80) / 90).toFixed(1)}`);
  }
  svg.innerHTML = `<line x1="0" y1="80" x2="480" y2="80" stroke="#8da9c4" stroke-width="1"/>` +
    `<polyline points="${points.join(" ")}" fill="none" stroke="#f4a261" stroke-width="3"/>`;
}
