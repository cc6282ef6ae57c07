// Keeps the page for playing offline. The page's own small files are kept here, under a cache
// named for this build; the game and the pack are kept by the page itself (checked, once each,
// in "casefile-files"), so this worker leaves those requests to the page and the network.
//
// Every file kept here is checked against this build's list (size and SHA-256) when it arrives
// and again whenever it is served: a copy that arrived cut short or changed on the way is never
// kept or served from here; it is fetched once more past every cache, and an install that cannot
// get every file right fails, so the browser keeps the worker it had and tries again at the next
// visit.
// The page and its manifest are asked of the server first (past the browser's cache, so a
// deploy is seen at once) and taken from the cache when there is no network, or when the
// server's answer is an error or visibly cut short.
"use strict";
const CACHE = "casefile-@VERSION@";
const FILES = @FILES@;   // the page's small files: name -> [size, SHA-256]
const FILES_CACHE = "casefile-files";

const here = (file) => new URL(file, location.href).href;
const OWN = new Map(Object.entries(FILES).map(([file, [size, sha256]]) => [here(file), { file, size, sha256 }]));
const TYPES = { html: "text/html; charset=utf-8", js: "text/javascript", json: "application/json",
                webmanifest: "application/manifest+json", png: "image/png" };
const typeOf = (file) => TYPES[file.substring(file.lastIndexOf(".") + 1)] || TYPES.html;

async function sha256(bytes) {
  const d = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return Array.from(d, (x) => x.toString(16).padStart(2, "0")).join("");
}
// Why the bytes are not the file this build made; empty when they are.
async function fault(entry, bytes) {
  if (bytes.byteLength !== entry.size) return bytes.byteLength + " bytes instead of " + entry.size;
  if (await sha256(bytes) !== entry.sha256) return "its content is not this build's";
  return "";
}
const answer = (entry, bytes) => new Response(bytes, { status: 200, headers: { "Content-Type": typeOf(entry.file) } });

// A file from the network, past the browser's cache. {bytes, why, response}: bytes only when
// they are the file this build made; a bad copy is asked for once more.
async function fetchChecked(url, entry) {
  let why = "", response = null;
  for (let attempt = 0; attempt < 2; ++attempt) {
    try {
      response = await fetch(url, { cache: "reload", credentials: "same-origin" });
    } catch (e) {
      return { why: "no network (" + e.message + ")", response: null, offline: true };
    }
    if (!response.ok) return { why: "the server answered " + response.status, response };
    const bytes = await response.clone().arrayBuffer();
    why = await fault(entry, bytes);
    if (!why) return { bytes, response };
    console.warn("casefile: " + entry.file + " arrived damaged (" + why + ")" + (attempt ? "" : "; fetching it again"));
  }
  return { why, response };
}
// The kept copy, if it is still the file this build made (a damaged one leaves the cache).
async function keptCopy(url, entry) {
  try {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(url);
    if (!hit) return null;
    const bytes = await hit.arrayBuffer();
    const why = await fault(entry, bytes);
    if (!why) return bytes;
    console.warn("casefile: the kept copy of " + entry.file + " was damaged (" + why + ")");
    await cache.delete(url);
  } catch (e) {
    // A cache the browser refuses is no cache.
  }
  return null;
}
function keep(url, entry, bytes) {
  return caches.open(CACHE).then((c) => c.put(url, answer(entry, bytes))).catch(() => {});
}

// A new page or manifest (a deploy this worker does not know yet) is served, not kept; one cut
// short on the way is not served while a kept copy exists.
function looksWhole(entry, bytes) {
  const ext = entry.file.substring(entry.file.lastIndexOf(".") + 1);
  const text = () => new TextDecoder().decode(bytes);
  if (ext === "html" || entry.file.endsWith("/")) return /<\/html>\s*$/i.test(text());
  if (ext === "json" || ext === "webmanifest") {
    try { JSON.parse(text()); return true; } catch (e) { return false; }
  }
  if (ext === "png") {
    const tail = new Uint8Array(bytes, Math.max(0, bytes.byteLength - 8), Math.min(8, bytes.byteLength));
    return String.fromCharCode(...tail.subarray(0, 4)) === "IEND";
  }
  return true;
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const got = await Promise.all([...OWN].map(async ([url, entry]) => [url, entry, await fetchChecked(url, entry)]));
    const bad = got.filter(([, , r]) => !r.bytes);
    if (bad.length > 0) {
      // Nothing of this build is kept: the worker the browser has goes on serving its own
      // checked files, and the next visit installs this one again.
      await caches.delete(CACHE);
      throw new Error("not installed: " + bad.map(([, e, r]) => e.file + " (" + r.why + ")").join(", "));
    }
    const cache = await caches.open(CACHE);
    await Promise.all(got.map(([url, entry, r]) => cache.put(url, answer(entry, r.bytes))));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  // Earlier builds' small files go; the page clears the game's and the pack's old files.
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith("casefile-") && k !== CACHE &&
                                                   k !== FILES_CACHE)
                                    .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// Files whose names carry their content's hash never change: a kept copy answers first. A fetch
// past every cache (the page's second try after a damaged copy, its Reload) goes to the network,
// and a right copy it brings is kept.
const HASHED = /\.[0-9a-f]{12}\.(js|wasm|json|bin)$/;

async function hashedFile(request, url, entry) {
  const fresh = request.cache === "reload" || request.cache === "no-store";
  const kept = fresh ? null : await keptCopy(url, entry);
  if (kept) return answer(entry, kept);
  const r = await fetchChecked(url, entry);
  if (r.bytes) { await keep(url, entry, r.bytes); return answer(entry, r.bytes); }
  // Not right even from the network: a right copy kept here still serves (a Reload offline),
  // else the page says what it can of what came.
  const still = fresh ? await keptCopy(url, entry) : null;
  if (still) return answer(entry, still);
  return r.response || Response.error();
}

async function askedFirst(request, url, entry) {
  let response = null;
  try {
    response = await fetch(url, { cache: "no-cache", credentials: "same-origin" });
  } catch (e) {
    // No network: the kept copy below.
  }
  if (response && response.ok) {
    const bytes = await response.clone().arrayBuffer();
    if (!(await fault(entry, bytes))) { await keep(url, entry, bytes); return answer(entry, bytes); }
    if (looksWhole(entry, bytes)) return response;
    console.warn("casefile: " + entry.file + " arrived cut short; the kept copy serves");
  }
  const kept = await keptCopy(url, entry);
  if (kept) return answer(entry, kept);
  return response || Response.error();
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== location.origin) return;
  // The page under any address of it (?script, ?no-offline, ...) is the page.
  const key = url.origin + url.pathname;
  const entry = OWN.get(key);
  if (!entry) return;  // the game and the pack are the page's (downloads.js)
  event.respondWith(HASHED.test(url.pathname) ? hashedFile(request, key, entry) : askedFirst(request, key, entry));
});
