// The screen around the game's 4:3 picture: "Tap to play" once the game is ready (that tap
// starts the sound and, on a touch screen, asks for full screen and a landscape lock), a small
// control in a side band to leave and enter full screen again, a prompt to turn a screen held
// upright where the picture would be too small (the game waits behind it), and a calm backdrop in
// the bands: the colours of the picture that covers most of the game's screen, blurred and
// darkened (16 x 12 pixels, which the browser's smooth scaling spreads over the whole screen).
//
// casefile-page.js installs it: casefileScreen.install({canvas, scripted, start, setAway,
// setCovered, readFile}), calls gameReady() after the first frame, and backdropPicture(path)
// whenever the game names another picture for the bands.
"use strict";
window.casefileScreen = (function () {
  const STYLE = `
    #backdrop { position: absolute; left: 50%; top: 50%; width: max(100vw, 133.34vh);
                height: max(75vw, 100vh); transform: translate(-50%, -50%); display: block;
                pointer-events: none; opacity: 0.45; }
    .casefile-cover { position: absolute; inset: 0; display: none; flex-direction: column;
                      align-items: center; justify-content: center; text-align: center;
                      touch-action: none; cursor: pointer; }
    #tap-to-play { background: rgba(0, 0, 0, 0.55); z-index: 2; }
    #tap-to-play span { position: relative; padding: 14px 34px; border: 2px solid #c9a14a;
                        border-radius: 30px; color: #f1dca0; background: rgba(20, 14, 4, 0.75);
                        font-size: 24px; letter-spacing: 0.04em;
                        box-shadow: 0 0 24px rgba(201, 161, 74, 0.35); }
    /* The glow breathes twice as the game becomes ready, then holds still: while the page waits
       nothing on it moves. It breathes by its opacity alone, painted once and only blended anew,
       where a changing shadow would be painted again in every frame. */
    #tap-to-play span::after { content: ""; position: absolute; inset: -2px; border-radius: 30px;
                               box-shadow: 0 0 36px rgba(201, 161, 74, 0.6); opacity: 0;
                               pointer-events: none; will-change: opacity;
                               animation: casefile-breathe 2.4s ease-in-out 2; }
    #turn-phone { background: rgba(0, 0, 0, 0.9); z-index: 4; color: #eee; font-size: 20px;
                  padding: 0 24px; }
    #turn-phone .phone { width: 44px; height: 76px; border: 3px solid #c9a14a;
                         border-radius: 8px; margin-bottom: 28px; box-sizing: border-box;
                         animation: casefile-turn 2.6s ease-in-out infinite; }
    #turn-phone small { display: block; margin-top: 10px; color: #aaa; font-size: 15px; }
    #full-screen { position: absolute; top: 8px; width: 40px; height: 40px; padding: 8px;
                   display: none; border: 1px solid rgba(221, 221, 221, 0.25); border-radius: 8px;
                   background: rgba(0, 0, 0, 0.4); opacity: 0.8;
                   z-index: 3; cursor: pointer; touch-action: manipulation; }
    #full-screen svg { width: 24px; height: 24px; display: block; }
    @keyframes casefile-breathe { 50% { opacity: 1; } }
    @keyframes casefile-turn { 0%, 25% { transform: rotate(0); } 55%, 100% { transform: rotate(-90deg); } }
    @media (prefers-reduced-motion: reduce) {
      #tap-to-play span::after, #turn-phone .phone { animation: none; }
    }`;
  // Corner marks pointing out (enter full screen) or in (leave it).
  const ENTER = "M3 9V3h6M15 3h6v6M21 15v6h-6M9 21H3v-6";
  const LEAVE = "M9 3v6H3M21 9h-6V3M15 21v-6h6M3 15h6v6";
  const BACKDROP_W = 16, BACKDROP_H = 12;
  const CONTROL_ROOM = 52;  // the narrowest band that takes the full-screen control

  let options = null;
  let ready = false, started = false, away = false;
  let tap, turn, control, backdrop, bitmapPen, backdropPen, backdropPath = "";
  // What making the backdrop costs the page's thread: reading the file, asking for its decoding,
  // and drawing the decoded 16 x 12 pixels.
  const backdrops = { count: 0, totalMs: 0, mostMs: 0 };

  const touchScreen = () => navigator.maxTouchPoints > 0 ||
    (window.matchMedia && matchMedia("(pointer: coarse)").matches);
  // Held upright, the 4:3 picture spans the width and leaves bands above and below. A tablet
  // still shows it at more than half of its screen and plays upright; a phone would show it at
  // about a third, so it is asked to turn (turning would not help a screen wider than tall).
  const pictureShare = (w, h) => (Math.min(w, h * 4 / 3) * Math.min(h, w * 3 / 4)) / (w * h);
  const needsTurning = () => {
    const w = window.innerWidth, h = window.innerHeight;
    return touchScreen() && h > w && pictureShare(w, h) < 0.5;
  };
  const fullScreenElement = () => document.fullscreenElement || document.webkitFullscreenElement || null;
  const canFullScreen = () => !!(document.fullscreenEnabled || document.webkitFullscreenEnabled);
  // An installed app already has the whole screen. (Asked once, at the start: a page in full
  // screen matches "display-mode: fullscreen" too.)
  const startedInstalled = !!window.matchMedia &&
    (matchMedia("(display-mode: fullscreen)").matches || matchMedia("(display-mode: standalone)").matches);
  const installed = () => startedInstalled;

  function make(tag, id, parent, className) {
    const e = document.createElement(tag);
    e.id = id;
    if (className) e.className = className;
    parent.appendChild(e);
    return e;
  }

  // --- full screen and the landscape lock: asked for, and a refusal changes nothing --------
  function lockLandscape() {
    const o = screen.orientation;
    if (!o || typeof o.lock !== "function") return Promise.resolve(false);
    try {
      return o.lock("landscape").then(() => true, () => false);
    } catch (e) {
      return Promise.resolve(false);
    }
  }
  function enterFullScreen() {
    const root = document.documentElement;
    const ask = root.requestFullscreen ? () => root.requestFullscreen({ navigationUI: "hide" })
      : root.webkitRequestFullscreen ? () => root.webkitRequestFullscreen() : null;
    if (!ask || fullScreenElement()) return Promise.resolve(!!fullScreenElement());
    let asked;
    try {
      asked = Promise.resolve(ask());
    } catch (e) {
      asked = Promise.reject(e);
    }
    return asked.then(() => { lockLandscape(); return true; }, (e) => {
      console.log("casefile: the browser kept its own frame (" + (e && e.message || e) + ")");
      return false;
    });
  }
  function leaveFullScreen() {
    const leave = document.exitFullscreen || document.webkitExitFullscreen;
    if (!leave || !fullScreenElement()) return;
    try {
      Promise.resolve(leave.call(document)).catch(() => {});
    } catch (e) { /* already left */ }
  }

  // --- the first gesture --------------------------------------------------------------------
  // The tap on "Tap to play" is the page's: it starts the sound and the screen, and the game
  // never sees it (a tap there would otherwise land on whatever menu button lies under it).
  function begin(touch) {
    if (!started) {
      started = true;
      showTap();
      options.start();
    }
    if (touch && !installed()) enterFullScreen();
    else if (touch) lockLandscape();
    place();
  }
  function swallow(e) {
    e.stopPropagation();
    if (e.cancelable && e.type !== "pointerup") e.preventDefault();
  }
  function coverTaps(cover, act) {
    // Touch ends are cancelled, so the browser makes no mouse clicks of them on the canvas that
    // shows once the cover is gone.
    for (const type of ["pointerdown", "mousedown", "mouseup", "touchstart", "touchmove", "click"])
      cover.addEventListener(type, swallow, { passive: false });
    cover.addEventListener("touchend", (e) => { swallow(e); act(true); }, { passive: false });
    cover.addEventListener("pointerup", (e) => {
      swallow(e);
      if (e.pointerType !== "touch") act(false);
    }, { passive: false });
  }
  // A key starts the game too; it is kept from the game, up and down.
  let keptKey = null;
  function onKey(e) {
    if (e.type === "keyup") {
      if (e.code === keptKey) { keptKey = null; e.stopPropagation(); }
      return;
    }
    if (!ready || started || away) return;
    keptKey = e.code;
    e.stopPropagation();
    e.preventDefault();
    begin(false);
  }

  // While "Tap to play" shows, the game runs on behind it undrawn: the page costs what a still
  // page does, and the tap shows the game as it is by then.
  function showTap() {
    const show = ready && !started && !away;
    tap.style.display = show ? "flex" : "none";
    options.setCovered(show);
  }

  // --- the prompt to turn the screen --------------------------------------------------------
  function checkUpright() {
    if (options.scripted) return;  // a script's page is the script's, held as it is
    const now = needsTurning();
    if (now === away) return;
    away = now;
    turn.style.display = away ? "flex" : "none";
    showTap();
    // The game goes to the background while the prompt shows, and comes back when turned.
    options.setAway(away);
  }

  // --- the full-screen control, in a side band ----------------------------------------------
  function place() {
    const full = !!fullScreenElement();
    const rect = options.canvas.getBoundingClientRect();
    const band = Math.min(rect.left, window.innerWidth - rect.right);
    const show = started && !away && canFullScreen() && !installed() && band >= CONTROL_ROOM;
    control.style.display = show ? "block" : "none";
    if (!show) return;
    control.style.left = Math.round(rect.right + (window.innerWidth - rect.right - 40) / 2) + "px";
    control.setAttribute("aria-label", full ? "Leave full screen" : "Full screen");
    control.title = control.getAttribute("aria-label");
    control.querySelector("path").setAttribute("d", full ? LEAVE : ENTER);
  }

  // --- the backdrop: the picture's colours, far out of focus --------------------------------
  // The picture's file is decoded by the browser straight to 16 x 12 pixels, away from the
  // page's thread, and handed to the backdrop as it is (darkened by the backdrop's opacity over
  // the black page): the page's thread only copies the file out of the game's and takes the
  // pixels in, in a task of its own. The game's canvas is never read: in a browser that draws it
  // in software, reading it waits for the frame to be drawn, tens of milliseconds. (No worker:
  // one keeps the browser tests' offline switch from working in Chromium.)
  function decodeSmall(bytes, type) {
    const blob = new Blob([bytes], { type });
    if (!bitmapPen) {
      const url = URL.createObjectURL(blob);
      const img = new Image();
      img.src = url;
      return img.decode().then(() => img).finally(() => URL.revokeObjectURL(url));
    }
    return createImageBitmap(blob, { resizeWidth: BACKDROP_W, resizeHeight: BACKDROP_H,
                                     resizeQuality: "medium" }).catch(() => createImageBitmap(blob));
  }
  // A browser that does not take the size decodes the whole picture; it is shrunk once here.
  function sized(picture) {
    if (!bitmapPen || (picture.width === BACKDROP_W && picture.height === BACKDROP_H))
      return Promise.resolve(picture);
    const small = document.createElement("canvas");
    small.width = BACKDROP_W;
    small.height = BACKDROP_H;
    small.getContext("2d").drawImage(picture, 0, 0, BACKDROP_W, BACKDROP_H);
    picture.close();
    return createImageBitmap(small);
  }
  function spent(since) {
    const ms = performance.now() - since;
    backdrops.totalMs += ms;
    backdrops.mostMs = Math.max(backdrops.mostMs, ms);
  }
  // Asked for during the game's frame, and made in a task of its own just after it.
  function backdropPicture(path) {
    if (path === backdropPath) return;
    backdropPath = path;
    setTimeout(() => makeBackdrop(path), 0);
  }
  function makeBackdrop(path) {
    if (path !== backdropPath) return;
    const asked = performance.now();
    let decoded;
    try {
      decoded = decodeSmall(options.readFile(path), /\.jpe?g$/i.test(path) ? "image/jpeg" : "image/png");
    } catch (e) {
      return;  // not in place: the bands keep what they show
    }
    spent(asked);
    decoded.then(sized).then((picture) => {
      if (path !== backdropPath) {
        if (picture.close) picture.close();
        return;
      }
      const shown = performance.now();
      if (bitmapPen) bitmapPen.transferFromImageBitmap(picture);
      else backdropPen.drawImage(picture, 0, 0, BACKDROP_W, BACKDROP_H);
      backdrops.count++;
      spent(shown);
    }, () => {
      // A picture the browser cannot decode: the bands keep what they show.
    });
  }

  return {
    install(opts) {
      options = opts;
      const style = document.createElement("style");
      style.textContent = STYLE;
      document.head.appendChild(style);
      const stage = opts.canvas.parentNode;
      backdrop = document.createElement("canvas");
      backdrop.id = "backdrop";
      backdrop.width = BACKDROP_W;
      backdrop.height = BACKDROP_H;
      stage.insertBefore(backdrop, opts.canvas);
      bitmapPen = typeof createImageBitmap === "function" && backdrop.getContext("bitmaprenderer");
      if (!bitmapPen) backdropPen = backdrop.getContext("2d");

      tap = make("div", "tap-to-play", stage, "casefile-cover");
      tap.setAttribute("role", "button");
      const words = window.matchMedia && matchMedia("(hover: hover) and (pointer: fine)").matches &&
        !touchScreen() ? "Click to play" : "Tap to play";
      make("span", "tap-to-play-words", tap).textContent = words;
      coverTaps(tap, begin);

      turn = make("div", "turn-phone", stage, "casefile-cover");
      turn.setAttribute("role", "alert");
      make("div", "turn-phone-picture", turn, "phone");
      const say = make("div", "turn-phone-words", turn);
      say.textContent = "Turn the screen sideways to play";
      make("small", "turn-phone-why", say).textContent = "The game waits for you.";
      // A tap on the prompt starts the game as "Tap to play" would, and asks the browser to
      // turn the screen itself where it can.
      coverTaps(turn, (touch) => { if (ready) begin(touch); });

      control = make("button", "full-screen", stage);
      control.type = "button";
      control.innerHTML = '<svg viewBox="0 0 24 24" fill="none" stroke="#ddd" stroke-width="2" ' +
        'stroke-linecap="round" stroke-linejoin="round"><path d="' + ENTER + '"/></svg>';
      for (const type of ["pointerdown", "mousedown", "mouseup", "touchstart", "touchend"])
        control.addEventListener(type, (e) => e.stopPropagation(), { passive: true });
      control.addEventListener("click", (e) => {
        e.stopPropagation();
        if (fullScreenElement()) leaveFullScreen(); else enterFullScreen();
        control.blur();
      });

      window.addEventListener("keydown", onKey, true);
      window.addEventListener("keyup", onKey, true);
      window.addEventListener("resize", () => { checkUpright(); place(); });
      document.addEventListener("fullscreenchange", place);
      document.addEventListener("webkitfullscreenchange", place);
      if (opts.scripted) started = true;  // a script's page starts as it is told
      checkUpright();
    },
    // The first frame is on the canvas: the game is ready for the player.
    gameReady() {
      ready = true;
      checkUpright();
      showTap();
      place();
    },
    backdropPicture,
    // For tests: what the screen shows.
    get status() {
      return { ready, started, away, fullScreen: !!fullScreenElement(),
               control: control.style.display !== "none",
               backdrop: backdropPath,
               backdrops: { count: backdrops.count, mostMs: backdrops.mostMs,
                            meanMs: backdrops.count ? backdrops.totalMs / backdrops.count : 0 } };
    },
  };
})();
