// Lighthouse's performance audit of the browser build, as a phone player holds the phone:
// landscape, 844 x 390 CSS pixels at scale 3, touch, with Lighthouse's own mobile profile
// (simulated throttling: 150 ms round trips, 1.6 Mbit/s, the CPU four times slower). The site is
// served by web/serve.py, as a web host should serve it (precompressed copies, caching headers),
// and audited in the machine's Chromium (/usr/bin/chromium, or CHROMIUM).
//
// Runs the audit RUNS times in fresh browsers, prints every run, and writes the run of the
// median score to OUT_DIR/report.html and a summary of all the runs to OUT_DIR/summary.json.
// Not a test (Lighthouse's figures move with the machine's load): scripts/lighthouse.sh runs it.
//
// usage: node lighthouse.mjs SITE_DIR OUT_DIR [RUNS=3]
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import lighthouse from "lighthouse";
import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));
const [siteDir, outDir, runsArg = "3"] = process.argv.slice(2);
if (!siteDir || !outDir) {
  console.error("usage: node lighthouse.mjs SITE_DIR OUT_DIR [RUNS]");
  process.exit(2);
}
const PHONE = { mobile: true, width: 844, height: 390, deviceScaleFactor: 3, disabled: false };
const METRICS = {
  "first-contentful-paint": "first contentful paint", "largest-contentful-paint": "largest contentful paint",
  "total-blocking-time": "total blocking time", "speed-index": "speed index",
  "cumulative-layout-shift": "cumulative layout shift", "max-potential-fid": "longest task (max potential FID)",
};

const freePort = () => new Promise((resolve) => {
  const s = net.createServer().listen(0, "127.0.0.1", () => { const { port } = s.address(); s.close(() => resolve(port)); });
});
async function startServer() {
  const port = await freePort();
  const server = spawn("python3", [path.join(here, "..", "..", "web", "serve.py"), path.resolve(siteDir), String(port)],
                       { stdio: "ignore" });
  const url = `http://127.0.0.1:${port}/`;
  for (let i = 0; i < 100; ++i) {
    try { if ((await fetch(url)).ok) return { url, close: () => server.kill() }; } catch (e) { /* not yet */ }
    await new Promise((r) => setTimeout(r, 100));
  }
  server.kill();
  throw new Error("web/serve.py did not answer on " + url);
}

async function audit(url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "casefile-lighthouse-"));
  const args = ["--headless=new", "--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--disable-default-apps", "--mute-audio", "--user-data-dir=" + profile];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
                                           headless: true, args, userDataDir: profile, protocolTimeout: 600000 });
  try {
    const page = await browser.newPage();
    const result = await lighthouse(url, {
      output: ["html", "json"], logLevel: "error", onlyCategories: ["performance"],
      formFactor: "mobile", screenEmulation: PHONE, throttlingMethod: "simulate",
    }, undefined, page);
    return result;
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  }
}

const server = await startServer();
const runs = [];
try {
  for (let i = 0; i < +runsArg; ++i) {
    const result = await audit(server.url);
    const lhr = result.lhr;
    const run = {
      score: Math.round(lhr.categories.performance.score * 100),
      metrics: Object.fromEntries(Object.keys(METRICS).map((k) => [k, lhr.audits[k].displayValue])),
      longTasks: (lhr.audits["long-tasks"].details?.items || []).map((t) =>
        ({ url: t.url.replace(/^blob:.*/, "the game's script (from memory)").replace(/.*\//, ""),
           ms: Math.round(t.duration), at: Math.round(t.startTime) })),
      userAgent: lhr.environment.hostUserAgent,
      report: result.report[0],
    };
    runs.push(run);
    console.log(`run ${i + 1}: score ${run.score}; ` + Object.entries(run.metrics).map(([k, v]) => `${METRICS[k]} ${v}`).join(", "));
    console.log("  long tasks (ms, under the CPU slowdown): " +
                (run.longTasks.map((t) => `${t.ms} at ${t.at} (${t.url})`).join(", ") || "none"));
  }
} finally {
  server.close();
}
const byScore = [...runs].sort((a, b) => a.score - b.score);
const median = byScore[byScore.length >> 1];
fs.mkdirSync(outDir, { recursive: true });
fs.writeFileSync(path.join(outDir, "report.html"), median.report);
fs.writeFileSync(path.join(outDir, "summary.json"), JSON.stringify({
  lighthouse: (await import("lighthouse/package.json", { with: { type: "json" } })).default.version,
  browser: median.userAgent,
  emulation: "mobile, landscape 844 x 390 at scale 3, Lighthouse's simulated throttling (150 ms RTT, 1.6 Mbit/s, CPU x 4)",
  runs: runs.map(({ report, userAgent, ...rest }) => rest),
  reportIsRun: runs.indexOf(median) + 1,
}, null, 2) + "\n");
console.log(`scores ${runs.map((r) => r.score).join(", ")}; the median run's report: ${path.join(outDir, "report.html")}`);
