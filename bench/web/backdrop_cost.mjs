// What the side bands' backdrop costs the page's thread, in the engine CASEFILE_BROWSER names
// (chromium, firefox or webkit; see tests/web/browser.mjs), two ways in turn on the same page:
//   canvas   the way it was: one draw of the game's canvas into 16 x 12 pixels, right after a
//            frame was drawn (the canvas holds its picture only until the frame ends)
//   picture  the way it is: the screen's picture decoded at 16 x 12 by the browser
//            (casefileScreen.backdropPicture, web/page/screen.js), what its page's thread spends
// on a screen that draws every frame: the launch's loading screen, or with "level2" level 2 of
// case 1 with the magnifier out (reached by the lines of docs/screenshots/tour.script). Prints the
// median, mean and longest milliseconds of each. Firefox and WebKit give the page's clock in whole milliseconds only: their
// medians are 0 or 1, and the mean of many is the figure to read.
//
// usage: [CASEFILE_BROWSER=...] node bench/web/backdrop_cost.mjs SITE_DIR [ROUNDS=40] [loading|level2]
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { serve, launch, engine, engineName } from "../../tests/web/browser.mjs";

const [siteDir, roundsArg = "40", screen = "loading"] = process.argv.slice(2);
if (!siteDir) {
  console.error("usage: node bench/web/backdrop_cost.mjs SITE_DIR [ROUNDS]");
  process.exit(2);
}
const site = await serve(path.resolve(siteDir));
const { browser, close } = await launch();
try {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, hasTouch: engine.touch,
                           isMobile: true, isLandscape: true });
  await page.goto(site.url + "?script&no-offline");
  await page.waitForFunction("window.casefile && window.casefile.firstFrameMs", { timeout: 120000 });
  await page.evaluate("window.casefile.allParts");
  if (screen === "level2") {
    const tour = fs.readFileSync(path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "..",
                                           "docs", "screenshots", "tour.script"), "utf8");
    const lines = tour.slice(0, tour.indexOf("level2_magnifier.png")).split("\n")
      .filter((l) => !/^(shot|state)\b/.test(l.trim())).join("\n") + "\nup 0 870 440\n";
    const answer = await page.evaluate((l) => window.casefile.run(l), lines);
    if (answer.status !== 0) throw new Error("script stopped: " + answer.error);
  }
  await page.evaluate(() => window.casefile.release());
  const result = await page.evaluate(async (rounds) => {
    const canvas = document.getElementById("canvas");
    const small = document.createElement("canvas");
    small.width = 16;
    small.height = 12;
    const pen = small.getContext("2d");
    const nextFrame = () => new Promise((r) => requestAnimationFrame(r));
    // A frame callback asked for after the game's runs after it, in the same frame.
    const copy = async () => {
      await nextFrame();
      return new Promise((r) => requestAnimationFrame(() => {
        const t = performance.now();
        pen.drawImage(canvas, 0, 0, 16, 12);
        pen.fillStyle = "rgba(0, 0, 0, 0.55)";
        pen.fillRect(0, 0, 16, 12);
        r(performance.now() - t);
      }));
    };
    const screenParts = window.casefileScreen;
    const pictures = ["/pack/Load_BG.jpg", "/pack/Main_BG.jpg", "/pack/mapbg.png"];
    const decode = async (i) => {
      const before = screenParts.status.backdrops;
      screenParts.backdropPicture(pictures[i % pictures.length]);
      for (let n = 0; n < 500 && screenParts.status.backdrops.count === before.count; ++n)
        await new Promise((r) => setTimeout(r, 10));
      const after = screenParts.status.backdrops;
      return after.meanMs * after.count - before.meanMs * before.count;
    };
    const canvasMs = [], pictureMs = [];
    for (let i = 0; i < rounds; ++i) {
      canvasMs.push(await copy());
      pictureMs.push(await decode(i));
    }
    return { canvasMs, pictureMs,
             drawing: canvas.getContext("webgl") ? "WebGL" : "2D canvas" };
  }, +roundsArg);
  const stats = (a) => {
    const s = [...a].sort((x, y) => x - y);
    return `median ${s[s.length >> 1].toFixed(2)}, mean ${(s.reduce((x, y) => x + y, 0) / s.length).toFixed(2)}, ` +
           `longest ${s.at(-1).toFixed(2)} ms`;
  };
  console.log(`${engine.name} (the game draws through ${result.drawing}), ${screen === "level2" ? "level 2" : "the loading screen"}, ` +
              `${roundsArg} of each in turn:`);
  console.log(`  canvas:  ${stats(result.canvasMs)}`);
  console.log(`  picture: ${stats(result.pictureMs)}`);
  await context.close();
} finally {
  await close();
  await site.close();
}
