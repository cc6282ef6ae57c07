// WebKitGTK for the browser tests: Debian's WebKitWebDriver (WebDriver classic over HTTP) driving
// webkit_browser.py under an Xvfb of its own, wrapped in the part of puppeteer's Browser,
// BrowserContext and Page that the tests use, so that a test reads the same in every engine.
//
// A browser context is one browser process (with its own storage) behind one WebKitWebDriver;
// its pages are that browser's windows, each command switching to its page's window first. What
// WebDriver classic has no command for is done in the page: the page's console and errors are
// kept by a script that runs before the page's own (webkit_browser.py --start-script) and handed
// over after each evaluate, and evaluateOnNewDocument's scripts travel in the page's
// sessionStorage, which that script runs.
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const DRIVER = process.env.WEBKIT_WEBDRIVER || "WebKitWebDriver";
const SCRIPTS_KEY = "casefile-test-scripts";
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Runs first in every page: keeps what the page says, then runs the test's scripts for it.
const START = `(() => {
  const said = window.__casefileSaid = [];
  const text = (a) => {
    if (typeof a === "string") return a;
    if (a instanceof Error) return String(a);
    try { return typeof a === "object" && a !== null ? JSON.stringify(a) : String(a); }
    catch (e) { return String(a); }
  };
  for (const type of ["log", "info", "warn", "error", "debug"]) {
    const own = console[type];
    console[type] = function (...args) {
      said.push({ kind: "console", type, text: args.map(text).join(" ") });
      return own.apply(this, args);
    };
  }
  addEventListener("error", (e) => said.push({ kind: "pageerror", text: e.message }));
  addEventListener("unhandledrejection", (e) => said.push({ kind: "pageerror",
    text: (e.reason && e.reason.message) || String(e.reason) }));
  let scripts = null;
  try { scripts = sessionStorage.getItem(${JSON.stringify(SCRIPTS_KEY)}); } catch (e) {}
  if (scripts) for (const code of JSON.parse(scripts)) (0, eval)(code);
})();`;

// One Xvfb for the process, large enough for a phone's screen at scale 3 either way up.
let display = null;
function startDisplay() {
  if (!display) {
    display = new Promise((resolve, reject) => {
      const x = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "2600x2600x24", "-nolisten", "tcp"],
                      { stdio: ["ignore", "ignore", "pipe", "pipe"] });
      let number = "", err = "";
      x.stderr.on("data", (d) => { err += d; });
      x.stdio[3].on("data", (d) => {
        number += d;
        if (number.includes("\n")) resolve({ name: ":" + number.trim(), process: x });
      });
      x.on("exit", (code) => reject(new Error("Xvfb ended (" + code + "): " + err.slice(-400))));
      process.on("exit", () => x.kill());
    });
  }
  return display;
}

function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer().listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// The pids of a process's children, from /proc.
function childrenOf(pid) {
  const out = [];
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      if (Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]) === pid) out.push(Number(entry));
    } catch (e) { /* gone meanwhile */ }
  }
  return out;
}

class WebDriverError extends Error {}

// Every WebKitWebDriver and browser still running when the test ends (a browser killed, a test
// that stopped half-way) goes too.
const sessions = new Set();
function endAll() {
  for (const s of sessions) {
    try { if (s.browserPid) process.kill(s.browserPid, "SIGKILL"); } catch (e) { /* gone */ }
    s.driver.kill();
  }
}
process.on("exit", endAll);
for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"]) {
  process.on(signal, () => {
    endAll();
    process.exit(128 + { SIGINT: 2, SIGTERM: 15, SIGHUP: 1 }[signal]);
  });
}

// One WebKitWebDriver and its one session: one browser process.
class Session {
  static async start(options) {
    const { name } = await startDisplay();
    const port = await freePort();
    const driver = spawn(DRIVER, ["--port=" + port], {
      stdio: ["ignore", "ignore", "pipe"],
      env: { ...process.env, DISPLAY: name, GDK_SCALE: String(options.scale), GDK_BACKEND: "x11" },
    });
    let said = "";
    driver.stderr.on("data", (d) => { said = (said + d).slice(-2000); });
    const session = new Session(driver, "http://127.0.0.1:" + port);
    sessions.add(session);
    driver.once("exit", () => sessions.delete(session));
    for (let tries = 0; ; ++tries) {
      try {
        const r = await fetch(session.base + "/status");
        if (r.ok) break;
      } catch (e) {
        if (tries > 100 || driver.exitCode !== null) throw new Error("WebKitWebDriver did not start: " + said);
      }
      await sleep(50);
    }
    const args = ["--start-script", options.startScript];
    if (options.profile) args.push("--profile", options.profile);
    const created = await session.send("POST", "/session", { capabilities: { alwaysMatch: {
      "webkitgtk:browserOptions": { binary: path.join(here, "webkit_browser.py"), args },
      timeouts: { script: 600000, pageLoad: 120000, implicit: 0 },
    } } });
    session.id = created.sessionId;
    session.current = await session.send("GET", `/session/${session.id}/window`);
    session.browserPid = childrenOf(driver.pid)[0] || null;
    return session;
  }

  constructor(driver, base) {
    this.driver = driver;
    this.base = base;
    this.chain = Promise.resolve();
    this.gone = false;
  }

  async send(method, p, body) {
    // A command that keeps the test waiting says what it is, once, on standard error.
    const slow = setTimeout(() => {
      const what = body && body.script ? " " + body.script.replace(/\s+/g, " ").slice(0, 400) : "";
      console.error(`webkit: still waiting after 30 s for ${method} ${p.replace(/^\/session\/[^/]+/, "")}${what}`);
    }, 30000);
    let r;
    try {
      r = await fetch(this.base + p, { method, headers: { "Content-Type": "application/json" },
                                       body: body === undefined ? undefined : JSON.stringify(body) });
    } finally {
      clearTimeout(slow);
    }
    const answer = await r.json();
    if (answer.value && answer.value.error) {
      throw new WebDriverError(`WebKitWebDriver ${method} ${p.replace(/^\/session\/[^/]+/, "")}: ` +
                               `${answer.value.error}: ${answer.value.message}`);
    }
    return answer.value;
  }

  // A command for one window, after the commands before it, in that window.
  inWindow(handle, method, p, body) {
    const step = this.chain.then(async () => {
      if (this.gone) throw new WebDriverError("the browser is closed");
      if (handle && this.current !== handle) {
        await this.send("POST", `/session/${this.id}/window`, { handle });
        this.current = handle;
      }
      return this.send(method, `/session/${this.id}${p}`, body);
    });
    this.chain = step.catch(() => {});
    return step;
  }

  async end() {
    if (this.gone) return;
    await this.chain;
    this.gone = true;
    await this.send("DELETE", `/session/${this.id}`).catch(() => {});
    for (const pid of this.browserPid ? [this.browserPid] : []) {
      try { process.kill(pid, "SIGTERM"); } catch (e) { /* already gone */ }
    }
    this.driver.kill();
    await new Promise((r) => (this.driver.exitCode !== null ? r() : this.driver.once("exit", r)));
  }
}

class WebKitPage {
  constructor(context, handle) {
    this.context = context;
    this.handle = handle;
    this.scripts = [];
    this.listeners = { console: [], pageerror: [] };
    this.touchscreen = { tap: (x, y) => this.click(x, y) };
    this.mouse = { click: (x, y) => this.click(x, y) };
  }

  run(method, p, body) { return this.context.session.inWindow(this.handle, method, p, body); }
  on(type, listener) { (this.listeners[type] = this.listeners[type] || []).push(listener); return this; }

  tell(said) {
    for (const s of said || []) {
      if (s.kind === "pageerror") for (const l of this.listeners.pageerror) l(new Error(s.text));
      else for (const l of this.listeners.console) l({ text: () => s.text, type: () => s.type });
    }
  }

  async evaluateOnNewDocument(fn, ...args) {
    this.scripts.push(typeof fn === "function" ? `(${fn})(...${JSON.stringify(args)})` : String(fn));
  }

  async evaluate(fn, ...args) {
    const call = typeof fn === "function" ? `(${fn}).apply(null, ${JSON.stringify(args)})`
                                          : `(0, eval)(${JSON.stringify(String(fn))})`;
    // A game that stopped (a fault in the page or the engine) answers nothing any more: the
    // call ends then with the page's own line instead of keeping the driver waiting for good.
    const script = `const done = arguments[arguments.length - 1];
      const said = () => (window.__casefileSaid || []).splice(0);
      let watch = 0;
      const stopped = new Promise((resolve, reject) => {
        const look = () => {
          const line = document.getElementById("could-not-start");
          if (line) reject(new Error("the page stopped: " + line.textContent));
          else watch = setTimeout(look, 250);
        };
        watch = setTimeout(look, 250);
      });
      Promise.race([new Promise((resolve) => resolve(${call})), stopped]).then(
        (value) => { clearTimeout(watch); done({ value: value === undefined ? null : value, said: said() }); },
        (e) => { clearTimeout(watch); done({ error: String((e && e.message) || e), said: said() }); });`;
    const answer = await this.run("POST", "/execute/async", { script, args: [] });
    this.tell(answer.said);
    if (answer.error !== undefined) throw new Error("Evaluation failed: " + answer.error);
    return answer.value;
  }

  async drain() {
    try { await this.evaluate(() => true); } catch (e) { /* the page is still on its way */ }
  }

  async goto(url) {
    if (this.scripts.length) {
      // The scripts go into sessionStorage of the page's origin before the page is opened.
      const origin = new URL(url).origin;
      const at = await this.run("GET", "/url");
      if (!at.startsWith(origin + "/")) await this.run("POST", "/url", { url: origin + "/__casefile-test-blank" });
      await this.run("POST", "/execute/sync", { script: `sessionStorage.setItem(${JSON.stringify(SCRIPTS_KEY)}, arguments[0])`,
                                                args: [JSON.stringify(this.scripts)] });
    }
    await this.run("POST", "/url", { url });
    await this.drain();
  }

  async reload() {
    await this.run("POST", "/refresh", {});
    await this.drain();
  }

  // The browser's own back (WebDriver's Back), as puppeteer's goBack.
  async goBack() {
    await this.run("POST", "/back", {});
    await this.drain();
    return null;
  }

  url() { return this.run("GET", "/url"); }

  async waitForFunction(expression, options = {}) {
    const timeout = options.timeout === undefined ? 30000 : options.timeout;
    const end = Date.now() + timeout;
    for (;;) {
      try {
        if (await this.evaluate((e) => !!(0, eval)(e), String(expression))) return;
      } catch (e) { /* between documents */ }
      if (Date.now() > end) throw new Error(`Waiting failed: ${timeout}ms exceeded`);
      await sleep(100);
    }
  }

  async setViewport(viewport) {
    if (viewport.deviceScaleFactor && viewport.deviceScaleFactor !== this.context.browser.scale) {
      throw new Error(`this WebKit runs at scale ${this.context.browser.scale}, not ${viewport.deviceScaleFactor}`);
    }
    await this.run("POST", "/window/rect", { width: viewport.width, height: viewport.height });
    const end = Date.now() + 3000;
    while (Date.now() < end) {
      const size = await this.evaluate(() => [innerWidth, innerHeight]).catch(() => null);
      if (size && size[0] === viewport.width && size[1] === viewport.height) return;
      await sleep(50);
    }
  }

  async screenshot(options = {}) {
    const png = Buffer.from(await this.run("GET", "/screenshot"), "base64");
    if (options.path) fs.writeFileSync(options.path, png);
    return png;
  }

  async click(x, y) {
    await this.run("POST", "/actions", { actions: [{
      type: "pointer", id: "mouse", parameters: { pointerType: "mouse" },
      actions: [{ type: "pointerMove", x: Math.round(x), y: Math.round(y), origin: "viewport" },
                { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }],
    }] });
  }

  async setOfflineMode() { throw new Error("WebKitGTK's WebDriver has no offline mode"); }
  async createCDPSession() { throw new Error("WebKitGTK speaks no Chrome DevTools Protocol"); }

  async close() {
    if (this.closed) return;
    this.closed = true;
    const context = this.context;
    context.pages = context.pages.filter((p) => p !== this);
    // Closing a session's last window would end it, and with it the context's storage: a blank
    // window stays open for the context's next page.
    if (context.pages.length === 0 && !context.fresh && context.session && !context.session.gone) {
      context.fresh = (await this.run("POST", "/window/new", { type: "window" })).handle;
    }
    await this.run("DELETE", "/window").catch(() => {});
    if (context.session) context.session.current = null;
  }
}

class WebKitContext {
  constructor(browser, profile) {
    this.browser = browser;
    this.profile = profile;
    this.session = null;
    this.pages = [];
  }

  async ensure() {
    if (!this.session) {
      this.session = await Session.start({ profile: this.profile, scale: this.browser.scale,
                                           startScript: this.browser.startScript });
      this.fresh = this.session.current;
    }
    return this.session;
  }

  async newPage() {
    const session = await this.ensure();
    let handle = this.fresh;
    this.fresh = null;
    // A new window is opened from a window still open.
    if (!handle) handle = (await session.inWindow(this.pages[0].handle, "POST", "/window/new", { type: "window" })).handle;
    const page = new WebKitPage(this, handle);
    this.pages.push(page);
    return page;
  }

  // Windows the pages opened themselves, not yet known as pages.
  async adopt() {
    if (!this.session || this.session.gone) return [];
    const handles = await this.session.inWindow(null, "GET", "/window/handles");
    const out = [];
    for (const h of handles) {
      if (h === this.fresh || this.pages.some((p) => p.handle === h)) continue;
      const page = new WebKitPage(this, h);
      this.pages.push(page);
      out.push(page);
    }
    return out;
  }

  async stop() {
    const session = this.session;
    this.session = null;
    this.pages = [];
    if (session) await session.end();
  }

  async close() {
    await this.stop();
    this.browser.contexts = this.browser.contexts.filter((c) => c !== this);
  }
}

class WebKitBrowser {
  constructor(profile, scale) {
    this.scale = scale;
    this.startScript = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "casefile-webkit-start-")), "start.js");
    fs.writeFileSync(this.startScript, START);
    this.main = new WebKitContext(this, profile);
    this.contexts = [this.main];
  }

  defaultBrowserContext() { return this.main; }

  async createBrowserContext() {
    const context = new WebKitContext(this, null);
    this.contexts.push(context);
    return context;
  }

  async newPage() { return this.main.newPage(); }

  // The browser process of the default context, to kill as a player's system would.
  process() {
    const pid = this.main.session && this.main.session.browserPid;
    return {
      pid,
      kill: (signal) => {
        if (!pid) return false;
        process.kill(pid, signal);
        this.main.session.gone = true;
        return true;
      },
    };
  }

  async waitForTarget(predicate, options = {}) {
    const end = Date.now() + (options.timeout === undefined ? 30000 : options.timeout);
    const seen = [];
    for (;;) {
      for (const c of this.contexts) seen.push(...(await c.adopt().catch(() => [])));
      for (const page of seen) {
        const url = await page.url().catch(() => "");
        const target = { url: () => url, page: async () => page };
        if (predicate(target)) return target;
      }
      if (Date.now() > end) throw new Error("Waiting for target failed: timeout exceeded");
      await sleep(200);
    }
  }

  async close() {
    for (const c of [...this.contexts]) await c.stop();
    fs.rmSync(path.dirname(this.startScript), { recursive: true, force: true });
  }
}

// A WebKit with its own profile folder (or the one given), at the scale of a phone's screen.
export function launchWebKit(profile, scale = 3) {
  return new WebKitBrowser(profile, scale);
}
