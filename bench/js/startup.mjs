// What a user waits for before the package's first answer, each in a fresh
// Node process: the import, `await load()`, then the first answer (a day's
// sunrise in a zone, which loads that zone's rules) counted from the
// import's start, and the memory (RSS) all three add to Node's own. The
// median of the runs.
//
//   (cd js && npm run build) && node bench/js/startup.mjs [RUNS]
import { execFileSync } from "node:child_process";
import { fileURLToPath } from "node:url";

const runs = Number(process.argv[2] ?? 21);
const index = new URL("../../js/index.js", import.meta.url).href;

// Node's module loader is started first (an empty module), so that the
// figures are the package's own.
const child = `
  await import("data:text/javascript,export default 0");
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

const samples = [];
for (let i = 0; i < runs; ++i) {
  const out = execFileSync(process.execPath, ["--input-type=module", "-e", child],
                           { encoding: "utf8", cwd: fileURLToPath(new URL(".", import.meta.url)) });
  samples.push(JSON.parse(out));
}
const median = (key) => samples.map((s) => s[key]).sort((a, b) => a - b)[samples.length >> 1];
console.log(`Node ${process.version}, the median of ${runs} processes`);
console.log(`import of the package           ${median("import").toFixed(2)} ms`);
console.log(`await load()                    ${median("load").toFixed(2)} ms`);
console.log(`first answer, from the import   ${median("first").toFixed(2)} ms (sunTimes in Asia/Tokyo)`);
console.log(`memory added (RSS)              ${(median("rss") / 2 ** 20).toFixed(1)} MB`);
