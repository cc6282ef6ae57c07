// Zoom in a level, played as a phone player in headless Chromium (844 x 390, device scale 3,
// touch): real two-finger pinches and one-finger drags on the canvas zoom and pan the scene, a
// tap finds an object where it is drawn at zoom, and the head-up display keeps its size. Prints
// the on-screen sizes of the smallest object, a tray icon and a HUD button at 1 x and at the
// largest zoom (0.16 mm per CSS pixel on such a phone), and keeps the shots of the level at 1 x
// and zoomed and of the puzzle showing its places. A double tap and a released pan, scripted,
// ease and glide over several frames; their frames, every 50 ms, are kept as two strips.
// Zoomed, the canvas has the display's pixels (up to the page's limit); back at 1 x, its usual
// 1024 across.
//
// usage: node zoom_test.mjs SITE_DIR NATIVE_CASEFILE [SHOTS_DIR]
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { serve, launch } from "./browser.mjs";
import { gameTime } from "./game_waits.mjs";

const [siteDir, , shotsArg] = process.argv.slice(2);
if (!siteDir) {
  console.error("usage: node zoom_test.mjs SITE_DIR NATIVE_CASEFILE [SHOTS_DIR]");
  process.exit(2);
}
const shotsDir = shotsArg || fs.mkdtempSync(path.join(os.tmpdir(), "casefile-zoom-test-"));
fs.mkdirSync(shotsDir, { recursive: true });
const PHONE = { width: 844, height: 390, deviceScaleFactor: 3, hasTouch: true, isMobile: true,
                isLandscape: true };
const MM_PER_CSS_PIXEL = 0.16;

let passed = 0, failed = 0;
function check(name, ok, detail) {
  if (ok) { passed++; console.log("ok - " + name + (detail ? " (" + detail + ")" : "")); }
  else { failed++; console.log("not ok - " + name + (detail ? ": " + detail : "")); }
}
const log = (line) => console.log("browser: " + line);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// From the launch to case 1's first level, and on to its puzzle (the README's tour).
const toLevel1 = ["wait 11", "tap 201 360", "wait 1.5", "tap 113 468", "wait 6", "tap 521 182",
                  "wait 2", "tap 300 481", "wait 11.5"].join("\n");
const toPuzzle = toLevel1 + "\n" + ["tap 968 536", "wait 0.3", "tap 414 467", "wait 0.3",
                                    "tap 572 494", "wait 0.3", "tap 577 223", "wait 1.3",
                                    "tap 467 391", "wait 3"].join("\n");

async function openGame(context) {
  const page = await context.newPage();
  page.on("pageerror", (e) => console.log("page error: " + e.message));
  await page.setViewport(PHONE);
  await page.goto(site.url + "?script");
  await page.waitForFunction("window.casefile && window.casefile.startMs", { timeout: 120000 });
  await page.evaluate("window.casefile.ready");
  await page.evaluate("window.casefile.allParts");
  return page;
}
async function run(page, lines) {
  const answer = await page.evaluate((l) => window.casefile.run(l), lines);
  if (answer.status !== 0) throw new Error("script stopped: " + answer.error);
}
const tree = (page) => page.evaluate(() => window.casefile.tree());
function find(node, name) {
  if (node.name === name) return node;
  for (const c of node.children || []) {
    const f = find(c, name);
    if (f) return f;
  }
  return null;
}
async function canvasRect(page) {
  return page.evaluate(() => {
    const b = document.getElementById("canvas").getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
}
// A design point (origin bottom left) to a point of the page.
const pagePoint = (r, x, y) => ({ x: r.left + x / 1024 * r.width, y: r.top + (768 - y) / 768 * r.height });
const touch = (cdp, type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
async function frames(page) {
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}
// The tree once the scene has stopped gliding (two reads a tenth of a second of the game's time
// apart agree), within 4 s of it.
async function still(page) {
  let t = await tree(page);
  for (let i = 0; i < 40; ++i) {
    await gameTime(page, 0.1);
    const next = await tree(page);
    if (find(next, "background").x === find(t, "background").x &&
        find(next, "background").y === find(t, "background").y) return next;
    t = next;
  }
  return t;
}
// A point of the open scene that lies on no object, in design units.
function freeScenePoint(t) {
  const boxes = [...Array(10).keys()].map((i) => find(t, `objects[${i}]`)).filter((n) => n).map((n) => n.box);
  for (let y = 250; y < 560; y += 10)
    for (let x = 300; x < 700; x += 10)
      if (boxes.every((b) => x < b[0] - 10 || x > b[2] + 10 || y < b[1] - 10 || y > b[3] + 10)) return { x, y };
  return null;
}
// Frames side by side, each at the size the canvas has on the phone, named by its time.
async function saveStrip(context, file, shots, rect) {
  const page = await context.newPage();
  const columns = Math.min(shots.length, 6);
  const w = Math.round(rect.width), h = Math.round(rect.height);
  await page.setViewport({ width: columns * (w + 8) + 8, height: 100, deviceScaleFactor: 1 });
  const cells = shots.map((b64, i) => `<figure><img src="data:image/png;base64,${b64}" width="${w}" ` +
                                      `height="${h}"><figcaption>${i * 50} ms</figcaption></figure>`);
  await page.setContent(`<style>body{margin:0;padding:4px;background:#222;color:#eee;font:14px sans-serif;
    display:grid;grid-template-columns:repeat(${columns},${w + 8}px)}figure{margin:0;padding:4px}
    figcaption{text-align:center}</style>${cells.join("")}`);
  await page.screenshot({ path: file, fullPage: true });
  await page.close();
}
// A box's smaller side in millimetres on this phone.
const mm = (box, r) => Math.min(box[2] - box[0], box[3] - box[1]) * r.width / 1024 * MM_PER_CSS_PIXEL;

const site = await serve(path.resolve(siteDir));
const { browser, close } = await launch();
let status = 0;
try {
  {
    const context = await browser.createBrowserContext();
    const page = await openGame(context);
    await run(page, toLevel1);
    await page.evaluate(() => window.casefile.release());
    await frames(page);
    await page.screenshot({ path: path.join(shotsDir, "phone_level1_1x.png") });
    const r = await canvasRect(page);
    let t = await tree(page);
    const at1x = (name) => find(t, name).box;
    const objects = [...Array(10).keys()].map((i) => at1x(`objects[${i}]`));
    const smallest = objects.reduce((a, b) => (mm(a, r) <= mm(b, r) ? a : b));
    const smallestName = `objects[${objects.indexOf(smallest)}]`;
    const sizes1x = { object: mm(smallest, r), icon: mm(at1x("objectIcons[0]"), r),
                      button: mm(at1x("pauseButton"), r) };
    const panel1x = at1x("casePanel");
    const canvasWidth = () => page.evaluate(() => document.getElementById("canvas").width);
    const width1x = await canvasWidth();
    check("at 1 x the canvas has its usual pixels", width1x === 1024, `${width1x} across`);

    // Two fingers spread apart on the open scene: to the largest zoom.
    const cdp = await page.createCDPSession();
    const a = pagePoint(r, 522, 470), b = pagePoint(r, 622, 470);
    await touch(cdp, "touchStart", [{ x: a.x, y: a.y, id: 1 }, { x: b.x, y: b.y, id: 2 }]);
    for (let i = 1; i <= 12; ++i) {
      await touch(cdp, "touchMove", [{ x: a.x - 12 * i, y: a.y, id: 1 }, { x: b.x + 12 * i, y: b.y, id: 2 }]);
      await sleep(20);
    }
    await touch(cdp, "touchEnd", []);
    await gameTime(page, 0.2);  // the game has taken the touches
    t = await tree(page);
    const zoom = find(t, "background").sx;
    check("a two-finger pinch zooms the scene", zoom >= 2.5, `zoom ${zoom.toFixed(2)}`);
    check("the tray keeps its place and size", JSON.stringify(find(t, "casePanel").box) === JSON.stringify(panel1x));
    const sizesZoomed = { object: mm(find(t, smallestName).box, r), icon: mm(find(t, "objectIcons[0]").box, r),
                          button: mm(find(t, "pauseButton").box, r) };
    await frames(page);
    const widthZoomed = await canvasWidth();
    check("zoomed, the canvas has more of the display's pixels, up to its limit", widthZoomed > 1024 && widthZoomed <= 1280,
          `${widthZoomed} across`);
    await page.screenshot({ path: path.join(shotsDir, "phone_level1_zoomed.png") });

    // One finger drags the zoomed scene.
    const bgBefore = find(t, "background").x;
    const c = pagePoint(r, 700, 300);
    await touch(cdp, "touchStart", [{ x: c.x, y: c.y, id: 3 }]);
    for (let i = 1; i <= 8; ++i) {
      await touch(cdp, "touchMove", [{ x: c.x - 10 * i, y: c.y, id: 3 }]);
      await sleep(20);
    }
    await touch(cdp, "touchEnd", []);
    t = await still(page);
    const moved = find(t, "background").x - bgBefore;
    check("one finger pans the zoomed scene", moved < -100, `${moved.toFixed(0)} units`);

    // A tap on an object where it is drawn now finds it.
    const open = (bx) => bx[0] > 20 && bx[2] < 1004 && bx[1] > 100 && bx[3] < 700;
    const target = [0, 1, 2, 3].map((i) => find(t, `objects[${i}]`)).find((n) => open(n.box));
    if (target) {
      const p = pagePoint(r, (target.box[0] + target.box[2]) / 2, (target.box[1] + target.box[3]) / 2);
      await touch(cdp, "touchStart", [{ x: p.x, y: p.y, id: 4 }]);
      await touch(cdp, "touchEnd", []);
      await gameTime(page, 0.3);
      t = await tree(page);
      check("a tap finds the object where it is drawn at zoom",
            find(t, "scoreLabel").text === "10/100", `${target.name}, score ${find(t, "scoreLabel").text}`);
    } else {
      check("an object of the first four lies in view at zoom", false);
    }
    await cdp.detach();
    const f = (v) => v.toFixed(1) + " mm";
    log(`on a phone of 0.16 mm per CSS pixel, the smallest object of case 1 level 1 (${smallestName}) ` +
        `is ${f(sizes1x.object)} across at 1 x and ${f(sizesZoomed.object)} at ${zoom.toFixed(1)} x; ` +
        `a tray icon ${f(sizes1x.icon)} and a HUD button ${f(sizes1x.button)} at both`);
    check("the tray icon and the HUD button keep their size at zoom",
          Math.abs(sizesZoomed.icon - sizes1x.icon) < 0.01 && Math.abs(sizesZoomed.button - sizes1x.button) < 0.01);
    await run(page, "wheel 512 384 -20\nwait 0.5");
    await page.evaluate(() => window.casefile.release());
    for (let i = 0; i < 3; ++i) await frames(page);
    const widthBack = await canvasWidth();
    check("back at 1 x, the canvas goes back to its usual pixels", widthBack === 1024, `${widthBack} across`);
    await context.close();
  }
  {
    // A double tap and then a released pan, scripted (three steps of 1/60 s between frames).
    const context = await browser.createBrowserContext();
    const page = await openGame(context);
    await run(page, toLevel1);
    const r = await canvasRect(page);
    const clip = { x: r.left, y: r.top, width: r.width, height: r.height };
    const strip = async (name, count) => {
      const shots = [], seen = [];
      for (let i = 0; i < count; ++i) {
        if (i > 0) await run(page, "wait 0.05");
        await frames(page);
        shots.push(await page.screenshot({ encoding: "base64", clip }));
        seen.push(find(await tree(page), "background"));
      }
      await saveStrip(context, path.join(shotsDir, name), shots, r);
      return seen;
    };
    const p = freeScenePoint(await tree(page));
    if (!p) throw new Error("no point of the scene lies off the objects");
    await run(page, `tap ${p.x} ${p.y}\nwait 0.15\ntap ${p.x} ${p.y}`);
    const zooms = (await strip("phone_double_tap_strip.png", 7)).map((b) => b.sx);
    const rising = zooms.every((z, i) => i === 0 || z > zooms[i - 1] || (z === 2 && zooms[i - 1] === 2));
    check("a double tap eases to 2 x in a quarter of a second",
          zooms[0] === 1 && zooms[1] > 1 && zooms[1] < 2 && zooms[4] < 2 && zooms[5] === 2 && rising,
          zooms.map((z) => z.toFixed(3)).join(" "));

    const q = freeScenePoint(await tree(page));
    if (!q) throw new Error("no point of the zoomed scene lies off the objects");
    // Towards the side with more scene left to show, so that the glide meets no edge.
    const dir = p.x >= 512 ? 1 : -1;
    await run(page, `drag ${q.x} ${q.y} ${q.x + 160 * dir} ${q.y} 0.15`);
    const xs = (await strip("phone_glide_strip.png", 12)).map((b) => b.x);
    const steps = xs.slice(1).map((x, i) => (x - xs[i]) * dir);
    check("a released pan glides on and slows",
          steps.every((d, i) => d > 0 && (i === 0 || d <= steps[i - 1] + 1e-3)),
          "50 ms steps " + steps.map((d) => d.toFixed(1)).join(" "));
    await context.close();
  }
  {
    // The puzzle, scattered: the board shows where the pieces go.
    const context = await browser.createBrowserContext();
    const page = await openGame(context);
    await run(page, toPuzzle);
    const s = await page.evaluate(() => window.casefile.state());
    check("the puzzle opens", s.scene === "PuzzleView", s.scene);
    await frames(page);
    await page.screenshot({ path: path.join(shotsDir, "phone_puzzle_places.png") });
    await context.close();
  }
} catch (e) {
  console.log("not ok - " + e.message);
  failed++;
} finally {
  await close();
  await site.close();
}
console.log(`${passed} passed, ${failed} failed`);
console.log("browser: shots in " + shotsDir);
process.exit(failed || status ? 1 : 0);
