// The browsers the tests play in, and a small static server on 127.0.0.1 for the site.
//
// ENGINES is the table of them; CASEFILE_BROWSER (chromium, firefox or webkit; chromium when
// unset) picks the one this test program runs in, and `launch` starts it. Every engine gives the
// same part of puppeteer's Browser and Page: Chromium (the machine's /usr/bin/chromium) and
// Firefox ESR (/usr/bin/firefox-esr, over WebDriver BiDi) through puppeteer-core itself, WebKitGTK
// through WebKitWebDriver (webkit.mjs). What an engine cannot do is in its `cannot`, with the
// reason a test prints when it skips a check for it; `tap` touches where the engine has touch and
// clicks where it has none; `offline` takes the page off the network and back.
import http from "node:http";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";
import { Realm as BidiRealm } from "puppeteer-core/internal/bidi/core/Realm.js";
import { launchWebKit } from "./webkit.mjs";

// puppeteer lends every evaluate in Firefox the player's gesture, and Firefox keeps it for the
// page: its sound would start before any tap. A test's script is no gesture, as in Chromium.
for (const name of ["evaluate", "callFunction"]) {
  const own = BidiRealm.prototype[name];
  BidiRealm.prototype[name] = function (code, awaitPromise, options = {}) {
    return own.call(this, code, awaitPromise, { ...options, userActivation: false });
  };
}

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
  ".json": "application/json", ".webmanifest": "application/manifest+json", ".png": "image/png",
  ".bin": "application/octet-stream",
};

// Serves `root` on 127.0.0.1 (a free port); resolves to {url, close, bytes()} where bytes() is
// what has been sent so far, by path.
export function serve(root) {
  const sent = new Map();
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    let file = path.join(root, decodeURIComponent(url.pathname));
    if (!file.startsWith(root)) { res.writeHead(403); res.end(); return; }
    if (fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, "index.html");
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404); res.end("not found"); return; }
      res.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
                           "Content-Length": data.length, "Cache-Control": "no-cache" });
      res.end(data);
      sent.set(url.pathname, (sent.get(url.pathname) || 0) + data.length);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve({
    url: "http://127.0.0.1:" + server.address().port + "/",
    close: () => new Promise((r) => server.close(r)),
    sent,
  })));
}

// A fresh headless Chromium with its own profile folder (removed by close()), or with the
// profile folder given (kept, for a browser started again on it).
async function launchChromium(kept) {
  const profile = kept || fs.mkdtempSync(path.join(os.tmpdir(), "casefile-chromium-"));
  const args = ["--headless=new", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
                "--no-first-run", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-default-apps", "--mute-audio",
                "--user-data-dir=" + profile];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true, args,
    userDataDir: profile, protocolTimeout: 600000,
  });
  const close = () => closeBrowser(browser, kept ? null : profile);
  return { browser, close, profile };
}

// Closes a puppeteer browser, and ends its process if it does not end by itself in a while (a
// browser that has stopped answering would otherwise keep the test waiting on its close for
// the protocol's whole timeout). Then removes its profile folder, when given.
async function closeBrowser(browser, profile) {
  const proc = browser.process();
  const gone = proc ? new Promise((r) => (proc.exitCode !== null ? r() : proc.once("exit", r))) : null;
  let timer;
  const late = new Promise((r) => { timer = setTimeout(r, 15000, "late"); });
  const how = await Promise.race([browser.close().catch(() => {}), late]);
  clearTimeout(timer);
  if (how === "late" && proc) {
    console.log(`browser: ${engine.name} did not close within 15 s; its process is ended`);
    proc.kill("SIGKILL");
    await gone;
  }
  // A browser's last writes may still be landing in its profile as it goes.
  if (profile) fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
}

// Headless Firefox ESR on a profile of its own (or the one given), as a touch screen: touch
// events on, five touch points, a coarse pointer that does not hover.
async function launchFirefox(kept) {
  const profile = kept || fs.mkdtempSync(path.join(os.tmpdir(), "casefile-firefox-"));
  const browser = await puppeteer.launch({
    browser: "firefox", executablePath: process.env.FIREFOX || "/usr/bin/firefox-esr",
    headless: true, userDataDir: profile, protocolTimeout: 600000,
    extraPrefsFirefox: {
      "dom.w3c_touch_events.enabled": 1, "dom.maxtouchpoints.testing.value": 5,
      "ui.primaryPointerCapabilities": 1, "ui.allPointerCapabilities": 1,
      // No sound device here: a stand-in output that plays to nowhere, as in a silent room.
      "media.cubeb.force_mock_context": true,
      // The question to keep the site's storage for good is answered as a player who says no.
      "dom.storageManager.prompt.testing": true, "dom.storageManager.prompt.testing.allow": false,
    },
  });
  const close = () => closeBrowser(browser, kept ? null : profile);
  return { browser, close, profile };
}

// WebKitGTK on a profile of its own (or the one given), at a phone's scale 3.
async function launchWebKitEngine(kept) {
  const profile = kept || fs.mkdtempSync(path.join(os.tmpdir(), "casefile-webkit-"));
  const browser = launchWebKit(profile, 3);
  const close = async () => {
    await browser.close();
    // A browser's last writes may still be landing in its profile as it goes.
    if (!kept) fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  };
  return { browser, close, profile };
}

// Firefox takes a touch with no altitude angle only (it refuses the one puppeteer sends).
async function firefoxTap(page, x, y) {
  await page.mainFrame().browsingContext.performActions([{
    type: "pointer", id: "finger", parameters: { pointerType: "touch" },
    actions: [{ type: "pointerMove", x: Math.round(x), y: Math.round(y) },
              { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }],
  }]);
}

// Firefox goes offline through WebDriver BiDi's own command, which puppeteer does not send.
async function firefoxOffline(page, offline) {
  const context = page.mainFrame().browsingContext;
  await context.userContext.browser.session.send("emulation.setNetworkConditions", {
    networkConditions: offline ? { type: "offline" } : null, contexts: [context.id],
  });
}

const NO_CDP = "the Chrome DevTools Protocol is Chromium's own";
export const ENGINES = {
  chromium: {
    name: "Chromium", launch: launchChromium, touch: true,
    tap: (page, x, y) => page.touchscreen.tap(x, y),
    offline: (page, offline) => page.setOfflineMode(offline),
    cannot: {},
  },
  firefox: {
    name: "Firefox", launch: launchFirefox, touch: true, tap: firefoxTap, offline: firefoxOffline,
    cannot: {
      resizeInFullScreen: "Firefox over WebDriver BiDi never ends a resize of a page in full screen",
      clearSiteData: "clearing a site's storage from outside the page needs " + NO_CDP,
    },
  },
  webkit: {
    name: "WebKitGTK", launch: launchWebKitEngine, touch: false,
    tap: (page, x, y) => page.mouse.click(x, y),
    offline: (page, offline) => page.setOfflineMode(offline),
    cannot: {
      touch: "WebKitGTK's WebDriver has no touch screen (its touches arrive as a mouse)",
      offline: "WebKitGTK's WebDriver has no offline mode",
      clearSiteData: "clearing a site's storage from outside the page needs " + NO_CDP,
    },
  },
};

export const engineName = process.env.CASEFILE_BROWSER || "chromium";
if (!ENGINES[engineName]) {
  console.error(`CASEFILE_BROWSER=${engineName}: not one of ${Object.keys(ENGINES).join(", ")}`);
  process.exit(2);
}
// The engine this test program runs in.
export const engine = ENGINES[engineName];

// A fresh browser of this program's engine with its own profile folder (removed by close()), or
// with the profile folder given (kept, for a browser started again on it).
export function launch(kept) {
  return engine.launch(kept);
}

// Why this engine cannot do `what`, or "" when it can.
export function cannot(what) {
  return engine.cannot[what] || "";
}
