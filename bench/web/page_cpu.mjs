// What the page costs the whole browser while it waits for the player, in headless Chromium as a
// phone held sideways (844 x 390, scale 3): the share of one core that every process of the
// browser (page, GPU, browser, utility) used, from /proc, over a stretch of seconds, for
//   tap     the game's page before the first tap ("Tap to play" over the game)
//   menu    the game's page after the tap, on the main menu with nothing moving
//   still   a still page of the site (about.html): the yardstick
// taken in turn, each in a browser of its own, for the given number of rounds; prints every
// round and the medians. The machine is shared: only ratios taken in the same run mean anything.
//
// usage: node bench/web/page_cpu.mjs SITE_DIR [ROUNDS=5] [SECONDS=10] [KINDS=tap,still,menu]
import fs from "node:fs";
import path from "node:path";
import { serve, launch } from "../../tests/web/browser.mjs";

const [siteDir, roundsArg = "5", secondsArg = "10", kindsArg = "tap,still,menu"] = process.argv.slice(2);
if (!siteDir) {
  console.error("usage: node bench/web/page_cpu.mjs SITE_DIR [ROUNDS] [SECONDS] [KINDS]");
  process.exit(2);
}
const PHONE = { width: 844, height: 390, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
                isLandscape: true };
const TICKS = 100;  // clock ticks a second (getconf CLK_TCK on Linux)
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// CPU ticks of a process and of everything it started.
function treeTicks(root) {
  const parent = new Map(), ticks = new Map();
  for (const name of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try { stat = fs.readFileSync(`/proc/${name}/stat`, "utf8"); } catch { continue; }
    const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    parent.set(+name, +f[1]);
    ticks.set(+name, +f[11] + +f[12]);  // utime + stime
  }
  let sum = 0;
  for (const [pid, t] of ticks) {
    for (let p = pid; p > 1; p = parent.get(p)) if (p === root) { sum += t; break; }
  }
  return sum;
}

const site = await serve(path.resolve(siteDir));
async function measure(kind, seconds) {
  const { browser, close } = await launch();
  try {
    const page = await browser.newPage();
    await page.setViewport(PHONE);
    if (kind.endsWith("-calm"))
      await page.emulateMediaFeatures([{ name: "prefers-reduced-motion", value: "reduce" }]);
    if (kind === "still") {
      await page.goto(site.url + "about.html");
    } else {
      await page.goto(site.url + "?no-offline");
      await page.waitForFunction("window.casefile && window.casefile.firstFrameMs", { timeout: 120000 });
      await page.evaluate("window.casefile.allParts");
      if (kind.startsWith("menu")) {
        // The launch's loading screen, then the main menu; the tap lifts the cover.
        await page.waitForFunction(() => window.casefile.state().scene === "HelloWorld" &&
                                         !window.casefile.state().transition, { timeout: 60000, polling: 200 });
        await page.touchscreen.tap(422, 195);
        await sleep(2000);  // the menu slides in
      }
    }
    // "Tap to play" breathes twice as it comes (5 s), then holds still.
    await sleep(kind.startsWith("tap") ? 6000 : 2000);
    const pid = browser.process().pid;
    const t0 = treeTicks(pid), w0 = Date.now();
    await sleep(seconds * 1000);
    const used = (treeTicks(pid) - t0) / TICKS, wall = (Date.now() - w0) / 1000;
    return 100 * used / wall;
  } finally {
    await close();
  }
}

const kinds = kindsArg.split(",");
const runs = Object.fromEntries(kinds.map((k) => [k, []]));
const load = () => fs.readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");
for (let r = 0; r < +roundsArg; ++r) {
  const line = [];
  for (const k of kinds) {
    runs[k].push(await measure(k, +secondsArg));
    line.push(`${k} ${runs[k].at(-1).toFixed(1)} %`);
  }
  console.log(`round ${r + 1}: ${line.join(", ")} (load average ${load()})`);
}
const median = (a) => { const s = [...a].sort((x, y) => x - y); const m = s.length >> 1; return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2; };
console.log("medians: " + kinds.map((k) => `${k} ${median(runs[k]).toFixed(1)} %`).join(", ") +
            (runs.still ? "; " + kinds.filter((k) => k !== "still").map((k) =>
              `${k} / still ${(median(runs[k]) / median(runs.still)).toFixed(2)}`).join(", ") : ""));
await site.close();
