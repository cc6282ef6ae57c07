// Progress kept where a kill does not take it, and brought back from wherever it still is: a
// browser killed right after saved() where localStorage is the only storage, the earlier page's
// store read at every start however slowly the new one answers, a store made by a newer version,
// a refused quota said beside the game, records dropped and rebuilt from the others; a copy of
// the progress kept and brought back from the band beside the game and from the game's own page
// (never lowering anything, a damaged copy refused), and on an iPhone the suggestion to add the
// game to the home screen. Keeps shots of "Keep a copy" and of that suggestion.
//
// usage: node keep_test.mjs SITE_DIR NATIVE_CASEFILE [SHOTS_DIR]
import { execFileSync, execSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { serve, launch } from "./browser.mjs";
import { stored, play, saved, statusLine, waitForLine, keeps, lost, toLevelWon, toCaseClosed } from "./store_helpers.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const [siteDir, nativeBin, shotsArg] = process.argv.slice(2);
if (!siteDir || !nativeBin) {
  console.error("usage: node keep_test.mjs SITE_DIR NATIVE_CASEFILE [SHOTS_DIR]");
  process.exit(2);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), "casefile-keep-test-"));
const shotsDir = shotsArg || work;
fs.mkdirSync(shotsDir, { recursive: true });
const PHONE = { width: 844, height: 390, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
                isLandscape: true };

let passed = 0, failed = 0;
function check(name, ok, detail) {
  if (ok) { passed++; console.log("ok - " + name + (detail ? " (" + detail + ")" : "")); }
  else { failed++; console.log("not ok - " + name + (detail ? ": " + detail : "")); }
}
const log = (line) => console.log("keep: " + line);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));


// --- the store's records, as the page writes them ----------------------------------------------
function sum(key, kind, value) {
  const text = key + "|" + kind + "|" + value;
  let h = 0x811c9dc5;
  for (let i = 0; i < text.length; ++i) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 0x01000193) >>> 0;
  }
  return ("0000000" + h.toString(16)).slice(-8);
}
const record = (key, value, kind = 0) => ({ key, kind, value, sum: sum(key, kind, value) });
// Every key a first launch seeds, then `progress` over it.
function storeOf(progress) {
  const keys = { isRunMoreThanOnce: 1, actionNo: 1 };
  for (let n = 1; n <= 10; ++n) {
    keys["CURRENT_LEVEL" + n] = 1; keys["DEFAULT_LEVEL" + n] = 1;
    keys["Level" + n] = n === 1 ? 1 : 0; keys["subLevel" + n] = n === 1 ? 1 : 0;
  }
  Object.assign(keys, progress);
  return Object.entries(keys).map(([k, v]) => record(k, v, k === "isRunMoreThanOnce" ? 1 : 0));
}
// Levels 1 and 2 of case 1 won.
const twoLevelsWon = { subLevel1: 3, CURRENT_LEVEL1: 3, DEFAULT_LEVEL1: 3, CASE1_1: 3, CASE1_2: 3 };
// Case 1 closed, case 2 opened.
const caseClosed = { subLevel1: 4, CURRENT_LEVEL1: 4, DEFAULT_LEVEL1: 4, CASE1_1: 3, CASE1_2: 2,
                     CASE1_3: 1, Level2: 1, subLevel2: 1, actionNo: 2 };

// Writes records into the main store (creating it at `version`) before the page opens.
const putMain = (page, records, version = 1) => page.evaluate((records, version) => new Promise((resolve, reject) => {
  const open = indexedDB.open("casefile-store", version);
  open.onupgradeneeded = () => {
    if (!open.result.objectStoreNames.contains("keys")) open.result.createObjectStore("keys", { keyPath: "key" });
  };
  open.onsuccess = () => {
    const tx = open.result.transaction("keys", "readwrite");
    for (const r of records) tx.objectStore("keys").put(r);
    tx.oncomplete = () => { open.result.close(); resolve(); };
    tx.onerror = () => reject(tx.error);
  };
  open.onerror = () => reject(open.error);
}), records, version);

// The earlier page's store: the desktop's SQLite file in IndexedDB "/data" (emscripten's IDBFS),
// written as an old build's tab writes it.
function earlierFile(script, name) {
  const dataDir = path.join(work, name);
  execFileSync(nativeBin, ["--headless", "--data-dir", dataDir, "--script", "-"],
               { input: script + "\nquit\n", stdio: ["pipe", "ignore", "ignore"] });
  return [...fs.readFileSync(path.join(dataDir, "casefile.sqlite"))];
}
const putEarlier = (page, bytes) => page.evaluate((bytes) => new Promise((resolve) => {
  const open = indexedDB.open("/data", 21);
  open.onupgradeneeded = () => open.result.createObjectStore("FILE_DATA");
  open.onsuccess = () => {
    const tx = open.result.transaction("FILE_DATA", "readwrite");
    tx.objectStore("FILE_DATA").put({ timestamp: new Date(), mode: 33206, contents: new Uint8Array(bytes) },
                                    "/data/casefile.sqlite");
    tx.oncomplete = () => { open.result.close(); resolve(); };
  };
}), bytes);

// --- the page ------------------------------------------------------------------------------
// What a test asks of the browser before the page starts: window.__keep = {noIndexedDB,
// slowOpenMs (the main store's first open answers that late), fullIndexedDB}.
function browserAs(initial) {
  window.__keep = initial;
  const idb = window.indexedDB;
  Object.defineProperty(window, "indexedDB", {
    configurable: true,
    get() { return window.__keep.noIndexedDB ? undefined : idb; },
  });
  const open = IDBFactory.prototype.open;
  IDBFactory.prototype.open = function (name, ...rest) {
    const real = open.call(this, name, ...rest);
    const late = window.__keep.slowOpenMs;
    if (name !== "casefile-store" || !late) return real;
    window.__keep.slowOpenMs = 0;
    const request = { result: undefined, error: null };
    real.onupgradeneeded = (e) => { request.result = real.result; if (request.onupgradeneeded) request.onupgradeneeded(e); };
    real.onsuccess = () => setTimeout(() => {
      request.result = real.result;
      if (request.onsuccess) request.onsuccess();
    }, late);
    real.onerror = (e) => { request.error = real.error; if (request.onerror) request.onerror(e); };
    return request;
  };
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (...args) {
    if (window.__keep.fullIndexedDB) throw new DOMException("the quota is used up", "QuotaExceededError");
    return put.apply(this, args);
  };
}

async function openGame(context, options = {}) {
  const page = await context.newPage();
  const said = [];
  page.on("console", (m) => said.push(m.text()));
  page.on("pageerror", (e) => { said.push("page error: " + e.message); console.log("page error: " + e.message); });
  if (options.as) await page.evaluateOnNewDocument(browserAs, options.as);
  if (options.userAgent) await page.setUserAgent(options.userAgent);
  await page.setViewport(PHONE);
  await page.goto(site.url + "?no-offline" + (options.script === false ? "" : "&script"));
  try {
    await page.waitForFunction("window.casefile && window.casefile.startMs", { timeout: 30000 });
  } catch (e) {
    throw new Error("the game did not start; the page said: " + said.slice(-8).join(" | "));
  }
  let timer = 0;
  const late = new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(
    "no first frame within 30 s; the page said: " + said.slice(-8).join(" | "))), 30000); });
  try {
    await Promise.race([page.evaluate("window.casefile.ready"), late]);
  } finally {
    clearTimeout(timer);
  }
  page.said = said;
  return page;
}
// A page of the site that is not the game, to set up its storage.
async function blankPage(context) {
  const page = await context.newPage();
  await page.goto(site.url + "pack/index.json");
  return page;
}
// The browser and every process it started, killed outright as the system kills them.
function killBrowser(browser) {
  const tree = (pid) => {
    let kids = [];
    try { kids = execSync(`ps -o pid= --ppid ${pid}`).toString().trim().split(/\s+/).filter(Boolean).map(Number); }
    catch (e) {}
    return [pid, ...kids.flatMap(tree)];
  };
  for (const pid of tree(browser.process().pid)) try { process.kill(pid, "SIGKILL"); } catch (e) {}
}

const site = await serve(path.resolve(siteDir));
const { browser, close } = await launch();
// One scenario; a failure in it is told and the others still run.
async function scenario(name, body) {
  // KEEP_ONLY=<a pattern> runs only the scenarios whose names match it.
  if (process.env.KEEP_ONLY && !new RegExp(process.env.KEEP_ONLY).test(name)) return;
  const started = Date.now();
  try {
    await body();
  } catch (e) {
    check(name + " runs to its end", false, e.stack || String(e));
  }
  log(`${name}: ${((Date.now() - started) / 1000).toFixed(1)} s`);
}
try {
  // --- a kill right after saved(), where localStorage is the only storage -------------------
  // Chromium writes localStorage to the disk seconds after the write: saved() must not answer
  // true before then.
  const killCases = [
    { name: "no IndexedDB", as: { noIndexedDB: true }, line: /simpler storage/ },
    { name: "a store of a newer version", newer: true, line: /newer version/ },
  ];
  for (const c of killCases) {
    await scenario("a kill right after saved(), " + c.name, async () => {
      const profile = fs.mkdtempSync(path.join(os.tmpdir(), "casefile-keep-kill-"));
      let run = await launch(profile);
      if (c.newer) {
        const setUp = await blankPage(run.browser.defaultBrowserContext());
        await putMain(setUp, storeOf({}), 2);
        await setUp.close();
      }
      let page = await openGame(run.browser.defaultBrowserContext(), { as: c.as });
      const line = await waitForLine(page, c.line, 3);
      const won = await play(page, toLevelWon);
      const started = Date.now();
      const answer = await saved(page);
      const waited = (Date.now() - started) / 1000;
      killBrowser(run.browser);
      await sleep(500);
      run = await launch(profile);
      page = await openGame(run.browser.defaultBrowserContext(), { as: c.as });
      const after = await stored(page);
      check(`${c.name}: a browser killed right after saved() keeps the level won`,
            answer === true && won.subLevel1 === 2 && keeps(won, after),
            `saved() ${answer} after ${waited.toFixed(1)} s; ${lost(won, after)}`);
      check(`${c.name}: the band says where progress is kept`, c.line.test(line), `line "${line}"`);
      await run.close();
      fs.rmSync(profile, { recursive: true, force: true });
    });
  }

  // --- a store of a newer version: read, never hidden behind a fresh game -----------------------
  await scenario("a store of a newer version", async () => {
    const context = await browser.createBrowserContext();
    const setUp = await blankPage(context);
    await putMain(setUp, [...storeOf(caseClosed), { key: "aNewerKey", kind: 7, value: "?" }], 3);
    await setUp.close();
    const page = await openGame(context);
    const s = await stored(page);
    check("a newer version's store: the game starts with the progress it can read",
          keeps(caseClosed, s), lost(caseClosed, s));
    await play(page, toLevelWon);
    const versions = await page.evaluate(() => indexedDB.databases());
    const v = (versions.find((d) => d.name === "casefile-store") || {}).version;
    check("a newer version's store is left as that version", v === 3, `version ${v}`);
    await context.close();
  });

  // --- a refused quota is said --------------------------------------------------------------------
  await scenario("a refused quota", async () => {
    const context = await browser.createBrowserContext();
    const page = await openGame(context, { as: { fullIndexedDB: true } });
    await play(page, toLevelWon);
    const answer = await saved(page);
    const line = await waitForLine(page, /full/, 6);
    check("IndexedDB out of space, localStorage keeping it: saved() says no and the band says so",
          answer === false && /full/.test(line), `saved() ${answer}; line "${line}"`);
    await page.evaluate(() => { window.__keep.fullIndexedDB = false; window.casefile.release(); });
    const again = await waitForLine(page, /saved again/, 6);
    check("the quota: space again, and the band says progress is saved again", /saved again/.test(again),
          `line "${again}"`);
    await context.close();
  });

  // --- the earlier store, at any speed and at every start ---------------------------------------
  const levelFile = earlierFile(toLevelWon, "earlier-level");
  const closedFile = earlierFile(toLevelWon + "\n" + toCaseClosed, "earlier-closed");
  const levelKeys = { subLevel1: 2, CURRENT_LEVEL1: 2, CASE1_1: 1 };
  const closedKeys = { Level2: 1, actionNo: 2, CURRENT_LEVEL1: 4 };
  const earlierCases = [
    { name: "the new store answers its first open after 3.7 s", slowOpenMs: 3700,
      first: levelFile, expect: levelKeys },
    { name: "the new store answers its first open after 1 s", slowOpenMs: 1000,
      first: levelFile, expect: levelKeys },
    { name: "an old tab saves after the first new visit", first: levelFile, later: closedFile,
      expect: closedKeys },
    { name: "the new store already holds progress", main: storeOf({ CASE3_1: 0 }), first: levelFile,
      expect: levelKeys },
  ];
  for (const c of earlierCases) {
    await scenario("the earlier store: " + c.name, async () => {
      const context = await browser.createBrowserContext();
      const setUp = await blankPage(context);
      await putEarlier(setUp, c.first);
      if (c.main) await putMain(setUp, c.main);
      await setUp.close();
      let page = await openGame(context, { as: { slowOpenMs: c.slowOpenMs || 0 } });
      if (c.later) {
        await saved(page);
        await page.close();
        const old = await blankPage(context);
        await putEarlier(old, c.later);
        await old.close();
        page = await openGame(context);
      }
      // What arrives late is taken in by the rules while the game runs.
      const end = Date.now() + 8000;
      let s = await stored(page);
      while (!keeps(c.expect, s) && Date.now() < end) { await sleep(250); s = await stored(page); }
      check("the earlier store is carried over when " + c.name, keeps(c.expect, s), lost(c.expect, s));
      await saved(page);
      await page.close();
      page = await openGame(context);
      const next = await stored(page);
      check("… and the next visit has it too", keeps(c.expect, next), lost(c.expect, next));
      const left = await page.evaluate(() => indexedDB.databases());
      check("… and the earlier store is left in place", left.some((d) => d.name === "/data"));
      await context.close();
    });
  }

  // --- records dropped and rebuilt from the others -------------------------------------------------
  const damaged = (key) => ({ key, kind: 0, value: 2, sum: "0badc0de" });
  const droppedCases = [
    { name: "the level counter of a case with two levels won", progress: twoLevelsWon,
      drop: ["subLevel1"], expect: { subLevel1: 3, CURRENT_LEVEL1: 3 } },
    { name: "both progress values of a case with two levels won", progress: twoLevelsWon,
      drop: ["CURRENT_LEVEL1", "DEFAULT_LEVEL1"], expect: { subLevel1: 3, CURRENT_LEVEL1: 3, DEFAULT_LEVEL1: 3 } },
    { name: "the open flag of the next case", progress: caseClosed,
      drop: ["Level2", "actionNo"], expect: { Level2: 1, actionNo: 2, subLevel2: 1 } },
  ];
  for (const c of droppedCases) {
    await scenario("a dropped record: " + c.name, async () => {
      const context = await browser.createBrowserContext();
      const setUp = await blankPage(context);
      await putMain(setUp, storeOf(c.progress).map((r) => c.drop.includes(r.key) ? damaged(r.key) : r));
      await setUp.close();
      let page = await openGame(context);
      const s = await stored(page);
      check("a dropped record is rebuilt from the others: " + c.name, keeps(c.expect, s) && keeps(c.progress, s),
            lost({ ...c.progress, ...c.expect }, s));
      await saved(page);
      await page.close();
      page = await openGame(context);
      const next = await stored(page);
      const dropped = page.said.filter((l) => /dropped a damaged entry/.test(l));
      check("… and stored sound for the next visit", keeps(c.expect, next) && dropped.length === 0,
            lost(c.expect, next) + "; " + (dropped[0] || "no record dropped"));
      await context.close();
    });
  }

  // --- a copy the player can hold -----------------------------------------------------------------
  const bringBack = (page, text) => page.evaluate((t) => window.casefile.bringBack(t), text);
  // A page that brings back progress starts the game again to show it.
  async function afterRestart(page) {
    await page.waitForNavigation({ timeout: 20000 });
    await page.bringToFront();  // a tab in the background draws no frames
    await page.waitForFunction("window.casefile && window.casefile.startMs", { timeout: 30000 });
    await page.evaluate("window.casefile.ready");
  }
  await scenario("a copy kept from the band and brought back", async () => {
    const context = await browser.createBrowserContext();
    const downloads = fs.mkdtempSync(path.join(work, "downloads-"));
    let page = await openGame(context);
    const won = await play(page, toLevelWon);
    const cdp = await page.createCDPSession();
    await cdp.send("Page.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
    await page.click("#progress-copy button:first-child");
    await page.waitForSelector("#keep-copy", { visible: true });
    await sleep(500);
    await page.screenshot({ path: path.join(shotsDir, "web-keep-a-copy.png") });
    const code = await page.$eval("#keep-copy textarea", (t) => t.value);
    let file = "";
    for (let i = 0; i < 40 && !file; ++i) {
      await sleep(250);
      file = fs.readdirSync(downloads).find((f) => /^casefile-progress-.*\.txt$/.test(f)) || "";
    }
    const text = file ? fs.readFileSync(path.join(downloads, file), "utf8") : "";
    check("Keep a copy downloads a small file and shows the same text as a code",
          /^casefile-progress-1\./.test(code) && text.trim() === code && text.length < 2000,
          `${file || "no file"}, ${text.length} bytes`);
    await context.close();

    // Onto a fresh store, through the file picker of "Bring back my progress".
    const other = await browser.createBrowserContext();
    page = await openGame(other);
    await page.click("#progress-copy button:nth-child(2)");
    await page.waitForSelector("#bring-back", { visible: true });
    const picker = await page.$("#bring-back input[type=file]");
    const restarted = afterRestart(page);
    await picker.uploadFile(path.join(downloads, file));
    const said = await page.waitForFunction(() => {
      const t = document.querySelector("#bring-back .said").textContent;
      return t && t;
    }, { timeout: 10000 }).then((h) => h.jsonValue());
    await restarted;
    const after = await stored(page);
    check("Bring back my progress, onto a fresh game: the copy's progress is there after the restart",
          keeps(won, after) && /brought back/i.test(said), `"${said}"; ${lost(won, after)}`);
    await other.close();
  });

  await scenario("a copy brought back onto a fresher store", async () => {
    const context = await browser.createBrowserContext();
    let page = await openGame(context);
    await play(page, toLevelWon);
    const older = await page.evaluate(() => window.casefile.progressCopy());
    await context.close();
    const fresher = await browser.createBrowserContext();
    const setUp = await blankPage(fresher);
    await putMain(setUp, storeOf(caseClosed));
    await setUp.close();
    page = await openGame(fresher);
    const before = await stored(page);
    const r = await bringBack(page, older);
    await sleep(2500);  // no restart: nothing was raised
    const after = await stored(page);
    check("an older copy brought back onto a fresher store lowers nothing and raises nothing",
          r.read && r.raised === 0 && keeps(before, after) && keeps(caseClosed, after),
          `"${r.message}"; ${lost(before, after)}`);
    await fresher.close();
  });

  await scenario("a damaged or foreign copy is refused", async () => {
    const context = await browser.createBrowserContext();
    const page = await openGame(context);
    const won = await play(page, toLevelWon);
    const good = await page.evaluate(() => window.casefile.progressCopy());
    const dot = good.lastIndexOf(".");
    const flip = (t, at) => t.slice(0, at) + (t[at] === "A" ? "B" : "A") + t.slice(at + 1);
    const cases = [
      { name: "cut short", text: good.slice(0, good.length - 6) },
      { name: "one character changed in its keys", text: flip(good, dot - 3) },
      { name: "its check changed", text: flip(good, good.length - 2) },
      { name: "a text that is no copy", text: "Dear diary, today I closed case 3." },
      { name: "a copy of a newer format", text: "casefile-progress-7." + good.slice(good.indexOf(".") + 1) },
      { name: "empty", text: "" },
    ];
    for (const c of cases) {
      const r = await bringBack(page, c.text);
      const after = await stored(page);
      check("a copy " + c.name + " is refused in one line and changes nothing",
            !r.read && r.raised === 0 && /\S/.test(r.message) && !r.message.includes("\n") &&
            JSON.stringify(after) === JSON.stringify(won),
            `"${r.message}"`);
    }
    await context.close();
  });

  await scenario("a copy through the game's own page", async () => {
    const context = await browser.createBrowserContext();
    const donor = await browser.createBrowserContext();
    const d = await openGame(donor);
    const won = await play(d, toLevelWon);
    const code = await d.evaluate(() => window.casefile.progressCopy());
    await donor.close();
    const game = await openGame(context);
    const about = await context.newPage();
    await about.goto(site.url + "about.html");
    await about.type("#code", code);
    const restarted = afterRestart(game);
    await about.click("#paste");
    const said = await about.waitForFunction(() => document.getElementById("said").textContent, { timeout: 10000 })
      .then((h) => h.jsonValue());
    await restarted;
    const after = await stored(game);
    check("the game's own page brings back a code through the game's tab", keeps(won, after) && /brought back/i.test(said),
          `"${said}"; ${lost(won, after)}`);
    await context.close();
  });

  // --- Safari on an iPhone: add the game to the home screen ----------------------------------------
  const IPHONE = "Mozilla/5.0 (iPhone; CPU iPhone OS 17_5 like Mac OS X) AppleWebKit/605.1.15 " +
                 "(KHTML, like Gecko) Version/17.5 Mobile/15E148 Safari/604.1";
  await scenario("the home-screen suggestion on an iPhone", async () => {
    const context = await browser.createBrowserContext();
    let page = await openGame(context, { userAgent: IPHONE });
    const note = () => page.evaluate(() => {
      const n = document.getElementById("home-screen");
      return n && n.style.display !== "none" ? n.textContent : "";
    });
    const fresh = await note();
    await play(page, toLevelWon);
    await saved(page);
    const after = await note();
    await page.screenshot({ path: path.join(shotsDir, "web-home-screen.png") });
    check("an iPhone's fresh start offers to bring back a copy, and the first level won suggests the home screen",
          /bring it back/.test(fresh) && /Home Screen/.test(after) && /keeps your progress/.test(after),
          `fresh "${fresh.slice(0, 60)}…", after the level "${after.slice(0, 60)}…"`);
    await page.close();
    page = await openGame(context, { userAgent: IPHONE });
    await play(page, toLevelWon);
    await saved(page);
    const again = await note();
    const desktop = await openGame(await browser.createBrowserContext());
    await play(desktop, toLevelWon);
    await saved(desktop);
    const elsewhere = await desktop.evaluate(() => !!document.getElementById("home-screen"));
    check("the suggestion is made once, and only on an iPhone or iPad", again === "" && !elsewhere,
          `next visit "${again}", another browser ${elsewhere ? "shows it" : "does not"}`);
    await context.close();
  });
} catch (e) {
  check("the keeping road runs to its end", false, e.stack || String(e));
} finally {
  await close();
  await site.close();
  if (!shotsArg) fs.rmSync(work, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
