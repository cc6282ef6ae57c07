// The browser's back end of the settings store, called by web/browser_store.cpp (see
// docs/store.md for the records).
//
// - The main store: IndexedDB "casefile-store", object store "keys", one record per key
//   {key, kind, value, sum}. Every save is one readwrite transaction (strict durability) that
//   reads each key's stored record and stores what the game's merge rule makes of the two; no
//   tab ever writes its whole copy over the stored progress.
// - The safety copy: localStorage "casefile.key.<key>", the same record as JSON, written at the
//   save itself (merged the same way), so a tab closed at once keeps it.
// Every record read is checked; a damaged or foreign one is dropped with one console line. At
// start-up the game gets the main store's records and the safety copy's, which it merges in by
// the same rules. Tabs tell each other of their saves, and take in what the others saved.
// Trouble never stops the game: a save that fails or never answers is tried again, and the
// page says, in one line beside the game, when progress cannot be kept and when it is again.
mergeInto(LibraryManager.library, {
  $casefileStore__deps: ["$casefileStoreV0"],
  $casefileStore__postset: "addOnPreRun(function () { casefileStore.start(); });",
  $casefileStore: {
    DB_NAME: "casefile-store",
    OBJECTS: "keys",
    PREFIX: "casefile.key.",
    TOLD_PERSIST: "casefile.note.persist-refused",
    ASKED_PERSIST: "casefile.note.persist-asked",
    persistAsked: false,   // asked in this visit
    CHANNEL: "casefile-store",
    OPEN_WAIT_MS: 3000,    // the longest the game waits at start-up for the browser's storage
    WRITE_WAIT_MS: 4000,   // a save not ended by then is taken as failed and tried again
    // How long localStorage takes to reach the disk after a write: Chromium keeps its writes in
    // memory and commits them a few seconds later, so a browser killed before then loses them
    // (measured; see docs/store.md). Where localStorage is the only storage, saved() waits this.
    LOCAL_SETTLE_MS: 6000,
    db: null,
    localOnly: false,      // no IndexedDB here, or it refused to open: the safety copy is the store
    newer: false,          // the main store is of a newer version: read, never written
    lastLocalWrite: -Infinity,  // performance.now() of the last write to the safety copy
    toldKind: false,       // the band said that only localStorage keeps progress here
    toldFull: false,       // the band said that IndexedDB refused a save for want of space
    fresh: false,          // nothing at all was stored when the game started
    onStored: [],          // the page's listeners: f(Map key -> {kind, value}) after each save
    opening: null,         // a promise while IndexedDB is being opened
    everOpened: false,
    whole: false,          // the main store was found cleared: the next save writes every key
    startText: "",
    started: false,        // the game has been handed what was stored
    queue: null,           // {ticket, changes: Map, all: string}, the save waiting its turn
    running: false,
    troubled: false,       // the player has been told progress cannot be kept
    mainTrouble: "",       // why the last write to IndexedDB failed, told once
    localTrouble: "",
    waiters: [],
    dropped: null,         // the damaged entries told of (a Set, made at start-up)
    channel: null,
    statusLine: null,
    statusTimer: 0,

    // --- records ---------------------------------------------------------------------------
    sum: function (key, kind, value) {
      var text = key + "|" + kind + "|" + value, h = 0x811c9dc5;
      for (var i = 0; i < text.length; ++i) {
        h ^= text.charCodeAt(i);
        h = Math.imul(h, 0x01000193) >>> 0;
      }
      return ("0000000" + h.toString(16)).slice(-8);
    },
    record: function (key, kind, value) {
      return { key: key, kind: kind, value: value, sum: casefileStore.sum(key, kind, value) };
    },
    // The record if it is sound, else null (told once, on the console).
    checked: function (key, r, where) {
      var why = null;
      if (typeof key !== "string" || !/^[A-Za-z0-9_]{1,64}$/.test(key)) why = "not a key of the game";
      else if (!r || typeof r !== "object") why = "not a record";
      else if (r.kind !== 0 && r.kind !== 1) why = "an unknown kind";
      else if (!Number.isInteger(r.value) || r.value < -2147483648 || r.value > 2147483647 ||
               (r.kind === 1 && r.value !== 0 && r.value !== 1)) why = "a value out of range";
      else if (r.key !== key) why = "filed under another key";
      else if (r.sum !== casefileStore.sum(key, r.kind, r.value)) why = "its check does not match";
      if (!why) return r;
      // One line a damaged entry, however often it is met before it is written over.
      var seen = where + "|" + key;
      if (casefileStore.dropped.has(seen)) return null;
      casefileStore.dropped.add(seen);
      console.warn("casefile: dropped a damaged entry of " + where + " (" +
                   String(key).slice(0, 60) + ": " + why + ")");
      return null;
    },
    lines: function (map, prefix) {
      var out = "";
      map.forEach(function (r, key) { out += prefix + key + " " + r.kind + " " + r.value + "\n"; });
      return out;
    },
    parse: function (text) {
      var map = new Map();
      text.split("\n").forEach(function (line) {
        var f = line.split(" ");
        if (f.length === 3) map.set(f[0], { kind: +f[1], value: +f[2] });
      });
      return map;
    },
    merge: function (key, stored, mine) {
      var size = lengthBytesUTF8(key) + 1, p = _malloc(size);
      stringToUTF8(key, p, size);
      var value = Module["_casefile_store_merge"](p, stored, mine);
      _free(p);
      return value;
    },
    callWithText: function (name, args, text) {
      var size = lengthBytesUTF8(text) + 1, p = _malloc(size);
      stringToUTF8(text, p, size);
      Module[name].apply(null, args.concat([p]));
      _free(p);
    },

    // --- the safety copy ---------------------------------------------------------------------
    local: function () {
      var ls = window.localStorage;  // may throw (storage refused)
      if (!ls) throw new Error("this browser offers no localStorage");
      return ls;
    },
    readLocal: function () {
      var out = new Map(), ls, names = [];
      try {
        ls = casefileStore.local();
        for (var i = 0; i < ls.length; ++i) names.push(ls.key(i));
      } catch (e) {
        console.warn("casefile: the safety copy cannot be read (" + e.message + ")");
        return out;
      }
      names.forEach(function (name) {
        if (!name || name.indexOf(casefileStore.PREFIX) !== 0) return;
        var key = name.slice(casefileStore.PREFIX.length), r;
        try { r = JSON.parse(ls.getItem(name)); } catch (e) { r = null; }
        r = casefileStore.checked(key, r, "the safety copy");
        if (r) out.set(key, r);
        else try { ls.removeItem(name); } catch (e) {}
      });
      return out;
    },
    // Writes each key merged with the sound entry already there; false when refused.
    writeLocal: function (changes) {
      try {
        var ls = casefileStore.local();
        changes.forEach(function (mine, key) {
          var name = casefileStore.PREFIX + key, old = null, text = ls.getItem(name);
          if (text !== null) {
            try { old = JSON.parse(text); } catch (e) { old = null; }
            old = casefileStore.checked(key, old, "the safety copy");
          }
          var value = old ? casefileStore.merge(key, old.value, mine.value) : mine.value;
          ls.setItem(name, JSON.stringify(casefileStore.record(key, mine.kind, value)));
        });
        casefileStore.lastLocalWrite = performance.now();
        if (casefileStore.localTrouble) console.log("casefile: the safety copy is written again");
        casefileStore.localTrouble = "";
        return true;
      } catch (e) {
        var why = e && e.name === "QuotaExceededError" ? "it is full" : (e && e.message) || String(e);
        if (!casefileStore.localTrouble)
          console.warn("casefile: the safety copy (localStorage) refused the save: " + why);
        casefileStore.localTrouble = why;
        return false;
      }
    },

    // --- the main store ----------------------------------------------------------------------
    open: function () {
      if (casefileStore.db) return Promise.resolve(casefileStore.db);
      if (casefileStore.opening) return casefileStore.opening;
      casefileStore.opening = new Promise(function (resolve, reject) {
        var factory = null;
        try { factory = window.indexedDB; } catch (e) { factory = null; }
        if (!factory) {
          reject(new Error("this browser offers no IndexedDB"));
          return;
        }
        var request, fresh = false;
        try { request = factory.open(casefileStore.DB_NAME, 1); } catch (e) { reject(e); return; }
        request.onupgradeneeded = function (e) {
          fresh = e.oldVersion === 0;
          request.result.createObjectStore(casefileStore.OBJECTS, { keyPath: "key" });
        };
        request.onsuccess = function () {
          var db = request.result;
          // Closed under us: the site's data cleared, or the browser shutting the store.
          db.onclose = function () {
            if (casefileStore.db === db) casefileStore.db = null;
          };
          db.onversionchange = function () {
            db.close();
            if (casefileStore.db === db) casefileStore.db = null;
          };
          if (fresh && casefileStore.everOpened) {
            console.warn("casefile: the browser's storage was cleared while playing; " +
                         "this tab's progress is written to it again");
            casefileStore.whole = true;
          }
          casefileStore.everOpened = true;
          casefileStore.db = db;
          resolve(db);
        };
        request.onerror = function (e) {
          if (e && e.preventDefault) e.preventDefault();
          reject(request.error || new Error("IndexedDB refused to open"));
        };
      });
      var clear = function () { casefileStore.opening = null; };
      casefileStore.opening.then(clear, clear);
      return casefileStore.opening;
    },
    readMain: function (db) {
      return new Promise(function (resolve, reject) {
        var tx = db.transaction(casefileStore.OBJECTS, "readonly");
        var all = tx.objectStore(casefileStore.OBJECTS).getAll();
        tx.oncomplete = function () {
          var out = new Map();
          (all.result || []).forEach(function (r) {
            var key = r && typeof r === "object" ? r.key : undefined;
            if (casefileStore.checked(key, r, "the browser's storage")) out.set(key, r);
          });
          resolve(out);
        };
        tx.onerror = tx.onabort = function () { reject(tx.error || new Error("reading failed")); };
      });
    },
    // The records of a main store made by a newer version of the game, opened as it is.
    readNewer: function () {
      return new Promise(function (resolve, reject) {
        var request = window.indexedDB.open(casefileStore.DB_NAME);
        request.onsuccess = function () {
          var db = request.result;
          if (!db.objectStoreNames.contains(casefileStore.OBJECTS)) {
            db.close();
            resolve(new Map());
            return;
          }
          casefileStore.readMain(db).then(function (m) { db.close(); resolve(m); },
                                          function (e) { db.close(); reject(e); });
        };
        request.onerror = function (e) {
          if (e && e.preventDefault) e.preventDefault();
          reject(request.error || new Error("IndexedDB refused to open"));
        };
      });
    },
    describe: function (e) {
      if (e && e.name === "QuotaExceededError") return "the browser's storage is full";
      return (e && (e.message || e.name)) || String(e);
    },

    // --- start-up -----------------------------------------------------------------------------
    start: function () {
      Module.casefileStore = casefileStore;
      casefileStore.dropped = new Set();
      addRunDependency("casefile-store");
      var finished = false, safety = new Map();
      // What has answered so far: the main store's records (null: not yet) and why it could not
      // be read, and the earlier store's copies (null: not yet).
      var main = null, mainWhy = "", earlier = null;
      var finish = function () {
        if (finished) return;
        finished = true;
        clearTimeout(timer);
        var why = mainWhy || (main === null ? "it did not answer" : "");
        if (why) console.warn("casefile: saved progress cannot be read from the browser's " +
                              "storage (" + why + "); starting with the safety copy");
        var m = main || new Map();
        // Saves that may not have reached the main store, in order: the earlier store's copies,
        // then the safety copy.
        casefileStore.startText = casefileStore.lines(m, "m ");
        (earlier || []).forEach(function (rows) {
          casefileStore.startText += casefileStore.lines(rows, "p ");
        });
        casefileStore.startText += casefileStore.lines(safety, "p ");
        casefileStore.fresh = main !== null && m.size === 0 && safety.size === 0 &&
          !(earlier || []).some(function (rows) { return rows.size > 0; });
        casefileStore.started = true;
        casefileStore.tellKind();
        // The game starts inside this call (and may say at once that it cannot save).
        removeRunDependency("casefile-store");
      };
      var settle = function () { if (main !== null && earlier !== null) finish(); };
      // Whatever happens below, the game starts with what is sound within a few seconds; what
      // answers later is taken in by the rules.
      var timer = setTimeout(finish, casefileStore.OPEN_WAIT_MS);
      try {
        safety = casefileStore.readLocal();
      } catch (e) {
        console.warn("casefile: the safety copy cannot be read (" + e.message + ")");
      }
      // The earlier store, at every start: a tab of an old build may have saved to it since.
      casefileStoreV0.read().then(function (rows) {
        if (!finished) { earlier = rows; settle(); return; }
        rows.forEach(function (r) { casefileStore.carry(r); });
      }, function () { earlier = earlier || []; settle(); });
      var mainRead = function (m) {
        if (!finished) { main = m; settle(); return; }
        // Answered after the game started: its records are taken in by the rules.
        casefileStore.heard(m);
      };
      casefileStore.open().then(casefileStore.readMain).then(mainRead, function (e) {
        // A store of a newer version of the game: read as far as its records are ours, never
        // written; the safety copy keeps this tab's progress.
        if (e && e.name === "VersionError") {
          casefileStore.newer = true;
          casefileStore.localOnly = true;
          return casefileStore.readNewer().then(mainRead, function (x) {
            mainWhy = casefileStore.describe(x);
            mainRead(new Map());
          }).then(function () { if (finished) casefileStore.tellKind(); });
        }
        // No IndexedDB, or refused (a private window): the safety copy keeps progress.
        casefileStore.localOnly = true;
        mainWhy = casefileStore.describe(e);
        mainRead(new Map());
        if (finished) casefileStore.tellKind();
      }).catch(function (e) {
        mainWhy = casefileStore.describe(e);
        if (main === null) mainRead(new Map());
      });

      try {
        casefileStore.channel = new BroadcastChannel(casefileStore.CHANNEL);
        casefileStore.channel.onmessage = function (e) {
          if (e.data && typeof e.data.stored === "string")
            casefileStore.heard(casefileStore.parse(e.data.stored));
        };
      } catch (e) {}
      window.addEventListener("storage", function (e) {
        if (!e.key || e.key.indexOf(casefileStore.PREFIX) !== 0 || e.newValue === null) return;
        var key = e.key.slice(casefileStore.PREFIX.length), r;
        try { r = JSON.parse(e.newValue); } catch (x) { r = null; }
        if (casefileStore.checked(key, r, "the safety copy")) casefileStore.heard(new Map([[key, r]]));
      });
    },
    // The page asks after the player's first tap (a browser may put the question to the player,
    // and never over the loading screen), once in this browser, and once more in the installed
    // app, which browsers are readier to grant. The line that the browser may clear progress
    // shows only when it has refused, once.
    askToPersist: function () {
      var storage = navigator.storage;
      if (casefileStore.persistAsked || !storage || !storage.persist) return;
      casefileStore.persistAsked = true;
      var where = window.matchMedia && (matchMedia("(display-mode: standalone)").matches ||
                                        matchMedia("(display-mode: fullscreen)").matches) ? "app" : "tab";
      var asked = "";
      try { asked = casefileStore.local().getItem(casefileStore.ASKED_PERSIST) || ""; } catch (e) {}
      if (asked === where || asked === "app") return;  // asked already: the answer stands
      try { casefileStore.local().setItem(casefileStore.ASKED_PERSIST, where); } catch (e) {}
      // Asked within the tap itself (storage kept already is granted at once, unasked).
      var answer;
      try { answer = Promise.resolve(storage.persist()); } catch (e) { answer = Promise.reject(e); }
      answer.then(function (granted) {
        if (granted) return;
        console.log("casefile: the browser did not grant lasting storage: it may clear saved progress when space runs low");
        var told = false;
        try { told = casefileStore.local().getItem(casefileStore.TOLD_PERSIST) === "1"; } catch (e) {}
        // Never over the line that says progress cannot be kept, or where it is kept.
        if (told || casefileStore.troubled || casefileStore.localOnly) return;
        try { casefileStore.local().setItem(casefileStore.TOLD_PERSIST, "1"); } catch (e) {}
        casefileStore.show("Progress is saved in this browser. If the device runs very low on space, " +
                           "the browser may clear it.", 8000);
      }, function () {});
    },
    heard: function (stored) {
      if (stored.size === 0 || !casefileStore.started) return;
      casefileStore.callWithText("_casefile_store_heard", [], casefileStore.lines(stored, ""));
    },
    // Progress found in the earlier store after the game started: written as this tab's, by the
    // rules (it never lowers a key).
    carry: function (rows) {
      if (rows.size === 0 || !casefileStore.started) return;
      casefileStore.callWithText("_casefile_store_carry", [], casefileStore.lines(rows, ""));
    },
    // Where the only storage left is localStorage, the band says so once a visit.
    tellKind: function () {
      if (!casefileStore.localOnly || casefileStore.toldKind || casefileStore.troubled) return;
      casefileStore.toldKind = true;
      if (casefileStore.newer)
        casefileStore.show("This progress was saved by a newer version of Casefile. You play on " +
                           "with it here; this version keeps it only in the browser\u2019s simpler " +
                           "storage.", 15000);
      else
        casefileStore.show("Progress is kept only by this browser\u2019s simpler storage. After " +
                           "a level, give it a few seconds before you close the page.", 15000);
    },

    // --- saves --------------------------------------------------------------------------------
    // Answers "later" (the main store answers later), "saved\n<stored>" or "failed\n<why>".
    write: function (ticket, changesText, allText) {
      var changes = casefileStore.parse(changesText);
      var localOk = casefileStore.writeLocal(changes);
      if (casefileStore.localOnly) {
        casefileStore.kept(localOk, casefileStore.localTrouble);
        if (!localOk) return "failed\nthe browser refuses both of its storages (" +
                             casefileStore.localTrouble + ")";
        var kept = casefileStore.readLocal();
        casefileStore.tellStored(kept);
        return "saved\n" + casefileStore.lines(kept, "");
      }
      if (localOk) casefileStore.kept(true);
      var q = casefileStore.queue || { changes: new Map() };
      changes.forEach(function (r, key) { q.changes.set(key, r); });
      q.ticket = ticket;
      q.all = allText;
      q.localOk = localOk;
      casefileStore.queue = q;
      casefileStore.kick();
      return "later";
    },
    kick: function () {
      if (casefileStore.running || !casefileStore.queue) return;
      var job = casefileStore.queue;
      casefileStore.queue = null;
      casefileStore.running = true;
      var ended = false, timer = 0, tx = null;
      var end = function (ok, why, stored) {
        if (ended) return;
        ended = true;
        clearTimeout(timer);
        casefileStore.running = false;
        casefileStore.mainEnded(job, ok, why, stored);
      };
      timer = setTimeout(function () {
        try { if (tx) tx.abort(); } catch (e) {}
        // A store that does not answer is opened afresh for the next try.
        if (casefileStore.db) try { casefileStore.db.close(); } catch (e) {}
        casefileStore.db = null;
        end(false, "the browser's storage did not answer");
      }, casefileStore.WRITE_WAIT_MS);
      casefileStore.open().then(function (db) {
        if (ended) return;
        var source = casefileStore.whole ? casefileStore.parse(job.all) : job.changes;
        tx = db.transaction(casefileStore.OBJECTS, "readwrite", { durability: "strict" });
        var objects = tx.objectStore(casefileStore.OBJECTS), left = source.size, all = null;
        var refused = null;
        source.forEach(function (mine, key) {
          var get = objects.get(key);
          get.onsuccess = function () {
            var old = get.result === undefined ? null
                    : casefileStore.checked(key, get.result, "the browser's storage");
            var value = old ? casefileStore.merge(key, old.value, mine.value) : mine.value;
            try {
              objects.put(casefileStore.record(key, mine.kind, value));
              // What every tab has saved, read after the last write, inside the transaction.
              if (--left === 0) all = objects.getAll();
            } catch (e) {
              refused = e;
              // The transaction may have ended already (an earlier put failed): nothing to abort.
              try { tx.abort(); } catch (ended) {}
            }
          };
        });
        tx.oncomplete = function () {
          var stored = new Map();
          ((all && all.result) || []).forEach(function (r) {
            var key = r && typeof r === "object" ? r.key : undefined;
            if (casefileStore.checked(key, r, "the browser's storage")) stored.set(key, r);
          });
          end(true, "", stored);
        };
        tx.onabort = function () { end(false, casefileStore.describe(refused || tx.error)); };
      }).catch(function (e) {
        if (casefileStore.db && e && e.name === "InvalidStateError") casefileStore.db = null;
        end(false, casefileStore.describe(e));
      });
    },
    mainEnded: function (job, ok, why, stored) {
      if (ok) {
        casefileStore.whole = false;
        if (casefileStore.mainTrouble) console.log("casefile: progress is saved to the browser's storage again");
        if (casefileStore.toldFull) {
          casefileStore.toldFull = false;
          if (!casefileStore.troubled) casefileStore.show("Progress is saved again.", 6000);
        }
        casefileStore.mainTrouble = "";
        var text = casefileStore.lines(stored, "");
        if (casefileStore.channel) try { casefileStore.channel.postMessage({ stored: text }); } catch (e) {}
        if (window.casefile) window.casefile.saves = (window.casefile.saves || 0) + 1;
        casefileStore.tellStored(stored);
        casefileStore.kept(true);
        casefileStore.callWithText("_casefile_store_ended", [job.ticket, 1], text);
      } else {
        if (!casefileStore.mainTrouble)
          console.warn("casefile: a save did not reach the browser's storage (" + why + "); " +
                       (job.localOk ? "the safety copy has it; " : "") + "trying again");
        casefileStore.mainTrouble = why;
        if (!job.localOk) casefileStore.kept(false, why);
        else if (/full/.test(why) && !casefileStore.toldFull && !casefileStore.troubled) {
          // Kept, but only where a kill may take it: said, never silent.
          casefileStore.toldFull = true;
          casefileStore.show("The browser\u2019s storage is full: progress is kept for now only " +
                             "in its simpler storage.", 0);
        }
        casefileStore.callWithText("_casefile_store_ended", [job.ticket, 0],
                                   "progress cannot be saved to the browser's storage right now: " + why);
      }
      if (ok && casefileStore.queue) casefileStore.kick();
      if (!casefileStore.running) {
        var waiting = casefileStore.waiters;
        casefileStore.waiters = [];
        waiting.forEach(function (w) { w(ok && !casefileStore.queue); });
      }
    },
    // Resolves once every save handed over so far sits where a killed browser keeps it: in the
    // main store (true), or, where localStorage is the only storage, once localStorage has had
    // the time it needs to reach the disk after the last write (true). False when the last try
    // failed (it is tried again by itself).
    saved: function () {
      var answer = function () {
        if (!casefileStore.localOnly) return !casefileStore.mainTrouble;
        if (casefileStore.localTrouble) return false;
        var wait = casefileStore.lastLocalWrite + casefileStore.LOCAL_SETTLE_MS - performance.now();
        if (wait <= 0) return true;
        return new Promise(function (r) {
          setTimeout(function () { r(!casefileStore.localTrouble); }, wait);
        });
      };
      if (!casefileStore.running && !casefileStore.queue) return Promise.resolve(answer());
      var waiting = new Promise(function (r) { casefileStore.waiters.push(r); });
      // A save left waiting behind a failed one is tried now: the game's own retries stop with
      // its frames (a tab in the background, a page a script holds).
      casefileStore.kick();
      return waiting.then(function (ok) {
        return ok || casefileStore.localOnly ? answer() : false;
      });
    },

    tellStored: function (stored) {
      casefileStore.onStored.forEach(function (f) {
        try { f(stored); } catch (e) { console.warn("casefile: " + e.message); }
      });
    },

    // --- the line beside the game --------------------------------------------------------------
    kept: function (ok, why) {
      if (!ok && !casefileStore.troubled) {
        casefileStore.troubled = true;
        console.warn("casefile: progress cannot be kept right now (" + why + ")");
        casefileStore.show("Progress can\u2019t be saved right now. Play on: it is saved as soon as it " +
                           "can be.", 0);
      } else if (ok && casefileStore.troubled) {
        casefileStore.troubled = false;
        console.log("casefile: progress is kept again");
        casefileStore.show("Progress is saved again.", 6000);
      }
    },
    show: function (text, forMs) {
      var line = casefileStore.statusLine;
      if (!line) {
        line = casefileStore.statusLine = document.createElement("div");
        line.id = "store-status";
        line.setAttribute("role", "status");
        line.style.cssText = "position:fixed;z-index:5;padding:6px 10px;border-radius:6px;" +
          "background:rgba(20,20,20,0.85);color:#ddd;font:13px/1.35 sans-serif;" +
          "pointer-events:none;box-sizing:border-box;text-align:center;";
        document.body.appendChild(line);
        window.addEventListener("resize", casefileStore.place);
      }
      line.textContent = text;
      line.style.display = "block";
      casefileStore.place();
      clearTimeout(casefileStore.statusTimer);
      if (forMs) casefileStore.statusTimer = setTimeout(function () { line.style.display = "none"; }, forMs);
    },
    // In the widest band beside the game picture; over its bottom edge only when there is none.
    place: function () {
      var line = casefileStore.statusLine, canvas = Module.canvas;
      if (!line || !canvas) return;
      var b = canvas.getBoundingClientRect(), w = window.innerWidth, h = window.innerHeight;
      var s = line.style;
      s.left = s.right = s.top = s.bottom = s.width = "";
      if (b.left >= 120) {
        s.left = "8px";
        s.width = Math.floor(b.left - 16) + "px";
        s.bottom = "12px";
      } else if (h - b.bottom >= 28) {
        s.left = "8px";
        s.right = "8px";
        s.top = Math.ceil(b.bottom + 4) + "px";
      } else {
        s.left = Math.ceil(b.left + 8) + "px";
        s.width = Math.floor(Math.min(w, b.width) - 16) + "px";
        s.bottom = "8px";
      }
    },
  },

  casefile_store_start__deps: ["$casefileStore"],
  casefile_store_start: function () {
    var text = casefileStore.startText, size = lengthBytesUTF8(text) + 1, p = _malloc(size);
    stringToUTF8(text, p, size);
    return p;
  },
  casefile_store_write__deps: ["$casefileStore"],
  casefile_store_write: function (ticket, changes, all) {
    var text = casefileStore.write(ticket, UTF8ToString(changes), UTF8ToString(all));
    var size = lengthBytesUTF8(text) + 1, p = _malloc(size);
    stringToUTF8(text, p, size);
    return p;
  },
});
