// Progress in the browser as a phone player keeps it: tabs of one browser (an idle old tab, two
// tabs playing in turn), a tab closed or a browser killed right after a completion, damaged
// copies of the store, storage refused in every way (no IndexedDB, IndexedDB refused,
// localStorage throwing, both, the quota, a save that never answers, the site's data cleared
// mid-play), and the store's size over many saves. Keeps a shot of the line the page shows
// when storage is refused.
//
// usage: [CASEFILE_BROWSER=chromium|firefox|webkit] node store_test.mjs SITE_DIR NATIVE_CASEFILE [SHOTS_DIR]
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { serve, launch, engine, engineName, cannot } from "./browser.mjs";
import { stored, play, saved, statusLine, waitForLine, keeps, lost, toLevelWon, toCaseClosed } from "./store_helpers.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const [siteDir, nativeBin, shotsArg] = process.argv.slice(2);
if (!siteDir) {
  console.error("usage: node store_test.mjs SITE_DIR NATIVE_CASEFILE [SHOTS_DIR]");
  process.exit(2);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), "casefile-store-test-"));
const shotsDir = shotsArg || work;
fs.mkdirSync(shotsDir, { recursive: true });
const PHONE = { width: 844, height: 390, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
                isLandscape: true };

let passed = 0, failed = 0, skipped = 0;
function check(name, ok, detail) {
  if (ok) { passed++; console.log("ok - " + name + (detail ? " (" + detail + ")" : "")); }
  else { failed++; console.log("not ok - " + name + (detail ? ": " + detail : "")); }
}
function skip(name, why) { skipped++; console.log(`skip - ${name}: ${why}`); }
const log = (line) => console.log("store: " + line);
log("in " + engine.name);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));


// --- the page ------------------------------------------------------------------------------
// Storage refusals a test can switch on before the page starts and off while it plays:
// window.__refuse = {indexedDB: "missing" | "refused" | "silent" | "full" | "", localStorage: bool}.
function refusals(initial) {
  window.__refuse = initial;
  const idb = window.indexedDB;
  Object.defineProperty(window, "indexedDB", {
    configurable: true,
    get() { return window.__refuse.indexedDB === "missing" ? undefined : idb; },
  });
  const open = IDBFactory.prototype.open;
  IDBFactory.prototype.open = function (...args) {
    if (window.__refuse.indexedDB !== "refused") return open.apply(this, args);
    const request = { result: undefined, error: new DOMException("refused by the test", "UnknownError") };
    setTimeout(() => request.onerror && request.onerror({ preventDefault() {} }), 5);
    return request;
  };
  // A store that takes the save and never answers.
  const transaction = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (...args) {
    if (window.__refuse.indexedDB !== "silent" || args[1] !== "readwrite")
      return transaction.apply(this, args);
    const request = () => ({});
    return { objectStore: () => ({ get: request, put: request, getAll: request }), abort() {} };
  };
  // A store out of space: every write refused as the browser refuses it.
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (...args) {
    if (window.__refuse.indexedDB === "full") throw new DOMException("the quota is used up", "QuotaExceededError");
    return put.apply(this, args);
  };
  for (const name of ["getItem", "setItem", "removeItem", "key"]) {
    const own = Storage.prototype[name];
    Storage.prototype[name] = function (...args) {
      if (window.__refuse.localStorage) throw new DOMException("refused by the test", "SecurityError");
      return own.apply(this, args);
    };
  }
}

const consoleLines = new WeakMap();
async function openGame(context, options = {}) {
  const page = await context.newPage();
  const said = [];
  consoleLines.set(page, said);
  page.on("console", (m) => said.push(m.text()));
  page.on("pageerror", (e) => { said.push("page error: " + e.message); console.log("page error: " + e.message); });
  if (options.refuse) await page.evaluateOnNewDocument(refusals, options.refuse);
  await page.setViewport(PHONE);
  await page.goto(site.url + "?no-offline" + (options.script === false ? "" : "&script"));
  try {
    // A slow machine running several browsers at once takes its time (as the other tests allow).
    await page.waitForFunction("window.casefile && window.casefile.startMs", { timeout: 120000 });
  } catch (e) {
    throw new Error("the game did not start; the page said: " + said.slice(-8).join(" | "));
  }
  await page.evaluate("window.casefile.ready");
  return page;
}
// The page's records, read as they are.
const records = (page) => page.evaluate(() => new Promise((resolve) => {
  const local = {};
  for (let i = 0; i < localStorage.length; ++i) {
    const k = localStorage.key(i);
    if (k.startsWith("casefile.key.")) local[k] = localStorage.getItem(k);
  }
  const open = indexedDB.open("casefile-store");
  open.onsuccess = () => {
    const db = open.result;
    const all = db.transaction("keys").objectStore("keys").getAll();
    all.onsuccess = () => { db.close(); resolve({ local, main: all.result }); };
  };
}));

const site = await serve(path.resolve(siteDir));
let browser = null;
let status = 0;
// One scenario, in a browser of its own; a failure in it is told and the others still run.
// A fresh browser each time: nothing an earlier scenario did can change this one, and no one
// browser opens the game too many times (Firefox ESR stops loading pages for good after some
// 25 to 45 game pages in one browser, however they are spread over its contexts).
// `{ launches: true }`: the scenario starts its browsers itself.
async function scenario(name, body, { launches = false } = {}) {
  // STORE_ONLY=<part of a name> runs only the scenarios it names.
  if (process.env.STORE_ONLY && !name.includes(process.env.STORE_ONLY)) return;
  const started = Date.now();
  let own = null;
  try {
    if (!launches) {
      own = await launch();
      browser = own.browser;
    }
    await body();
  } catch (e) {
    check(name + " runs to its end", false, e.stack || String(e));
  } finally {
    browser = null;
    if (own) await own.close();
  }
  log(`${name}: ${((Date.now() - started) / 1000).toFixed(1)} s`);
}
try {
  // --- an idle old tab, and a second tab that closes case 1 ------------------------------
  await scenario("an idle old tab, and a second tab that closes case 1", async () => {
    const context = await browser.createBrowserContext();
    const old = await openGame(context, { script: false });
    const player = await openGame(context);
    const closed = await play(player, toLevelWon + "\n" + toCaseClosed);
    check("saved() answers once the case reached the browser's storage", await saved(player) === true);
    await sleep(300);
    const heard = await stored(old);
    check("an idle old tab hears the other tab's save", heard.actionNo === 2 && heard.Level2 === 1,
          `actionNo ${heard.actionNo}, Level2 ${heard.Level2} in the old tab`);
    await player.close();
    await old.close();
    const next = await openGame(context);
    const after = await stored(next);
    check("after both tabs close, the next visit has case 1 closed", keeps(closed, after), lost(closed, after));
    await context.close();
  });

  // --- two tabs playing in turn ----------------------------------------------------------
  await scenario("two tabs playing in turn", async () => {
    const context = await browser.createBrowserContext();
    const a = await openGame(context), b = await openGame(context);
    await play(a, toLevelWon);
    const bWon = await play(b, toLevelWon);
    const aClosed = await play(a, toCaseClosed);
    await Promise.all([saved(a), saved(b)]);
    await a.close();
    await b.close();
    const next = await openGame(context);
    const after = await stored(next);
    const best = { ...bWon };
    for (const [k, v] of Object.entries(aClosed)) best[k] = Math.max(v, best[k] || 0);
    check("two tabs playing in turn: the store keeps the best of both", keeps(best, after), lost(best, after));
    await context.close();
  });

  // --- a tab closed at once, its save to IndexedDB never ended -----------------------------
  await scenario("a tab closed at once, its save to IndexedDB never ended", async () => {
    const context = await browser.createBrowserContext();
    let page = await openGame(context, { refuse: { indexedDB: "", localStorage: false } });
    await page.evaluate(() => { window.__refuse.indexedDB = "silent"; });
    const won = await play(page, toLevelWon);
    await page.close();
    page = await openGame(context);
    const after = await stored(page);
    check("a tab closed right after a level won keeps the level (from the safety copy)",
          won.subLevel1 === 2 && keeps(won, after), lost(won, after));
    await page.evaluate(() => window.casefile.saved());
    const { main } = await records(page);
    check("the safety copy's keys reach the main store at the next start",
          main.some((r) => r.key === "subLevel1" && r.value === 2));
    await context.close();
  });

  // --- damaged copies ----------------------------------------------------------------------
  await scenario("damaged copies", async () => {
    const context = await browser.createBrowserContext();
    let page = await openGame(context);
    const won = await play(page, toLevelWon);
    await saved(page);
    const putMain = (page, record) => page.evaluate((record) => new Promise((resolve) => {
      const open = indexedDB.open("casefile-store");
      open.onsuccess = () => {
        const tx = open.result.transaction("keys", "readwrite");
        tx.objectStore("keys").put(record);
        tx.oncomplete = () => { open.result.close(); resolve(); };
      };
    }), record);
    const setLocal = (page, key, text) => page.evaluate((k, t) => localStorage.setItem(k, t), key, text);
    const cases = [
      { name: "a safety entry that is not JSON", dropped: 1,
        damage: (p) => setLocal(p, "casefile.key.subLevel1", "{not json"),
        expect: (s) => s.subLevel1 === won.subLevel1 },
      { name: "a garbage safety entry with a higher value", dropped: 1,
        damage: (p) => setLocal(p, "casefile.key.CURRENT_LEVEL1",
                                JSON.stringify({ key: "CURRENT_LEVEL1", kind: 0, value: 99, sum: "00000000" })),
        expect: (s) => s.CURRENT_LEVEL1 === won.CURRENT_LEVEL1 },
      { name: "a foreign safety entry", dropped: 1,
        damage: (p) => setLocal(p, "casefile.key.<img src=x>", "1"),
        expect: (s) => !Object.keys(s).some((k) => k.includes("<")) },
      { name: "the old page's whole-file copy, damaged", dropped: 0,
        damage: (p) => setLocal(p, "casefile-store-copy",
                                JSON.stringify({ number: 99, files: { "casefile.sqlite": "@@not base64" } })),
        expect: (s) => s.subLevel1 === won.subLevel1 },
      { name: "a damaged main record beside a sound safety entry", dropped: 1,
        damage: (p) => putMain(p, { key: "DEFAULT_LEVEL1", kind: 0, value: "two", sum: "x" }),
        expect: (s) => s.DEFAULT_LEVEL1 === won.DEFAULT_LEVEL1 },
      { name: "a main record whose check does not match", dropped: 1,
        damage: (p) => putMain(p, { key: "CASE1_1", kind: 0, value: 3, sum: "12345678" }),
        expect: (s) => s.CASE1_1 === won.CASE1_1 },
    ];
    for (const c of cases) {
      await c.damage(page);
      await page.close();
      const started = Date.now();
      page = await openGame(context);
      const s = await stored(page);
      const dropped = consoleLines.get(page).filter((l) => /dropped a damaged entry/.test(l));
      check("damaged copy, " + c.name + ": the game starts with what is sound",
            c.expect(s) && keeps(won, s) && dropped.length === c.dropped,
            `${((Date.now() - started) / 1000).toFixed(1)} s to the first frame; ` +
            (dropped[0] || "no line") + "; " + lost(won, s));
      await saved(page);
    }
    await context.close();
  });

  // --- storage refused ---------------------------------------------------------------------
  const refusedCases = [
    { name: "no IndexedDB", refuse: { indexedDB: "missing", localStorage: false }, kept: true },
    { name: "IndexedDB refused", refuse: { indexedDB: "refused", localStorage: false }, kept: true },
    { name: "localStorage throwing", refuse: { indexedDB: "", localStorage: true }, kept: true },
    { name: "both refused", refuse: { indexedDB: "refused", localStorage: true }, kept: false },
    { name: "no IndexedDB, localStorage throwing", refuse: { indexedDB: "missing", localStorage: true }, kept: false },
  ];
  for (const c of refusedCases) {
    await scenario(c.name, async () => {
      const context = await browser.createBrowserContext();
      let page = await openGame(context, { refuse: c.refuse });
      const won = await play(page, toLevelWon);
      const answer = await saved(page);
      const line = await waitForLine(page, /can.t be saved/, c.kept ? 0.5 : 5);
      if (c.name === "both refused") {
        await page.screenshot({ path: path.join(shotsDir, engineName === "chromium" ? "storage-refused.png"
                                                                           : `storage-refused-${engineName}.png`) });
        log("the line: " + line);
      }
      check(c.name + ": the game plays on and " + (c.kept ? "keeps progress, no line" : "says so beside the game"),
            c.kept ? answer === true && !/can.t be saved/.test(line) : answer === false && /can.t be saved/.test(line),
            `saved() ${answer}; line "${line}"`);
      if (!c.kept) {
        // The browser allows it again: saving resumes by itself (the game runs on its clock).
        await page.evaluate(() => { window.__refuse = { indexedDB: "", localStorage: false }; });
        await page.evaluate(() => window.casefile.release());
        const again = await waitForLine(page, /saved again/, 5);
        const ok = await saved(page);
        check(c.name + ": saving resumes by itself once storage is allowed", /saved again/.test(again) && ok,
              `line "${again}"`);
      }
      await page.close();
      page = await openGame(context, { refuse: c.kept ? c.refuse : undefined });
      const after = await stored(page);
      check(c.name + ": the next visit has the level won", keeps(won, after), lost(won, after));
      await context.close();
    });
  }

  // --- the quota: both storages full ---------------------------------------------------------
  // localStorage really filled (it still takes a key written before in the same space);
  // IndexedDB refusing every write as it does when the quota is used up.
  await scenario("the quota: both storages full", async () => {
    const context = await browser.createBrowserContext();
    let page = await openGame(context, { refuse: { indexedDB: "full", localStorage: false } });
    // localStorage filled to its last character.
    const filled = await page.evaluate(() => {
      let n = 0, chars = 0;
      for (let size = 256 * 1024; size >= 1; size = Math.floor(size / 2)) {
        const block = "x".repeat(size);
        try { for (;;) { localStorage.setItem("junk" + n++, block); chars += size; } } catch (e) {}
      }
      return chars;
    });
    const won = await play(page, toLevelWon);
    const answer = await saved(page);
    const line = await waitForLine(page, /can.t be saved/, 6);
    check("quota full: a save answers, and the page says progress cannot be saved",
          answer === false && /can.t be saved/.test(line),
          `localStorage full at ${filled} characters; saved() ${answer}; line "${line}"`);
    await page.evaluate(() => {
      window.__refuse.indexedDB = "";
      for (const k of Object.keys(localStorage)) if (k.startsWith("junk")) localStorage.removeItem(k);
      window.casefile.release();
    });
    const again = await waitForLine(page, /saved again/, 6);
    check("quota full: space made, saving resumes by itself", /saved again/.test(again) && await saved(page),
          `line "${again}"`);
    await page.close();
    page = await openGame(context);
    const after = await stored(page);
    check("quota full: the next visit has the level won", keeps(won, after), lost(won, after));
    await context.close();
  });

  // --- a save that never answers -------------------------------------------------------------
  await scenario("a save that never answers", async () => {
    const context = await browser.createBrowserContext();
    const page = await openGame(context, { refuse: { indexedDB: "", localStorage: false } });
    await page.evaluate(() => { window.__refuse.indexedDB = "silent"; });
    const started = Date.now();
    await play(page, toLevelWon);
    const answer = await saved(page);
    const waited = (Date.now() - started) / 1000;
    await page.evaluate(() => { window.__refuse.indexedDB = ""; window.casefile.release(); });
    const end = Date.now() + 5000;
    let main = [];
    while (Date.now() < end && !main.some((r) => r.key === "subLevel1" && r.value === 2)) {
      await sleep(250);
      main = (await records(page)).main;
    }
    check("a save that never answers is given up after a few seconds and tried again",
          answer === false && waited < 10 && main.some((r) => r.key === "subLevel1" && r.value === 2),
          `saved() answered ${answer} after ${waited.toFixed(1)} s`);
    await context.close();
  });

  // --- the site's data cleared mid-play ------------------------------------------------------
  await scenario("the site’s data cleared mid-play", async () => {
    if (cannot("clearSiteData")) {
      skip("site data cleared mid-play: the tab writes all its progress again", cannot("clearSiteData"));
      return;
    }
    const context = await browser.createBrowserContext();
    let page = await openGame(context);
    await play(page, toLevelWon);
    await saved(page);
    const cdp = await page.createCDPSession();
    await cdp.send("Storage.clearDataForOrigin", { origin: new URL(site.url).origin,
                                                   storageTypes: "indexeddb,local_storage" });
    const closed = await play(page, toCaseClosed);
    const answer = await saved(page);
    await page.close();
    page = await openGame(context);
    const after = await stored(page);
    check("site data cleared mid-play: the tab writes all its progress again",
          answer === true && keeps(closed, after) && !!after.isRunMoreThanOnce, lost(closed, after));
    await context.close();
  });

  // --- the store's size over many saves --------------------------------------------------------
  await scenario("the store’s size over many saves", async () => {
    const context = await browser.createBrowserContext();
    const page = await openGame(context);
    await play(page, toLevelWon);
    await saved(page);
    const size = async () => {
      const r = await records(page);
      return { records: r.main.length, chars: JSON.stringify(r).length };
    };
    const before = await size();
    // The store's own saves, one after another, as a long session makes them (ticket 0 leaves the
    // game's unsaved keys alone).
    await page.evaluate(async () => {
      for (let i = 0; i < 500; ++i) {
        Module.casefileStore.write(0, "CASE1_1 0 " + (1 + (i % 3)) + "\nsubLevel1 0 " + (2 + i) + "\n", "");
        if (i % 50 === 49) await Module.casefileStore.saved();
      }
      await Module.casefileStore.saved();
    });
    const after = await size();
    check("the store's size stays flat over 500 saves",
          after.records === before.records && Math.abs(after.chars - before.chars) < 16,
          `${before.records} records, ${before.chars} characters before; ${after.records}, ${after.chars} after`);
    await context.close();
  });

  // --- told once that the browser may clear progress ----------------------------------------
  await scenario("told once that the browser may clear progress", async () => {
    const context = await browser.createBrowserContext();
    let page = await openGame(context);
    const persisted = await page.evaluate(() => navigator.storage ? navigator.storage.persisted() : null);
    if (persisted === null) {
      skip("refused persistent storage is told once, beside the game",
           engine.name + " has no navigator.storage: the page cannot ask to keep its storage");
      await context.close();
      return;
    }
    // Asked after the player's first tap (in the band beside the picture).
    await engine.tap(page, 5, 5);
    const first = await waitForLine(page, /may clear/, 2);
    await page.close();
    page = await openGame(context);
    await engine.tap(page, 5, 5);
    await sleep(1000);
    const second = await statusLine(page);
    check("refused persistent storage is told once, beside the game",
          persisted || (/may clear/.test(first) && second === ""),
          persisted ? "this browser keeps the storage" : `first visit "${first}", next "${second}"`);
    await context.close();
  });

  // --- a browser killed right after a completion ----------------------------------------------
  await scenario("the earlier page's store carried over", async () => {
    // The earlier page kept the desktop's SQLite file in IndexedDB "/data" (emscripten's IDBFS).
    const dataDir = path.join(work, "earlier");
    execFileSync(nativeBin, ["--headless", "--data-dir", dataDir, "--script", "-"],
                 { input: toLevelWon + "\nquit\n", stdio: ["pipe", "ignore", "ignore"] });
    const file = [...fs.readFileSync(path.join(dataDir, "casefile.sqlite"))];
    const context = await browser.createBrowserContext();
    const before = await context.newPage();
    await before.goto(site.url + "pack/index.json");
    await before.evaluate((bytes) => new Promise((resolve) => {
      const open = indexedDB.open("/data", 21);
      open.onupgradeneeded = () => open.result.createObjectStore("FILE_DATA");
      open.onsuccess = () => {
        const tx = open.result.transaction("FILE_DATA", "readwrite");
        tx.objectStore("FILE_DATA").put({ timestamp: new Date(), mode: 33206, contents: new Uint8Array(bytes) },
                                        "/data/casefile.sqlite");
        tx.oncomplete = () => { open.result.close(); resolve(); };
      };
    }), file);
    await before.close();
    const page = await openGame(context);
    const s = await stored(page);
    check("the earlier page's store is carried over on the first visit",
          s.subLevel1 === 2 && s.CURRENT_LEVEL1 === 2 && s.CASE1_1 >= 1, `subLevel1 ${s.subLevel1}, CURRENT_LEVEL1 ${s.CURRENT_LEVEL1}, CASE1_1 ${s.CASE1_1}`);
    await context.close();
  });

  await scenario("a browser killed right after a completion", async () => {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "casefile-killed-"));
    let run = await launch(profile);
    let page = await openGame(run.browser.defaultBrowserContext());
    const won = await play(page, toLevelWon);
    await saved(page);
    run.browser.process().kill("SIGKILL");
    await sleep(500);
    run = await launch(profile);
    page = await openGame(run.browser.defaultBrowserContext());
    const after = await stored(page);
    check("a browser killed right after a level won keeps the level", keeps(won, after), lost(won, after));
    await run.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }, { launches: true });
} catch (e) {
  check("the store's road runs to its end", false, e.stack || String(e));
  status = 1;
} finally {
  await site.close();
  if (!shotsArg) fs.rmSync(work, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed, ${skipped} skipped`);
process.exit(failed || status ? 1 : 0);
