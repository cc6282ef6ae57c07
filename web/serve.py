#!/usr/bin/env python3
"""Serves the browser site on this machine, as a web host should serve it.

usage: serve.py SITE_DIR [PORT] [--bind ADDRESS]

- A file with a .br or .gz copy beside it (make_site.py makes them) is sent as that copy when the
  browser accepts the encoding, with Content-Encoding and Vary: Accept-Encoding.
- A file whose name carries a hash of its content (casefile.0123456789ab.wasm) is kept by the
  browser for a year; every other file (index.html, sw.js, the manifest, the icons) is checked
  with the server on every use (Cache-Control: no-cache), so a deploy is seen at once.
"""
import http.server
import os
import re
import sys

HASHED = re.compile(r"\.[0-9a-f]{12}\.\w+$")
TYPES = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
    ".json": "application/json", ".webmanifest": "application/manifest+json", ".png": "image/png",
    ".bin": "application/octet-stream",
}


class Handler(http.server.BaseHTTPRequestHandler):
    site = "."

    def do_HEAD(self):
        self.answer(send_body=False)

    def do_GET(self):
        self.answer(send_body=True)

    def answer(self, send_body):
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        rel = os.path.normpath(path.lstrip("/")) if path != "/" else "index.html"
        full = os.path.join(self.site, rel)
        if rel.startswith("..") or os.path.isabs(rel):
            return self.send_error(403)
        if os.path.isdir(full):
            full = os.path.join(full, "index.html")
        if not os.path.isfile(full):
            return self.send_error(404)
        accepted = {e.split(";")[0].strip() for e in self.headers.get("Accept-Encoding", "").split(",")}
        encoding, body_file = None, full
        for enc, ext in (("br", ".br"), ("gzip", ".gz")):
            if enc in accepted and os.path.isfile(full + ext):
                encoding, body_file = enc, full + ext
                break
        with open(body_file, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(full)[1], "application/octet-stream"))
        self.send_header("Content-Length", str(len(body)))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        if os.path.isfile(full + ".gz"):
            self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", "public, max-age=31536000, immutable" if HASHED.search(full)
                         else "no-cache")
        self.end_headers()
        if send_body:
            self.wfile.write(body)

    def log_message(self, fmt, *args):
        pass


def main():
    args = sys.argv[1:]
    bind = "127.0.0.1"
    if "--bind" in args:
        at = args.index("--bind")
        bind = args[at + 1]
        del args[at:at + 2]
    if not args or len(args) > 2:
        sys.exit(__doc__)
    Handler.site = os.path.abspath(args[0])
    port = int(args[1]) if len(args) > 1 else 8018
    server = http.server.ThreadingHTTPServer((bind, port), Handler)
    print("serving %s at http://%s:%d/" % (Handler.site, bind, server.server_address[1]), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
