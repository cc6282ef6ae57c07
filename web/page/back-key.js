// The browser's back is the device's back key. The page keeps one history entry of its own above
// the one it was opened on; a phone's back gesture or the browser's back button takes that entry
// away, and the page hands the game its back key, as Escape does on the desktop. The game then
// goes on (the page puts its entry back, to catch the next back), or on the main menu asks to
// close: the page goes back past the entry it was opened on, to wherever the player came from.
//
// Chromium's back button skips the entries a page added without the player's gesture (and a back
// starts that count again), so the entry is first added at the player's first tap or key once the
// game shows; one added again after a back counts from the player's next tap. A reload finds its
// place in history.state and adds nothing; another tab has a history of its own.
//
// casefile-page.js installs it: casefileBackKey.install({deliver, notice}); deliver() hands the
// game its back key (false when the game is not running), notice(text) shows a line. It calls
// gameReady() after the first frame, and kept() or leave() after the game has taken a back.
"use strict";
window.casefileBackKey = (function () {
  // history.state.casefile: "page" on the entry the page was opened on, "back" on the page's own
  // entry above it; history.state.before on both: how many entries the tab had before the page.
  const PAGE = "page", OWN = "back";
  let options = null;
  let ready = false, armed = false, leaving = false, before = 0;

  const placeOf = (state) => (state && typeof state === "object" ? state.casefile : undefined);

  // The page's own entry, added where the browser counts it (a gesture, where the browser says).
  function arm() {
    if (armed || leaving) return;
    history.pushState({ casefile: OWN, before }, "");
    armed = true;
  }
  function onGesture() {
    if (!ready || armed) return;
    const activation = navigator.userActivation;
    if (activation && !activation.isActive) return;  // Escape, for one, is no gesture
    arm();
  }
  function onPop(e) {
    const place = placeOf(e.state);
    if (place === OWN) {  // forward again onto the page's own entry
      armed = true;
      return;
    }
    armed = false;
    if (leaving || place !== PAGE) return;
    // Before the game shows (a reload still downloading it) the back is the browser's own.
    if (!ready || !options.deliver()) goBackPast();
  }
  function goBackPast() {
    if (before > 0) {
      leaving = true;
      history.back();
    } else {
      options.notice("Go back once more to leave the game.");
    }
  }
  // Back from the bfcache (forward again after leaving): the entry it shows says where it is.
  function onShow(e) {
    if (!e.persisted) return;
    leaving = false;
    armed = placeOf(history.state) === OWN;
  }

  return {
    install(opts) {
      options = opts;
      const place = placeOf(history.state);
      if (place === OWN || place === PAGE) {  // a reload
        armed = place === OWN;
        before = history.state.before || 0;
      } else {
        // A new visit: no entry after this one yet, so the tab's length counts what was before.
        before = history.length - 1;
        history.replaceState({ casefile: PAGE, before }, "");
      }
      for (const type of ["pointerup", "touchend", "mousedown", "keydown"])
        window.addEventListener(type, onGesture, { capture: true, passive: true });
      window.addEventListener("popstate", onPop);
      window.addEventListener("pageshow", onShow);
    },
    // The game shows: the player's next gesture adds the page's entry.
    gameReady() { ready = true; },
    // The game took the back and went on: the entry goes back up for the next one.
    kept() { arm(); },
    // The game asked to close on the back: the page goes where the player came from. With nothing
    // before it (a new tab, an installed app) it stays, and the next back is the browser's own.
    leave: goBackPast,
    // For tests: where the page stands.
    get status() { return { ready, armed, leaving, before, place: placeOf(history.state) || null }; },
  };
})();
