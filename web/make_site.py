#!/usr/bin/env python3
"""Lays out the browser site of the game: the page, the compiled game, the asset pack in parts,
the app icons, the web manifest and the offline service worker.

usage: make_site.py PAGE_DIR GAME_JS GAME_WASM ASSET_DIR OUT_DIR

The pack is cut into parts: "core" (everything the menus, the map and the loading screens show)
is fetched before the game starts; each case's scenes, objects, puzzle and suspects ("case1" ...
"case10") are fetched after it, the wanted case first. Every downloaded file carries a hash of
its content in its name, so that browsers and the service worker can keep it for good.
"""
import hashlib
import json
import os
import re
import shutil
import struct
import sys
import zlib

CASE_FILE = re.compile(r"^(?:(?:Cs|puzzle|case|LC_C)(\d+)_|(?:Arrestcharacter|nextcharacter_)(\d+)\.)")


def part_of(name):
    m = CASE_FILE.match(os.path.basename(name))
    if not m or "/" in name:
        return "core"
    return "case" + (m.group(1) or m.group(2))


def digest(data):
    return hashlib.sha256(data).hexdigest()[:12]


def pack_parts(asset_dir, out_pack):
    names = []
    for folder, _, files in os.walk(asset_dir):
        for f in files:
            names.append(os.path.relpath(os.path.join(folder, f), asset_dir))
    parts = {}
    for name in sorted(names):
        parts.setdefault(part_of(name), []).append(name)
    index = {}
    for part in sorted(parts, key=lambda p: (p != "core", int(p[4:]) if p != "core" else 0)):
        blob = bytearray()
        files = []
        seen = {}  # the same content under several names is carried once
        for name in parts[part]:
            with open(os.path.join(asset_dir, name), "rb") as f:
                data = f.read()
            key = hashlib.sha256(data).digest()
            if key not in seen:
                seen[key] = len(blob)
                blob += data
            files.append([name, seen[key], len(data)])
        file = "%s.%s.bin" % (part, digest(blob))
        with open(os.path.join(out_pack, file), "wb") as f:
            f.write(blob)
        index[part] = {"file": file, "size": len(blob), "files": files}
    return index


# --- the icons: the detective of the main menu, head and shoulders, on the game's black ----------
def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    at, idat, head = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = head
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError(path + ": only 8-bit RGB or RGBA, not interlaced")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    pixel = lambda x, y: tuple(rows[y][x * channels:x * channels + channels]) + ((255,) if channels == 3 else ())
    return width, height, pixel


def write_png(path, size, pixel):
    raw = bytearray()
    for y in range(size):
        raw.append(0)
        for x in range(size):
            raw += bytes(pixel(x, y))
    chunk = lambda kind, body: struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def make_icon(source, path, size):
    width, height, pixel = read_png(source)
    side = min(width, height)
    margin = size // 10
    inner = size - 2 * margin

    def at(x, y):
        if not (margin <= x < size - margin and margin <= y < size - margin):
            return (0, 0, 0)
        sx = (width - side) // 2 + (x - margin) * side // inner
        sy = (y - margin) * side // inner
        r, g, b, a = pixel(sx, sy)
        return (r * a // 255, g * a // 255, b * a // 255)

    write_png(path, size, at)


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    page_dir, game_js, game_wasm, asset_dir, out = sys.argv[1:]
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(os.path.join(out, "pack"))

    game = {}
    for kind, source in (("js", game_js), ("wasm", game_wasm)):
        with open(source, "rb") as f:
            data = f.read()
        name = "casefile.%s.%s" % (digest(data), kind)
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        game[kind] = {"file": name, "size": len(data)}

    parts = pack_parts(asset_dir, os.path.join(out, "pack"))
    with open(os.path.join(out, "pack", "index.json"), "w") as f:
        json.dump({"js": game["js"], "wasm": game["wasm"], "parts": parts}, f, separators=(",", ":"))

    for name in ("index.html", "casefile-page.js", "manifest.webmanifest"):
        shutil.copy(os.path.join(page_dir, name), os.path.join(out, name))
    icon_source = os.path.join(asset_dir, "Main_Char1.png")
    for size in (192, 512):
        make_icon(icon_source, os.path.join(out, "icon-%d.png" % size), size)

    # The service worker: the files of this build, under a cache named for them.
    shell = ["./", "index.html", "casefile-page.js", "manifest.webmanifest", "icon-192.png",
             "icon-512.png", "pack/index.json", game["js"]["file"]]
    later = [game["wasm"]["file"]] + ["pack/" + p["file"] for p in parts.values()]
    version = digest(json.dumps([shell, later]).encode() +
                     open(os.path.join(page_dir, "casefile-page.js"), "rb").read() +
                     open(os.path.join(page_dir, "index.html"), "rb").read())
    with open(os.path.join(page_dir, "sw.js")) as f:
        sw = f.read()
    sw = (sw.replace("@VERSION@", version).replace("@SHELL@", json.dumps(shell))
            .replace("@FILES@", json.dumps(later)))
    with open(os.path.join(out, "sw.js"), "w") as f:
        f.write(sw)

    small = sum(os.path.getsize(os.path.join(out, f)) for f in
                ("index.html", "casefile-page.js", "pack/index.json")) + game["js"]["size"] + game["wasm"]["size"]
    one_piece = sum(f[2] for p in parts.values() for f in p["files"])
    in_parts = sum(p["size"] for p in parts.values())
    print("site: %s; before the first screen %.1f MB (the pack in one piece: %.1f MB); "
          "the whole first visit %.1f MB" %
          (out, (small + parts["core"]["size"]) / 1e6, (small + one_piece) / 1e6, (small + in_parts) / 1e6))


if __name__ == "__main__":
    main()
