// The page around the game: sizes the canvas, downloads the game and its pack through
// downloads.js (the loading screen's pictures with the game, the rest while it runs, each case's
// when it is wanted), starts the sound with "Tap to play" (the screen around the picture is
// screen.js's), answers the game's host requests, and offers tests the game's script interface
// as window.casefile. The store is the game's own
// (web/browser_store.js).
"use strict";
(function () {
  const ASPECT = 4 / 3;
  const canvas = document.getElementById("canvas");
  const loading = document.getElementById("loading");
  const bar = document.querySelector("#bar div");
  const message = document.getElementById("message");
  const loadingText = document.getElementById("loading-text");
  const noticeLine = document.getElementById("notice");
  const params = new URLSearchParams(location.search);

  // --- the canvas: the largest 4:3 box that fits, centred (black bands around it) -----------
  function layout() {
    const w = window.innerWidth, h = window.innerHeight;
    let cw = w, ch = Math.round(w / ASPECT);
    if (ch > h) { ch = h; cw = Math.round(h * ASPECT); }
    canvas.style.margin = "0";
    canvas.style.right = canvas.style.bottom = "auto";
    canvas.style.width = cw + "px";
    canvas.style.height = ch + "px";
    canvas.style.left = Math.floor((w - cw) / 2) + "px";
    canvas.style.top = Math.floor((h - ch) / 2) + "px";
  }
  layout();
  // Registered before the game's own listener, so the game sees the new size.
  window.addEventListener("resize", layout);

  // The page never scrolls or zooms under the game.
  const stop = (e) => { if (e.cancelable) e.preventDefault(); };
  for (const type of ["touchmove", "gesturestart", "gesturechange", "dblclick"])
    document.addEventListener(type, stop, { passive: false });
  document.addEventListener("wheel", (e) => { if (e.ctrlKey) stop(e); }, { passive: false });

  function fail(text) {
    loading.style.display = "none";
    message.textContent = text;
    message.style.display = "block";
  }
  // The game could not start here and now (a download, an error): one line and a Reload button
  // (index.html draws them).
  const couldNotStart = (why) => window.casefileCouldNotStart("Casefile could not start: " + why);
  // One calm line at the foot of the page; it goes by itself.
  let noticeTimer = 0;
  function notice(text) {
    noticeLine.textContent = text;
    noticeLine.style.display = "block";
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { noticeLine.style.display = "none"; }, 8000);
  }
  function progress(fraction) {
    bar.style.width = Math.round(Math.min(1, Math.max(0, fraction)) * 100) + "%";
  }

  // --- the pack in parts (downloads.js) ---------------------------------------------------------
  const keepFiles = !params.has("no-offline");
  function writePart(part, bytes) {
    for (const [name, offset, size] of part.files) {
      const path = "/pack/" + name;
      const dir = path.substring(0, path.lastIndexOf("/"));
      if (dir !== "/pack") FS.mkdirTree(dir);
      FS.writeFile(path, bytes.subarray(offset, offset + size));
    }
  }
  const partTitle = (name) => name.startsWith("case") ? "case " + name.substring(4) + "'s pictures"
    : "the game's pictures";
  // While the game waits for a part, the bar shows over the picture how much of it is in.
  let waitingFor = null;
  function showWaiting(name) {
    if (waitingFor === name) return;
    waitingFor = name;
    loadingText.textContent = "Loading " + partTitle(name) + "…";
    loading.classList.add("over-game");
    loading.style.display = "block";
    progress(downloads.progressOf(name));
  }
  function stopWaiting() {
    if (!waitingFor) return;
    waitingFor = null;
    loading.style.display = "none";
  }
  const downloads = casefileDownloads.create({
    keep: keepFiles,
    write: writePart,
    onProgress(name, got, size) { if (name === waitingFor) progress(got / size); },
    onLoaded(name) { if (name === waitingFor) stopWaiting(); },
  });
  // The game asked for a part that cannot be fetched now: it goes back to the map (or, without
  // the game's own pictures, waits on): one line says why, and what helps.
  function cannotFetch(name) {
    stopWaiting();
    const why = downloads.failureOf(name);
    const offline = downloads.offline(name);
    const line = !name.startsWith("case")
      ? "The game's pictures could not be downloaded (" + why + "): trying again…"
      : "Case " + name.substring(4) + " could not be downloaded (" + why + "): " +
        (offline ? "try it again when you are online."
                 : /answered/.test(why) ? "reload the page, or try again later." : "try it again later.");
    if (noticeLine.textContent !== line || noticeLine.style.display === "none") notice(line);
  }

  // --- sound: silent until the player starts the game ("Tap to play", web/page/screen.js) ---
  // After that any gesture wakes a sound the browser has put to sleep.
  let gestured = false;
  function audioContext() { return Module.SDL2 && Module.SDL2.audioContext; }
  function wakeAudio() {
    const ctx = audioContext();
    if (ctx && ctx.state !== "running") ctx.resume().catch(() => {});
  }
  function unlockAudio() {
    if (!gestured) askToKeep();
    gestured = true;
    wakeAudio();
  }
  // After the player's first tap (never over the loading screen), the browser is asked once to
  // keep the site's storage for good (the store says so calmly if it refuses).
  function askToKeep() {
    const store = window.Module && Module.casefileStore;
    if (store && store.askToPersist) store.askToPersist();
  }
  for (const type of ["pointerup", "touchend", "mousedown", "keydown"])
    window.addEventListener(type, () => {
      if (gestured || params.has("script")) unlockAudio();  // a script's page has no "Tap to play"
    }, { capture: true, passive: true });
  function holdAudio() {
    const ctx = audioContext();
    if (!gestured && ctx && ctx.state === "running") ctx.suspend().catch(() => {});
  }

  // --- the canvas's pixels -------------------------------------------------------------------
  // The game's pictures are drawn for a 1024 x 768 screen: a canvas with more pixels than
  // MAX_CANVAS_WIDTH across costs the browser time for nothing to see (a phone at scale 3 would
  // have 1560 x 1170), so the backing store stops there and the browser scales it up. While the
  // game draws a picture larger than that (a zoomed scene, drawn from its sharper copy), the
  // canvas has the display's pixels, up to MAX_ZOOMED_CANVAS_WIDTH across (the most that kept 60
  // frames a second as a phone in the measurement of docs/performance.md), and at 1 x it goes
  // back to the cap.
  // ?pixel-ratio=N asks for another ratio, from 0.5 to the display's own (at most 4: more only
  // costs time); ?pixel-ratio=device: as many as the display has.
  const MAX_CANVAS_WIDTH = 1024, MAX_ZOOMED_CANVAS_WIDTH = 1280;
  const RATIO_LEAST = 0.5, RATIO_MOST = 4;
  let zoomed = false;
  function pixelRatio() {
    const device = window.devicePixelRatio > 0 ? window.devicePixelRatio : 1;
    const asked = params.get("pixel-ratio");
    if (asked === "device") return device;
    const n = asked === null ? NaN : parseFloat(asked);
    if (!Number.isNaN(n)) return Math.max(RATIO_LEAST, Math.min(n, device, RATIO_MOST));
    const cssWidth = canvas.getBoundingClientRect().width || 1;
    const most = zoomed ? MAX_ZOOMED_CANVAS_WIDTH : MAX_CANVAS_WIDTH;
    return Math.max(1, Math.min(device, most / cssWidth));
  }
  // SDL sizes the canvas's pixels again on a resize, asking pixelRatio.
  function setZoomed(now) {
    if (now === zoomed) return;
    zoomed = now;
    if (!params.has("pixel-ratio")) window.dispatchEvent(new Event("resize"));
  }

  // --- the screen around the picture ----------------------------------------------------------
  // While the page asks the player to turn the phone, the game is in the background.
  let away = false, covered = false;
  function applyAway() {
    if (window.Module && Module._casefile_set_away) Module._casefile_set_away(away ? 1 : 0);
  }
  function applyCovered() {
    if (window.Module && Module._casefile_set_covered) Module._casefile_set_covered(covered ? 1 : 0);
  }
  const screenParts = window.casefileScreen;
  screenParts.install({
    canvas,
    scripted: params.has("script"),
    start: unlockAudio,
    setAway(now) { away = now; applyAway(); },
    setCovered(now) { covered = now; applyCovered(); },
    readFile: (path) => FS.readFile(path),
  });

  // "Keep a copy of my progress" and "Bring back my progress", beside the picture.
  const progressCopy = window.casefileProgressCopy;
  progressCopy.install({ canvas });

  // The browser's back (a phone's back gesture) is the game's back key (back-key.js).
  const backKey = window.casefileBackKey;
  backKey.install({
    deliver() {
      if (!window.Module || !Module._casefile_back) return false;
      Module._casefile_back();
      return true;
    },
    notice,
  });

  // --- what the game asks of the page -------------------------------------------------------
  const page = {
    scripted: params.has("script"),
    pixelRatio,
    setZoomed,
    debug: params.has("debug"),
    openPage(url) {
      const w = window.open(url, "_blank", "noopener");
      return w !== null || true;  // with noopener the browser hands back no window
    },
    copyText(text) {
      if (!navigator.clipboard || !navigator.clipboard.writeText) return 0;
      navigator.clipboard.writeText(text).catch((e) =>
        console.warn("casefile: Share: the clipboard refused the text (" + e.message + ")"));
      return 1;
    },
    // A page set in the address or on the page, else the game's own page beside this one.
    moreUrl() {
      return params.get("more-url") || document.body.dataset.moreUrl ||
        new URL("about.html", location.href).href;
    },
    showFailure: fail,
    // 0 in place, 1 coming (the game waits: the bar shows), 2 cannot be fetched now.
    assetAvailability(name) {
      const answer = downloads.availability(name);
      if (answer === 1) showWaiting(downloads.partHolding(name));
      if (answer === 2) cannotFetch(downloads.partHolding(name));
      return answer;
    },
    wantAsset: (name) => downloads.want(name),
    firstFrame() {
      window.casefile.firstFrameMs = performance.now();
      clearTimeout(noFrameTimer);
      window.casefileStartedFine();
      loading.style.display = "none";
      holdAudio();
      applyAway();
      screenParts.gameReady();
      progressCopy.gameReady();
      backKey.gameReady();
      readyNow();
    },
    backKept: () => backKey.kept(),
    leavePage: () => backKey.leave(),
    backdropPicture: (path) => screenParts.backdropPicture(path),
    // The game opens its sound after the first frame: silent until the player's first gesture.
    soundOpened() {
      if (gestured) wakeAudio(); else holdAudio();
    },
  };

  // --- the script interface for tests ---------------------------------------------------------
  let readyNow;
  const ready = new Promise((r) => { readyNow = r; });
  window.casefile = {
    saves: 0,
    ready,          // the first frame is drawn
    allParts: downloads.allParts,  // every part of the pack is in place
    loadedParts: downloads.loadedParts,
    downloads,
    // Runs script lines; answers {status, out, error} as the headless runner would print them.
    run(lines) {
      const arg = stringToNew(lines);
      const answer = JSON.parse(takeText(Module._casefile_script(arg)));
      Module._free(arg);
      return answer;
    },
    // The game's state and node tree, read without taking the game over.
    state: () => JSON.parse(takeText(Module._casefile_state())),
    tree: () => JSON.parse(takeText(Module._casefile_tree())),
    // After a script: the game runs on the clock and takes the player's input again.
    release: () => Module._casefile_release(),
    // Mean CPU milliseconds per frame, and the share of frames drawn, since frameReset().
    frameMs: () => Module._casefile_frame_ms(),
    framesDrawn: () => Module._casefile_frames_drawn(),
    frameReset: () => Module._casefile_frame_reset(),
    // Resolves once every save so far has reached the browser's storage (true), or could not
    // for now (false; the store tries again by itself). See web/browser_store.js.
    saved: () => Module.casefileStore.saved(),
    // The progress copy the page offers to keep, and bringing one back ({read, raised, message}).
    progressCopy: () => progressCopy.copyText(),
    bringBack: (text) => progressCopy.bringBack(text),
    // Where the page stands in the tab's history (back-key.js).
    backKey: () => backKey.status,
  };
  function takeText(p) {
    const text = UTF8ToString(p);
    Module._free(p);
    return text;
  }
  function stringToNew(s) {
    const size = lengthBytesUTF8(s) + 1;
    const p = Module._malloc(size);
    stringToUTF8(s, p, size);
    return p;
  }

  // --- start-up: the game and the loading screen's part; the rest while it runs -------------
  async function boot() {
    const t0 = performance.now();
    const index = await downloads.loadIndex(document.body.dataset.index);
    const first = index.parts.first;
    const total = index.js.size + index.wasm.size + first.size;
    const got = { js: 0, wasm: 0, first: 0 };
    const onBytes = (what) => (n) => {
      got[what] = n;
      progress((got.js + got.wasm + got.first) / total);
    };
    const [js, wasm] = await Promise.all([
      downloads.fetchChecked(index.js, onBytes("js")), downloads.fetchChecked(index.wasm, onBytes("wasm")),
      downloads.fetchNow("first", onBytes("first"))]);
    // A script moves the game only as its lines say, as a headless run does, with the whole pack
    // in place from the start; ?arriving lets the pack arrive while the script runs.
    if (page.scripted && !params.has("arriving"))
      for (const name of index.order) if (name !== "first") await downloads.fetchNow(name);
    window.casefile.firstBytesMs = performance.now() - t0;
    window.Module = {
      canvas,
      wasmBinary: wasm,
      casefilePage: page,
      print: (t) => console.log(t),
      printErr: (t) => console.warn(t),
      preRun: [() => {
        FS.mkdir("/pack");
        downloads.placeFetched();
      }],
      onRuntimeInitialized() {
        window.casefile.startMs = performance.now() - t0;
        watchFirstFrame();
        downloads.start();
        if (keepFiles) downloads.forgetOthers().catch((e) => console.warn("casefile: could not clear old files (" + e + ")"));
      },
      onAbort: (what) => window.casefileCouldNotStart("The game stopped: " + what + "."),
    };
    // The game's loader asks whether a context is WebGL by its class, which a browser with WebGL
    // turned off (WebKit) does not have at all: a class nothing belongs to answers "no" there,
    // and the game draws through the 2D canvas.
    if (typeof window.WebGLRenderingContext === "undefined")
      window.WebGLRenderingContext = function WebGLRenderingContext() {};
    // The game's script, checked like everything else, runs from memory.
    const script = document.createElement("script");
    script.src = URL.createObjectURL(new Blob([js], { type: "text/javascript" }));
    script.onerror = () => couldNotStart("the game's script did not run.");
    document.body.appendChild(script);
  }
  // A game that runs and never draws (a browser whose drawing the game cannot use) is told.
  // A page in the background draws nothing by rights: its seconds count from when it shows.
  const NO_FRAME_S = 8;
  let noFrameTimer = 0;
  function watchFirstFrame() {
    clearTimeout(noFrameTimer);
    if (window.casefile.firstFrameMs) return;
    if (document.hidden) {
      document.addEventListener("visibilitychange", watchFirstFrame, { once: true });
      return;
    }
    noFrameTimer = setTimeout(() => {
      if (document.hidden) watchFirstFrame();
      else window.casefileCouldNotStart("Casefile started but has shown no picture for " + NO_FRAME_S +
                                        " s: try another browser.");
    }, NO_FRAME_S * 1000);
  }
  // The game draws through WebGL, or failing that through a 2D canvas: without either there is
  // no point in downloading it. The 2D canvas is asked first: making a WebGL context only to
  // look costs a phone a tenth of a second, and the game makes its own.
  function canDraw() {
    try {
      if (document.createElement("canvas").getContext("2d")) return true;
      const probe = document.createElement("canvas");
      return !!(probe.getContext("webgl") || probe.getContext("experimental-webgl"));
    } catch (e) {
      return false;
    }
  }
  if (typeof WebAssembly !== "object") {
    fail("This browser cannot run the game: it has no WebAssembly.");
  } else if (!canDraw()) {
    fail("This browser cannot draw the game: neither WebGL nor the software canvas is available. " +
         "Try another browser, or turn on hardware acceleration.");
  } else {
    boot().catch((e) => couldNotStart(navigator.onLine === false ? "you are offline."
      : e.offline ? "the server could not be reached: check the connection."
      : "a download failed (" + (e.short || e.message) + ")."));
  }

  // Offline: the service worker keeps the page's files (the page keeps the game and its pack).
  // Registered once the first screen shows, so that its downloads do not delay it.
  if ("serviceWorker" in navigator && !params.has("no-offline"))
    ready.then(() => navigator.serviceWorker.register("sw.js")).catch((e) =>
      console.warn("casefile: works online only (" + e.message + ")"));
})();
