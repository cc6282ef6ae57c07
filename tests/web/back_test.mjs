// The browser's back (a phone's back gesture, the back button) as the game's back key: the page
// adds its one history entry at the first tap, a reload adds none, a back in each screen lands
// where the back key lands and leaves the page's entry in place for the next one, and a back on
// the main menu leaves the page for the one the player came from. The screens are reached through
// the page's script interface; the backs are the browser's own.
//
// usage: [CASEFILE_BROWSER=chromium|firefox|webkit] node back_test.mjs SITE_DIR NATIVE_CASEFILE [SHOTS_DIR]
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { serve, launch, engine, engineName } from "./browser.mjs";

const [siteDir, , shotsArg] = process.argv.slice(2);
if (!siteDir) {
  console.error("usage: [CASEFILE_BROWSER=chromium|firefox|webkit] node back_test.mjs SITE_DIR NATIVE_CASEFILE [SHOTS_DIR]");
  process.exit(2);
}
const shotsDir = shotsArg || fs.mkdtempSync(path.join(os.tmpdir(), "casefile-back-test-"));
fs.mkdirSync(shotsDir, { recursive: true });
const PHONE = { width: 844, height: 390, deviceScaleFactor: 3, hasTouch: engine.touch, isMobile: true,
                isLandscape: true };

let passed = 0, failed = 0;
function check(name, ok, detail) {
  if (ok) { passed++; console.log("ok - " + name + (detail ? " (" + detail + ")" : "")); }
  else { failed++; console.log("not ok - " + name + (detail ? ": " + detail : "")); }
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The ways between the screens, as script lines (design points, origin bottom left).
const TO = {
  map: "wait 2\ntap 201 360\nwait 1.5",  // the main menu's buttons slide in first
  briefing: "tap 113 468\nwait 6",
  levels: "tap 521 182\nwait 2",
  level: "tap 300 481\nwait 11.5",
  pause: "tap 838 741\nwait 0.5",
  levelsFromPause: "tap 512 440\nwait 1.5",
  // Five finds on level 1; the fifth opens the puzzle.
  puzzle: "tap 968 536\nwait 0.3\ntap 414 467\nwait 0.3\ntap 572 494\nwait 0.3\ntap 577 223\n" +
          "wait 1.3\ntap 467 391\nwait 1.8",
};
const paused = (tree) => JSON.stringify(tree).includes('"name":"pauseTitle"');
// Each case starts where the one before it landed.
const CASES = [
  { name: "briefing", lines: [TO.map, TO.briefing], lands: "HelloWorld" },
  { name: "case map", lines: [TO.map], lands: "HelloWorld" },
  { name: "level selection", lines: [TO.map, TO.briefing, TO.levels], lands: "MapView" },
  { name: "level", lines: [TO.briefing, TO.levels, TO.level], lands: "LevelScreen" },
  { name: "pause panel (the back key waits while paused)", lines: [TO.level, TO.pause],
    lands: "PlayArea", still: paused },
  { name: "puzzle", lines: [TO.levelsFromPause, TO.level, TO.puzzle], lands: "LevelScreen", shot: true },
];

const state = (page) => page.evaluate(() => window.casefile.state());
async function waitFor(page, what, test, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const s = await state(page);
    if (test(s)) return s;
    if (Date.now() > end) throw new Error("waited " + seconds + " s for " + what + "; " + JSON.stringify({ ...s, globals: undefined, store: undefined }));
    await sleep(100);
  }
}
const settled = (page, scene, seconds = 10) =>
  waitFor(page, scene, (s) => s.scene === scene && !s.transition, seconds);
async function tapToPlay(page) {
  await page.waitForFunction("window.casefileScreen.status.ready", { timeout: 30000 });
  const centre = await page.evaluate(() => {
    const b = document.getElementById("canvas").getBoundingClientRect();
    return { x: b.left + b.width / 2, y: b.top + b.height / 2 };
  });
  await engine.tap(page, centre.x, centre.y);
  await page.waitForFunction("window.casefileScreen.status.started", { timeout: 10000 });
}
async function openGame(page, url) {
  await page.goto(url);
  await page.waitForFunction("window.casefile && window.casefile.startMs", { timeout: 120000 });
  await page.evaluate("window.casefile.ready");
}
const where = (page) => page.evaluate(() => ({ length: history.length, ...window.casefile.backKey() }));
// The player's taps in the game are script lines here, no gesture to the browser, which counts
// the page's entry only after one (WebKitGTK as Chromium): a tap in the side band, beside the
// picture, stands for them.
const playerTap = (page) => engine.tap(page, 40, PHONE.height - 30);
// The browser's own back button (its navigation may end after the page's answer to it).
const browserBack = (page) => page.goBack({ timeout: 10000 }).catch(() => {});
async function run(page, lines) {
  const answer = await page.evaluate((l) => window.casefile.run(l), lines);
  if (answer.status !== 0) throw new Error("script: " + answer.error);
}

const site = await serve(path.resolve(siteDir));
const { browser, close } = await launch();
let status = 0;
try {
  const page = await browser.newPage();
  page.on("pageerror", (e) => console.log("page error: " + e.message));
  await page.setViewport(PHONE);
  // A page the player came from, then the game.
  const cameFrom = site.url + "about.html";
  await page.goto(cameFrom);
  const game = site.url + "?no-offline";
  await openGame(page, game);
  const opened = await where(page);
  check("the page adds no history entry before the player's first tap",
        opened.place === "page" && !opened.armed && opened.before === opened.length - 1, JSON.stringify(opened));
  await tapToPlay(page);
  const armed = await where(page);
  check("the first tap adds the page's one entry", armed.armed && armed.place === "back" &&
        armed.length === opened.length + 1, `${opened.length} entries, then ${armed.length}`);

  // Reloads find the entry and add none, and "Tap to play" again adds none either.
  const lengths = [];
  for (let i = 0; i < 2; ++i) {
    await page.reload();
    await page.waitForFunction("window.casefile && window.casefile.startMs", { timeout: 120000 });
    await page.evaluate("window.casefile.ready");
    await tapToPlay(page);
    lengths.push((await where(page)).length);
  }
  check("reloads add no history entries", lengths.every((n) => n === armed.length),
        `${armed.length} entries, after two reloads ${lengths.join(", ")}`);
  await settled(page, "HelloWorld", 30);  // after the loading screen's 10 s

  for (const c of CASES) {
    await run(page, c.lines.join("\n"));
    const before = await state(page);
    if (c.shot) await page.screenshot({ path: path.join(shotsDir, `back_${engineName}_before.png`) });
    await playerTap(page);
    await browserBack(page);
    let s;
    try {
      s = await settled(page, c.lands);
      if (c.still) await sleep(700);  // long enough for a fade to have begun
      s = await state(page);
    } catch (e) {
      s = { scene: e.message };
    }
    const tree = c.still ? await page.evaluate(() => window.casefile.tree()) : null;
    const after = await where(page);
    check(`back in the ${c.name} (${before.scene}) lands where the back key lands (${c.lands})`,
          s.scene === c.lands && (!c.still || c.still(tree)) && after.armed &&
          after.length === armed.length, `${s.scene}; ${after.length} entries, armed ${after.armed}`);
    if (c.shot) await page.screenshot({ path: path.join(shotsDir, `back_${engineName}_after.png`) });
  }

  // From the level selection: back to the map, back to the main menu, and back off the page.
  await browserBack(page);
  await settled(page, "MapView");
  await browserBack(page);
  await settled(page, "HelloWorld");
  await browserBack(page);
  let left = "";
  for (let i = 0; i < 100 && !left; ++i) {
    await sleep(100);
    // Where the tab is (puppeteer's page.url() can miss a history traversal in Firefox).
    const url = await page.evaluate(() => location.href).catch(() => "");
    if (url === cameFrom) left = url;
  }
  check("back on the main menu leaves the page for the one the player came from", left === cameFrom,
        left || await page.evaluate(() => location.href).catch((e) => e.message));
} catch (e) {
  console.log("not ok - " + e.message);
  failed++;
} finally {
  await close();
  await site.close();
}
console.log(`${passed} passed, ${failed} failed (${engine.name})`);
if (failed) status = 1;
process.exit(status);
