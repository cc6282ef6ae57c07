// A copy of the progress the player can hold, offered outside the game's picture: "Keep a copy
// of my progress" downloads a small file (and shows the same text as a code to copy), "Bring back
// my progress" takes such a file or code and merges it into the store by the progress rules, so
// it never lowers anything; a damaged or foreign copy is refused in one line. The game writes and
// reads the copy (casefile_progress_copy, casefile_progress_bring_back in web/browser.cpp).
//
// The game's own page (about.html, opened by More) offers the same through the tab that runs the
// game, over the BroadcastChannel "casefile-progress-copy".
//
// On Safari on iPhone and iPad, outside an installed app (where the browser deletes a site's
// storage after seven days without a visit), it suggests once, after the first level won, adding
// the game to the home screen; and after a fresh start it offers to bring back a copy.
//
// casefile-page.js installs it: casefileProgressCopy.install({canvas, scripted}) and calls
// gameReady() after the first frame.
"use strict";
window.casefileProgressCopy = (function () {
  const STYLE = `
    #progress-copy { position: absolute; display: none; flex-direction: column; gap: 6px;
                     z-index: 3; box-sizing: border-box; }
    #progress-copy button, .progress-dialog button, #home-screen button {
      font: 13px/1.25 sans-serif; color: #e6dcc2; background: rgba(0, 0, 0, 0.4);
      border: 1px solid rgba(221, 221, 221, 0.25); border-radius: 8px; padding: 6px 8px;
      cursor: pointer; touch-action: manipulation; text-align: center; }
    #progress-copy { opacity: 0.85; }
    .progress-dialog { position: absolute; inset: 0; z-index: 6; display: none;
                       align-items: center; justify-content: center; background: rgba(0, 0, 0, 0.72); }
    .progress-dialog .box { width: min(92vw, 520px); max-height: 92vh; overflow: auto; box-sizing: border-box;
                            padding: 14px 16px; border-radius: 10px; background: #1b1710;
                            border: 1px solid #4a3d22; color: #e8e2d4; font: 14px/1.4 sans-serif; }
    .progress-dialog h2 { margin: 0 0 6px; font-size: 16px; color: #d8b25a; font-weight: normal; }
    .progress-dialog p { margin: 6px 0; }
    .progress-dialog textarea { width: 100%; box-sizing: border-box; height: 4.2em; resize: none;
                                font: 12px/1.3 monospace; color: #e8e2d4; background: #0d0b07;
                                border: 1px solid #4a3d22; border-radius: 6px; padding: 4px;
                                user-select: text; -webkit-user-select: text; word-break: break-all; }
    .progress-dialog .row { display: flex; gap: 8px; flex-wrap: wrap; margin-top: 8px; }
    .progress-dialog .said { color: #f1dca0; min-height: 1.4em; }
    #home-screen { position: absolute; z-index: 5; display: none; box-sizing: border-box;
                   padding: 7px 8px; border-radius: 8px; background: rgba(20, 14, 4, 0.92);
                   border: 1px solid rgba(201, 161, 74, 0.6); color: #e8e2d4;
                   font: 12px/1.3 sans-serif; max-height: calc(100vh - 68px); overflow: auto; }
    #home-screen .row { display: flex; gap: 6px; flex-wrap: wrap; margin-top: 6px; }`;
  const TOLD_HOME = "casefile.note.home-screen";
  const CHANNEL = "casefile-progress-copy";
  const BAND_ROOM = 120;  // the narrowest side band that takes the two buttons

  let options = null, panel = null, homeNote = null, keepDialog = null, bringDialog = null;
  let ready = false;

  // --- the game's side ---------------------------------------------------------------------
  const game = () => window.Module && Module._casefile_progress_copy ? Module : null;
  function takeText(p) {
    const text = UTF8ToString(p);
    Module._free(p);
    return text;
  }
  // The copy as text, or null while the game has not started.
  function copyText() {
    const text = game() ? takeText(Module._casefile_progress_copy()) : "";
    return text || null;
  }
  // {read, saved, raised, message}
  function bringBack(text) {
    if (!game()) return { read: false, saved: false, raised: 0, message: "The game has not started yet." };
    const size = lengthBytesUTF8(text) + 1, p = Module._malloc(size);
    stringToUTF8(text, p, size);
    const answer = JSON.parse(takeText(Module._casefile_progress_bring_back(p)));
    Module._free(p);
    answer.message = answer.message.charAt(0).toUpperCase() + answer.message.slice(1) + ".";
    return answer;
  }
  // After a copy raised progress the game starts again, to read it from the start.
  function restartForIt() {
    const store = window.Module && Module.casefileStore;
    const wait = store && !store.localOnly ? store.saved() : Promise.resolve(true);
    wait.then(() => setTimeout(() => location.reload(), 1500));
  }

  function fileName() {
    const d = new Date(), two = (n) => String(n).padStart(2, "0");
    return "casefile-progress-" + d.getFullYear() + "-" + two(d.getMonth() + 1) + "-" + two(d.getDate()) + ".txt";
  }
  function download(text, name) {
    const url = URL.createObjectURL(new Blob([text + "\n"], { type: "text/plain" }));
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    a.style.display = "none";
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // --- page elements ---------------------------------------------------------------------------
  function make(tag, parent, props) {
    const e = document.createElement(tag);
    Object.assign(e, props || {});
    parent.appendChild(e);
    return e;
  }
  // Nothing typed or tapped here reaches the game.
  function keepFromGame(e) {
    for (const type of ["keydown", "keyup", "keypress", "pointerdown", "mousedown", "mouseup",
                        "touchstart", "touchend", "wheel"])
      e.addEventListener(type, (ev) => ev.stopPropagation(), { passive: true });
  }
  function dialog(id, title) {
    const cover = make("div", document.getElementById("window") || document.body, { id, className: "progress-dialog" });
    cover.setAttribute("role", "dialog");
    cover.setAttribute("aria-label", title);
    keepFromGame(cover);
    const box = make("div", cover, { className: "box" });
    make("h2", box, { textContent: title });
    cover.addEventListener("click", (e) => { if (e.target === cover) close(cover); });
    return { cover, box };
  }
  const open = (d) => { d.cover.style.display = "flex"; };
  function close(cover) { cover.style.display = "none"; }

  function buildKeep() {
    const d = dialog("keep-copy", "Keep a copy of my progress");
    d.said = make("p", d.box, { className: "said" });
    make("p", d.box, { textContent: "Or copy this code and keep it where you keep notes:" });
    d.code = make("textarea", d.box, { readOnly: true });
    d.code.setAttribute("aria-label", "The code of your progress");
    const row = make("div", d.box, { className: "row" });
    const copy = make("button", row, { type: "button", textContent: "Copy the code" });
    const again = make("button", row, { type: "button", textContent: "Download it again" });
    const done = make("button", row, { type: "button", textContent: "Done" });
    copy.addEventListener("click", () => {
      d.code.select();
      const said = (ok) => { copy.textContent = ok ? "Copied" : "Select it and copy"; };
      if (navigator.clipboard && navigator.clipboard.writeText)
        navigator.clipboard.writeText(d.code.value).then(() => said(true), () => said(document.execCommand("copy")));
      else said(document.execCommand("copy"));
    });
    again.addEventListener("click", () => download(d.code.value, d.name));
    done.addEventListener("click", () => close(d.cover));
    return d;
  }
  function keep() {
    const text = copyText();
    if (text === null) return;
    keepDialog = keepDialog || buildKeep();
    keepDialog.name = fileName();
    keepDialog.code.value = text;
    keepDialog.said.textContent = "A small file, " + keepDialog.name + ", is on its way to your " +
      "downloads. Keep it: with it this game brings your progress back, in this browser or another.";
    open(keepDialog);
    download(text, keepDialog.name);
  }

  function buildBring() {
    const d = dialog("bring-back", "Bring back my progress");
    make("p", d.box, { textContent: "Choose the file you kept, or paste its code. Nothing you " +
                                    "have here is lowered: only what the copy has beyond it is added." });
    const file = make("input", d.box, { type: "file", accept: ".txt,text/plain" });
    d.code = make("textarea", d.box, { placeholder: "casefile-progress-1.…" });
    d.code.setAttribute("aria-label", "The code of your progress");
    d.said = make("p", d.box, { className: "said" });
    d.said.setAttribute("role", "status");
    const row = make("div", d.box, { className: "row" });
    const go = make("button", row, { type: "button", textContent: "Bring it back" });
    const cancel = make("button", row, { type: "button", textContent: "Close" });
    d.take = (text) => {
      const r = bringBack(text);
      d.said.textContent = r.message + (r.read && r.raised > 0 ? " The game starts again to show it." : "");
      if (r.read && r.raised > 0) restartForIt();
      return r;
    };
    file.addEventListener("change", () => {
      const f = file.files && file.files[0];
      if (!f) return;
      if (f.size > 64 * 1024) { d.said.textContent = "This file is far too big to be a Casefile progress copy."; return; }
      f.text().then((t) => d.take(t), (e) => { d.said.textContent = "The file cannot be read (" + e.message + ")."; });
      file.value = "";
    });
    go.addEventListener("click", () => d.take(d.code.value));
    cancel.addEventListener("click", () => close(d.cover));
    return d;
  }
  function bring() {
    bringDialog = bringDialog || buildBring();
    bringDialog.said.textContent = "";
    open(bringDialog);
  }

  // --- the two buttons, in a side band ----------------------------------------------------------
  function place() {
    if (!panel) return;
    const rect = options.canvas.getBoundingClientRect();
    const band = rect.left;
    const show = ready && band >= BAND_ROOM;
    panel.style.display = show ? "flex" : "none";
    panel.style.left = "8px";
    panel.style.top = "8px";
    panel.style.width = Math.floor(band - 16) + "px";
    // The suggestion: in the other band, under the full-screen control; over the picture's
    // foot only when there is no band.
    if (homeNote) {
      const s = homeNote.style, right = window.innerWidth - rect.right;
      s.left = s.right = s.top = s.bottom = s.width = "";
      if (right >= BAND_ROOM) {
        s.left = Math.ceil(rect.right + 8) + "px"; s.width = Math.floor(right - 16) + "px"; s.top = "60px";
      } else {
        s.left = "8px"; s.right = "8px"; s.bottom = "8px";
      }
    }
  }

  // --- Safari on iPhone and iPad --------------------------------------------------------------
  const appleTouch = () => /iPhone|iPad|iPod/.test(navigator.userAgent) ||
    (/Macintosh/.test(navigator.userAgent) && navigator.maxTouchPoints > 1);
  const installed = () => navigator.standalone === true ||
    (!!window.matchMedia && matchMedia("(display-mode: standalone)").matches);
  // Where the browser deletes the site's storage after seven days without a visit.
  const storageExpires = () => appleTouch() && !installed();
  function told() {
    try { return localStorage.getItem(TOLD_HOME) === "1"; } catch (e) { return false; }
  }
  function note(text, buttons) {
    if (!homeNote) {
      homeNote = make("div", document.getElementById("window") || document.body, { id: "home-screen" });
      homeNote.setAttribute("role", "status");
      keepFromGame(homeNote);
    }
    homeNote.textContent = "";
    make("div", homeNote, { textContent: text });
    const row = make("div", homeNote, { className: "row" });
    for (const [label, act] of buttons) {
      const b = make("button", row, { type: "button", textContent: label });
      b.addEventListener("click", () => { homeNote.style.display = "none"; if (act) act(); });
    }
    homeNote.style.display = "block";
    place();
  }
  function suggestHomeScreen() {
    if (told()) return;
    try { localStorage.setItem(TOLD_HOME, "1"); } catch (e) {}
    note("Safari deletes a site\u2019s saved progress after seven days without a visit. Add " +
         "Casefile to your Home Screen (Share, then \u201cAdd to Home Screen\u201d): there it " +
         "keeps your progress.",
         [["OK", null], ["Keep a copy too", keep]]);
  }
  // A level won: the first "CASE" record.
  const levelWon = (stored) => [...stored.keys()].some((k) => /^CASE\d+_\d+$/.test(k) && stored.get(k).value >= 1);
  function watchForFirstLevel() {
    const store = window.Module && Module.casefileStore;
    if (!store || !store.onStored) return;
    const seen = (stored) => {
      if (!levelWon(stored)) return;
      store.onStored.splice(store.onStored.indexOf(seen), 1);
      suggestHomeScreen();
    };
    store.onStored.push(seen);
  }

  // --- about.html's requests, through the tab that runs the game -------------------------------
  function answerTheGamesPage() {
    if (typeof BroadcastChannel !== "function") return;
    const channel = new BroadcastChannel(CHANNEL);
    channel.onmessage = (e) => {
      const m = e.data || {};
      if (m.ask === "copy") {
        const text = copyText();
        if (text !== null) channel.postMessage({ id: m.id, text, name: fileName() });
      } else if (m.ask === "bring" && typeof m.text === "string" && game()) {
        const r = bringBack(m.text);
        channel.postMessage({ id: m.id, result: r });
        if (r.read && r.raised > 0) restartForIt();
      }
    };
  }

  return {
    install(opts) {
      options = opts;
      const style = document.createElement("style");
      style.textContent = STYLE;
      document.head.appendChild(style);
      panel = make("div", document.getElementById("window") || document.body, { id: "progress-copy" });
      keepFromGame(panel);
      const keepButton = make("button", panel, { type: "button", textContent: "Keep a copy of my progress" });
      const bringButton = make("button", panel, { type: "button", textContent: "Bring back my progress" });
      keepButton.addEventListener("click", keep);
      bringButton.addEventListener("click", bring);
      window.addEventListener("resize", place);
    },
    gameReady() {
      ready = true;
      place();
      answerTheGamesPage();
      const store = window.Module && Module.casefileStore;
      if (!storageExpires()) return;
      if (store && store.fresh)
        note("Starting afresh? If you kept a copy of your progress, bring it back now.",
             [["Bring back my progress", bring], ["Not now", null]]);
      watchForFirstLevel();
    },
    keep,
    bring,
    bringBack,
    copyText,
    storageExpires,
  };
})();
