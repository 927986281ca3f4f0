// The test vectors every language's tests read (tests/vectors/vectors.csv,
// written once by tests/vectors/make_vectors.py from PyEphem), through the
// package: each row as tests/vectors_test.cpp asks it of C++, with its
// tolerances, so that the package answering otherwise shows against the
// same independent reference as the other bindings.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

import { load, SUNRISE_ELEVATION } from "../index.js";

const solvane = await load();

// An instant within this of the vector's is the right event of the right
// day; the library's accuracy is measured in the native reference tests.
const INSTANT_TOLERANCE = 60; // seconds
const ANGLE_TOLERANCE = 0.01; // degrees

const file = fileURLToPath(new URL("../../tests/vectors/vectors.csv", import.meta.url));
const rows = readFileSync(file, "utf8").split("\n").filter((line) => line !== "" && !line.startsWith("#"))
  .map((line) => {
    const [kind, label, latitude, longitude, zone, when, elevation, values] = line.split(",");
    const tokens = values.split(" ");
    return {
      kind, label, zone, when, tokens,
      latitude: Number(latitude), longitude: Number(longitude),
      // The table's -50' has six decimals; the package's own constant is asked.
      elevation: Math.abs(Number(elevation) - SUNRISE_ELEVATION) < 1e-6 ? SUNRISE_ELEVATION : Number(elevation),
      values: tokens.map((token) => (token === "-" ? null : Number(token.split(":")[0]))),
    };
  });

const dateOf = (seconds) => new Date(Number(seconds) * 1000);

function expectInstant(mine, theirs, label) {
  assert.equal(mine === null, theirs === null, label);
  if (mine !== null) {
    const apart = Math.abs(mine.getTime() / 1000 - theirs);
    assert.ok(apart <= INSTANT_TOLERANCE, `${label}: ${apart} s from the vector`);
  }
}

test("every row of the vectors through the package", () => {
  assert.ok(rows.length > 15);
  for (const v of rows) {
    const label = `${v.kind} ${v.label}`;
    const place = [v.latitude, v.longitude];
    switch (v.kind) {
      case "sun_times":
      case "moon_times": {
        const times = v.kind === "sun_times" ? solvane.sunTimes(...place, v.when, v.zone, v.elevation)
                                             : solvane.moonTimes(...place, v.when, v.zone);
        expectInstant(times.rising, v.values[0], label);
        expectInstant(times.setting, v.values[1], label);
        break;
      }
      case "sun_crossings": {
        const crossings = solvane.sunCrossings(...place, v.when, v.zone, v.elevation);
        assert.equal(crossings.length, v.values.length, label);
        crossings.forEach((crossing, i) => {
          expectInstant(crossing.when, v.values[i], label);
          assert.equal(crossing.direction, v.tokens[i].endsWith("r") ? "rising" : "setting", label);
        });
        break;
      }
      case "sun_position":
      case "moon_position": {
        const p = v.kind === "sun_position" ? solvane.sunPosition(...place, dateOf(v.when))
                                            : solvane.moonPosition(...place, dateOf(v.when));
        assert.ok(Math.abs(p.elevation - v.values[0]) <= ANGLE_TOLERANCE, label);
        assert.ok(Math.abs(p.azimuth - v.values[1]) <= ANGLE_TOLERANCE, label);
        break;
      }
      case "next_sun_crossing":
      case "previous_sun_crossing": {
        const search = v.kind === "next_sun_crossing" ? "nextSunCrossing" : "previousSunCrossing";
        const found = solvane[search](...place, dateOf(v.when), v.elevation, v.label);
        assert.equal(found.direction, v.label, label);
        expectInstant(found.when, v.values[0], label);
        break;
      }
      case "moon_illumination":
        assert.ok(Math.abs(solvane.moonIllumination(dateOf(v.when)).fraction - v.values[0]) <= 0.0005, label);
        break;
      case "next_moon_quarter":
      case "previous_moon_quarter": {
        const found = v.kind === "next_moon_quarter" ? solvane.nextMoonQuarter(dateOf(v.when), "fullMoon")
                                                     : solvane.previousMoonQuarter(dateOf(v.when));
        assert.equal(found.quarter, v.label === "full" ? "fullMoon" : "newMoon", label);
        expectInstant(found.when, v.values[0], label);
        break;
      }
      case "seasons": {
        const found = solvane.seasons(Number(v.when));
        ["marchEquinox", "juneSolstice", "septemberEquinox", "decemberSolstice"].forEach((name, i) => {
          expectInstant(found[name], v.values[i], `${label} ${name}`);
        });
        break;
      }
      default:
        assert.fail(`${label}: a kind of vector no test reads`);
    }
  }
});
