// Every zone name the package carries loads: the zones and links of
// resources/tzdata.zi (which its zone files are compiled from), zone.tab's
// zones and the backward file's old names. A zone the module's cctz or its
// own reader refused (as they refused slim zone files whose last change is a
// year's second) is an unknown zone, a RangeError here; the answers for such
// zones are compared with the native library's in native_answers.test.mjs.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { load } from "../index.js";

const resource = (name) => readFileSync(new URL(`../../resources/${name}`, import.meta.url), "utf8").split("\n");
const rules = resource("tzdata.zi").filter((l) => /^[ZL] /.test(l)).map((l) => l.split(" ")[l[0] === "Z" ? 1 : 2]);
const zoneTab = resource("zone.tab").filter((l) => l && !l.startsWith("#")).map((l) => l.split("\t")[2]);
const backward = resource("backward").filter((l) => l.startsWith("Link")).map((l) => l.split(/\s+/)[2]);

test("every zone and link the package carries answers", async () => {
  const solvane = await load();
  assert.ok(rules.length > 500 && zoneTab.length > 300 && backward.length > 200,
            `${rules.length} ${zoneTab.length} ${backward.length}`);
  const unknown = [];
  for (const name of new Set([...rules, ...zoneTab, ...backward])) {
    try {
      const day = solvane.sunTimes(0, 0, "2026-06-21", name);
      assert.equal(day.state, "crosses", name);
    } catch (error) {
      if (!(error instanceof RangeError)) throw error;
      unknown.push(`${name}: ${error.message}`);
    }
  }
  assert.deepEqual(unknown, []);
});
