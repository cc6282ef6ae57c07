// Headless Chromium (the machine's /usr/bin/chromium) driven by puppeteer-core, and a small
// static server on 127.0.0.1 for the site.
import http from "node:http";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
  ".json": "application/json", ".webmanifest": "application/manifest+json", ".png": "image/png",
  ".bin": "application/octet-stream",
};

// Serves `root` on 127.0.0.1 (a free port); resolves to {url, close, bytes()} where bytes() is
// what has been sent so far, by path.
export function serve(root) {
  const sent = new Map();
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    let file = path.join(root, decodeURIComponent(url.pathname));
    if (!file.startsWith(root)) { res.writeHead(403); res.end(); return; }
    if (fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, "index.html");
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404); res.end("not found"); return; }
      res.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
                           "Content-Length": data.length, "Cache-Control": "no-cache" });
      res.end(data);
      sent.set(url.pathname, (sent.get(url.pathname) || 0) + data.length);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve({
    url: "http://127.0.0.1:" + server.address().port + "/",
    close: () => new Promise((r) => server.close(r)),
    sent,
  })));
}

// A fresh headless Chromium with its own profile folder (removed by close()), or with the
// profile folder given (kept, for a browser started again on it).
export async function launch(kept) {
  const profile = kept || fs.mkdtempSync(path.join(os.tmpdir(), "casefile-chromium-"));
  const args = ["--headless=new", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
                "--no-first-run", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-default-apps", "--mute-audio",
                "--user-data-dir=" + profile];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true, args,
    userDataDir: profile, protocolTimeout: 600000,
  });
  const close = async () => {
    await browser.close();
    if (!kept) fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close, profile };
}
