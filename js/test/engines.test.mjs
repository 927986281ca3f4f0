// The package where users meet it: GJS (GNOME Shell extensions) and a real
// browser, Debian's headless Chromium, loading examples/web/. Each is skipped
// when its program is missing, unless SOLVANE_REQUIRE_ENGINES=1 (CI).
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { createServer } from "node:http";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, extname, join, normalize } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { inflateSync } from "node:zlib";

const js = join(dirname(fileURLToPath(import.meta.url)), "..");
const web = join(js, "..", "examples", "web");
const required = process.env.SOLVANE_REQUIRE_ENGINES === "1";
const has = (program) => spawnSync("sh", ["-c", `command -v ${program}`]).status === 0;
const skip = (program) => (has(program) || required ? false : `${program} is not installed`);

test("GJS runs the package", { skip: skip("gjs") }, () => {
  const dir = mkdtempSync(join(tmpdir(), "solvane-gjs-"));
  try {
    const script = join(dir, "smoke.js");
    writeFileSync(script, `
      import { load } from ${JSON.stringify(pathToFileURL(join(js, "index.js")).href)};
      const solvane = await load();
      const t = solvane.sunTimes(35.6895, 139.69171, "2026-01-01", "Asia/Tokyo");
      print(solvane.zoneLocation("Asia/Calcutta").zoneName, t.state, t.rising.epochNanoseconds);
    `);
    const out = execFileSync("gjs", ["-m", script], { encoding: "utf8", timeout: 60000 });
    // The native library's answer (tests/answers: sunTimes Tokyo 2026-01-01).
    assert.equal(out.trim(), "Asia/Kolkata crosses 1767217857732426643");
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

// The page and the package, from one local server: `fileOf` maps a path
// of the site to a file (by default examples/web/ and the package under
// /solvane/).
const examplesSite = (path) => (path.startsWith("/solvane/") ? join(js, normalize(path.slice(9)))
                                                             : join(web, normalize(path === "/" ? "index.html" : path)));
async function serve(fileOf = examplesSite) {
  const types = { ".html": "text/html", ".js": "text/javascript", ".mjs": "text/javascript",
                  ".wasm": "application/wasm" };
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = fileOf(path);
    if (!existsSync(file)) { response.writeHead(404).end(); return; }
    response.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream" });
    response.end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return server;
}

// A page in headless Chromium, driven over its DevTools pipe
// (--remote-debugging-pipe: commands in on fd 3, replies out on fd 4, each
// a JSON text ended by NUL), so that a test waits, in real time, for what
// the page shows once its module has run: --dump-dom and --screenshot take
// the page when its virtual time runs out, which the .wasm's compile, off
// the page's thread, does not hold back, and on a busy machine they took it
// still loading. `use` gets the page's command function; its DevTools
// session and Chromium end with it.
async function withPage(url, use) {
  const profile = mkdtempSync(join(tmpdir(), "solvane-chromium-"));
  const flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`,
                 "--remote-debugging-pipe", ...(process.getuid?.() === 0 ? ["--no-sandbox"] : [])];
  const browser = spawn("chromium", [...flags, "about:blank"], { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
  const exited = new Promise((resolve) => browser.on("close", resolve));
  let stderr = "";
  browser.stdio[2].setEncoding("utf8").on("data", (text) => { stderr += text; });
  const replies = new Map();
  let received = "", sent = 0;
  browser.stdio[4].setEncoding("utf8").on("data", (text) => {
    received += text;
    for (let end; (end = received.indexOf("\0")) >= 0; received = received.slice(end + 1)) {
      const message = JSON.parse(received.slice(0, end));
      replies.get(message.id)?.(message);
      replies.delete(message.id);
    }
  });
  const send = (method, params = {}, sessionId = undefined) => new Promise((resolve, reject) => {
    const id = ++sent;
    replies.set(id, (m) => (m.error ? reject(new Error(`${method}: ${m.error.message}\n${stderr}`)) : resolve(m.result)));
    browser.stdio[3].write(`${JSON.stringify({ id, method, params, sessionId })}\0`);
  });
  try {
    const { targetId } = await send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await send("Target.attachToTarget", { targetId, flatten: true });
    const page = (method, params) => send(method, params, sessionId);
    await page("Emulation.setDeviceMetricsOverride", { width: 800, height: 600, deviceScaleFactor: 1, mobile: false });
    await page("Page.navigate", { url });
    return await use(page);
  } finally {
    browser.kill();
    await exited;
    rmSync(profile, { recursive: true, force: true });
  }
}

// The value of `expression` in the page.
async function evaluate(page, expression) {
  const { result, exceptionDetails } = await page("Runtime.evaluate", { expression, returnByValue: true });
  if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
  return result.value;
}

// The page's DOM once the element `id` of the page at `url` no longer shows
// `pending` (60 s at most, then as it stands).
async function loadedDom(page, url, id, pending) {
  const shown = `location.href === ${JSON.stringify(url)} && document.readyState === "complete" &&
                 document.getElementById(${JSON.stringify(id)})?.textContent`;
  for (const start = Date.now(); Date.now() - start < 60000;) {
    const text = await evaluate(page, shown);
    if (typeof text === "string" && text !== pending) break;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return evaluate(page, "document.documentElement.outerHTML");
}

// Distinct colours among a PNG's pixels (8-bit RGB or RGBA, no interlace).
function colours(png) {
  let at = 8, width = 0, channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at), type = png.toString("latin1", at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") { width = body.readUInt32BE(0); channels = body[9] === 6 ? 4 : 3; }
    if (type === "IDAT") data.push(body);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data)), stride = width * channels, seen = new Set();
  let previous = Buffer.alloc(stride);
  for (let row = 0; row * (stride + 1) < raw.length; ++row) {
    const filter = raw[row * (stride + 1)];
    const line = Buffer.from(raw.subarray(row * (stride + 1) + 1, (row + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = previous[i], c = i >= channels ? previous[i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      line[i] = (line[i] + predictor) & 255;
    }
    for (let i = 0; i < stride; i += channels * 7) seen.add(line.readUIntBE(i, 3));
    previous = line;
  }
  return seen.size;
}

test("Chromium shows the zone, its place and its sun", { skip: skip("chromium") }, async () => {
  const server = await serve();
  const url = `http://127.0.0.1:${server.address().port}/?zone=Asia/Tokyo`;
  try {
    await withPage(url, async (page) => {
      const dom = await loadedDom(page, url, "zone", "Loading…");
      assert.match(dom, /Asia\/Tokyo: Asia\/Tokyo, Japan \(35\.65, 139\.74\)/, dom);
      assert.match(dom, /sunrise \d\d:\d\d:\d\d, sunset \d\d:\d\d:\d\d/);
      assert.match(dom, /<polyline points="0\.0,[0-9.]+ /);
      const { data } = await page("Page.captureScreenshot", { format: "png" });
      // The page's background, its text and the chart's night blue and sun
      // orange: a blank or failed page has one or two colours.
      assert.ok(colours(Buffer.from(data, "base64")) > 8, "the screenshot is blank");
    });
  } finally {
    server.close();
  }
});

// The package as a web application ships it: installed from its tarball
// into a project, bundled by esbuild (js/package.json's devDependency: `npm
// install` in js/ first) and served over HTTP with the module's .wasm copied
// beside the bundle, as docs/javascript.md says.
const esbuildSkip = existsSync(join(js, "node_modules", "esbuild")) || required
  ? skip("chromium") : "esbuild is not installed (npm install in js/)";
test("the package bundled by esbuild runs in Chromium", { skip: esbuildSkip }, async () => {
  const dir = mkdtempSync(join(tmpdir(), "solvane-bundle-"));
  try {
    const { version } = JSON.parse(readFileSync(join(js, "package.json"), "utf8"));
    execFileSync("npm", ["pack", "--pack-destination", dir], { cwd: js, stdio: "pipe" });
    const project = join(dir, "project");
    mkdirSync(project);
    writeFileSync(join(project, "package.json"), JSON.stringify({ name: "app", private: true, type: "module" }));
    execFileSync("npm", ["install", "--offline", "--no-audit", "--no-fund", join(dir, `solvane-${version}.tgz`)],
                 { cwd: project, stdio: "pipe" });
    writeFileSync(join(project, "app.js"), `
      import { load } from "solvane";
      const out = document.getElementById("out");
      try {
        const solvane = await load();
        const t = solvane.sunTimes(35.6895, 139.69171, "2026-01-01", "Asia/Tokyo");
        out.textContent = [solvane.zoneLocation("Asia/Calcutta").zoneName, t.state, t.rising.epochNanoseconds].join(" ");
      } catch (error) {
        out.textContent = "failed: " + error;
      }
    `);
    const site = join(dir, "site");
    mkdirSync(join(site, "dist"), { recursive: true });
    const esbuild = await import(pathToFileURL(join(js, "node_modules", "esbuild", "lib", "main.js")).href);
    await esbuild.build({ entryPoints: [join(project, "app.js")], absWorkingDir: project, bundle: true,
                          format: "esm", platform: "browser", outfile: join(site, "app.js"), logLevel: "error" });
    copyFileSync(join(project, "node_modules", "solvane", "dist", "solvane_wasm.wasm"),
                 join(site, "dist", "solvane_wasm.wasm"));
    writeFileSync(join(site, "index.html"),
                  '<!doctype html><meta charset="utf-8"><title>app</title><p id="out">loading</p>' +
                  '<script type="module" src="app.js"></script>');
    const server = await serve((path) => join(site, normalize(path === "/" ? "index.html" : path)));
    try {
      const url = `http://127.0.0.1:${server.address().port}/`;
      const dom = await withPage(url, (page) => loadedDom(page, url, "out", "loading"));
      // The native library's answer, as in the GJS test.
      assert.match(dom, /<p id="out">Asia\/Kolkata crosses 1767217857732426643<\/p>/, dom);
    } finally {
      server.close();
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
