#!/usr/bin/env python3
"""Lays out the browser site of the game: the page, the compiled game, the asset pack in parts,
the app icons, the web manifest and the offline service worker, with a .gz (and, where the
brotli tool is installed, a .br) copy beside every file that compresses.

usage: make_site.py PAGE_DIR GAME_JS GAME_WASM ASSET_DIR PARTS_JSON OUT_DIR

The pack is cut into parts, as PARTS_JSON lists them (the pack_parts tool writes it from the
game's tables). "first" holds what the loading screen shows and plays: it comes with the game,
before the first screen. Each case's scenes, objects, puzzle, suspects and the line-up cards it is
the first to show ("case1", "case2", ...) come after the core part, the wanted case first. "core"
holds everything else (menus, map, level selection, messages, fonts, music, effects) and arrives
while the loading screen runs. Sounds travel as Ogg Vorbis
where oggenc is installed (the game finds "x.mp3" as "x.ogg"). Every file the page fetches
carries a hash of its content in its name, except the page itself (index.html), which names the
others and is fetched fresh every time.
"""
import gzip
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

# The game's own page (how to play, credits, version), made by the pack generator: the site
# serves it beside the page, where More opens it, and the pack parts leave it out.
ABOUT_PAGE = "about.html"
# The game asks for every sound as "x.mp3" and finds it as "x.ogg" or "x.wav" as well.
SOUND_STEMS = (".mp3", ".ogg", ".wav")


def read_parts(path):
    """{file name: part} from the pack_parts listing; a file it does not name is the core's."""
    with open(path) as f:
        listing = json.load(f)
    named = [("first", listing["first"])] + [("case%d" % (n + 1), files)
                                              for n, files in enumerate(listing["cases"])]
    parts = {}
    for part, files in named:
        for name in files:
            stem, ext = os.path.splitext(name)
            for alias in ([stem + e for e in SOUND_STEMS] if ext == ".mp3" else [name]):
                if parts.setdefault(alias, part) != part:
                    sys.exit("make_site: %s: %s is listed in %s and in %s" % (path, alias, parts[alias], part))
    return parts


def part_of(name, parts):
    return parts.get(name, "core")


def part_order(part):
    return (0, 0) if part == "first" else (1, 0) if part == "core" else (2, int(part[4:]))


def digest(data):
    return hashlib.sha256(data).hexdigest()[:12]


def entry(file, data):
    return {"file": file, "size": len(data), "sha256": hashlib.sha256(data).hexdigest()}


# --- sounds as Ogg Vorbis -----------------------------------------------------------------------
def ogg_of(data, quality):
    """The WAV data encoded with oggenc; None when oggenc is missing or fails."""
    if not shutil.which("oggenc"):
        return None
    with tempfile.TemporaryDirectory() as work:
        src, dst = os.path.join(work, "in.wav"), os.path.join(work, "out.ogg")
        with open(src, "wb") as f:
            f.write(data)
        done = subprocess.run(["oggenc", "-Q", "-q", str(quality), "--ignorelength", "-o", dst, src],
                              capture_output=True)
        if done.returncode != 0 or not os.path.exists(dst):
            return None
        with open(dst, "rb") as f:
            return f.read()


def site_asset(asset_dir, name):
    """The name and bytes under which an asset travels: a WAV sound as Ogg Vorbis when that is
    smaller (the game asks for sounds by their stem and finds .ogg before .wav)."""
    with open(os.path.join(asset_dir, name), "rb") as f:
        data = f.read()
    if name.lower().endswith(".wav"):
        # Music (long) and effects alike sound right at quality 3.
        ogg = ogg_of(data, 3)
        if ogg and len(ogg) < len(data):
            return name[:-4] + ".ogg", ogg
    return name, data


def pack_parts(asset_dir, part_names, out_pack):
    names = []
    for folder, _, files in os.walk(asset_dir):
        for f in files:
            names.append(os.path.relpath(os.path.join(folder, f), asset_dir))
    names = [n for n in names if n != ABOUT_PAGE]
    parts = {}
    for name in sorted(names):
        parts.setdefault(part_of(name, part_names), []).append(name)
    index = {}
    for part in sorted(parts, key=part_order):
        blob = bytearray()
        files = []
        seen = {}  # the same content under several names is carried once
        for name in parts[part]:
            name, data = site_asset(asset_dir, name)
            key = hashlib.sha256(data).digest()
            if key not in seen:
                seen[key] = len(blob)
                blob += data
            files.append([name, seen[key], len(data)])
        file = "%s.%s.bin" % (part, digest(blob))
        with open(os.path.join(out_pack, file), "wb") as f:
            f.write(blob)
        index[part] = dict(entry("pack/" + file, blob), files=files)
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


def make_icon(source, path, size, margin_share=0.1):
    """The icon; a maskable one keeps the figure inside the circle every mask leaves whole (the
    middle 80 %), on black to the edges."""
    width, height, pixel = read_png(source)
    side = min(width, height)
    margin = int(size * margin_share)
    inner = size - 2 * margin

    def at(x, y):
        if not (margin <= x < size - margin and margin <= y < size - margin):
            return (0, 0, 0)
        sx = (width - side) // 2 + (x - margin) * side // inner
        sy = (y - margin) * side // inner
        r, g, b, a = pixel(sx, sy)
        return (r * a // 255, g * a // 255, b * a // 255)

    write_png(path, size, at)


# --- precompressed copies -------------------------------------------------------------------------
def precompress(out):
    """A .gz beside every file that gzip makes at least a tenth smaller (the page, the game, the
    index, the pack parts that hold fonts or sounds), and a .br beside it where the brotli tool
    is installed. Returns {path: (raw, gzip, brotli)} for every file of the site."""
    brotli = shutil.which("brotli")
    sizes = {}
    for folder, _, files in os.walk(out):
        for name in sorted(files):
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, out)
            with open(path, "rb") as f:
                data = f.read()
            packed = gzip.compress(data, 9, mtime=0)
            br = len(data)
            if len(packed) <= 0.9 * len(data):
                with open(path + ".gz", "wb") as f:
                    f.write(packed)
                if brotli:
                    subprocess.run([brotli, "-q", "11", "-f", "-o", path + ".br", path], check=True)
                    br = os.path.getsize(path + ".br")
            else:
                packed = data
            sizes[rel] = (len(data), len(packed), br)
    return sizes


def hashed_copy(source, out, stem, ext):
    with open(source, "rb") as f:
        data = f.read()
    name = "%s.%s.%s" % (stem, digest(data), ext)
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
    return name, data


def main():
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    page_dir, game_js, game_wasm, asset_dir, parts_json, out = sys.argv[1:]
    part_names = read_parts(parts_json)
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(os.path.join(out, "pack"))
    if not shutil.which("oggenc"):
        print("make_site: oggenc is not installed: the sounds travel as they are (apt install vorbis-tools)")

    game = {}
    for kind, source in (("js", game_js), ("wasm", game_wasm)):
        name, data = hashed_copy(source, out, "casefile", kind)
        game[kind] = entry(name, data)

    parts = pack_parts(asset_dir, part_names, os.path.join(out, "pack"))
    index_data = json.dumps({"js": game["js"], "wasm": game["wasm"], "order": sorted(parts, key=part_order),
                             "parts": parts}, separators=(",", ":")).encode()
    index_file = "pack/index.%s.json" % digest(index_data)
    with open(os.path.join(out, index_file), "wb") as f:
        f.write(index_data)

    # The page's scripts under hashed names; index.html names them and the index.
    scripts = {}
    for name in ("downloads.js", "screen.js", "progress-copy.js", "back-key.js", "casefile-page.js"):
        scripts[name] = hashed_copy(os.path.join(page_dir, name), out, name[:-3], "js")[0]
    with open(os.path.join(page_dir, "index.html")) as f:
        html = f.read()
    for name, hashed in scripts.items():
        if 'src="%s"' % name not in html:
            sys.exit("make_site: index.html does not load %s" % name)
        html = html.replace('src="%s"' % name, 'src="%s"' % hashed)
    if 'data-index="pack/index.json"' not in html:
        sys.exit('make_site: index.html has no data-index="pack/index.json"')
    html = html.replace('data-index="pack/index.json"', 'data-index="%s"' % index_file)
    with open(os.path.join(out, "index.html"), "w") as f:
        f.write(html)
    shutil.copy(os.path.join(page_dir, "manifest.webmanifest"), os.path.join(out, "manifest.webmanifest"))
    about = os.path.join(asset_dir, ABOUT_PAGE)
    if not os.path.isfile(about):
        sys.exit("make_site: %s has no %s (the pack generator writes it)" % (asset_dir, ABOUT_PAGE))
    shutil.copy(about, os.path.join(out, ABOUT_PAGE))
    icon_source = os.path.join(asset_dir, "Main_Char1.png")
    for size in (192, 512):
        make_icon(icon_source, os.path.join(out, "icon-%d.png" % size), size)
    make_icon(icon_source, os.path.join(out, "icon-maskable-512.png"), 512, 0.22)

    # The service worker: the page's small files with their sizes and SHA-256 (it keeps only
    # right copies), under a cache named for this build. The game and the pack are the page's to
    # keep (checked, once).
    shell = ["index.html", scripts["downloads.js"], scripts["screen.js"], scripts["progress-copy.js"],
             scripts["back-key.js"], scripts["casefile-page.js"],
             "manifest.webmanifest", "icon-192.png", "icon-512.png", "icon-maskable-512.png", index_file,
             ABOUT_PAGE]
    files = {}
    for name in shell:
        with open(os.path.join(out, name), "rb") as f:
            data = f.read()
        files[name] = [len(data), hashlib.sha256(data).hexdigest()]
    files = dict([("./", files["index.html"])] + list(files.items()))
    table = json.dumps(files, indent=0)
    with open(os.path.join(page_dir, "sw.js")) as f:
        sw = f.read()
    for mark in ("@VERSION@", "@FILES@"):
        if mark not in sw:
            sys.exit("make_site: sw.js has no %s" % mark)
    # Another worker is another cache: a failed install never touches the cache in use.
    sw = sw.replace("@VERSION@", digest(table.encode() + sw.encode())).replace("@FILES@", table)
    with open(os.path.join(out, "sw.js"), "w") as f:
        f.write(sw)

    sizes = precompress(out)
    first = ["index.html", scripts["downloads.js"], scripts["screen.js"], scripts["progress-copy.js"],
             scripts["back-key.js"], scripts["casefile-page.js"], index_file,
             game["js"]["file"], game["wasm"]["file"], parts["first"]["file"]]
    later = [f for f in sizes if f not in first]
    total = lambda files, i: sum(sizes[f][i] for f in files) / 1e6
    print("site: %s; before the first screen %.2f MB (gzip %.2f, brotli %.2f); the whole first visit "
          "%.2f MB (gzip %.2f, brotli %.2f)" % ((out,) + tuple(total(first, i) for i in range(3)) +
                                                  tuple(total(first + later, i) for i in range(3))))


if __name__ == "__main__":
    main()
