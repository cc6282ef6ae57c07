// Waits on what the game does, not on the page's clock. On a busy machine the browser draws fewer
// frames a second and a late frame runs at most a few of the game's steps, so the game's clock
// falls behind the page's: a test that sleeps a fixed time and then looks finds less done than
// it meant. These wait for the game's own clock, or for a state, and give up only after a long
// time on the page's clock (a game whose clock stands, or a state that never comes).
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const state = (page) => page.evaluate(() => window.casefile.state());

// How long, on the page's clock, the waits below go on before they give up.
export const PATIENCE_SECONDS = 120;

// Polls `test` (an async function) every 100 ms until it gives a true value, which is returned;
// throws after `seconds` on the page's clock, naming `what`.
export async function until(what, test, seconds = PATIENCE_SECONDS) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error("waited " + seconds + " s for " + what);
    await sleep(100);
  }
}

// The first state of the game that passes `test`; throws once the game's clock has run
// `gameSeconds` without one (or the page's clock PATIENCE_SECONDS).
export async function untilGame(page, what, test, gameSeconds = 10) {
  let first = null;
  const end = Date.now() + PATIENCE_SECONDS * 1000;
  for (;;) {
    const s = await state(page);
    if (test(s)) return s;
    if (first === null) first = s.time;
    if (s.time - first > gameSeconds || Date.now() > end) {
      throw new Error(`the game ran ${(s.time - first).toFixed(1)} s without ${what}; scene ${s.scene}`);
    }
    await sleep(50);
  }
}

// Waits until the game's clock has moved `seconds` past where it stands now (the frames a test
// waits for have run); resolves to the state then. Throws when the clock stands still.
export async function gameTime(page, seconds, patience = PATIENCE_SECONDS) {
  const from = (await state(page)).time;
  return until(`the game's clock to move ${seconds} s past ${from.toFixed(2)} s`, async () => {
    const s = await state(page);
    return s.time >= from + seconds ? s : null;
  }, patience);
}

// Whether the game's clock runs: resolves to the seconds on the page's clock it took to move
// `seconds`, or null when it did not move that far within `patience` seconds.
export async function clockRuns(page, seconds, patience = 30) {
  const start = Date.now();
  return gameTime(page, seconds, patience).then(() => (Date.now() - start) / 1000, () => null);
}
