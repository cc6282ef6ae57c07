// What the page downloads and keeps, played in headless Chromium as a phone (844 x 390, scale 3,
// touch): the download before the first screen and the whole first visit (printed), what is kept
// for offline play (once), a slow case (the loading screen plays on, the bar shows, the level
// starts when the part is in), a case that cannot be fetched (one line, back to the map), a deploy
// with a changed part and one with a damaged part, and web/serve.py's precompressed copies.
//
// usage: [CASEFILE_BROWSER=chromium|firefox|webkit] node delivery_test.mjs SITE_DIR NATIVE_CASEFILE [SHOTS_DIR]
import { spawn } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";
import { launch, engine, engineName, cannot } from "./browser.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const [siteArg, , shotsArg] = process.argv.slice(2);
if (!siteArg) {
  console.error("usage: node delivery_test.mjs SITE_DIR NATIVE_CASEFILE [SHOTS_DIR]");
  process.exit(2);
}
const siteDir = path.resolve(siteArg);
const work = fs.mkdtempSync(path.join(os.tmpdir(), "casefile-delivery-test-"));
const shotsDir = shotsArg || path.join(work, "shots");
fs.mkdirSync(shotsDir, { recursive: true });
const PHONE = { width: 844, height: 390, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
                isLandscape: true };

let passed = 0, failed = 0, skipped = 0;
function check(name, ok, detail) {
  if (ok) passed++; else failed++;
  console.log((ok ? "ok - " : "not ok - ") + name + (detail ? (ok ? " (" : ": ") + detail + (ok ? ")" : "") : ""));
}
function skip(name, why) { skipped++; console.log(`skip - ${name}: ${why}`); }
const log = (line) => console.log("delivery: " + line);
log("in " + engine.name);
const shot = (name) => path.join(shotsDir, engineName === "chromium" ? name + ".png" : `${name}-${engineName}.png`);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const MB = (n) => (n / 1e6).toFixed(2);

// --- the site's files ---------------------------------------------------------------------------
function indexOf(dir) {
  const html = fs.readFileSync(path.join(dir, "index.html"), "utf8");
  const file = html.match(/data-index="([^"]+)"/)[1];
  return { file, html, index: JSON.parse(fs.readFileSync(path.join(dir, file))) };
}
const sha256 = (b) => crypto.createHash("sha256").update(b).digest("hex");

// A copy of the site whose part `partName` holds other bytes for its first file (a new picture):
// new content, new hashed name, new index, a page that names it. What a deploy of new art does.
function deployWithChangedPart(from, to, partName) {
  fs.cpSync(from, to, { recursive: true });
  const { file, html, index } = indexOf(to);
  const part = index.parts[partName];
  const oldFile = part.file;
  const bytes = fs.readFileSync(path.join(to, part.file));
  const [name, offset, size] = part.files[0];
  bytes[offset + Math.floor(size / 2)] ^= 0xff;  // inside the picture's data, away from its header
  const newFile = part.file.replace(/\.[0-9a-f]{12}\.bin$/, "." + sha256(bytes).slice(0, 12) + ".bin");
  for (const ext of ["", ".gz", ".br"]) fs.rmSync(path.join(to, part.file + ext), { force: true });
  fs.writeFileSync(path.join(to, newFile), bytes);
  Object.assign(part, { file: newFile, sha256: sha256(bytes) });
  const indexText = JSON.stringify(index);
  const newIndex = "pack/index." + sha256(indexText).slice(0, 12) + ".json";
  for (const ext of ["", ".gz", ".br"]) fs.rmSync(path.join(to, file + ext), { force: true });
  fs.writeFileSync(path.join(to, newIndex), indexText);
  fs.writeFileSync(path.join(to, "index.html"), html.replace(file, newIndex));
  fs.rmSync(path.join(to, "index.html.gz"), { force: true });
  fs.rmSync(path.join(to, "index.html.br"), { force: true });
  return { name, picture: bytes.subarray(offset, offset + size), file: newFile, oldFile };
}

// --- a server whose answers the test can slow down, hold, damage or refuse ---------------------
// hooks: path pattern -> {hold: promise} | {truncate: true} | {corrupt: true} | {refuse: true}
function testServer() {
  const s = { root: siteDir, hooks: [], sent: [] };
  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    let file = path.join(s.root, decodeURIComponent(url.pathname));
    if (fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, "index.html");
    if (!fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    const hook = (s.hooks.find((h) => h.pattern.test(url.pathname)) || {}).what || {};
    const record = { path: url.pathname, raw: fs.statSync(file).size, sent: 0, at: s.sent.length };
    s.sent.push(record);
    if (hook.refuse) { req.socket.destroy(); return; }
    let body = fs.readFileSync(file), encoding = null;
    if (hook.truncate) body = body.subarray(0, Math.floor(body.length / 2));
    else if (hook.corrupt) { body = Buffer.from(body); body[body.length >> 1] ^= 0xff; }
    else if (/gzip/.test(req.headers["accept-encoding"] || "") && fs.existsSync(file + ".gz")) {
      body = fs.readFileSync(file + ".gz");
      encoding = "gzip";
    }
    const headers = { "Content-Length": body.length, "Cache-Control": "no-cache",
                      "Content-Type": /\.html$/.test(file) ? "text/html" : /\.js$/.test(file) ? "text/javascript"
                        : /\.wasm$/.test(file) ? "application/wasm" : "application/octet-stream" };
    if (encoding) headers["Content-Encoding"] = encoding;
    res.writeHead(200, headers);
    if (hook.hold) {
      // A slow line: a tenth at once, the rest when the test lets it go.
      const tenth = Math.floor(body.length / 10);
      res.write(body.subarray(0, tenth));
      record.sent += tenth;
      await hook.hold;
      body = body.subarray(tenth);
    }
    res.end(body);
    record.sent += body.length;
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(Object.assign(s, {
    url: "http://127.0.0.1:" + server.address().port + "/",
    close: () => new Promise((r) => { server.closeAllConnections(); server.close(r); }),
  }))));
}
function gate() {
  let open;
  const promise = new Promise((r) => { open = r; });
  return { promise, open };
}

// --- the page ------------------------------------------------------------------------------------
async function openGame(context, url, lines) {
  const page = await context.newPage();
  page.on("pageerror", (e) => console.log("page error: " + e.message));
  page.on("console", (m) => {
    const text = m.text();
    if (lines) lines.push(text);
    if (/error/i.test(m.type()) && !/Failed to load resource|ScriptProcessorNode/.test(text)) console.log("page: " + text);
  });
  await page.setViewport(PHONE);
  await page.goto(url);
  await page.waitForFunction("window.casefile && window.casefile.startMs", { timeout: 120000 });
  await page.evaluate("window.casefile.ready");
  return page;
}
const run = (page, lines) => page.evaluate((l) => window.casefile.run(l), lines);
const stateOf = (page) => page.evaluate(() => window.casefile.state());
const partsIn = (page) => page.evaluate(() => window.casefile.loadedParts());
async function waitUntil(what, test, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error("waited " + seconds + " s for " + what);
    await sleep(100);
  }
}
// From the launch to case 1's level selection, then a tap on level 1: its loading screen.
const TO_LEVEL_1 = "wait 11\ntap 201 360\nwait 1.5\ntap 113 468\nwait 6\ntap 521 182\nwait 2\ntap 300 481\nwait 1.2";
// What the Cache Storage holds: bytes by URL, and the URLs held more than once.
const kept = (page) => page.evaluate(async () => {
  const byUrl = {}, twice = [];
  for (const name of await caches.keys()) {
    const cache = await caches.open(name);
    for (const request of await cache.keys()) {
      const size = (await (await cache.match(request)).arrayBuffer()).byteLength;
      if (byUrl[request.url] !== undefined) twice.push(request.url);
      byUrl[request.url] = size;
    }
  }
  return { byUrl, twice, total: Object.values(byUrl).reduce((a, b) => a + b, 0) };
});
const fileInPack = (page, name) => page.evaluate((n) => {
  try { return Array.from(FS.readFile("/pack/" + n)); } catch (e) { return null; }
}, name);

const { browser, close } = await launch();
const server = await testServer();
const { index } = indexOf(siteDir);
try {
  // --- the first visit: what comes before the first screen, what comes after, what is kept ------
  {
    const context = await browser.createBrowserContext();
    const lines = [];
    const page = await openGame(context, server.url, lines);
    // What the page asked for before its first frame, by the browser's own account.
    const before = await page.evaluate(() => {
      const t = window.casefile.firstFrameMs;
      return [performance.getEntriesByType("navigation")[0], ...performance.getEntriesByType("resource")]
        .filter((e) => e.startTime < t).map((e) => ({ path: new URL(e.name).pathname, sent: e.transferSize }));
    });
    for (const r of before) r.raw = fs.statSync(path.join(siteDir, r.path === "/" ? "index.html" : r.path)).size;
    const sizes = (records) => {
      const sum = [0, 0, 0];
      for (const r of records) {
        const file = path.join(siteDir, r.path === "/" ? "index.html" : r.path);
        sum[0] += r.raw;
        sum[1] += fs.existsSync(file + ".gz") ? fs.statSync(file + ".gz").size : r.raw;
        sum[2] += fs.existsSync(file + ".br") ? fs.statSync(file + ".br").size : r.raw;
      }
      return sum;
    };
    const [raw, gz, br] = sizes(before);
    log("before the first screen: " + before.map((r) => r.path.slice(1)).join(", "));
    log(`before the first screen: ${MB(raw)} MB raw, ${MB(gz)} MB gzip, ${MB(br)} MB brotli ` +
        `(${MB(before.reduce((a, r) => a + r.sent, 0))} MB over the wire here, gzip)`);
    // The page, its five scripts, the index, the game, the loading screen's part; and the icon
    // the browser asks for by itself.
    const allowed = [/^\/$/, /\/downloads\.\w+\.js$/, /\/screen\.\w+\.js$/, /\/progress-copy\.\w+\.js$/,
                     /\/back-key\.\w+\.js$/, /\/casefile-page\.\w+\.js$/,
                     /\/pack\/index\.\w+\.json$/, /\/icon-192\.png$/, ...[index.js, index.wasm, index.parts.first].map((e) => new RegExp(e.file + "$"))];
    const other = before.filter((r) => !allowed.some((a) => a.test(r.path)));
    check("before the first screen only the page, the game and the loading screen's part are fetched",
          other.length === 0 && [index.wasm, index.parts.first].every((e) => before.some((r) => r.path.endsWith(e.file))),
          other.length ? "also " + other.map((r) => r.path).join(", ") : before.length + " files");
    check("at most 2 MB (gzip) before the first screen", gz <= 2e6, MB(gz) + " MB");
    // Everything the loading screen draws came with its part: no placeholder on the first screen.
    const missing = lines.filter((l) => /missing picture/.test(l));
    check("the first screen shows no placeholder", missing.length === 0, missing.join("; "));
    await page.evaluate("window.casefile.allParts");
    await page.evaluate(() => navigator.serviceWorker.ready);
    const siteBytes = index.js.size + index.wasm.size + index.order.reduce((a, n) => a + index.parts[n].size, 0);
    // The page keeps the last parts a little after it has them in place.
    const inCache = await waitUntil("the first visit kept whole", async () => {
      const k = await kept(page);
      return k.total >= siteBytes ? k : null;
    }, 60).catch(() => kept(page));
    const [allRaw, allGz, allBr] = sizes(server.sent.filter((r, i, a) => a.findIndex((o) => o.path === r.path) === i)
      .map((r) => ({ path: r.path, raw: r.raw })));
    log(`the whole first visit: ${MB(allRaw)} MB raw, ${MB(allGz)} MB gzip, ${MB(allBr)} MB brotli`);
    log(`kept for offline play: ${MB(inCache.total)} MB in ${Object.keys(inCache.byUrl).length} entries ` +
        `(the game and the pack are ${MB(siteBytes)} MB)`);
    check("the game and the pack are kept once", inCache.twice.length === 0 &&
          inCache.total < siteBytes * 1.02 + 200e3 && inCache.total >= siteBytes, MB(inCache.total) + " MB");
    // No layout shift when the game appears, none while it plays.
    const shiftsMeasured = await page.evaluate(() => (PerformanceObserver.supportedEntryTypes || []).includes("layout-shift"));
    const shift = !shiftsMeasured ? null : await page.evaluate(() => new Promise((r) => {
      let sum = 0;
      const what = [];
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) {
          sum += e.value;
          what.push(...e.sources.map((x) => (x.node && (x.node.id || x.node.nodeName)) + " at " + Math.round(e.startTime) + " ms from " +
            JSON.stringify(x.previousRect) + " to " + JSON.stringify(x.currentRect)));
        }
      }).observe({ type: "layout-shift", buffered: true });
      setTimeout(() => r({ sum, what }), 200);
    }));
    if (shift) check("no layout shift", shift.sum < 0.001, "cumulative " + shift.sum.toFixed(4) + " " + shift.what.join(", "));
    else skip("no layout shift", engine.name + " does not measure layout shifts");
    const manifest = JSON.parse(fs.readFileSync(path.join(siteDir, "manifest.webmanifest")));
    const maskable = manifest.icons.find((i) => /maskable/.test(i.purpose || ""));
    check("the manifest has a maskable icon", maskable && fs.existsSync(path.join(siteDir, maskable.src)));
    await context.close();
  }

  // --- a slow case: the loading screen plays on, the bar shows, the level starts when it is in --
  {
    const context = await browser.createBrowserContext();
    const slow = gate();
    server.hooks = [{ pattern: /\/pack\/case\d+\./, what: { hold: slow.promise } }];
    const page = await openGame(context, server.url + "?script&no-offline&arriving");
    await waitUntil("the core part", async () => (await partsIn(page)).includes("core"), 60);
    let answer = await run(page, TO_LEVEL_1);
    let s = await stateOf(page);
    check("a level of a case still downloading opens its loading screen", answer.status === 0 && s.scene === "New_Loading",
          s.scene);
    const dots = [];
    for (let i = 0; i < 20; ++i) {
      answer = await run(page, "wait 0.5\ntree");
      dots.push(JSON.parse(answer.out).children[0].children.find((n) => n.name === "dots[0]").visible);
      await sleep(20);
    }
    s = await stateOf(page);
    const bar = await page.evaluate(() => {
      const l = document.getElementById("loading");
      return { shown: getComputedStyle(l).display !== "none", text: l.textContent };
    });
    await page.screenshot({ path: shot("phone_slow_case") });
    check("past its ten seconds the loading screen plays on while the case downloads",
          s.scene === "New_Loading" && !s.transition && dots.includes(true) && dots.includes(false),
          `${(s.time).toFixed(1)} s of game time, the dots blink`);
    check("the page's bar shows over the picture while the download outlasts them",
          bar.shown && /case 1/.test(bar.text), bar.text);
    slow.open();
    await waitUntil("case 1's part", async () => (await partsIn(page)).includes("case1"), 30);
    answer = await run(page, "wait 1");
    s = await stateOf(page);
    const barAfter = await page.evaluate(() => getComputedStyle(document.getElementById("loading")).display);
    check("the level starts when the part is in", s.scene === "PlayArea" && barAfter === "none",
          s.scene + ", bar " + barAfter);
    server.hooks = [];
    await context.close();
  }

  // --- a case that cannot be fetched: one line, back to the map -----------------------------------
  if (cannot("offline")) {
    skip("offline with a case's part missing: back to the case map with one clear line", cannot("offline"));
  } else {
    const context = await browser.createBrowserContext();
    server.hooks = [{ pattern: /\/pack\/case\d+\./, what: { refuse: true } }];
    const page = await openGame(context, server.url + "?script&no-offline&arriving");
    await waitUntil("the core part", async () => (await partsIn(page)).includes("core"), 60);
    await engine.offline(page, true);
    await run(page, TO_LEVEL_1 + "\nwait 9");
    // The page tries once more when the level asks, offline: the next frames see that fail.
    const [caseFile] = index.parts.case1.files[0];
    await waitUntil("case 1's part to fail", () => page.evaluate((name) =>
      window.casefile.downloads.availability(name) === 2, caseFile), 30).catch(() => {});
    await run(page, "wait 0.5");
    await sleep(300);
    const answer = await run(page, "wait 1\nstate");
    const s = JSON.parse(answer.out.trim().split("\n").pop());
    const line = await page.evaluate(() => {
      const n = document.getElementById("notice");
      return getComputedStyle(n).display !== "none" ? n.textContent : "";
    });
    await page.screenshot({ path: shot("phone_case_offline") });
    check("offline with a case's part missing: back to the case map with one clear line",
          s.scene === "MapView" && /Case 1/.test(line) && /offline/.test(line), `${s.scene}: "${line}"`);
    await engine.offline(page, false);
    server.hooks = [];
    await context.close();
  }

  // --- deploys: a changed part, a damaged part --------------------------------------------------
  {
    const context = await browser.createBrowserContext();
    let page = await openGame(context, server.url);
    await page.evaluate("window.casefile.allParts");
    await page.evaluate(() => navigator.serviceWorker.ready);
    // The page keeps the last parts a little after it has them in place (Firefox takes longer).
    const whole = index.js.size + index.wasm.size + index.order.reduce((a, n) => a + index.parts[n].size, 0);
    const firstVisit = await waitUntil("the first visit kept whole", async () => {
      const k = await kept(page);
      return k.total >= whole ? k : null;
    }, 30);

    const next = deployWithChangedPart(siteDir, path.join(work, "deploy"), "case2");
    server.root = path.join(work, "deploy");
    await page.reload();
    await page.waitForFunction("window.casefile && window.casefile.startMs", { timeout: 60000 });
    await page.evaluate("window.casefile.allParts");
    // The new part is kept, and the old one leaves, a little after the part is in place.
    const after = await waitUntil("the deploy kept", async () => {
      const k = await kept(page), urls = Object.keys(k.byUrl);
      return urls.some((u) => u.endsWith(next.file)) && !urls.some((u) => u.endsWith(next.oldFile)) ? k : null;
    }, 60).catch(() => kept(page));
    const picture = await fileInPack(page, next.name);
    const urls = Object.keys(after.byUrl);
    check("after a deploy the changed part is the new one, and the old one leaves the cache",
          picture && Buffer.from(picture).equals(Buffer.from(next.picture)) &&
          urls.some((u) => u.endsWith(next.file)) && !urls.some((u) => u.endsWith(next.oldFile)) &&
          Math.abs(after.total - firstVisit.total) < 100e3,
          `${next.name} ${picture && Buffer.from(picture).equals(Buffer.from(next.picture)) ? "as deployed" : "NOT as deployed"}; ` +
          `new part kept ${urls.some((u) => u.endsWith(next.file))}, old part kept ${urls.some((u) => u.endsWith(next.oldFile))}; ` +
          `${MB(after.total)} MB kept (${MB(firstVisit.total)} before)`);
    await context.close();

    // A part that arrives damaged (cut short by a failed upload, or other bytes under its name)
    // is fetched once more, never used or kept, and taken once the server has it right.
    for (const damage of [{ name: "cut short", what: { truncate: true } },
                          { name: "other bytes", what: { corrupt: true } }]) {
      server.root = siteDir;
      const ctx = await browser.createBrowserContext();
      server.hooks = [{ pattern: /\/pack\/case3\./, what: damage.what }];
      const lines = [];
      page = await openGame(ctx, server.url, lines);
      await waitUntil("case 4's part", async () => (await partsIn(page)).includes("case4"), 60);
      const asked = server.sent.filter((r) => r.path.endsWith(index.parts.case3.file)).length;
      const inCache = await kept(page);
      const held = Object.keys(inCache.byUrl).some((u) => u.endsWith(index.parts.case3.file));
      const inPlace = (await partsIn(page)).includes("case3");
      const [name] = index.parts.case3.files[0];
      const written = await fileInPack(page, name);
      check(`a part that arrives damaged (${damage.name}) is fetched again and never used or kept`,
            asked >= 2 && !held && !inPlace && written === null &&
            lines.some((l) => /arrived damaged/.test(l)), `asked ${asked} times`);
      server.hooks = [];
      await waitUntil("case 3's part once the server has it right", async () =>
        (await partsIn(page)).includes("case3"), 40);
      const keeps = async () => Object.keys((await kept(page)).byUrl).some((u) => u.endsWith(index.parts.case3.file));
      const fixed = await waitUntil("case 3's part kept", keeps, 60).catch(() => false);
      const bytes = Buffer.from(await fileInPack(page, name));
      const [, offset, size] = index.parts.case3.files[0];
      const real = fs.readFileSync(path.join(siteDir, index.parts.case3.file)).subarray(offset, offset + size);
      check(`once the server has it right the part is taken and kept (${damage.name})`,
            fixed && bytes.equals(real));
      await ctx.close();
    }
  }

  // --- web/serve.py: the precompressed copies and the caching headers ------------------------------
  {
    const py = spawn("python3", [path.join(here, "..", "..", "web", "serve.py"), siteDir, "0"],
                     { stdio: ["ignore", "pipe", "inherit"] });
    const address = await new Promise((r) => py.stdout.on("data", (d) => {
      const m = String(d).match(/at (http:\S+)/);
      if (m) r(m[1]);
    }));
    const get = (file, encoding) => new Promise((resolve, reject) => {
      http.get(address + file, { headers: { "Accept-Encoding": encoding } }, (res) => {
        const chunks = [];
        res.on("data", (c) => chunks.push(c));
        res.on("end", () => resolve({ headers: res.headers, body: Buffer.concat(chunks) }));
      }).on("error", reject);
    });
    const table = [
      { file: index.wasm.file, encoding: "gzip, deflate, br", want: "br", cache: /immutable/ },
      { file: index.wasm.file, encoding: "gzip", want: "gzip", cache: /immutable/ },
      { file: "index.html", encoding: "gzip", want: "gzip", cache: /no-cache/ },
      { file: "index.html", encoding: "", want: undefined, cache: /no-cache/ },
      { file: index.parts.case1.file, encoding: "gzip", want: undefined, cache: /immutable/ },
    ];
    for (const row of table) {
      const { headers, body } = await get(row.file, row.encoding);
      const raw = fs.readFileSync(path.join(siteDir, row.file));
      const decoded = headers["content-encoding"] === "br" ? zlib.brotliDecompressSync(body)
        : headers["content-encoding"] === "gzip" ? zlib.gunzipSync(body) : body;
      check(`serve.py sends ${row.file} ${row.want || "as it is"} for "${row.encoding}"`,
            headers["content-encoding"] === row.want && decoded.equals(raw) && row.cache.test(headers["cache-control"]),
            `${body.length} of ${raw.length} bytes, ${headers["cache-control"]}`);
    }
    py.kill();
  }
} catch (e) {
  check("the delivery road runs to its end", false, e.stack || String(e));
} finally {
  await close();
  await server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed, ${skipped} skipped`);
process.exit(failed ? 1 : 0);
