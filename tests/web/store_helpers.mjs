// What the store and keep tests ask of a game page: its store, a script played on it, whether
// it says the progress is saved, the line beside the game, whether progress was kept, and the
// tour's roads to a level won and a case closed.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
export const stored = async (page) => (await page.evaluate(() => window.casefile.state())).store;
export async function play(page, script) {
  const answer = await page.evaluate((l) => window.casefile.run(l), script);
  if (answer.status !== 0) throw new Error("the script stopped: " + answer.error);
  return stored(page);
}
export const saved = (page) => page.evaluate(() => window.casefile.saved());
export const statusLine = (page) => page.evaluate(() => {
  const line = document.getElementById("store-status");
  return line && line.style.display !== "none" ? line.textContent : "";
});
export async function waitForLine(page, pattern, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const text = await statusLine(page);
    if (pattern.test(text) || Date.now() > end) return text;
    await sleep(100);
  }
}
// Every key of `before` is in `after` at least as high.
export const keeps = (before, after) => Object.entries(before).every(([k, v]) => after[k] !== undefined && after[k] >= v);
export const lost = (before, after) => Object.entries(before).filter(([k, v]) => !(after[k] >= v))
  .map(([k, v]) => `${k} ${v} -> ${after[k]}`).join(", ") || "nothing lost";

// --- the tour's script, cut at its shots: the roads to a level won and a case closed ---------
const tour = fs.readFileSync(path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "..", "docs", "screenshots", "tour.script"), "utf8");
const stretches = [];
let lines = [];
for (const line of tour.split("\n")) {
  const m = line.match(/^shot\s+\S*?([^/\s]+)\.png\s*$/);
  if (m) { stretches.push({ name: m[1], lines: lines.join("\n") }); lines = []; }
  else if (line.trim() !== "state") lines.push(line);
}
const upTo = (name, from) => stretches.slice(from ? stretches.findIndex((s) => s.name === from) + 1 : 0,
                                             stretches.findIndex((s) => s.name === name) + 1)
  .map((s) => s.lines).join("\n");
export const toLevelWon = upTo("level_complete");
export const toCaseClosed = upTo("ending", "level_complete");
