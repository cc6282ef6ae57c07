// Keeps the page for playing offline. The page's own small files are kept here, under a cache
// named for this build; the game and the pack are kept by the page itself (checked, once each,
// in "casefile-files"), so this worker leaves those requests to the page and the network.
// The page and its manifest are asked of the server first (past the browser's cache, so a
// deploy is seen at once) and taken from the cache only without a network.
"use strict";
const CACHE = "casefile-@VERSION@";
const SHELL = @SHELL@;   // the page's small files, kept when the worker is installed
const FILES_CACHE = "casefile-files";

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((c) => c.addAll(SHELL.map((f) => new Request(f, { cache: "reload" }))))
    .then(() => self.skipWaiting()));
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
// past every cache (the page's second try after a damaged copy) goes to the network.
const HASHED = /\.[0-9a-f]{12}\.(js|wasm|json|bin)$/;
const kept = (url) => SHELL.some((f) => new URL(f, location.href).href === url);

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== location.origin) return;
  if (HASHED.test(url.pathname)) {
    if (request.cache === "reload" || request.cache === "no-store") return;
    event.respondWith(caches.match(request).then((hit) => hit || fetch(request)));
    return;
  }
  event.respondWith(fetch(url.href, { cache: "no-cache", credentials: "same-origin" }).then((response) => {
    if (response.ok && kept(url.href)) {
      const copy = response.clone();
      caches.open(CACHE).then((c) => c.put(url.href, copy));
    }
    return response;
  }).catch(() => caches.match(url.href, { ignoreSearch: true }).then((hit) => hit ||
    (request.mode === "navigate" ? caches.match(new URL("./", location.href).href) : Response.error()))));
});
