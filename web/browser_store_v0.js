// Progress saved by the page's earlier store (format 0, see docs/store.md): the desktop's SQLite
// file and its journal, copied whole into IndexedDB (database "/data", object store "FILE_DATA",
// emscripten's IDBFS) and in base64 into localStorage ("casefile-store-copy"). The browser build
// has no SQLite, so the few pages of its settings table are read here. Whatever cannot be read
// is left as it is and skipped with one console line.
mergeInto(LibraryManager.library, {
  $casefileStoreV0: {
    // The rows of the table "settings" of an SQLite file (with its WAL journal, if any), as a
    // Map key -> {kind, value}; throws when the file cannot be read.
    rows: function (file, wal) {
      if (!file || file.length < 100 || String.fromCharCode.apply(null, file.subarray(0, 15)) !== "SQLite format 3")
        throw new Error("not an SQLite file");
      var pageSize = (file[16] << 8) | file[17];
      if (pageSize === 1) pageSize = 65536;
      var usable = pageSize - file[20];
      var pages = new Map();  // page number -> the journal's newest committed copy
      if (wal && wal.length >= 32) {
        var view = new DataView(wal.buffer, wal.byteOffset, wal.byteLength);
        var salt1 = view.getUint32(16), salt2 = view.getUint32(20), walPage = view.getUint32(8);
        var pending = new Map();
        for (var at = 32; walPage === pageSize && at + 24 + pageSize <= wal.length; at += 24 + pageSize) {
          if (view.getUint32(at + 8) !== salt1 || view.getUint32(at + 12) !== salt2) break;
          pending.set(view.getUint32(at), wal.subarray(at + 24, at + 24 + pageSize));
          if (view.getUint32(at + 4) !== 0) {
            pending.forEach(function (p, n) { pages.set(n, p); });
            pending = new Map();
          }
        }
      }
      var page = function (n) {
        if (pages.has(n)) return pages.get(n);
        if (n < 1 || n * pageSize > file.length) throw new Error("page " + n + " is missing");
        return file.subarray((n - 1) * pageSize, n * pageSize);
      };
      var varint = function (bytes, at) {
        var value = 0;
        for (var i = 0; i < 9; ++i) {
          var b = bytes[at + i];
          if (i === 8) return [value * 256 + b, at + 9];
          value = value * 128 + (b & 0x7f);
          if (!(b & 0x80)) return [value, at + i + 1];
        }
      };
      var record = function (bytes, at, end) {
        var head = varint(bytes, at), types = [], p = head[1], body = at + head[0], out = [];
        while (p < at + head[0]) { var t = varint(bytes, p); types.push(t[0]); p = t[1]; }
        types.forEach(function (t) {
          var sizes = [0, 1, 2, 3, 4, 6, 8, 8, 0, 0];
          if (t < 10) {
            var v = 0, n = sizes[t];
            for (var i = 0; i < n; ++i) v = v * 256 + bytes[body + i];
            if (n && bytes[body] & 0x80) v -= Math.pow(2, 8 * n);
            out.push(t === 8 ? 0 : t === 9 ? 1 : t === 7 ? NaN : v);
            body += n;
          } else {
            var len = t >= 12 ? Math.floor((t - 12) / 2) : 0;
            out.push(t % 2 ? new TextDecoder().decode(bytes.subarray(body, body + len)) : null);
            body += len;
          }
        });
        if (body > end) throw new Error("a row runs past its page");
        return out;
      };
      // Every row of the table whose b-tree starts at `root`.
      var table = function (root, each, depth) {
        if (depth > 20) throw new Error("the table is too deep");
        var bytes = page(root), h = root === 1 ? 100 : 0, type = bytes[h];
        var cells = (bytes[h + 3] << 8) | bytes[h + 4], ptrs = h + (type === 5 ? 12 : 8);
        if (type !== 5 && type !== 13) throw new Error("page " + root + " is not a table page");
        for (var i = 0; i < cells; ++i) {
          var at = (bytes[ptrs + 2 * i] << 8) | bytes[ptrs + 2 * i + 1];
          if (type === 5) {
            table(((bytes[at] << 24) >>> 0) + (bytes[at + 1] << 16) + (bytes[at + 2] << 8) + bytes[at + 3], each, depth + 1);
          } else {
            var size = varint(bytes, at), rowid = varint(bytes, size[1]);
            if (size[0] > usable - 35) continue;  // a row too long for a setting
            each(record(bytes, rowid[1], rowid[1] + size[0]));
          }
        }
        if (type === 5)
          table(((bytes[h + 8] << 24) >>> 0) + (bytes[h + 9] << 16) + (bytes[h + 10] << 8) + bytes[h + 11], each, depth + 1);
      };
      var root = 0;
      table(1, function (row) { if (row[0] === "table" && row[1] === "settings") root = row[3]; }, 0);
      var out = new Map();
      if (!root) return out;
      table(root, function (row) {
        if (typeof row[0] === "string" && (row[1] === 0 || row[1] === 1) && Number.isInteger(row[2]))
          out.set(row[0], { kind: row[1], value: row[2] });
      }, 0);
      return out;
    },
    fromBase64: function (text) {
      var s = atob(text), bytes = new Uint8Array(s.length);
      for (var i = 0; i < s.length; ++i) bytes[i] = s.charCodeAt(i);
      return bytes;
    },
    // Resolves to the rows of every copy the earlier store left (an empty Map when none); each
    // copy that cannot be read is told once and skipped.
    read: function () {
      var found = [];
      var take = function (what, file, wal) {
        try {
          found.push(casefileStoreV0.rows(file, wal));
        } catch (e) {
          console.warn("casefile: the earlier store's " + what + " cannot be read (" + e.message + "); left as it is");
        }
      };
      try {
        var text = window.localStorage.getItem("casefile-store-copy");
        if (text !== null) {
          var copy = JSON.parse(text), files = (copy && copy.files) || {};
          take("quick copy", casefileStoreV0.fromBase64(files["casefile.sqlite"] || ""),
               files["casefile.sqlite-wal"] ? casefileStoreV0.fromBase64(files["casefile.sqlite-wal"]) : null);
        }
      } catch (e) {
        console.warn("casefile: the earlier store's quick copy cannot be read (" + e.message + "); left as it is");
      }
      return new Promise(function (resolve) {
        var factory = null;
        try { factory = window.indexedDB; } catch (e) {}
        if (!factory || !factory.databases) { resolve(found); return; }
        factory.databases().then(function (list) {
          if (!list.some(function (d) { return d.name === "/data"; })) { resolve(found); return; }
          var open = factory.open("/data");
          open.onupgradeneeded = function () { open.transaction.abort(); };
          open.onerror = function (e) { if (e.preventDefault) e.preventDefault(); resolve(found); };
          open.onsuccess = function () {
            var db = open.result;
            try {
              var files = db.transaction("FILE_DATA").objectStore("FILE_DATA");
              var main = files.get("/data/casefile.sqlite"), wal = files.get("/data/casefile.sqlite-wal");
              wal.onsuccess = function () {
                db.close();
                var bytes = function (r) { return r && r.contents ? new Uint8Array(r.contents) : null; };
                if (main.result) take("file in IndexedDB", bytes(main.result), bytes(wal.result));
                resolve(found);
              };
              wal.onerror = function () { db.close(); resolve(found); };
            } catch (e) {
              db.close();
              resolve(found);
            }
          };
        }, function () { resolve(found); });
      }).then(function () { return found; });
    },
  },
});
