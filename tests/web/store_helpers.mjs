// What the store and keep tests ask of a game page: its store, a script played on it, whether
// it says the progress is saved, the line beside the game, and whether progress was kept.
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
