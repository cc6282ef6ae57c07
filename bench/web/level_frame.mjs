// The browser's level frame beside the yardstick built for the web, in one run, taking turns:
// the main thread's CPU time of a frame on level 2 of case 1 (the magnifier out; and zoomed in
// three notches), with every frame drawn whole (?kept-frame=0) and with frames that draw only
// what changed, and the yardstick's own mean frame time in the same headless Chromium.
//
//   node bench/web/level_frame.mjs SITE_DIR YARDSTICK_PAGE_DIR [ROUNDS]
//
// YARDSTICK_PAGE_DIR holds floor.html, floor.js, floor.wasm and floor.data: the yardstick built
// with emcc against the browser build's libraries (see docs/performance.md), its pictures in
// /assets and its font at /font.ttf. Run from tests/web (its node_modules).
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { serve, launch } from "../../tests/web/browser.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const [siteDir, floorDir, roundsArg] = process.argv.slice(2);
if (!siteDir || !floorDir) {
  console.error("usage: node level_frame.mjs SITE_DIR YARDSTICK_PAGE_DIR [ROUNDS]");
  process.exit(2);
}
const rounds = Number(roundsArg || 3);
const PHONE = { width: 844, height: 390, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
                isLandscape: true };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const tour = fs.readFileSync(path.join(here, "..", "..", "docs", "screenshots", "tour.script"), "utf8");
const upTo = tour.slice(0, tour.indexOf("shot docs/screenshots/level2_magnifier.png"))
  .split("\n").filter((l) => !/^\s*(shot|state)\b/.test(l)).join("\n") + "\nup 0 870 440\n";

fs.writeFileSync(path.join(floorDir, "index.html"), `<!doctype html><canvas id="canvas" width="1024" height="768"></canvas>
<script>var Module = { canvas: document.getElementById("canvas"),
  arguments: ["--window", "--frames", "600", "--assets", "/assets", "--font", "/font.ttf"],
  print: (t) => { console.log(t); if (/^RESULT/.test(t)) window.result = t; } };</script>
<script src="floor.js"></script>`);

const site = await serve(path.resolve(siteDir));
const floorSite = await serve(path.resolve(floorDir));

async function yardstick() {
  const { browser, close } = await launch();
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(PHONE);
  await page.goto(floorSite.url);
  await page.waitForFunction("window.result", { timeout: 120000, polling: 500 });
  const line = await page.evaluate("window.result");
  await close();
  return Number(/mean_ms=([0-9.]+)/.exec(line)[1]);
}

async function level(kept, zoomed) {
  const { browser, close } = await launch();
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(PHONE);
  await page.goto(site.url + "?script" + (kept ? "" : "&kept-frame=0"));
  await page.waitForFunction("window.casefile && window.casefile.startMs", { timeout: 120000 });
  await page.evaluate("window.casefile.ready");
  await page.evaluate("window.casefile.allParts");
  const lines = upTo + (zoomed ? "wheel 512 384 3\nwait 1\n" : "");
  const answer = await page.evaluate((l) => window.casefile.run(l), lines);
  if (answer.status !== 0) throw new Error("script stopped: " + answer.error);
  await page.evaluate(() => { window.casefile.release(); });
  await sleep(1000);
  await page.evaluate(() => window.casefile.frameReset());
  await sleep(8000);
  const [ms, drawn] = await page.evaluate(() => [window.casefile.frameMs(), window.casefile.framesDrawn()]);
  await close();
  return { ms, drawn };
}

const median = (v) => { const s = [...v].sort((a, b) => a - b); const n = s.length;
  return n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2; };
const ratios = {};
try {
  for (let r = 1; r <= rounds; r++) {
    const y = await yardstick();
    const row = [`round ${r}: yardstick ${y.toFixed(2)} ms`];
    for (const zoomed of [false, true])
      for (const kept of [false, true]) {
        const { ms, drawn } = await level(kept, zoomed);
        const key = (zoomed ? "zoomed " : "level ") + (kept ? "parts" : "whole");
        (ratios[key] ||= []).push(ms / y);
        row.push(`${key} ${ms.toFixed(3)} ms (${(drawn * 100).toFixed(0)} % drawn, ${(ms / y).toFixed(3)} x)`);
      }
    console.log(row.join("; "));
  }
  for (const [key, v] of Object.entries(ratios))
    console.log(`median ${key}: ${median(v).toFixed(3)} x the yardstick's frame`);
} finally {
  await site.close();
  await floorSite.close();
}
