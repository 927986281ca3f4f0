// The package's answers against the native library's on the same questions:
// the fixture is the native library's fixed answers, tests/answers/answers.txt
// (what tests/answers/answers.cpp, solvane_answers, prints with TZDIR set to
// the tests' zoneinfo, of the release the package embeds; ctest checks the
// native build against it), or SOLVANE_ANSWERS, a file of the same form
// from another build (CI: the one it just built). Instants must agree to the
// nanosecond, numbers to the bit.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { load, Instant } from "../index.js";

const committed = fileURLToPath(new URL("../../tests/answers/answers.txt", import.meta.url));
const fixture = process.env.SOLVANE_ANSWERS || (existsSync(committed) ? committed : undefined);
const STATES = ["crosses", "alwaysAbove", "alwaysBelow", "noAnswer"];
const DIRECTIONS = ["rising", "setting"];
const MOON_PHASES = ["newMoon", "waxingCrescent", "firstQuarter", "waxingGibbous", "fullMoon",
                     "waningGibbous", "lastQuarter", "waningCrescent"];
const QUARTERS = ["newMoon", "firstQuarter", "fullMoon", "lastQuarter"];

const instantAt = (text) => {
  const ns = BigInt(text);
  let seconds = ns / 1000000000n;
  let rest = ns - seconds * 1000000000n;
  if (rest < 0n) { seconds -= 1n; rest += 1000000000n; }
  return new Instant(Number(seconds), Number(rest));
};
const ns = (instant) => (instant === null ? "-" : instant.epochNanoseconds.toString());
const times = (t) => [String(STATES.indexOf(t.state)), ns(t.rising), ns(t.setting)];

// What the package answers to one fixture question, in the fixture's terms.
function answer(solvane, kind, q) {
  switch (kind) {
    case "sunTimes": return times(solvane.sunTimes(+q[0], +q[1], q[2], q[3], +q[4]));
    case "sunCrossings":
      return solvane.sunCrossings(+q[0], +q[1], q[2], q[3], +q[4])
        .flatMap((c) => [ns(c.when), String(DIRECTIONS.indexOf(c.direction))]);
    case "moonTimes": return times(solvane.moonTimes(+q[0], +q[1], q[2], q[3]));
    case "nextSunCrossing": {
      const c = solvane.nextSunCrossing(+q[0], +q[1], instantAt(q[2]), +q[3]);
      return c === null ? ["-", "-1"] : [ns(c.when), String(DIRECTIONS.indexOf(c.direction))];
    }
    case "sunPosition": {
      const p = solvane.sunPosition(+q[0], +q[1], instantAt(q[2]));
      return [p.elevation, p.azimuth];
    }
    case "moonPosition": {
      const p = solvane.moonPosition(+q[0], +q[1], instantAt(q[2]));
      return [p.elevation, p.azimuth, p.distance, p.parallacticAngle];
    }
    case "moonIllumination": {
      const l = solvane.moonIllumination(instantAt(q[0]));
      return [l.fraction, l.phaseAngle, l.cycle, String(MOON_PHASES.indexOf(l.phase)), l.waxing ? "1" : "0"];
    }
    case "nextMoonQuarter": {
      const m = solvane.nextMoonQuarter(instantAt(q[0]));
      return m === null ? ["-", "-1"] : [ns(m.when), String(QUARTERS.indexOf(m.quarter))];
    }
    case "seasons": {
      const s = solvane.seasons(+q[0]);
      return [ns(s.marchEquinox), ns(s.juneSolstice), ns(s.septemberEquinox), ns(s.decemberSolstice)];
    }
    case "zoneLocation": {
      const z = solvane.zoneLocation(q[0]);
      return z === null ? ["-"] : [z.zoneName, z.countryCode, z.latitude, z.longitude];
    }
    case "almanac": {
      const [latitude, longitude, when] = [+q[0], +q[1], instantAt(q[2])];
      solvane.setDefaultTimeZone(q[3]);
      try {
        return [solvane.sunriseDate(latitude, longitude, when), solvane.sunsetDate(latitude, longitude, when),
                solvane.dawnDate(latitude, longitude, when), solvane.duskDate(latitude, longitude, when),
                solvane.dateForSunEvent(latitude, longitude, when, 0, 90.8333),
                solvane.dateForSunEvent(latitude, longitude, when, 1, 90.8333)].map(ns);
      } finally {
        solvane.setDefaultTimeZone(null);
      }
    }
    default: throw new Error(`unknown question ${kind}`);
  }
}

// Without a fixture the test fails: a run that compared nothing must not
// pass for one that compared everything.
test("answers equal the native library's", async () => {
  assert.ok(fixture, `neither SOLVANE_ANSWERS nor ${committed}: nothing to compare (docs/javascript.md)`);
  const solvane = await load();
  const lines = readFileSync(fixture, "utf8").trim().split("\n");
  assert.ok(lines.length > 100, `${fixture}: only ${lines.length} lines`);
  const kinds = new Set();
  const mismatches = [];
  for (const line of lines) {
    const bar = line.indexOf(" |");
    const question = line.slice(0, bar), expectedText = line.slice(bar + 2);
    const [kind, ...q] = question.split(" ");
    kinds.add(kind);
    const expected = expectedText.trim() === "" ? [] : expectedText.trim().split(" ");
    const got = answer(solvane, kind, q);
    // Numbers printed with 17 digits read back as the same double.
    const asText = got.map((v, i) => (typeof v === "number" && Object.is(Number(expected[i]), v) ? expected[i] : String(v)));
    if (JSON.stringify(asText) !== JSON.stringify(expected)) mismatches.push(`${line}\n  got ${asText.join(" ")}`);
  }
  assert.deepEqual(mismatches, []);
  assert.equal(kinds.size, 11, [...kinds].join(" "));
});
