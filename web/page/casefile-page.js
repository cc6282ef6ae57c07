// The page around the game: sizes the canvas, downloads the game and its pack (the menu's and
// map's pictures first, each case's when it is wanted), unlocks sound on the first gesture,
// answers the game's host requests, and offers tests the game's script interface as
// window.casefile. The store is the game's own (web/browser_store.js).
"use strict";
(function () {
  const ASPECT = 4 / 3;
  const canvas = document.getElementById("canvas");
  const loading = document.getElementById("loading");
  const bar = document.querySelector("#bar div");
  const message = document.getElementById("message");
  const params = new URLSearchParams(location.search);

  // --- the canvas: the largest 4:3 box that fits, centred (black bands around it) -----------
  function layout() {
    const w = window.innerWidth, h = window.innerHeight;
    let cw = w, ch = Math.round(w / ASPECT);
    if (ch > h) { ch = h; cw = Math.round(h * ASPECT); }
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
  function progress(fraction) {
    bar.style.width = Math.round(Math.min(1, Math.max(0, fraction)) * 100) + "%";
  }

  // --- downloads with progress --------------------------------------------------------------
  // The game's and the pack's files carry a hash of their content in their names: once fetched
  // they are kept for offline play (the service worker answers from this cache too).
  const FILES_CACHE = "casefile-files";
  function keep(url, bytes) {
    if (!("caches" in window) || params.has("no-offline")) return;
    caches.open(FILES_CACHE).then((c) => c.put(new URL(url, location.href), new Response(bytes)))
      .catch(() => {});
  }
  async function fetchBytes(url, onBytes) {
    const bytes = await download(url, onBytes);
    keep(url, bytes);
    return bytes;
  }
  async function download(url, onBytes) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(url + ": " + response.status + " " + response.statusText);
    if (!response.body || !onBytes) return new Uint8Array(await response.arrayBuffer());
    const reader = response.body.getReader();
    const chunks = [];
    let got = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      got += value.length;
      onBytes(value.length);
    }
    const all = new Uint8Array(got);
    let at = 0;
    for (const c of chunks) { all.set(c, at); at += c.length; }
    return all;
  }

  // --- the pack in parts ----------------------------------------------------------------------
  let index = null;           // pack/index.json
  const loaded = new Set();   // names of the parts written to /pack
  const wanted = [];          // parts still to fetch, the most wanted first
  let fetching = false;
  let started = false;        // main() has run

  function writePart(part, bytes) {
    for (const [name, offset, size] of part.files) {
      const path = "/pack/" + name;
      const dir = path.substring(0, path.lastIndexOf("/"));
      if (dir !== "/pack") FS.mkdirTree(dir);
      FS.writeFile(path, bytes.subarray(offset, offset + size));
    }
  }
  function caseName(n) { return "case" + n; }
  async function fetchParts() {
    if (fetching) return;
    fetching = true;
    while (wanted.length > 0) {
      const name = wanted.shift();
      if (loaded.has(name)) continue;
      const part = index.parts[name];
      try {
        writePart(part, await fetchBytes("pack/" + part.file));
        loaded.add(name);
      } catch (e) {
        console.warn("casefile: could not fetch " + name + " of the pack (" + e.message +
                     "); trying again in 5 s");
        wanted.push(name);
        await new Promise((r) => setTimeout(r, 5000));
      }
    }
    fetching = false;
    if (loaded.size === Object.keys(index.parts).length) allLoaded();
  }
  function want(name, first) {
    if (!index.parts[name] || loaded.has(name)) return;
    const i = wanted.indexOf(name);
    if (i >= 0) wanted.splice(i, 1);
    if (first) wanted.unshift(name); else wanted.push(name);
    if (started) fetchParts();
  }
  let allLoaded;
  const allParts = new Promise((r) => { allLoaded = r; });

  // --- sound: silent until the first gesture, which still reaches the game -----------------
  let gestured = false;
  function audioContext() { return Module.SDL2 && Module.SDL2.audioContext; }
  function unlockAudio() {
    gestured = true;
    const ctx = audioContext();
    if (ctx && ctx.state !== "running") ctx.resume().catch(() => {});
  }
  for (const type of ["pointerdown", "pointerup", "touchend", "mousedown", "keydown"])
    window.addEventListener(type, unlockAudio, { capture: true, passive: true });
  function holdAudio() {
    const ctx = audioContext();
    if (!gestured && ctx && ctx.state === "running") ctx.suspend().catch(() => {});
  }

  // --- what the game asks of the page -------------------------------------------------------
  const page = {
    scripted: params.has("script"),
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
    moreUrl() { return params.get("more-url") || document.body.dataset.moreUrl || ""; },
    showFailure: fail,
    caseReady(n) {
      if (!index || !index.parts[caseName(n)]) return 1;
      if (loaded.has(caseName(n))) return 1;
      if (wanted[0] !== caseName(n)) want(caseName(n), true);
      return 0;
    },
    firstFrame() {
      loading.style.display = "none";
      holdAudio();
      readyNow();
    },
  };

  // --- the script interface for tests ---------------------------------------------------------
  let readyNow;
  const ready = new Promise((r) => { readyNow = r; });
  window.casefile = {
    saves: 0,
    ready,          // the first frame is drawn
    allParts,       // every part of the pack is in place
    loadedParts: () => Array.from(loaded),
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

  // --- start-up -------------------------------------------------------------------------------
  async function boot() {
    const t0 = performance.now();
    index = await (await fetch("pack/index.json")).json();
    const core = index.parts.core;
    const total = index.wasm.size + core.size;
    let got = 0;
    const onBytes = (n) => { got += n; progress(got / total); };
    const [wasm, coreBytes] = await Promise.all([
      fetchBytes(index.wasm.file, onBytes), fetchBytes("pack/" + core.file, onBytes)]);
    window.Module = {
      canvas,
      wasmBinary: wasm,
      casefilePage: page,
      print: (t) => console.log(t),
      printErr: (t) => console.warn(t),
      preRun: [() => {
        FS.mkdir("/pack");
        writePart(core, coreBytes);
        loaded.add("core");
      }],
      onRuntimeInitialized() {
        started = true;
        window.casefile.startMs = performance.now() - t0;
        for (let n = 1; index.parts[caseName(n)]; ++n) want(caseName(n), false);
        fetchParts();
      },
      onAbort: (what) => fail("The game stopped: " + what),
    };
    const script = document.createElement("script");
    script.src = index.js.file;
    script.onerror = () => fail("Could not load the game. Check the connection and reload.");
    document.body.appendChild(script);
  }
  // The game draws through WebGL, or failing that through a 2D canvas: without either there is
  // no point in downloading it.
  function canDraw() {
    const probe = document.createElement("canvas");
    try {
      return !!(probe.getContext("webgl") || probe.getContext("experimental-webgl") ||
                document.createElement("canvas").getContext("2d"));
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
    boot().catch((e) => fail("Could not load the game (" + e.message + "). Check the connection and reload."));
  }

  // Offline: the service worker keeps the game and its pack.
  if ("serviceWorker" in navigator && !params.has("no-offline"))
    navigator.serviceWorker.register("sw.js").catch((e) =>
      console.warn("casefile: works online only (" + e.message + ")"));
})();
