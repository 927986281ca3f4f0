// The package as npm ships it: `npm pack` makes solvane-VERSION.tgz, which
// installs offline (it has no dependencies) into an empty project and runs
// the example there; and its code and data fit 250 KB brotli.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, constants } from "node:zlib";

const js = join(dirname(fileURLToPath(import.meta.url)), "..");
const root = join(js, "..");
const { version } = JSON.parse(readFileSync(join(js, "package.json"), "utf8"));

test("the version is project()'s in CMakeLists.txt", () => {
  const cmake = readFileSync(join(root, "CMakeLists.txt"), "utf8");
  assert.equal(version, /project\(Solvane VERSION ([0-9.]+)/.exec(cmake)[1]);
});

test("the tarball installs into an empty project and runs the example", () => {
  const dir = mkdtempSync(join(tmpdir(), "solvane-npm-"));
  try {
    execFileSync("npm", ["pack", "--pack-destination", dir], { cwd: js, stdio: "pipe" });
    const tarball = `solvane-${version}.tgz`;
    assert.ok(statSync(join(dir, tarball)).isFile());
    const project = join(dir, "project");
    execFileSync("mkdir", [project]);
    writeFileSync(join(project, "package.json"), JSON.stringify({ name: "consumer", private: true, type: "module" }));
    execFileSync("npm", ["install", "--offline", "--no-audit", "--no-fund", join(dir, tarball)],
                 { cwd: project, stdio: "pipe" });
    copyFileSync(join(root, "examples", "js", "sun.mjs"), join(project, "sun.mjs"));
    const out = execFileSync("node", ["sun.mjs", "Asia/Tokyo"], { cwd: project, encoding: "utf8" });
    assert.equal(out, readFileSync(join(root, "examples", "expected", "js_sun.txt"), "utf8"));
    copyFileSync(join(root, "examples", "js", "observer.mjs"), join(project, "observer.mjs"));
    const seen = execFileSync("node", ["observer.mjs"], { cwd: project, encoding: "utf8" });
    assert.equal(seen, readFileSync(join(root, "examples", "expected", "js_observer.txt"), "utf8"));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

// Builds in two folders give the same bytes: the module names none of the
// build's folders (it had carried the library's build-tree table folder).
test("the module names no folder of its build", () => {
  const wasm = readFileSync(join(js, "dist", "solvane_wasm.wasm"));
  for (const folder of [root, "/stage/share/solvane"]) {
    assert.equal(wasm.indexOf(Buffer.from(folder)), -1, folder);
  }
});

test("code and data: at most 250 KB brotli", () => {
  const files = ["index.js", "index.d.ts", ...readdirSync(join(js, "dist")).map((f) => join("dist", f))];
  let total = 0;
  for (const file of files) {
    total += brotliCompressSync(readFileSync(join(js, file)), {
      params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_LGWIN]: 24 } }).length;
  }
  console.log(`# ${files.join(", ")}: ${total} bytes brotli`);
  assert.ok(total <= 250 * 1000, `${total} bytes`);
});
