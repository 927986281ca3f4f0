// What a user waits for before the package's first answer, each in a fresh
// Node process: the import, `await load()`, then the first answer (a day's
// sunrise in a zone, which loads that zone's rules) counted from the
// import's start, and the memory (RSS) all three add to Node's own. The
// median of the runs.
//
//   (cd js && npm run build) && node bench/js/startup.mjs [RUNS]
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const runs = Number(process.argv[2] ?? 21);
const index = new URL("../../js/index.js", import.meta.url).href;

// Run as a user's program runs: a file of its own, so that Node's loader of
// file modules has started (some 2.5 ms, for the first file any program
// imports) and the figures are the package's own.
const child = `
  const before = process.memoryUsage().rss;
  const t0 = performance.now();
  const { load } = await import(${JSON.stringify(index)});
  const tImport = performance.now();
  const solvane = await load();
  const t1 = performance.now();
  const day = solvane.sunTimes(35.6895, 139.69171, "2026-06-21", "Asia/Tokyo");
  const t2 = performance.now();
  if (day.state !== "crosses") throw new Error("no answer");
  const after = process.memoryUsage().rss;
  console.log(JSON.stringify({ import: tImport - t0, load: t1 - tImport, first: t2 - t0, rss: after - before }));
`;

const dir = mkdtempSync(join(tmpdir(), "solvane-startup-"));
const program = join(dir, "first-answer.mjs");
writeFileSync(program, child);
const samples = [];
try {
  for (let i = 0; i < runs; ++i) {
    samples.push(JSON.parse(execFileSync(process.execPath, [program], { encoding: "utf8" })));
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}
const median = (key) => samples.map((s) => s[key]).sort((a, b) => a - b)[samples.length >> 1];
// The build measured: the module's size and the start of its SHA-256.
const wasm = readFileSync(new URL("../../js/dist/solvane_wasm.wasm", import.meta.url));
const digest = createHash("sha256").update(wasm).digest("hex").slice(0, 12);
console.log(`Node ${process.version}, the median of ${runs} processes`);
console.log(`the build: dist/solvane_wasm.wasm ${wasm.length.toLocaleString("en-US")} bytes, sha256 ${digest}…`);
console.log(`import of the package           ${median("import").toFixed(2)} ms`);
console.log(`await load()                    ${median("load").toFixed(2)} ms`);
console.log(`first answer, from the import   ${median("first").toFixed(2)} ms (sunTimes in Asia/Tokyo)`);
console.log(`memory added (RSS)              ${(median("rss") / 2 ** 20).toFixed(1)} MB`);
