// The browser build played in headless Chromium: the boot to the main menu, "Tap to play" and a
// real tap to the map, a two-finger pinch on it, case 1 played through the page's script interface (the README's
// screenshot tour) with each screen compared to the headless program's shot of the same moment,
// and a reload that keeps the closed case. Also measures the CPU time of a frame on level 2 (what the
// page downloads is delivery_test.mjs's).
//
// usage: node play_test.mjs SITE_DIR NATIVE_CASEFILE [SHOTS_DIR]
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { serve, launch } from "./browser.mjs";
import { until, untilGame, gameTime } from "./game_waits.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const [siteDir, nativeBin, shotsArg] = process.argv.slice(2);
if (!siteDir || !nativeBin) {
  console.error("usage: node play_test.mjs SITE_DIR NATIVE_CASEFILE [SHOTS_DIR]");
  process.exit(2);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), "casefile-browser-test-"));
const shotsDir = shotsArg || path.join(work, "shots");
fs.mkdirSync(shotsDir, { recursive: true });
const PHONE = { width: 844, height: 390, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
                isLandscape: true };

let passed = 0, failed = 0;
function check(name, ok, detail) {
  if (ok) { passed++; console.log("ok - " + name + (detail ? " (" + detail + ")" : "")); }
  else { failed++; console.log("not ok - " + name + (detail ? ": " + detail : "")); }
}
const log = (line) => console.log("browser: " + line);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// --- the script, cut at its checkpoints; the headless program's shots of the same moments ----
// The README's screenshot tour plays case 1 to its ending and on into case 2; each of its shots is
// a checkpoint here.
const tour = fs.readFileSync(path.join(here, "..", "..", "docs", "screenshots", "tour.script"), "utf8");
const stretches = [];  // {name, lines}
let lines = [];
for (const line of tour.split("\n")) {
  const m = line.match(/^shot\s+\S*?([^/\s]+)\.png\s*$/);
  if (m) { stretches.push({ name: m[1], lines: lines.join("\n") }); lines = []; }
  else if (line.trim() !== "state") lines.push(line);
}
const nativeDir = path.join(work, "native");
fs.mkdirSync(nativeDir);
const nativeScript = stretches.map((s) => s.lines + "\nshot " + path.join(nativeDir, s.name + ".png"))
  .join("\n") + "\nstate\n";
const nativeState = JSON.parse(execFileSync(nativeBin, ["--headless", "--script", "-"],
  { input: nativeScript, encoding: "utf8", stdio: ["pipe", "pipe", "ignore"] }).trim().split("\n").pop());

// --- helpers in the page ----------------------------------------------------------------------
async function openGame(context, query, before) {
  const page = await context.newPage();
  if (before) await before(page);
  page.on("pageerror", (e) => console.log("page error: " + e.message));
  page.on("console", (m) => {
    // SDL 2.26 plays through a ScriptProcessorNode, which Chromium warns of once a page.
    if (/error|warn/i.test(m.type()) && !/ScriptProcessorNode/.test(m.text())) console.log("page: " + m.text());
  });
  await page.setViewport(PHONE);
  await page.goto(site.url + (query || ""));
  await page.waitForFunction("window.casefile && window.casefile.startMs", { timeout: 120000 });
  await page.evaluate("window.casefile.ready");
  return page;
}
const state = (page) => page.evaluate(() => window.casefile.state());
// A design point (origin bottom left) to a point of the page.
async function pagePoint(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById("canvas").getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  return { x: r.left + x / 1024 * r.width, y: r.top + (768 - y) / 768 * r.height };
}
const touch = (cdp, type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
async function canvasShot(page, file) {
  // Two frames, so the canvas shows what the last command left.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  // A shot of the whole page; the canvas's place in it is returned, in the shot's pixels. (A shot
  // clipped to the canvas makes Chromium lay the page out again, which clears a 2D canvas.)
  const crop = await page.evaluate(() => {
    const b = document.getElementById("canvas").getBoundingClientRect(), r = devicePixelRatio;
    return [b.left * r, b.top * r, b.width * r, b.height * r];
  });
  await page.screenshot({ path: file });
  return crop;
}
// Compares two PNGs at 128 x 96 in the page: mean difference (0..255) and the share of cells that
// differ by more than 48. A wrong or blank screen differs everywhere; drawing noise does not.
async function compare(page, fileA, fileB, cropA) {
  const a = fs.readFileSync(fileA).toString("base64"), b = fs.readFileSync(fileB).toString("base64");
  return page.evaluate(async (a, b, cropA) => {
    const pixels = async (data, crop) => {
      const img = await createImageBitmap(await (await fetch("data:image/png;base64," + data)).blob());
      const c = new OffscreenCanvas(128, 96);
      const g = c.getContext("2d");
      g.imageSmoothingQuality = "high";
      const [x, y, w, h] = crop || [0, 0, img.width, img.height];
      g.drawImage(img, x, y, w, h, 0, 0, 128, 96);
      return g.getImageData(0, 0, 128, 96).data;
    };
    const [pa, pb] = [await pixels(a, cropA), await pixels(b, null)];
    let sum = 0, far = 0;
    for (let i = 0; i < pa.length; i += 4) {
      const d = (Math.abs(pa[i] - pb[i]) + Math.abs(pa[i + 1] - pb[i + 1]) + Math.abs(pa[i + 2] - pb[i + 2])) / 3;
      sum += d;
      if (d > 48) far++;
    }
    return { mean: sum / (pa.length / 4), far: far / (pa.length / 4) };
  }, a, b, cropA || null);
}
const sameScreen = (d) => d.mean < 8 && d.far < 0.03;

const site = await serve(path.resolve(siteDir));
const { browser, close } = await launch();
let status = 0;
try {
  // --- boot, a real tap, a real pinch -----------------------------------------------------
  {
    const context = await browser.createBrowserContext();
    const morePage = site.url + "more-test.html";
    const page = await openGame(context, "?debug&more-url=" + encodeURIComponent(morePage));
    const debugLines = [];
    page.on("console", (m) => debugLines.push(m.text()));
    let s = await untilGame(page, "the main menu", (s) => s.scene === "HelloWorld" && !s.transition, 30);
    check("boots to the main menu", s.scene === "HelloWorld");
    await gameTime(page, 1.5);  // the menu slides in
    const audio = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext ?
                                            Module.SDL2.audioContext.state : "none");
    const silent = await audio();
    // "Tap to play" takes the first tap (page_test.mjs has the rest of it).
    const centre = await pagePoint(page, 512, 384);
    await page.touchscreen.tap(centre.x, centre.y);
    const sounding = await until("the sound to start", async () => (await audio()) === "running" && "running", 20)
      .catch(() => audio());
    check("sound waits for the tap on \"Tap to play\", which starts it",
          silent !== "running" && sounding === "running", `audio ${silent} before, ${sounding} after`);
    await page.screenshot({ path: path.join(shotsDir, "phone_main_menu.png") });
    await page.keyboard.press("Escape");  // the back key on the main menu asks to leave
    const asked = () => debugLines.some((l) => /exit asked for/.test(l));
    await until("the game to take the back key", async () => asked(), 20).catch(() => {});
    s = await state(page);
    check("the back key on the main menu leaves the page as it is", s.scene === "HelloWorld" && asked());
    const play = await pagePoint(page, 201, 360);
    await page.touchscreen.tap(play.x, play.y);
    s = await untilGame(page, "the case map", (s) => s.scene === "MapView" && !s.transition);
    check("a tap on Play opens the case map", s.scene === "MapView");
    await gameTime(page, 1);
    const scaleOf = async () => {
      const find = (n) => n.kind === "PanZoomLayer" ? n : (n.children || []).map(find).find(Boolean);
      const layer = find(await page.evaluate(() => window.casefile.tree()));
      return layer ? layer.sx : NaN;
    };
    const before = await scaleOf();
    // Two fingers on open map, away from the case buttons (which take a touch for themselves).
    const a = await pagePoint(page, 300, 600), b = await pagePoint(page, 700, 200);
    const cdp = await page.createCDPSession();
    await touch(cdp, "touchStart", [{ x: a.x, y: a.y, id: 1 }, { x: b.x, y: b.y, id: 2 }]);
    for (let i = 1; i <= 10; ++i) {
      await touch(cdp, "touchMove", [{ x: a.x - 8 * i, y: a.y, id: 1 }, { x: b.x + 8 * i, y: b.y, id: 2 }]);
      await sleep(30);
    }
    await touch(cdp, "touchEnd", []);
    await cdp.detach();
    await gameTime(page, 0.5);  // the game has taken the touches
    // The map's scale is fixed at 1 (its limits cross), so a pinch shows in the scale the layer
    // asks for before its limits, which needs both fingers with their own touches.
    const scales = debugLines.map((l) => l.match(/^setScale ([0-9.]+)/)).filter(Boolean)
      .map((m) => parseFloat(m[1]));
    const after = await scaleOf();
    const spread = scales.reduce((a, b) => a * b, 1);
    check("a two-finger pinch reaches the map as two touches", scales.length >= 5 &&
          scales.every((v) => v > 1) && after === before,
          `${scales.length} pinch steps asking for ${spread.toFixed(2)} times the scale in all; kept ${after}`);
    const more = await pagePoint(page, 958, 60);
    const opened = browser.waitForTarget((t) => t.url() === morePage, { timeout: 60000 })
      .then(() => true, () => false);
    await page.touchscreen.tap(more.x, more.y);
    check("More opens the page's More address in a new tab", await opened);
    const size = await page.evaluate(() => {
      const c = document.getElementById("canvas"), b = c.getBoundingClientRect();
      return { w: c.width, h: c.height, cssW: b.width, cssH: b.height };
    });
    // As many pixels as the display has, up to the game's own 1024 across.
    check("the canvas is 4:3, as large as fits, with the display's pixels up to 1024 across",
          Math.abs(size.cssW / size.cssH - 4 / 3) < 0.01 && size.cssH === PHONE.height &&
          Math.abs(size.w - Math.min(1024, size.cssW * PHONE.deviceScaleFactor)) <= 1 &&
          Math.abs(size.w / size.h - 4 / 3) < 0.01,
          `${size.cssW} x ${size.cssH} CSS pixels, ${size.w} x ${size.h} canvas pixels`);
    const scrolled = await page.evaluate(() => [window.scrollX, window.scrollY, visualViewport.scale]);
    check("the page neither scrolls nor zooms", scrolled[0] === 0 && scrolled[1] === 0 && scrolled[2] === 1,
          scrolled.join(", "));
    await context.close();
  }

  // --- without WebGL: SDL's software renderer; without any canvas drawing: a clear message ----
  {
    const refuse = (kinds) => `{
      const own = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return ${JSON.stringify(kinds)}.includes(kind) ? null : own.call(this, kind, ...rest);
      };
    }`;
    let context = await browser.createBrowserContext();
    let page = await openGame(context, "?script&no-offline",
      (p) => p.evaluateOnNewDocument(refuse(["webgl", "webgl2", "experimental-webgl"])));
    const renderer = await page.evaluate(() => {
      const c = document.getElementById("canvas");
      return c.getContext("2d") ? "2d canvas" : "WebGL";
    });
    await page.evaluate("window.casefile.allParts");
    const first = stretches[0];
    const answer = await page.evaluate((l) => window.casefile.run(l), first.lines);
    const file = path.join(shotsDir, "software_" + first.name + ".png");
    const crop = await canvasShot(page, file);
    const d = await compare(page, file, path.join(nativeDir, first.name + ".png"), crop);
    check("without WebGL the software renderer draws the same screen",
          answer.status === 0 && renderer === "2d canvas" && sameScreen(d),
          `${renderer}, mean difference ${d.mean.toFixed(1)}`);
    await context.close();

    context = await browser.createBrowserContext();
    page = await context.newPage();
    await page.evaluateOnNewDocument(refuse(["webgl", "webgl2", "experimental-webgl", "2d"]));
    await page.goto(site.url + "?no-offline");
    const shown = await page.waitForFunction(() => {
      const m = document.getElementById("message");
      return m.style.display === "block" && m.textContent;
    }, { timeout: 60000 }).then((h) => h.jsonValue(), async () =>
      "nothing shown; loading " + await page.evaluate(() => document.getElementById("loading").style.display));
    check("with neither WebGL nor a 2D canvas the page says why the game cannot run",
          /WebGL/.test(shown), shown);
    await context.close();
  }

  // --- case 1 through the script interface, screen by screen ------------------------------
  {
    const context = await browser.createBrowserContext();
    let page = await openGame(context, "?script");
    await page.evaluate("window.casefile.allParts");
    let mainMenuCrop = null;
    for (const { name, lines } of stretches) {
      const answer = await page.evaluate((l) => window.casefile.run(l), lines);
      if (answer.status !== 0) throw new Error("script stopped before " + name + ": " + answer.error);
      const file = path.join(shotsDir, "browser_" + name + ".png");
      const crop = await canvasShot(page, file);
      if (name === "level2_magnifier") fs.copyFileSync(file, path.join(shotsDir, "phone_level2.png"));
      if (name === "main_menu") mainMenuCrop = crop;
      const d = await compare(page, file, path.join(nativeDir, name + ".png"), crop);
      check("screen " + name + " matches the headless shot", sameScreen(d),
            `mean difference ${d.mean.toFixed(1)}, ${(d.far * 100).toFixed(1)}% of cells far off`);
    }
    const wrong = await compare(page, path.join(shotsDir, "browser_main_menu.png"),
                                path.join(nativeDir, "case_map.png"), mainMenuCrop);
    check("the comparison tells two different screens apart", !sameScreen(wrong),
          `mean difference ${wrong.mean.toFixed(1)}`);
    const s = JSON.parse((await page.evaluate(() => window.casefile.run("state"))).out);
    const closed = s.store.actionNo === 2 && s.store.Level2 === 1;
    log(`the tour played: case 1 closed (scene now ${s.scene}), actionNo ${s.store.actionNo}, Level2 ${s.store.Level2}, ` +
        `subLevel1 ${s.store.subLevel1}`);
    check("case 1 is closed and case 2 open", closed);
    check("the browser's store equals the headless program's",
          JSON.stringify(s.store) === JSON.stringify(nativeState.store));
    await page.evaluate("window.casefile.saved()");
    await page.reload();
    await page.waitForFunction("window.casefile && window.casefile.startMs", { timeout: 120000 });
    await page.evaluate("window.casefile.ready");
    const again = await state(page);
    log(`after a reload: actionNo ${again.store.actionNo}, Level2 ${again.store.Level2}, ` +
        `subLevel1 ${again.store.subLevel1}`);
    check("a reload keeps the closed case", JSON.stringify(again.store) === JSON.stringify(s.store));

    // Offline: the service worker and the kept files start the game with no network.
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.evaluate("window.casefile.allParts");
    await page.reload();  // now under the worker
    await page.waitForFunction("window.casefile && window.casefile.startMs", { timeout: 120000 });
    await page.evaluate("window.casefile.allParts");
    await page.setOfflineMode(true);
    await page.reload();
    await page.waitForFunction("window.casefile && window.casefile.startMs", { timeout: 60000 });
    await page.evaluate("window.casefile.ready");
    const offline = await Promise.race([page.evaluate("window.casefile.allParts.then(() => true)"),
                                        sleep(120000).then(() => false)]);
    const offState = await state(page);
    check("with no network the game starts from what the first visit kept",
          offline && offState.store.Level2 === 1, `${offState.scene}, every part ${offline ? "in place" : "missing"}`);
    await page.setOfflineMode(false);

    await context.close();
  }

  // --- CPU time of a frame on level 2 -----------------------------------------------------
  {
    const context = await browser.createBrowserContext();
    const page = await openGame(context, "?script");
    await page.evaluate("window.casefile.allParts");
    const upTo = stretches.findIndex((s) => s.name === "level2_magnifier");
    const toLevel2 = stretches.slice(0, upTo + 1).map((s) => s.lines).join("\n") + "\nup 0 870 440\n";
    const answer = await page.evaluate((l) => window.casefile.run(l), toLevel2);
    if (answer.status !== 0) throw new Error("script stopped: " + answer.error);
    await page.evaluate(() => { window.casefile.release(); window.casefile.frameReset(); });
    await sleep(10000);
    const [ms, drawn] = await page.evaluate(() => [window.casefile.frameMs(), window.casefile.framesDrawn()]);
    const s = await state(page);
    log(`level 2 in headless Chromium: ${ms.toFixed(2)} ms of CPU a frame, ` +
        `${(drawn * 100).toFixed(0)}% of frames drawn (scene ${s.scene})`);
    check("frames are measured on level 2", s.scene === "PlayArea" && ms > 0);
    await context.close();
  }
} catch (e) {
  check("the browser road runs to its end", false, e.stack || String(e));
  status = 1;
} finally {
  await close();
  await site.close();
  if (!shotsArg) fs.rmSync(work, { recursive: true, force: true });
  else fs.rmSync(nativeDir, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed || status ? 1 : 0);
