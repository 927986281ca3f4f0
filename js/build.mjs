// npm run build: the WebAssembly module (js/CMakeLists.txt) by Debian's
// emscripten, into dist/, with the package's version, licences and the tz
// release it carries. Needs emscripten, cmake, zic (libc-bin) and python3,
// and no network: Emscripten's libraries come from its packaged cache.
//
//   npm run build [-- -DSOLVANE_SUN_TABLE_YEARS=1800-2200 ...]
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const js = dirname(fileURLToPath(import.meta.url));
const root = join(js, "..");
const build = process.env.SOLVANE_JS_BUILD_DIR ?? join(js, "build", "wasm");
const jobs = process.env.SOLVANE_JOBS ?? "6";

// The version, written once: project() in CMakeLists.txt.
const version = /project\(Solvane VERSION ([0-9]+\.[0-9]+\.[0-9]+)/.exec(
  readFileSync(join(root, "CMakeLists.txt"), "utf8"))[1];
const packageFile = join(js, "package.json");
const packageJson = JSON.parse(readFileSync(packageFile, "utf8"));
if (packageJson.version !== version) {
  packageJson.version = version;
  writeFileSync(packageFile, JSON.stringify(packageJson, null, 2) + "\n");
}

// Debian's emcc finds its acorn among Debian's Node modules.
const env = { ...process.env, NODE_PATH: process.env.NODE_PATH ?? "/usr/share/nodejs" };
const run = (program, args) => execFileSync(program, args, { stdio: "inherit", env });
run("emcmake", ["cmake", "-S", js, "-B", build, ...process.argv.slice(2)]);
run("cmake", ["--build", build, "-j", jobs]);

mkdirSync(join(js, "dist"), { recursive: true });
// The module alone: index.js is its runtime (Emscripten's JavaScript beside
// it is left in the build folder).
rmSync(join(js, "dist", "solvane_wasm.mjs"), { force: true });
copyFileSync(join(build, "module", "solvane_wasm.wasm"), join(js, "dist", "solvane_wasm.wasm"));
copyFileSync(join(root, "LICENSE"), join(js, "LICENSE"));

const zones = /^# version (\S+)/m.exec(readFileSync(join(root, "resources", "tzdata.zi"), "utf8"))[1];
const tables = readFileSync(join(root, "resources", "README.tzdata"), "utf8");
const cache = readFileSync(join(build, "CMakeCache.txt"), "utf8");
const years = /^SOLVANE_SUN_TABLE_YEARS:STRING=(.*)$/m.exec(cache)[1];
writeFileSync(join(js, "THIRD_PARTY.md"), `# What this package carries

- Solvane ${version} (MIT, LICENSE), built for the years ${years}.
- cctz 2.3 (https://github.com/google/cctz), compiled into
  dist/solvane_wasm.wasm; Apache License 2.0:
  https://www.apache.org/licenses/LICENSE-2.0
- zone-people.tab, each zone's people from GeoNames (https://www.geonames.org/),
  CC BY 4.0 (https://creativecommons.org/licenses/by/4.0/), changed by
  Solvane's generator (its header says from which dump).
- The tz database (https://www.iana.org/time-zones), in the public domain:
  the zone rules of release ${zones}, compiled by zic, and the tables
  Solvane carries:

${tables.replace(/^/gm, "  ").trimEnd()}
`);
console.log(`solvane ${version}: dist/ written (years ${years}, zone rules ${zones})`);
