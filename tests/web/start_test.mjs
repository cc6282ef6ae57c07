// How the page starts, and what it says when it cannot, played in headless Chromium as a phone
// (844 x 390, scale 3, touch) against a server that can cut a file short, refuse it or answer
// 404: a file cut short while the offline worker installs (never kept; the next visit heals, and
// reloads and offline play work), page scripts that are missing or broken and a game that never
// draws (one line with a Reload button), a browser without WebGL at all, ?pixel-ratio's bounds,
// a case that cannot be downloaded (404 or offline), and lasting storage asked after the first
// tap, once. Keeps a shot of the "could not start" line.
//
// usage: node start_test.mjs SITE_DIR NATIVE_CASEFILE [SHOTS_DIR]
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { launch } from "./browser.mjs";

const [siteArg, , shotsArg] = process.argv.slice(2);
if (!siteArg) {
  console.error("usage: node start_test.mjs SITE_DIR NATIVE_CASEFILE [SHOTS_DIR]");
  process.exit(2);
}
const siteDir = path.resolve(siteArg);
const work = fs.mkdtempSync(path.join(os.tmpdir(), "casefile-start-test-"));
const shotsDir = shotsArg || work;
fs.mkdirSync(shotsDir, { recursive: true });
const PHONE = { width: 844, height: 390, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
                isLandscape: true };

let passed = 0, failed = 0;
function check(name, ok, detail) {
  if (ok) { passed++; console.log("ok - " + name + (detail ? " (" + detail + ")" : "")); }
  else { failed++; console.log("not ok - " + name + (detail ? ": " + detail : "")); }
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function waitUntil(what, test, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error("waited " + seconds + " s for " + what);
    await sleep(100);
  }
}

// --- the site's files --------------------------------------------------------------------------
const html = fs.readFileSync(path.join(siteDir, "index.html"), "utf8");
const indexFile = html.match(/data-index="([^"]+)"/)[1];
const index = JSON.parse(fs.readFileSync(path.join(siteDir, indexFile)));
const script = (stem) => "/" + html.match(new RegExp('src="(' + stem + '\\.[0-9a-f]{12}\\.js)"'))[1];
const escape = (s) => s.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
const exactly = (file) => new RegExp("^" + escape(file) + "$");

// --- a server whose answers the test can cut short, refuse, hold or turn into 404 ---------------
// hooks: [{pattern, what: {truncate} | {status} | {refuse} | {hold: promise}}]; a hold comes first
// (held, then refused: a connection cut once something has happened)
function testServer() {
  const s = { hooks: [], sent: [] };
  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    let file = path.join(siteDir, decodeURIComponent(url.pathname));
    if (fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, "index.html");
    const hook = (s.hooks.find((h) => h.pattern.test(url.pathname)) || {}).what || {};
    s.sent.push({ path: url.pathname, hooked: !!hook.truncate || !!hook.status || !!hook.refuse });
    if (hook.hold) await hook.hold;
    if (hook.refuse) { req.socket.destroy(); return; }
    if (hook.status || !fs.existsSync(file)) { res.writeHead(hook.status || 404); res.end("not here"); return; }
    let body = fs.readFileSync(file);
    // Cut short and sent as whole: the length the host believes, status 200.
    if (hook.truncate) body = body.subarray(0, Math.floor(body.length / 2));
    res.writeHead(200, { "Content-Length": body.length, "Cache-Control": "no-cache",
                         "Content-Type": /\.html$/.test(file) ? "text/html" : /\.js$/.test(file) ? "text/javascript"
                           : /\.wasm$/.test(file) ? "application/wasm" : /\.json$/.test(file) ? "application/json"
                           : "application/octet-stream" });
    res.end(body);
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
async function newPage(context, setup) {
  const page = await context.newPage();
  page.on("pageerror", () => {});  // the rows below break the page on purpose
  if (setup) await page.evaluateOnNewDocument(setup);
  await page.setViewport(PHONE);
  return page;
}
const playing = (page, seconds) => page.waitForFunction("window.casefile && window.casefile.firstFrameMs",
                                                         { timeout: (seconds || 60) * 1000 });
// The "could not start" line and its button, or null while there is none.
const couldNotStart = (page) => page.evaluate(() => {
  const box = document.getElementById("message");
  const line = document.getElementById("could-not-start");
  if (!line || getComputedStyle(box).display === "none") return null;
  const button = box.querySelector("button");
  const r = line.getBoundingClientRect();
  return { text: line.textContent, button: button ? button.textContent : "",
           lines: Math.round(r.height / parseFloat(getComputedStyle(line).lineHeight)),
           loading: getComputedStyle(document.getElementById("loading")).display !== "none" };
});
// Every copy of a file in the browser's Cache Storage, with its size.
const keptCopies = (page, file) => page.evaluate(async (file) => {
  const sizes = [];
  for (const name of await caches.keys()) {
    const hit = await (await caches.open(name)).match(new URL(file, location.href).href);
    if (hit) sizes.push((await hit.arrayBuffer()).byteLength);
  }
  return sizes;
}, file);
const workerState = (page) => page.evaluate(async () => {
  const r = await navigator.serviceWorker.getRegistration();
  return !r ? "none" : r.installing ? "installing" : r.waiting ? "waiting" : r.active ? r.active.state : "?";
});

const { browser, close } = await launch();
const server = await testServer();
try {
  // --- a file cut short while the offline worker installs, then served whole again --------------
  // The page's first visit is sound; the worker's copy of one file arrives cut short (status 200).
  // That copy is never kept, and once the host serves the file whole the next visit installs
  // the worker: reloads and offline play work.
  for (const row of [{ name: "a page script", file: script("downloads") },
                     { name: "the pack's index", file: "/" + indexFile },
                     { name: "the page itself", file: "/index.html", also: "/" }]) {
    const context = await browser.createBrowserContext();
    const held = gate();
    server.hooks = [{ pattern: /^\/sw\.js$/, what: { hold: held.promise } }];
    let page = await newPage(context);
    try {
      await page.goto(server.url);
      await playing(page);
      await page.evaluate("window.casefile.allParts");
      server.hooks = [{ pattern: row.file === "/index.html" ? /^\/(index\.html)?$/ : exactly(row.file),
                        what: { truncate: true } }];
      const from = server.sent.length;
      held.open();
      await waitUntil("the worker's request for " + row.file, () =>
        server.sent.slice(from).some((r) => r.hooked), 20);
      await waitUntil("the worker's install to end", async () => (await workerState(page)) !== "installing", 20);
      const copies = async () => [...await keptCopies(page, row.file), ...(row.also ? await keptCopies(page, row.also) : [])];
      const kept = await copies();
      const whole = fs.statSync(path.join(siteDir, row.file)).size;
      check(`${row.name} cut short while the worker installs is never kept`,
            kept.every((n) => n === whole), `kept copies ${JSON.stringify(kept)} of ${whole} bytes; worker ${await workerState(page)}`);

      server.hooks = [];
      await page.reload();
      await playing(page, 30);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await waitUntil("the worker in charge", () => page.evaluate(() => !!navigator.serviceWorker.controller), 20);
      await page.reload();
      await playing(page, 30);
      await page.setOfflineMode(true);
      await page.reload();
      const offline = await playing(page, 30).then(() => true, () => false);
      const line = await couldNotStart(page);
      check(`served whole again, ${row.name} heals at the next visit: reloads and offline play work`,
            offline && !line && (await copies()).length > 0 && (await copies()).every((n) => n === whole),
            line ? line.text : offline ? "" : "the offline visit did not start");
    } catch (e) {
      check(`${row.name} cut short while the worker installs, then healed`, false, e.message);
      held.open();
    } finally {
      await page.setOfflineMode(false).catch(() => {});
      server.hooks = [];
      await context.close();
    }
  }

  // --- page scripts missing or broken, a game that never draws: one line and Reload ----------
  // The browser without WebGL at all (WebKit with it turned off): the game draws in software.
  const noWebGL = () => {
    delete window.WebGLRenderingContext;
    delete window.WebGL2RenderingContext;
    const own = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return /webgl/.test(kind) ? null : own.call(this, kind, ...rest);
    };
  };
  const noFrames = () => { window.requestAnimationFrame = () => 0; };
  const rows = [
    { name: "a page script answered 404", hooks: [[exactly(script("screen")), { status: 404 }]],
      says: /could not start: screen\.js did not load\.$/ },
    { name: "a page script cut short", hooks: [[exactly(script("downloads")), { truncate: true }]],
      says: /could not start: downloads\.js failed \(SyntaxError\)\.$/, shot: "could-not-start.png" },
    { name: "the page's main script refused", hooks: [[exactly(script("casefile-page")), { refuse: true }]],
      says: /could not start: casefile-page\.js did not load\.$/ },
    { name: "the pack's index answered 404", hooks: [[exactly("/" + indexFile), { status: 404 }]],
      says: /could not start: a download failed \(the server answered 404[^)]*\)\.$/ },
    { name: "the game cut short, twice", hooks: [[exactly("/" + index.js.file), { truncate: true }]],
      says: /could not start: a download failed \(it arrived damaged twice\)\.$/ },
    { name: "the game's server gone while online", hooks: [[exactly("/" + index.wasm.file), { refuse: true }]],
      says: /could not start: the server could not be reached: check the connection\.$/ },
    { name: "the browser gone offline before the game came", holdIndex: true,
      says: /could not start: you are offline\.$/ },
    { name: "a game that runs and never draws", setup: noFrames, seconds: 20,
      says: /started but has shown no picture for \d+ s/ },
    { name: "a browser without WebGL at all", setup: noWebGL, plays: true },
  ];
  for (const row of rows) {
    const context = await browser.createBrowserContext();
    server.hooks = (row.hooks || []).map(([pattern, what]) => ({ pattern, what }));
    const held = gate();
    // The index asked for before the browser goes offline: held, then its connection cut.
    if (row.holdIndex) server.hooks = [{ pattern: exactly("/" + indexFile), what: { hold: held.promise, refuse: true } }];
    const page = await newPage(context, row.setup);
    try {
      await page.goto(server.url + "?no-offline");
      if (row.holdIndex) {
        await page.setOfflineMode(true);
        held.open();
      }
      if (row.plays) {
        const drew = await playing(page, 30).then(() => true, () => false);
        const line = await couldNotStart(page);
        const how = await page.evaluate(() => {
          const c = document.getElementById("canvas");
          return c.width + " x " + c.height + " canvas";
        });
        check(`${row.name}: the game starts and draws in software`, drew && !line, line ? line.text : how);
        continue;
      }
      const line = await waitUntil("the line", () => couldNotStart(page), row.seconds || 15).catch(() => null);
      if (row.shot) await page.screenshot({ path: path.join(shotsDir, row.shot) });
      check(`${row.name}: one line says the game could not start, with a Reload button`,
            line && row.says.test(line.text) && line.button === "Reload" && line.lines === 1 && !line.loading,
            line ? `"${line.text}" [${line.button}], ${line.lines} line(s)` : "still loading");
      if (row.holdIndex) await page.setOfflineMode(false);
      if (row.name === "a page script cut short" && line) {
        // Served whole again, Reload starts the game.
        server.hooks = [];
        await Promise.all([page.waitForNavigation(), page.click("#message button")]);
        const started = await playing(page, 30).then(() => true, () => false);
        check("served whole again, Reload starts the game", started && !(await couldNotStart(page)));
      }
    } catch (e) {
      check(row.name, false, e.message);
    } finally {
      held.open();
      server.hooks = [];
      await context.close();
    }
  }

  // --- ?pixel-ratio: from 0.5 to the display's own (3 here) -----------------------------------
  {
    const context = await browser.createBrowserContext();
    const cases = [{ asked: "1e-9", ratio: 0.5 }, { asked: "Infinity", ratio: 3 }, { asked: "50", ratio: 3 },
                   { asked: "0.75", ratio: 0.75 }, { asked: "device", ratio: 3 },
                   { asked: "no-number", ratio: 1024 / 520 }];  // the default: 1024 across
    for (const c of cases) {
      const page = await newPage(context);
      await page.goto(server.url + "?no-offline&pixel-ratio=" + c.asked);
      await playing(page);
      const got = await page.evaluate(() => {
        const canvas = document.getElementById("canvas");
        return { width: canvas.width, height: canvas.height, css: canvas.getBoundingClientRect().width };
      });
      const ratio = got.width / got.css;
      check(`?pixel-ratio=${c.asked} gives a ${got.width} x ${got.height} canvas`,
            Math.abs(ratio - c.ratio) < 0.01 && Math.abs(got.width / got.height - 4 / 3) < 0.01,
            `ratio ${ratio.toFixed(3)}, wanted ${c.ratio.toFixed(3)}`);
      await page.close();
    }
    await context.close();
  }

  // --- a case that cannot be downloaded: offline says so, a 404 says something true -----------
  {
    const [caseFile] = index.parts.case1.files[0];
    const cases = [
      { name: "answered 404", what: { status: 404 }, says: /\(the server answered 404[^)]*\): reload the page/, not: /online/ },
      { name: "no answer while online", what: { refuse: true }, says: /: try it again when you are online/ },
      { name: "offline", offline: true, says: /\(you are offline\): try it again when you are online/ },
    ];
    for (const c of cases) {
      const context = await browser.createBrowserContext();
      // Offline, a request for the part that left before the browser went offline is held at the
      // server until then, and its connection is cut, as going offline cuts it: Chromium's
      // offline mode lets such a request finish, and the part would come whole (on a busy
      // machine the page asks for it before the test turns the network off).
      const held = gate();
      const what = c.offline ? { hold: held.promise, refuse: true } : c.what;
      server.hooks = [{ pattern: exactly("/" + index.parts.case1.file), what }];
      const page = await newPage(context);
      try {
        await page.goto(server.url + "?script&no-offline&arriving");
        await playing(page);
        if (c.offline) {
          await page.setOfflineMode(true);
          held.open();
        }
        // Asked as the game asks when a level of case 1 opens: "cannot be fetched now" (2).
        const answer = await page.evaluate(async (name) => {
          for (let i = 0; i < 200; ++i) {
            if (Module.casefilePage.assetAvailability(name) === 2) return 2;
            await new Promise((r) => setTimeout(r, 50));
          }
          return -1;
        }, caseFile);
        const line = await page.evaluate(() => document.getElementById("notice").textContent);
        check(`case 1's part ${c.name}: "${line}"`,
              answer === 2 && c.says.test(line) && (!c.not || !c.not.test(line)));
      } catch (e) {
        check(`case 1's part ${c.name}`, false, e.message);
      } finally {
        held.open();
        await page.setOfflineMode(false).catch(() => {});
        server.hooks = [];
        await context.close();
      }
    }
  }

  // --- lasting storage: asked after the first tap, once; the line only when refused --------------
  {
    const spy = () => {
      window.persistAsks = [];
      StorageManager.prototype.persisted = () => Promise.resolve(false);
      StorageManager.prototype.persist = function () {
        window.persistAsks.push({ gesture: navigator.userActivation.isActive,
                                  playing: !!(window.casefile && window.casefile.firstFrameMs) });
        return Promise.resolve(localStorage.getItem("test.grant") === "1");
      };
    };
    const storeLine = (page) => page.evaluate(() => {
      const line = document.getElementById("store-status");
      return line && getComputedStyle(line).display !== "none" ? line.textContent : "";
    });
    for (const grant of [false, true]) {
      const context = await browser.createBrowserContext();
      const page = await newPage(context, spy);
      const visits = [];
      try {
        for (let visit = 0; visit < 2; ++visit) {
          if (visit === 0) await page.goto(server.url + "?no-offline");
          else await page.reload();
          if (visit === 0) await page.evaluate((g) => localStorage.setItem("test.grant", g ? "1" : "0"), grant);
          await playing(page);
          await sleep(500);
          const before = await page.evaluate(() => window.persistAsks.length);
          await page.touchscreen.tap(422, 195);  // "Tap to play"
          await sleep(300);
          await page.touchscreen.tap(422, 195);
          await sleep(500);
          visits.push({ before, asks: await page.evaluate(() => window.persistAsks), line: await storeLine(page) });
        }
        const [first, second] = visits;
        const calm = /saved in this browser/.test(first.line) && !/!/.test(first.line);
        check(`lasting storage ${grant ? "granted" : "refused"}: asked after the first tap, with its gesture, once`,
              first.before === 0 && first.asks.length === 1 && first.asks[0].gesture && first.asks[0].playing &&
              second.before === 0 && second.asks.length === 0, JSON.stringify(visits.map((v) => v.asks)));
        check(`lasting storage ${grant ? "granted: no line" : "refused: one calm line, once"}`,
              grant ? !first.line && !second.line : calm && !second.line,
              first.line ? `"${first.line}"` : "no line");
      } catch (e) {
        check(`lasting storage ${grant ? "granted" : "refused"}`, false, e.message);
      } finally {
        await context.close();
      }
    }
  }
} catch (e) {
  check("the start's road runs to its end", false, e.stack || String(e));
} finally {
  await close();
  await server.close();
  if (!shotsArg) fs.rmSync(work, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
