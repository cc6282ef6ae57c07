// What drawing a zoomed level costs the browser at several sizes of the canvas's backing store:
// headless Chromium as a phone (844 x 390, device scale 3, touch) with the main thread slowed
// down as Lighthouse's phone profile slows it (4 x), case 1 level 1 zoomed 3 x (drawn from the
// sharper copies), the canvas's pixels set with ?pixel-ratio. For each size, rounds taken in
// turn: the animation frames the page got a second, the game's CPU milliseconds a frame on the
// main thread, and the share of a core the whole browser used (every Chromium process, from
// /proc). A measurement for docs/performance.md, not a test.
//
// usage: node canvas_pixels_measure.mjs SITE_DIR [ROUNDS] [RATIO ...]
import fs from "node:fs";
import path from "node:path";
import { serve, launch } from "./browser.mjs";

const [siteDir, roundsArg, ...ratioArgs] = process.argv.slice(2);
if (!siteDir) {
  console.error("usage: node canvas_pixels_measure.mjs SITE_DIR [ROUNDS] [RATIO ...]");
  process.exit(2);
}
const rounds = parseInt(roundsArg || "3", 10);
const ratios = ratioArgs.length ? ratioArgs.map(Number) : [1024 / 520, 2.5, 3];
const PHONE = { width: 844, height: 390, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
                isLandscape: true };
const SECONDS = 8;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const toZoomed = ["wait 11", "tap 201 360", "wait 1.5", "tap 113 468", "wait 6", "tap 521 182",
                  "wait 2", "tap 300 481", "wait 11.5", "wheel 512 384 12", "wait 0.5"].join("\n");

// CPU ticks of every process of the browser (the launched one and its children).
function browserTicks(rootPid) {
  const children = new Map();
  for (const d of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, "utf8");
      const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const ppid = Number(f[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push({ pid: Number(d), ticks: Number(f[11]) + Number(f[12]) });
    } catch { /* gone */ }
  }
  let total = 0;
  const walk = (pid) => { for (const c of children.get(pid) || []) { total += c.ticks; walk(c.pid); } };
  try {
    const stat = fs.readFileSync(`/proc/${rootPid}/stat`, "utf8");
    const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    total += Number(f[11]) + Number(f[12]);
  } catch { /* gone */ }
  walk(rootPid);
  return total;
}

const site = await serve(path.resolve(siteDir));
const { browser, close } = await launch();
const pid = browser.process() ? browser.process().pid : 0;
const results = new Map(ratios.map((r) => [r, []]));
try {
  for (let round = 1; round <= rounds; ++round)
    for (const ratio of ratios) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport(PHONE);
      await page.goto(site.url + "?script&pixel-ratio=" + ratio);
      await page.waitForFunction("window.casefile && window.casefile.startMs", { timeout: 120000 });
      await page.evaluate("window.casefile.ready");
      await page.evaluate("window.casefile.allParts");
      const answer = await page.evaluate((l) => window.casefile.run(l), toZoomed);
      if (answer.status !== 0) throw new Error("script stopped: " + answer.error);
      const cdp = await page.createCDPSession();
      await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
      await page.evaluate(() => { window.casefile.release(); window.casefile.frameReset(); });
      await sleep(1000);
      await page.evaluate(() => {
        window.__frames = 0;
        const count = () => { window.__frames++; requestAnimationFrame(count); };
        requestAnimationFrame(count);
        window.casefile.frameReset();
      });
      const t0 = Date.now(), c0 = browserTicks(pid);
      await sleep(SECONDS * 1000);
      const [frames, ms, width] = await page.evaluate(() => [window.__frames, window.casefile.frameMs(),
                                                             document.getElementById("canvas").width]);
      const cpu = (browserTicks(pid) - c0) / 100 / ((Date.now() - t0) / 1000);
      const fps = frames / ((Date.now() - t0) / 1000);
      results.get(ratio).push({ fps, ms, cpu, width });
      console.log(`round ${round}: canvas ${width} px across: ${fps.toFixed(1)} frames a second, ` +
                  `${ms.toFixed(2)} ms a frame on the main thread, browser ${(cpu * 100).toFixed(0)} % of a core`);
      await cdp.detach();
      await context.close();
    }
} finally {
  await close();
  await site.close();
}
const median = (v) => { const s = [...v].sort((a, b) => a - b); const n = s.length; return n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2; };
for (const [ratio, list] of results)
  console.log(`canvas ${list[0] ? list[0].width : "?"} px (ratio ${ratio.toFixed(2)}): median ` +
              `${median(list.map((r) => r.fps)).toFixed(1)} frames a second, ` +
              `${median(list.map((r) => r.ms)).toFixed(2)} ms a frame, browser ${(median(list.map((r) => r.cpu)) * 100).toFixed(0)} %`);
