// Keeps the game and its pack for playing offline. Generated files carry a hash of their content
// in their names, so what is cached is never stale; the page itself is asked of the network
// first and taken from the cache when there is none.
"use strict";
const CACHE = "casefile-@VERSION@";
const SHELL = @SHELL@;   // the page's small files, kept when the worker is installed
const FILES = @FILES@;   // the game and the pack's parts, kept by the page as it fetches them
const FILES_CACHE = "casefile-files";

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(SHELL)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith("casefile-") && k !== CACHE &&
                                                   k !== FILES_CACHE)
                                    .map((k) => caches.delete(k))))
    // Files of earlier builds go.
    .then(() => caches.open(FILES_CACHE))
    .then((c) => c.keys().then((requests) => Promise.all(requests
      .filter((r) => !FILES.some((f) => new URL(r.url).pathname.endsWith("/" + f)))
      .map((r) => c.delete(r)))))
    .then(() => self.clients.claim()));
});

const FRESH_FIRST = /(\/|index\.html|casefile-page\.js|manifest\.webmanifest|pack\/index\.json)$/;

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== location.origin) return;
  if (FRESH_FIRST.test(url.pathname)) {
    event.respondWith(fetch(request).then((response) => {
      if (response.ok) {
        const copy = response.clone();
        caches.open(CACHE).then((c) => c.put(request, copy));
      }
      return response;
    }).catch(() => caches.match(request, { ignoreSearch: true })));
    return;
  }
  event.respondWith(caches.match(request).then((hit) => hit || fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(CACHE).then((c) => c.put(request, copy));
    }
    return response;
  })));
});
