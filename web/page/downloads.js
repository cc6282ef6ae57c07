// The game's downloads: the game itself and its asset pack in parts, each checked against the
// pack's index (size and SHA-256) before it is used or kept, kept once for offline play, and
// fetched in the order the game needs them: the loading screen's part with the game, then the
// core part (menus, map, level selection, fonts, music) while the loading screen runs, then each
// case's part, the wanted case first.
//
// self.casefileDownloads.create(options) makes the downloader of one page; the page's start-up
// (casefile-page.js) shows its use.
"use strict";
(function () {
  // The files of a build carry a hash of their content in their names; the page keeps them here
  // (and only here) once they are checked, and the service worker leaves them to the page.
  const FILES_CACHE = "casefile-files";
  const RETRY_FIRST_MS = 2000, RETRY_LONGEST_MS = 30000;

  // --- SHA-256 ------------------------------------------------------------------------------
  // crypto.subtle exists only on secure pages (https, localhost); a phone on a plain http address
  // in the local network checks with this one.
  const K = new Uint32Array([
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2]);
  function sha256Here(bytes) {
    const h = new Uint32Array([0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                               0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19]);
    const total = bytes.length, blocks = Math.ceil((total + 9) / 64);
    // The last one or two blocks: the bytes left over, 0x80, zeros, the length in bits.
    const tailAt = Math.floor(total / 64) * 64;
    const tail = new Uint8Array(blocks * 64 - tailAt);
    tail.set(bytes.subarray(tailAt));
    tail[total - tailAt] = 0x80;
    const tailView = new DataView(tail.buffer);
    tailView.setUint32(tail.length - 8, Math.floor(total / 0x20000000));
    tailView.setUint32(tail.length - 4, (total * 8) >>> 0);
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const w = new Uint32Array(64);
    for (let b = 0; b < blocks; ++b) {
      const at = b * 64;
      for (let i = 0; i < 16; ++i)
        w[i] = at < tailAt ? view.getUint32(at + i * 4) : tailView.getUint32(at - tailAt + i * 4);
      for (let i = 16; i < 64; ++i) {
        const a = w[i - 15], c = w[i - 2];
        const s0 = ((a >>> 7) | (a << 25)) ^ ((a >>> 18) | (a << 14)) ^ (a >>> 3);
        const s1 = ((c >>> 17) | (c << 15)) ^ ((c >>> 19) | (c << 13)) ^ (c >>> 10);
        w[i] = (w[i - 16] + s0 + w[i - 7] + s1) | 0;
      }
      let [A, B, C, D, E, F, G, H] = h;
      for (let i = 0; i < 64; ++i) {
        const S1 = ((E >>> 6) | (E << 26)) ^ ((E >>> 11) | (E << 21)) ^ ((E >>> 25) | (E << 7));
        const t1 = (H + S1 + ((E & F) ^ (~E & G)) + K[i] + w[i]) | 0;
        const S0 = ((A >>> 2) | (A << 30)) ^ ((A >>> 13) | (A << 19)) ^ ((A >>> 22) | (A << 10));
        const t2 = (S0 + ((A & B) ^ (A & C) ^ (B & C))) | 0;
        H = G; G = F; F = E; E = (D + t1) | 0; D = C; C = B; B = A; A = (t1 + t2) | 0;
      }
      h[0] += A; h[1] += B; h[2] += C; h[3] += D; h[4] += E; h[5] += F; h[6] += G; h[7] += H;
    }
    return Array.from(h, (x) => x.toString(16).padStart(8, "0")).join("");
  }
  async function sha256(bytes) {
    if (self.crypto && crypto.subtle) {
      const d = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
      return Array.from(d, (x) => x.toString(16).padStart(2, "0")).join("");
    }
    return sha256Here(bytes);
  }

  // Why downloaded bytes are not the file the index names; empty when they are.
  async function fault(entry, bytes) {
    if (bytes.length !== entry.size) return bytes.length + " bytes instead of " + entry.size;
    if (await sha256(bytes) !== entry.sha256) return "its content is not the one published";
    return "";
  }

  function create(options) {
    const base = options.base || location.href;
    const offline = options.keep !== false && "caches" in self;
    const log = options.log || ((line) => console.log("casefile: " + line));
    const url = (file) => new URL(file, base).href;

    // --- one file: from the page's cache, else the network; checked either way ---------------
    async function fromCache(entry) {
      if (!offline) return null;
      try {
        const cache = await caches.open(FILES_CACHE);
        const hit = await cache.match(url(entry.file));
        if (!hit) return null;
        const bytes = new Uint8Array(await hit.arrayBuffer());
        const why = await fault(entry, bytes);
        if (!why) return bytes;
        log(entry.file + " in the browser's cache was damaged (" + why + "); fetching it again");
        await cache.delete(url(entry.file));
      } catch (e) {
        // A cache the browser refuses is no cache: the network serves.
      }
      return null;
    }
    function keep(entry, bytes) {
      if (!offline) return;
      caches.open(FILES_CACHE).then((c) => c.put(url(entry.file), new Response(bytes, {
        headers: { "Content-Type": "application/octet-stream" },
      }))).catch(() => {});
    }
    async function fromNetwork(entry, onBytes, fresh) {
      // After a bad copy: past every cache on the way (the browser's, a proxy's).
      let response;
      try {
        response = await fetch(url(entry.file), fresh ? { cache: "reload" } : {});
      } catch (e) {
        // No answer at all: no network, or none to this server.
        throw Object.assign(new Error("no network"), { offline: true });
      }
      if (!response.ok) throw new Error("the server answered " + (response.status + " " + response.statusText).trim());
      if (!response.body) return new Uint8Array(await response.arrayBuffer());
      const reader = response.body.getReader();
      const chunks = [];
      let got = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        chunks.push(value);
        got += value.length;
        if (onBytes) onBytes(got);
      }
      const all = new Uint8Array(got);
      let at = 0;
      for (const c of chunks) { all.set(c, at); at += c.length; }
      return all;
    }
    // The file's checked bytes. A bad copy is fetched once more past every cache; when that one
    // is bad too the download fails. A bad copy is never kept.
    async function fetchChecked(entry, onBytes) {
      const cached = await fromCache(entry);
      if (cached) { if (onBytes) onBytes(cached.length); return cached; }
      let why = "";
      for (let fresh = false; ; fresh = true) {
        const bytes = await fromNetwork(entry, onBytes, fresh);
        why = await fault(entry, bytes);
        if (!why) { keep(entry, bytes); return bytes; }
        log(entry.file + " arrived damaged (" + why + ")" + (fresh ? "" : "; fetching it again"));
        if (fresh) break;
      }
      throw Object.assign(new Error(entry.file + " arrived damaged twice (" + why + ")"),
                          { short: "it arrived damaged twice" });
    }

    // --- the pack's parts ---------------------------------------------------------------------
    let index = null;
    const parts = new Map();   // name -> {entry, state: waiting|fetching|failed|loaded, got, why}
    const partOf = new Map();  // asset name -> the part holding it
    const queue = [];          // parts to fetch, the most wanted first
    let running = false, started = false;
    let allLoaded;
    const allParts = new Promise((r) => { allLoaded = r; });

    function setIndex(value) {
      index = value;
      for (const name of index.order) {
        const entry = index.parts[name];
        parts.set(name, { entry, state: "waiting", got: 0, why: "", offline: false, failures: 0, retryNow: false });
        for (const [file] of entry.files) partOf.set(file, name);
      }
    }
    // The part holding an asset name; a sound is also found under its stem with .ogg or .wav, as
    // the game's asset resolver looks for it.
    function partHolding(name) {
      if (partOf.has(name)) return partOf.get(name);
      const dot = name.lastIndexOf(".");
      for (const ext of [".ogg", ".wav"]) {
        const other = (dot > 0 ? name.substring(0, dot) : name) + ext;
        if (partOf.has(other)) return partOf.get(other);
      }
      return null;
    }
    function fetchFirst(name) {
      const part = parts.get(name);
      if (!part || part.state === "loaded") return;
      const i = queue.indexOf(name);
      if (i >= 0) queue.splice(i, 1);
      queue.unshift(name);
      part.retryNow = true;
      if (started) run();
    }
    async function fetchPart(name) {
      const part = parts.get(name);
      part.state = "fetching";
      part.retryNow = false;
      try {
        const bytes = await fetchChecked(part.entry, (got) => {
          part.got = got;
          if (options.onProgress) options.onProgress(name, got, part.entry.size);
        });
        options.write(part.entry, bytes);
        part.state = "loaded";
        part.got = part.entry.size;
        if (options.onLoaded) options.onLoaded(name);
        return true;
      } catch (e) {
        part.state = "failed";
        part.got = 0;
        part.why = e.message;
        part.offline = !!e.offline || navigator.onLine === false;
        part.failures++;
        log("could not fetch " + name + " of the pack (" + (navigator.onLine === false ? "offline" : part.why) + ")");
        if (options.onFailed) options.onFailed(name, part.why);
        return false;
      }
    }
    const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
    async function run() {
      if (running) return;
      running = true;
      while (queue.length > 0) {
        const name = queue.shift();
        const part = parts.get(name);
        if (part.state === "loaded") continue;
        if (!(await fetchPart(name))) {
          queue.push(name);
          // Again later, sooner when the game asks for the part (fetchFirst).
          const wait = Math.min(RETRY_LONGEST_MS, RETRY_FIRST_MS * 2 ** Math.min(part.failures - 1, 4));
          for (let t = 0; t < wait && !queue.some((n) => parts.get(n).retryNow); t += 100) await sleep(100);
        }
      }
      running = false;
      if ([...parts.values()].every((p) => p.state === "loaded")) allLoaded();
    }

    return {
      sha256, sha256Here,
      // The index: its name carries the start of its SHA-256, and the page naming it is asked
      // of the server every time. A copy that is not the one named is fetched once more past
      // every cache.
      async loadIndex(file) {
        const named = (file.match(/\.([0-9a-f]{12})\.json$/) || [])[1];
        let why = "";
        for (let fresh = false; ; fresh = true) {
          let response;
          try {
            response = await fetch(url(file), { cache: fresh ? "reload" : "no-cache" });
          } catch (e) {
            throw Object.assign(new Error("no network"), { offline: true });
          }
          if (!response.ok) throw new Error("the server answered " + (response.status + " " + response.statusText).trim());
          const bytes = new Uint8Array(await response.arrayBuffer());
          if (!named || (await sha256(bytes)).startsWith(named)) {
            try {
              setIndex(JSON.parse(new TextDecoder().decode(bytes)));
              return index;
            } catch (e) {
              why = e.message;
            }
          } else {
            why = bytes.length + " bytes that are not the index named";
          }
          log(file + " arrived damaged (" + why + ")" + (fresh ? "" : "; fetching it again"));
          if (fresh) throw Object.assign(new Error(file + " arrived damaged twice (" + why + ")"),
                                         { short: "it arrived damaged twice" });
        }
      },
      get index() { return index; },
      fetchChecked,
      // A part needed before the game starts (the first screen's): fetched now.
      async fetchNow(name, onBytes) {
        const part = parts.get(name);
        part.state = "fetching";
        const bytes = await fetchChecked(part.entry, onBytes);
        part.bytes = bytes;
        return bytes;
      },
      // Puts the parts fetched by fetchNow in place (once the game's file system exists).
      placeFetched() {
        for (const part of parts.values()) {
          if (!part.bytes) continue;
          options.write(part.entry, part.bytes);
          part.bytes = null;
          part.state = "loaded";
          part.got = part.entry.size;
        }
      },
      // From now on the other parts come, in the index's order, the wanted first.
      start() {
        started = true;
        for (const name of index.order) if (parts.get(name).state !== "loaded") queue.push(name);
        run();
      },
      fetchFirst,
      // What the game's asset layer asks: 0 ready, 1 coming, 2 cannot be fetched now. A name the
      // pack does not hold is ready (the game shows its placeholder for it).
      availability(asset) {
        const name = partHolding(asset);
        if (!name) return 0;
        const part = parts.get(name);
        if (part.state === "loaded") return 0;
        if (part.state === "failed") return 2;
        fetchFirst(name);
        return 1;
      },
      want(asset) {
        const name = partHolding(asset);
        if (name) fetchFirst(name);
      },
      partHolding,
      // Why a part could not be fetched, and whether that was for want of a network.
      failureOf: (name) => navigator.onLine === false ? "you are offline" : (parts.get(name) || {}).why || "",
      offline: (name) => navigator.onLine === false || !!(parts.get(name) || {}).offline,
      progressOf(name) {
        const part = parts.get(name);
        return part ? part.got / part.entry.size : 0;
      },
      loadedParts: () => [...parts].filter(([, p]) => p.state === "loaded").map(([n]) => n),
      allParts,
      // The files of earlier builds leave the cache.
      async forgetOthers() {
        if (!offline) return;
        const names = new Set([index.js.file, index.wasm.file,
                               ...index.order.map((n) => index.parts[n].file)].map(url));
        const cache = await caches.open(FILES_CACHE);
        for (const request of await cache.keys())
          if (!names.has(request.url)) await cache.delete(request);
      },
    };
  }

  self.casefileDownloads = { create, FILES_CACHE };
})();
