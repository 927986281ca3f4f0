// The package's own contract: what it answers where the native library has
// no say (types, null, errors), and the Intl zone.
import { test } from "node:test";
import assert from "node:assert/strict";
import { load, userTimeZone, Instant, SUNRISE_ELEVATION } from "../index.js";

const solvane = await load();
const tokyo = [35.6895, 139.69171];

test("load() gives the same object every time", async () => {
  assert.equal(await load(), solvane);
  assert.match(solvane.version, /^\d+\.\d+\.\d+$/);
});

test("zones: places, old names, no place, unknown names", () => {
  assert.equal(solvane.zoneLocation("Asia/Calcutta").zoneName, "Asia/Kolkata");
  assert.equal(solvane.zoneLocation("Asia/Kolkata").countryName, "India");
  assert.deepEqual(solvane.zoneLocation("Europe/Zurich").countryCodes.sort(), ["CH", "DE", "LI"]);
  for (const name of ["UTC", "Etc/GMT+5", "asia/tokyo", "", "Nowhere/City"]) {
    assert.equal(solvane.zoneLocation(name), null, name);
  }
  const people = solvane.zonePeople("US/Eastern");
  assert.deepEqual(people, solvane.zonePeople("America/New_York"));
  assert.ok(people.population > 1e8 && people.sunErrorMinutesP90 < people.zoneTabSunErrorMinutesP90);
  for (const name of ["UTC", "Nowhere/City"]) assert.equal(solvane.zonePeople(name), null, name);
  assert.equal(solvane.canonicalTimeZoneName("US/Eastern"), "America/New_York");
  for (const [name, code] of [["US/Eastern", "US"], ["Iceland", "IS"], ["UTC", null], ["CET", null]]) {
    assert.equal(solvane.zoneCountryCode(name), code, name);
  }
  assert.equal(solvane.countryName("JP"), "Japan");
  assert.equal(solvane.countryName("XX"), null);
});

test("instants are Dates that keep their nanoseconds", () => {
  const { rising } = solvane.sunTimes(...tokyo, "2026-01-01", "Asia/Tokyo");
  assert.ok(rising instanceof Date && rising instanceof Instant);
  assert.equal(typeof rising.epochNanoseconds, "bigint");
  assert.equal(BigInt(rising.getTime()), rising.epochNanoseconds / 1000000n);
  // Before 1970 too, the Date toward the past.
  const old = new Instant(-2, 999999999);
  assert.equal(old.getTime(), -1001);
  assert.equal(old.epochNanoseconds, -1000000001n);
  // The day's rising and the search's agree within the library's figure.
  const found = solvane.nextSunCrossing(...tokyo, new Date(rising.getTime() - 60000), SUNRISE_ELEVATION);
  assert.equal(found.direction, "rising");
  const apart = found.when.epochNanoseconds - rising.epochNanoseconds;
  assert.ok(apart < 100000n && apart > -100000n, String(apart));
});

test("days without a crossing, absent answers", () => {
  const polarDay = solvane.sunTimes(69.6496, 18.956, "2026-06-21", "Europe/Oslo");
  assert.deepEqual(polarDay, { rising: null, setting: null, state: "alwaysAbove" });
  assert.equal(solvane.nextSunCrossing(90, 0, new Date("2026-04-01T00:00:00Z"), 80), null);
  assert.equal(solvane.sunDay(90, 0, "2026-06-21", "UTC").sunrise.state, "alwaysAbove");
});

// An elevation beyond +-90 is one the sun never reaches: the day is spent
// below (above) it and no crossing is found, as C++, C and Python answer.
test("an elevation beyond +-90 is never crossed", () => {
  const after = new Date("2026-06-21T00:00:00Z");
  for (const [elevation, state] of [[95, "alwaysBelow"], [-95, "alwaysAbove"], [1e300, "alwaysBelow"]]) {
    assert.deepEqual(solvane.sunTimes(35, 139, "2026-06-21", "Asia/Tokyo", elevation),
                     { rising: null, setting: null, state }, String(elevation));
    assert.deepEqual(solvane.sunCrossings(35, 139, "2026-06-21", "Asia/Tokyo", elevation), []);
    assert.equal(solvane.nextSunCrossing(35, 139, after, elevation), null);
    assert.equal(solvane.previousSunCrossing(35, 139, after, elevation, "rising"), null);
  }
});

test("bad input throws TypeError or RangeError", () => {
  const date = new Date("2026-06-21T12:00:00Z");
  const cases = [
    [TypeError, () => solvane.sunPosition("35", 139, date)],
    [TypeError, () => solvane.sunPosition(35, 139, "2026-06-21")],
    [TypeError, () => solvane.sunTimes(35, 139, new Date(), "Asia/Tokyo")],
    [TypeError, () => solvane.sunTimes(35, 139, "2026-06-21", 9)],
    [TypeError, () => solvane.zoneLocation(undefined)],
    [TypeError, () => solvane.seasons(2026.5)],
    [RangeError, () => solvane.sunPosition(NaN, 139, date)],
    [RangeError, () => solvane.sunPosition(91, 139, date)],
    [RangeError, () => solvane.sunPosition(35, Infinity, date)],
    [RangeError, () => solvane.sunPosition(35, 139, new Date(NaN))],
    [RangeError, () => solvane.sunPosition(35, 139, new Date("1850-01-01T00:00:00Z"))],
    [RangeError, () => solvane.sunTimes(35, 139, "2026-02-30", "Asia/Tokyo")],
    [RangeError, () => solvane.sunTimes(35, 139, "2026-6-21", "Asia/Tokyo")],
    [RangeError, () => solvane.sunTimes(35, 139, "2026-06-21", "Mars/Olympus")],
    [RangeError, () => solvane.sunTimes(35, 139, "2026-06-21", "Asia/Tokyo", NaN)],
    [RangeError, () => solvane.nextSunCrossing(35, 139, date, Infinity)],
    [RangeError, () => solvane.moonTimes(35, 139, "2150-01-01", "Asia/Tokyo")],
    [RangeError, () => solvane.nextSunCrossing(35, 139, date, -0.8, "up")],
    [RangeError, () => solvane.nextMoonQuarter(date, "half")],
    [RangeError, () => solvane.seasons(1850)],
  ];
  for (const [error, call] of cases) assert.throws(call, error, call.toString());
});

test("userTimeZone is Intl's zone", () => {
  assert.equal(userTimeZone(), new Intl.DateTimeFormat().resolvedOptions().timeZone);
  // The zone engines report, old names included, loads.
  assert.equal(solvane.sunTimes(...tokyo, "2026-06-21", userTimeZone()).state, "crosses");
});

test("the observer: defaults are the calls without one, bad input throws, the new questions", () => {
  const paris = [48.8566, 2.3522];
  const plain = solvane.sunTimes(...paris, "2026-06-21", "Europe/Paris");
  assert.deepEqual(solvane.sunTimes(...paris, "2026-06-21", "Europe/Paris", null, { height: 0 }), plain);
  const house = solvane.sunTimes(...paris, "2026-06-21", "Europe/Paris", null, { height: 2 });
  const later = (house.setting.epochNanoseconds - plain.setting.epochNanoseconds) / 1000000000n;
  assert.ok(later > 10n && later < 20n, String(later));
  assert.deepEqual(solvane.sunTimes(...paris, "2026-06-21", "Europe/Paris", null, { horizon: 3 }),
                   solvane.sunTimes(...paris, "2026-06-21", "Europe/Paris", null,
                                    { horizon: [[10, 3], [250, 3]] }));
  for (const [Error, options] of [[RangeError, { height: -1 }], [RangeError, { height: NaN }],
                                  [RangeError, { horizon: [] }], [RangeError, { horizon: [[0, NaN]] }],
                                  [RangeError, { pressure: -1 }], [TypeError, { heigth: 2 }]]) {
    assert.throws(() => solvane.sunTimes(...paris, "2026-06-21", "Europe/Paris", null, options), Error);
    assert.throws(() => solvane.moonTimes(...paris, "2026-06-21", "Europe/Paris", options), Error);
  }
  const when = new Date("2026-06-21T20:00:00Z");
  const truth = solvane.sunPosition(...paris, when);
  assert.ok(solvane.sunPosition(...paris, when, { apparent: true }).elevation > truth.elevation);
  assert.deepEqual(solvane.sunPosition(...paris, when, { apparent: true, pressure: 0 }), truth);
  const moon = solvane.moonPosition(...paris, when);
  assert.ok(moon.brightLimbZenithAngle > -180 && moon.brightLimbZenithAngle <= 180);
  const limb = solvane.moonIllumination(when).brightLimbAngle;
  assert.ok(limb >= 0 && limb < 360);
  assert.equal(solvane.nextSunAzimuth(10, -70, when, 180), null);
  assert.ok(solvane.nextSunAzimuth(...paris, when, 250) > when);
  assert.ok(solvane.nextMoonTransit(...paris, when).when > when);
  assert.ok(solvane.nextMoonApsis(when).distanceKm > 356000);
  assert.ok(Math.abs(solvane.sunCoordinates(when).declination - 23.44) < 0.01);
  assert.ok(solvane.sunShadowTime(21.42, 39.83, "2026-06-21", "Asia/Riyadh", 1) instanceof Instant);
  assert.equal(solvane.sunShadowTime(69.65, 18.96, "2026-12-15", "Europe/Oslo", 1), null);
  assert.throws(() => solvane.sunShadowTime(...paris, "2026-06-21", "Europe/Paris", 0), RangeError);
});

test("a coordinate is read from text, and text that is none is a RangeError", () => {
  // The answers are the library's (bindings/surface.json's shared cases);
  // here, what the package adds: the object, and the errors' kinds.
  assert.deepEqual(solvane.coordinateFromString("+4852+00220"),
                   { latitude: 48 + 52 / 60, longitude: 2 + 20 / 60, roundingDegrees: 0.5 / 60 });
  for (const text of ["91,0", "", "1,".repeat(200), "48.8\u00a0,2.3", "48.85,2.35\0"]) {
    assert.throws(() => solvane.coordinateFromString(text), RangeError, JSON.stringify(text));
  }
  for (const value of [null, 48.85, ["48.85", "2.35"]]) {
    assert.throws(() => solvane.coordinateFromString(value), TypeError, String(value));
  }
});

test("a name no zone has, however long, is answered as an unknown name", () => {
  for (const name of ["x".repeat(256), "x".repeat(1e7), "Asia/Tokyo\0", "é".repeat(200)]) {
    const label = `${name.length} characters`;
    assert.equal(solvane.zoneLocation(name), null, label);
    assert.equal(solvane.zonePeople(name), null, label);
    assert.equal(solvane.countryName(name), null, label);
    assert.deepEqual(solvane.timeZonesForCountry(name), [], label);
    for (const call of [() => solvane.canonicalTimeZoneName(name), () => solvane.zoneCountryCode(name),
                        () => solvane.setDefaultTimeZone(name),
                        () => solvane.sunTimes(...tokyo, "2026-06-21", name)]) {
      assert.throws(call, RangeError, label);
    }
  }
  // A name just within the limit still answers.
  assert.equal(solvane.zoneLocation("Asia/Tokyo").zoneName, "Asia/Tokyo");
});

test("messages show at most the start of a long argument", () => {
  const long = "Z".repeat(1e6);
  const calls = [
    () => solvane.sunTimes(...tokyo, "2026-06-21", long),
    () => solvane.canonicalTimeZoneName(long),
    () => solvane.sunTimes(...tokyo, long, "Asia/Tokyo"),
    () => solvane.nextSunCrossing(...tokyo, new Date(), -0.8, long),
    () => solvane.nextMoonQuarter(new Date(), long),
  ];
  for (const call of calls) {
    assert.throws(call, (error) => error instanceof RangeError && error.message.length < 120 &&
                  error.message.includes("ZZZZ"), call.toString());
  }
  // Not a string: named by its type, and a symbol does not break the message.
  assert.throws(() => solvane.nextMoonQuarter(new Date(), Symbol("q")), /a value of type symbol/);
});

test("the default zone is UTC, named so, until one is set", () => {
  assert.equal(solvane.defaultTimeZoneName(), "UTC");
  solvane.setDefaultTimeZone("Asia/Tokyo");
  try {
    assert.equal(solvane.defaultTimeZoneName(), "Asia/Tokyo");
  } finally {
    solvane.setDefaultTimeZone(null);
  }
  assert.equal(solvane.defaultTimeZoneName(), "UTC");
});

test("load() rejects bytes that are no module, and can be called again", async () => {
  // A fresh copy of the package, whose load() has not run yet.
  const fresh = await import(`../index.js?fresh=${Date.now()}`);
  await assert.rejects(fresh.load({ wasm: new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1]) }),
                       WebAssembly.CompileError);
  // An empty module compiles and instantiates but lacks the memory and the
  // constructors the package runs.
  await assert.rejects(fresh.load({ wasm: new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0]) }),
                       { name: "TypeError", message: "solvane: not the package's module" });
  const solvaneAgain = await fresh.load();
  assert.equal(solvaneAgain.defaultTimeZoneName(), "UTC");
});

test("moonPhaseOfDay: one day for each quarter, as PyEphem's quarters have it", async () => {
  const { readFileSync } = await import("node:fs");
  const table = new URL("../../tests/reference/moon_phase_days.csv", import.meta.url);
  const rows = readFileSync(table, "utf8").split("\n")
    .filter((line) => line && !line.startsWith("#") && !line.startsWith("zone,"));
  assert.equal(rows.length, 92);
  const camel = (name) => name.replace(/_([a-z])/g, (_, c) => c.toUpperCase());
  for (const row of rows) {
    const [zone, day, phase] = row.split(",");
    assert.equal(solvane.moonPhaseOfDay(day, zone), camel(phase), `${zone} ${day}`);
  }
  assert.throws(() => solvane.moonPhaseOfDay("2011-12-30", "Pacific/Apia"), RangeError);
});
