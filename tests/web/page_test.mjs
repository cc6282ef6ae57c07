// The page around the game, on a phone held sideways (844 x 390, scale 3, touch) and upright:
// "Tap to play" (the tap starts the sound, asks for full screen and the landscape lock, and never
// reaches the game), a refused full screen changing nothing, the full-screen control in a side
// band, the prompt to turn a phone held upright over the waiting game (a tablet held upright
// plays without it), the backdrop in the bands, a script run on a live page handing the game
// back, and More opening the game's own page. In an engine with no touch screen the taps are
// clicks, and the page offers "Click to play".
//
// usage: [CASEFILE_BROWSER=chromium|firefox|webkit] node page_test.mjs SITE_DIR NATIVE_CASEFILE [SHOTS_DIR]
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { serve, launch, engine, engineName, cannot } from "./browser.mjs";
import { until, untilGame, gameTime, clockRuns } from "./game_waits.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));

const [siteDir, , shotsArg] = process.argv.slice(2);
if (!siteDir) {
  console.error("usage: node page_test.mjs SITE_DIR NATIVE_CASEFILE [SHOTS_DIR]");
  process.exit(2);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), "casefile-page-test-"));
const shotsDir = shotsArg || work;
fs.mkdirSync(shotsDir, { recursive: true });
const PHONE = { width: 844, height: 390, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
                isLandscape: true };
const UPRIGHT = { ...PHONE, width: 390, height: 844, isLandscape: false };
// A tablet held upright: the 4:3 picture fills 56 % of it, enough to play.
const TABLET_UPRIGHT = { width: 768, height: 1024, deviceScaleFactor: 2, hasTouch: true, isMobile: true,
                         isLandscape: false };

let passed = 0, failed = 0, skipped = 0;
function check(name, ok, detail) {
  if (ok) { passed++; console.log("ok - " + name + (detail ? " (" + detail + ")" : "")); }
  else { failed++; console.log("not ok - " + name + (detail ? ": " + detail : "")); }
}
function skip(name, why) { skipped++; console.log(`skip - ${name}: ${why}`); }
const log = (line) => console.log("page: " + line);
// Chromium's shots keep their names; another engine's carry its name.
const shot = (name) => path.join(shotsDir, engineName === "chromium" ? name + ".png" : `${name}-${engineName}.png`);
log("in " + engine.name);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Records every full-screen request and orientation lock (and whether the page had the player's
// gesture at that moment); `refuse` makes the browser say no to both.
const spy = (refuse) => `{
  window.screenAsks = [];
  const record = (what, extra) => window.screenAsks.push(Object.assign(
    { what, active: navigator.userActivation ? navigator.userActivation.isActive : null }, extra));
  const ownFull = Element.prototype.requestFullscreen;
  Element.prototype.requestFullscreen = function (options) {
    record("full screen", { of: this.nodeName });
    return ${refuse} ? Promise.reject(new TypeError("refused by the test"))
                     : ownFull.call(this, options);
  };
  const ownExit = Document.prototype.exitFullscreen;
  Document.prototype.exitFullscreen = function () {
    record("leave full screen");
    return ownExit.call(this);
  };
  if (window.ScreenOrientation) {
    const ownLock = ScreenOrientation.prototype.lock;
    ScreenOrientation.prototype.lock = function (o) {
      record("lock", { orientation: o });
      return ${refuse} ? Promise.reject(new DOMException("refused by the test", "NotSupportedError"))
                       : ownLock.call(this, o);
    };
  }
}`;

const site = await serve(path.resolve(siteDir));
const { browser, close } = await launch();
const consoleLines = [];
async function openGame(context, viewport, refuse, query) {
  const page = await context.newPage();
  await page.evaluateOnNewDocument(spy(refuse));
  page.on("pageerror", (e) => { consoleLines.push("page error: " + e.message); console.log("page error: " + e.message); });
  page.on("console", (m) => consoleLines.push(m.text()));
  await page.setViewport(viewport);
  await page.goto(site.url + (query || "?no-offline"));
  await page.waitForFunction("window.casefile && window.casefile.startMs", { timeout: 120000 });
  await page.evaluate("window.casefile.ready");
  return page;
}
const state = (page) => page.evaluate(() => window.casefile.state());
const screenStatus = (page) => page.evaluate(() => window.casefileScreen.status);
const asks = (page) => page.evaluate(() => window.screenAsks);
const shown = (page, id) => page.evaluate((id) => {
  const e = document.getElementById(id);
  return !!e && getComputedStyle(e).display !== "none";
}, id);
async function pagePoint(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById("canvas").getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  return { x: r.left + x / 1024 * r.width, y: r.top + (768 - y) / 768 * r.height };
}
const tapAt = async (page, x, y) => { const p = await pagePoint(page, x, y); await engine.tap(page, p.x, p.y); };
// On the main menu, once its buttons have slid in.
async function atMenu(page) {
  await untilGame(page, "the main menu", (s) => s.scene === "HelloWorld" && !s.transition, 30);
  await gameTime(page, 1.5);
}
const toMap = (page) => untilGame(page, "the case map", (s) => s.scene === "MapView" && !s.transition)
  .catch((e) => ({ scene: e.message }));
// How far the game's clock moves in `ms` of the page's time (for a clock that must stand still).
async function clockMoves(page, ms) {
  const t0 = (await state(page)).time;
  await sleep(ms);
  return (await state(page)).time - t0;
}
// The mean brightness (0..255) of a band of a page shot and of the picture beside it, and how
// much the band varies: the bands are neither black nor louder than the picture.
async function bandsOf(page, file) {
  const data = fs.readFileSync(file).toString("base64");
  return page.evaluate(async (data) => {
    const img = await createImageBitmap(await (await fetch("data:image/png;base64," + data)).blob());
    const c = new OffscreenCanvas(img.width, img.height), g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const b = document.getElementById("canvas").getBoundingClientRect(), r = img.width / innerWidth;
    const mean = (x, w) => {
      const px = g.getImageData(Math.round(x * r), 0, Math.max(1, Math.round(w * r)), img.height).data;
      let sum = 0, sq = 0, n = px.length / 4;
      for (let i = 0; i < px.length; i += 4) {
        const l = (px[i] + px[i + 1] + px[i + 2]) / 3;
        sum += l; sq += l * l;
      }
      return { mean: sum / n, spread: Math.sqrt(Math.max(0, sq / n - (sum / n) ** 2)) };
    };
    return { left: mean(0, b.left), right: mean(b.right, innerWidth - b.right),
             picture: mean(b.left, b.width) };
  }, data);
}

let status = 0;
try {
  // --- the first tap: "Tap to play", sound, full screen; the game does not take it -------------
  {
    const context = await browser.createBrowserContext();
    const page = await openGame(context, PHONE, false);
    // Behind the cover the game runs on (its loading screen moves all the time) and draws nothing.
    await page.evaluate(() => window.casefile.frameReset());
    const behind = await clockMoves(page, 1000);
    const drawnBehind = await page.evaluate(() => window.casefile.framesDrawn());
    check("behind \"Tap to play\" the game runs on and draws nothing", behind > 0.5 && drawnBehind === 0,
          `the clock moved ${behind.toFixed(2)} s in 1 s, ${(drawnBehind * 100).toFixed(0)} % of frames drawn`);
    await atMenu(page);
    const words = await page.evaluate(() => document.getElementById("tap-to-play").innerText.trim());
    const audio = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext ?
                                            Module.SDL2.audioContext.state : "none");
    const before = { overlay: await shown(page, "tap-to-play"), audio: await audio(),
                     asks: (await asks(page)).length, control: await shown(page, "full-screen") };
    const invite = engine.touch ? "Tap to play" : "Click to play";
    check(`once the game is ready the page says "${invite}", over a silent game`,
          before.overlay && words === invite && before.audio !== "running" &&
          before.asks === 0 && !before.control, `"${words}", sound ${before.audio}`);
    await page.screenshot({ path: shot("web-tap-to-play") });

    // Right where the menu's Play button lies under the cover.
    await page.evaluate(() => window.casefile.frameReset());
    await tapAt(page, 201, 360);
    await until("the sound to start", async () => (await audio()) === "running", 20).catch(() => {});
    await gameTime(page, 1);  // time enough to leave the menu, had the game taken the tap
    const s = await state(page);
    const drawnAfter = await page.evaluate(() => window.casefile.framesDrawn());
    check("once the cover goes the game is drawn as it is by then", drawnAfter > 0 &&
          (await screenStatus(page)).backdrop.endsWith("Main_BG.jpg"),
          `${(drawnAfter * 100).toFixed(0)} % of frames drawn, the bands of ${(await screenStatus(page)).backdrop}`);
    const after = await asks(page);
    const full = after.find((a) => a.what === "full screen");
    check(`the tap on "${invite}" starts the sound and is not taken for a tap on Play`,
          !(await shown(page, "tap-to-play")) && (await audio()) === "running" &&
          s.scene === "HelloWorld" && !s.transition, `scene ${s.scene}, sound ${await audio()}`);
    if (engine.touch) {
      check("that tap asks for full screen, with the player's gesture, and for landscape",
            full && full.active === true && full.of === "HTML" &&
            (!(await screenStatus(page)).fullScreen || after.some((a) => a.what === "lock")),
            JSON.stringify(after));
    } else {
      check("a click asks for neither full screen nor landscape", after.length === 0, JSON.stringify(after));
      skip("that tap asks for full screen, with the player's gesture, and for landscape", cannot("touch"));
    }

    // The control in the band leaves full screen and enters it again.
    const control = await page.evaluate(() => {
      const c = document.getElementById("full-screen").getBoundingClientRect();
      const p = document.getElementById("canvas").getBoundingClientRect();
      return { x: c.left + c.width / 2, y: c.top + c.height / 2, outside: c.left >= p.right,
               label: document.getElementById("full-screen").getAttribute("aria-label") };
    });
    const wasFull = (await screenStatus(page)).fullScreen;
    const asked = (await asks(page)).length;
    await engine.tap(page, control.x, control.y);
    // The request is made at the tap; leaving full screen is done once the browser has left it
    // and the control says so.
    const labelNow = () => page.evaluate(() => document.getElementById("full-screen").getAttribute("aria-label"));
    await until("the control to switch", async () => (await asks(page)).length > asked &&
                (!wasFull || (!(await screenStatus(page)).fullScreen && (await labelNow()) === "Full screen")), 20)
      .catch(() => {});
    const flipped = (await screenStatus(page)).fullScreen;
    const label = await labelNow();
    const last = (await asks(page)).pop();
    check("the full-screen control stands in the side band, outside the picture, and switches",
          (await shown(page, "full-screen")) && control.outside &&
          (wasFull ? last.what === "leave full screen" && !flipped && label === "Full screen"
                   : last.what === "full screen"),
          `${wasFull ? "full screen" : "the browser's frame"} -> ${flipped ? "full screen" : "the browser's frame"}, ` +
          `labelled "${control.label}" then "${label}"`);
    const s2 = await state(page);
    check("a tap on the control never reaches the game", s2.scene === "HelloWorld" && !s2.transition);

    // The bands beside the picture show its colours, dark and calm.
    await page.screenshot({ path: shot("web-bands") });
    const bands = await bandsOf(page, shot("web-bands"));
    const fmt = (b) => `${b.mean.toFixed(0)} +- ${b.spread.toFixed(0)}`;
    check("the side bands show a dark, calm backdrop, not black",
          [bands.left, bands.right].every((b) => b.mean > 6 && b.mean < bands.picture.mean && b.spread < 40),
          `brightness left ${fmt(bands.left)}, right ${fmt(bands.right)}, the picture ${fmt(bands.picture)}`);

    // A script on a live page, then the player again: the next tap is the game's.
    const answer = await page.evaluate(() => window.casefile.run("state"));
    const runs = await clockRuns(page, 0.5);
    await tapAt(page, 201, 360);
    const map = await toMap(page);
    check("run on a live page answers and leaves the game running, and the next tap is the game's",
          answer.status === 0 && JSON.parse(answer.out).scene === "HelloWorld" && runs !== null &&
          map.scene === "MapView", `the clock ${runs !== null ? "runs" : "stands"} after it; ${map.scene}`);
    const bad = await page.evaluate(() => window.casefile.run("wait 0.5\nnot a command"));
    const runs2 = await clockRuns(page, 0.5);
    check("a run that stops at a bad line says so and still hands the game back",
          bad.status === 2 && /line \d+/.test(bad.error) && runs2 !== null,
          `${bad.error}; the clock ${runs2 !== null ? "runs" : "stands"}`);

    // More with no page configured opens the game's own page in a new tab.
    await gameTime(page, 1);
    const opened = browser.waitForTarget((t) => /\/about\.html$/.test(t.url()), { timeout: 60000 })
      .then((t) => t, () => null);
    await tapAt(page, 958, 60);
    const target = await opened;
    let about = "";
    if (target) {
      const tab = await target.page();
      await tab.waitForFunction("document.readyState === 'complete'");
      about = await tab.evaluate(() => document.body.innerText);
      await tab.setViewport(PHONE);
      await tab.screenshot({ path: shot("web-about") });
    }
    const html = fs.readFileSync(path.join(siteDir, "index.html"), "utf8");
    const index = JSON.parse(fs.readFileSync(path.join(siteDir, html.match(/data-index="([^"]+)"/)[1])));
    const kept = Object.keys(JSON.parse(fs.readFileSync(path.join(siteDir, "sw.js"), "utf8")
      .match(/const FILES = (\{[^}]*\})/)[1]));
    check("More with no page configured opens the game's own page in a new tab",
          target && target.url() === site.url + "about.html" && /how to play/i.test(about) &&
          /version \d+\.\d+\.\d+/i.test(about) && /credits/i.test(about),
          target ? target.url() : "no tab opened");
    check("the game's page travels beside the pack, not inside it",
          !Object.values(index.parts).some((p) => p.files.some((f) => /about\.html$/.test(f[0]))) &&
          kept.includes("about.html"), `the offline copy keeps ${kept.join(", ")}`);
    await context.close();
  }

  // --- a browser that refuses full screen and the lock: nothing else changes -----------------
  {
    const context = await browser.createBrowserContext();
    const page = await openGame(context, PHONE, true);
    await atMenu(page);
    await tapAt(page, 500, 200);
    await until("the game to start", async () => (await screenStatus(page)).started, 20).catch(() => {});
    if (!engine.touch) {
      // A click asks for no full screen: the control in the band does, and is refused.
      const c = await page.evaluate(() => {
        const r = document.getElementById("full-screen").getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      });
      await engine.tap(page, c.x, c.y);
      await until("the control to ask for full screen", async () =>
        (await asks(page)).some((a) => a.what === "full screen"), 20).catch(() => {});
    }
    const st = await screenStatus(page);
    await tapAt(page, 201, 360);
    const s = await toMap(page);
    const label = await page.evaluate(() => document.getElementById("full-screen").getAttribute("aria-label"));
    check("a refused full screen is harmless: the game starts and plays, the control offers it again",
          (await asks(page)).some((a) => a.what === "full screen") && st.started && !st.fullScreen &&
          s.scene === "MapView" && (await shown(page, "full-screen")) && label === "Full screen",
          `scene ${s.scene}`);
    await context.close();
  }

  // --- upright: the prompt to turn the phone, over the waiting game --------------------------
  if (!engine.touch) {
    for (const name of ["held upright, the page asks to turn the phone and the game waits behind the prompt",
                        "a tablet held upright plays upright: no prompt, \"Tap to play\" over the running game",
                        "turned sideways, the prompt goes and the game runs on, \"Tap to play\" waiting",
                        "turned upright during play the game waits, and goes on when turned back"])
      skip(name, cannot("touch") + "; the prompt is for phones");
  } else {
    const context = await browser.createBrowserContext();
    const page = await openGame(context, UPRIGHT, false);
    await until("the prompt to turn the phone", () => shown(page, "turn-phone"), 20).catch(() => {});
    const prompt = await page.evaluate(() => document.getElementById("turn-phone").innerText);
    const still = await clockMoves(page, 1500);
    await page.screenshot({ path: shot("web-portrait") });
    check("held upright, the page asks to turn the phone and the game waits behind the prompt",
          (await shown(page, "turn-phone")) && /^Turn the screen sideways to play/.test(prompt) &&
          still === 0,
          `"${prompt.replace(/\s+/g, " ")}", the clock moved ${still} s`);
    await page.setViewport(PHONE);
    const runs = await clockRuns(page, 0.5);
    check("turned sideways, the prompt goes and the game runs on, \"Tap to play\" waiting",
          !(await shown(page, "turn-phone")) && (await shown(page, "tap-to-play")) && runs !== null,
          `the clock ${runs !== null ? "runs" : "stands"}`);
    // Started, then turned upright mid-game: the prompt again, then back.
    await tapAt(page, 500, 200);
    if (cannot("resizeInFullScreen")) {
      log("leaving full screen before turning: " + cannot("resizeInFullScreen"));
      await sleep(500);
      await page.evaluate(() => document.fullscreenElement && document.exitFullscreen());
    }
    await page.setViewport(UPRIGHT);
    const away = await until("the page to see the phone upright", async () => (await screenStatus(page)).away, 20)
      .catch(() => false) && (await clockMoves(page, 800)) === 0;
    await page.setViewport(PHONE);
    check("turned upright during play the game waits, and goes on when turned back",
          away && (await clockRuns(page, 0.4)) !== null && !(await shown(page, "turn-phone")));
    await context.close();
  }
  if (engine.touch) {
    const context = await browser.createBrowserContext();
    const page = await openGame(context, TABLET_UPRIGHT, false);
    const runs = await clockRuns(page, 0.5);
    await page.screenshot({ path: shot("tablet-upright") });
    check("a tablet held upright plays upright: no prompt, \"Tap to play\" over the running game",
          !(await shown(page, "turn-phone")) && (await shown(page, "tap-to-play")) &&
          !(await screenStatus(page)).away && runs !== null,
          `the clock ${runs !== null ? "runs" : "stands"}`);
    await context.close();
  }

  // --- the bands follow the screen's picture, at next to no cost to the page ------------------
  {
    const context = await browser.createBrowserContext();
    const page = await openGame(context, PHONE, false, "?script&no-offline");
    await page.evaluate("window.casefile.allParts");
    const seen = [];
    const look = async (lines) => {
      const answer = await page.evaluate((l) => window.casefile.run(l), lines);
      if (answer.status !== 0) throw new Error("script stopped: " + answer.error);
      await page.evaluate(() => window.casefile.release());
      await sleep(800);
      const st = await screenStatus(page);
      seen.push({ scene: (await state(page)).scene, picture: st.backdrop.replace(/.*\//, ""), cost: st.backdrops });
    };
    await look("wait 11");                 // the launch's loading screen, then the main menu
    await look("tap 201 360\nwait 2");      // Play: the case map
    const costs = seen.map((v) => v.cost).at(-1);
    log("the bands' pictures: " + seen.map((v) => `${v.scene} ${v.picture}`).join(", ") +
        `; ${costs.count} made, ${costs.meanMs.toFixed(2)} ms of the page's thread each, at most ${costs.mostMs.toFixed(2)} ms`);
    await page.screenshot({ path: shot("web-bands-map") });
    const bands = await bandsOf(page, shot("web-bands-map"));
    check("the bands take the colours of each screen's own picture, made away from the frames",
          seen[0].picture === "Main_BG.jpg" && seen[1].scene === "MapView" && /^mapbg/i.test(seen[1].picture) &&
          costs.count >= 2 && bands.left.mean > 6 && bands.left.mean < bands.picture.mean,
          seen.map((v) => `${v.scene}: ${v.picture}`).join(", "));
    await context.close();
  }

  const named = consoleLines.filter((l) => /--[a-z]/.test(l));
  check("no line in the browser's console names a desktop option", named.length === 0, named.join(" | "));
} catch (e) {
  check("the page's road runs to its end", false, e.stack || String(e));
  status = 1;
} finally {
  await close();
  await site.close();
  if (!shotsArg) fs.rmSync(work, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed, ${skipped} skipped`);
process.exit(failed || status ? 1 : 0);
