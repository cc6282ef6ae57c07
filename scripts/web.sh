#!/usr/bin/env bash
# Builds the browser version of the game (WebAssembly, through Debian's emscripten).
# On a fresh Debian machine it installs what it needs, fetches the Debian sources of SDL2, its
# add-ons, FreeType, SQLite and pugixml, builds them for the browser once (cached outside the
# clone, keyed by their versions) and then builds the game into build-web/.
# Usage: scripts/web.sh [--serve [PORT]] [--test [SHOTS_DIR]]
#   --serve   serve build-web/site on 127.0.0.1 (port 8018 unless given) and print the address,
#             with its precompressed copies and caching headers (web/serve.py)
#   --test    play the site in the browser tests (tests/web/*_test.mjs): every one in headless
#             Chromium, the ones for every browser in Firefox ESR (and WebKitGTK) too, the
#             browsers side by side; keep their shots in SHOTS_DIR when given.
#             CASEFILE_BROWSERS picks the browsers ("chromium firefox" unless set; "chromium
#             firefox webkit" for all three: WebKitGTK's store test still fails now and then)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
serve=""
port=8018
test=""
shots=""
while [ $# -gt 0 ]; do
  case "$1" in
    --serve) serve=1; if [ -n "${2:-}" ] && [ "${2:0:1}" != "-" ]; then port=$2; shift; fi ;;
    --test) test=1; if [ -n "${2:-}" ] && [ "${2:0:1}" != "-" ]; then shots=$2; shift; fi ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web: unknown argument '$1' (try --help)" >&2; exit 2 ;;
  esac
  shift
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
log() { echo "web: $*"; }

# --- Debian packages ------------------------------------------------------------------------
packages=(emscripten chromium tcl dpkg-dev cmake ninja-build pkg-config python3 make xz-utils
          binaryen vorbis-tools brotli)
# The browsers the tests play in besides Chromium: Firefox ESR over WebDriver BiDi, WebKitGTK
# through its WebDriver (driving tests/web/webkit_browser.py, in Python with WebKitGTK's bindings),
# under Xvfb.
[ -z "$test" ] || packages+=(firefox-esr webkit2gtk-driver gir1.2-webkit2-4.1 python3-gi xvfb)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A node from elsewhere may already bring its own npm (and conflict with Debian's).
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
updated=""
if [ ${#missing[@]} -gt 0 ]; then
  log "installing ${missing[*]}"
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  updated=1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- Library versions: the ones the desktop build uses ----------------------------------------
declare -A want=([libsdl2]=2.26.5 [libsdl2-image]=2.6.3 [libsdl2-ttf]=2.20.1 [libsdl2-mixer]=2.6.2
                 [freetype]=2.12.1 [pugixml]=1.13)
# No SQLite: the browser keeps the settings store in its own storage (web/browser_store.*).
order=(libsdl2 freetype libsdl2-image libsdl2-ttf libsdl2-mixer pugixml)
emver=$(dpkg-query -W -f='${Version}' emscripten)
key_text="emscripten=$emver"
for s in "${order[@]}"; do key_text+=" $s=${want[$s]}"; done
# The recipe below is part of the key: changing how a library is built builds it again.
key_text+=" $(sed -n '/^# --- recipe start/,/^# --- recipe end/p' "$0" | sha256sum | cut -c1-12)"
key=$(echo "$key_text" | sha256sum | cut -c1-16)
cache="${XDG_CACHE_HOME:-$HOME/.cache}/casefile-web"
prefix="$cache/$key"

export NODE_PATH=/usr/share/nodejs   # Debian's node does not look there by itself; emcc needs acorn
export EM_CACHE="${EM_CACHE:-}"      # the packaged, frozen cache unless the caller says otherwise
[ -n "$EM_CACHE" ] || unset EM_CACHE

# --- deb-src entries beside the machine's deb entries -----------------------------------------
have_deb_src() {
  grep -Eqs '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list ||
    grep -Eqs '^[[:space:]]*Types:.*deb-src' /etc/apt/sources.list.d/*.sources
}
add_deb_src() {
  local out=/etc/apt/sources.list.d/casefile-web-src
  # One-line style: every "deb URI SUITE COMPONENTS" gets its "deb-src" twin.
  local lines
  lines=$(grep -Ehs '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
          sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' || true)
  if [ -n "$lines" ]; then
    echo "$lines" | $sudo tee "$out.list" >/dev/null
  fi
  # deb822 style: every stanza of Types "deb" is copied with Types "deb-src".
  local f stanzas=""
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    [ "$(basename "$f")" = "casefile-web-src.sources" ] && continue
    stanzas+=$(awk 'BEGIN{RS=""; ORS="\n\n"}
      /(^|\n)[Tt]ypes:[[:space:]]*deb([[:space:]]|$)/ && !/(^|\n)[Ee]nabled:[[:space:]]*no/ {
        gsub(/(^|\n)#[^\n]*/, ""); sub(/[Tt]ypes:[[:space:]]*deb[^\n]*/, "Types: deb-src"); print }' "$f")
    stanzas+=$'\n\n'
  done
  if [ -n "${stanzas//[$'\n']/}" ]; then
    printf '%s\n' "$stanzas" | $sudo tee "$out.sources" >/dev/null
  fi
  log "added deb-src entries beside the machine's deb entries"
}

fetch_sources() {
  local src=$1 s
  if ! have_deb_src; then add_deb_src; updated=""; fi
  [ -n "$updated" ] || { $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq; updated=1; }
  mkdir -p "$src"
  for s in "${order[@]}"; do
    local ver
    ver=$(apt-cache showsrc "$s" | awk -v w="${want[$s]}" '
      /^Version:/ { v=$2; u=v; sub(/^[0-9]+:/, "", u); sub(/[-+~].*/, "", u); if (u == w) print v }' | head -n1)
    if [ -z "$ver" ]; then
      echo "web: no Debian source of $s ${want[$s]} in the configured archives" >&2
      exit 1
    fi
    log "fetching the Debian source of $s $ver"
    (cd "$src" && apt-get source -qq --download-only "$s=$ver" >/dev/null 2>&1 ||
                  apt-get source -q --download-only "$s=$ver")
    local dsc
    dsc=$(ls "$src"/"${s}"_*.dsc | head -n1)
    (cd "$src" && dpkg-source --no-check -x "$(basename "$dsc")" "$src/$s" >/dev/null)
  done
}

# --- recipe start: the libraries built for the browser, lean (only what the game uses) -------
build_dependencies() {
  local work="$cache/work-$key" src jobs
  src="$work/src"
  jobs=$(nproc)
  rm -rf "$work" "$prefix.partial"
  mkdir -p "$work" "$prefix.partial/lib/pkgconfig" "$prefix.partial/include"
  fetch_sources "$src"
  local p="$prefix.partial"
  local common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE=-O2
                -DCMAKE_CXX_FLAGS_RELEASE=-O2 -DCMAKE_INSTALL_PREFIX="$p"
                -DCMAKE_PREFIX_PATH="$p" -DCMAKE_FIND_ROOT_PATH="$p" -DBUILD_SHARED_LIBS=OFF)
  cmk() { # cmk NAME SOURCE-DIR ARGS...: configure, build and install one library
    local name=$1 dir=$2; shift 2
    log "building $name for the browser"
    emcmake cmake -S "$dir" -B "$work/build-$name" "${common[@]}" "$@" >"$work/$name.log" 2>&1 &&
      cmake --build "$work/build-$name" --parallel "$jobs" >>"$work/$name.log" 2>&1 &&
      cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 ||
      { tail -n 40 "$work/$name.log" >&2; echo "web: building $name failed ($work/$name.log)" >&2; exit 1; }
  }

  cmk sdl2 "$src/libsdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_THREADS=OFF -DSDL_TEST=OFF \
      -DSDL_TESTS=OFF -DSDL_INSTALL_TESTS=OFF
  cmk freetype "$src/freetype" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
      -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  cmk sdl2_image "$src/libsdl2-image" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
      -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
      -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
      -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
      -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
      -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_PNG=ON \
      -DSDL2IMAGE_JPG=ON -DSDL2_DIR="$p/lib/cmake/SDL2"
  cmk sdl2_ttf "$src/libsdl2-ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
      -DSDL2TTF_SAMPLES=OFF -DSDL2_DIR="$p/lib/cmake/SDL2" \
      -DFREETYPE_INCLUDE_DIRS="$p/include/freetype2" -DFREETYPE_LIBRARY="$p/lib/libfreetype.a"
  cmk sdl2_mixer "$src/libsdl2-mixer" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
      -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
      -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON \
      -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON \
      -DSDL2_DIR="$p/lib/cmake/SDL2"
  cmk pugixml "$src/pugixml" -DPUGIXML_BUILD_TESTS=OFF

  # The add-ons install no pkg-config file when built statically; the game finds them this way.
  local pc=$p/lib/pkgconfig
  addon() { # addon PC-NAME LIB VERSION REQUIRES
    printf 'prefix=%s\nName: %s\nDescription: %s for the browser\nVersion: %s\nRequires: %s\nLibs: -L${prefix}/lib -l%s\nCflags: -I${prefix}/include/SDL2\n' \
      "$p" "$1" "$1" "$3" "$4" "$2" >"$pc/$1.pc"
  }
  [ -e "$pc/SDL2_image.pc" ] || addon SDL2_image SDL2_image "${want[libsdl2-image]}" sdl2
  [ -e "$pc/SDL2_ttf.pc" ] || addon SDL2_ttf SDL2_ttf "${want[libsdl2-ttf]}" "sdl2 freetype2"
  [ -e "$pc/SDL2_mixer.pc" ] || addon SDL2_mixer SDL2_mixer "${want[libsdl2-mixer]}" sdl2
  # Installed paths point at the finished prefix, not the partial one.
  grep -rlF "$p" "$p/lib" --include="*.pc" --include="*.cmake" | xargs -r sed -i "s|$p|$prefix|g"
  rm -rf "$prefix"
  mv "$p" "$prefix"
  rm -rf "$work"
  log "browser libraries ready in $prefix"
}
# --- recipe end ------------------------------------------------------------------------------

if [ -e "$prefix/lib/libSDL2.a" ] && [ -e "$prefix/lib/libpugixml.a" ]; then
  log "browser libraries cached in $prefix"
else
  start=$(date +%s)
  build_dependencies
  log "dependency build took $(( $(date +%s) - start )) s"
fi

# --- the asset pack: generated by the desktop build's generator ----------------------------
native=(build-essential libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
        libsqlite3-dev libpugixml-dev fonts-dejavu-core)
missing=()
for p in "${native[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  log "installing ${missing[*]}"
  [ -n "$updated" ] || $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}"
fi
out="$root/build-web"
mkdir -p "$out"
log "generating the asset pack (and, for --test, the desktop program beside it)"
native_targets=(assets)
[ -z "$test" ] || native_targets+=(casefile)
# The desktop build of scripts/setup.sh when there is one (CI has just made it), else one here.
native="$root/build"
if [ ! -e "$native/CMakeCache.txt" ]; then
  native="$out/native"
  # The same build type as scripts/setup.sh (GCC 12 at -O3 warns wrongly in the generator).
  cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCASEFILE_TESTS=OFF \
    -DCASEFILE_WERROR="${CASEFILE_WERROR:-OFF}" \
    -DCASEFILE_BENCH=OFF >"$out/native.log" 2>&1 || { cat "$out/native.log" >&2; exit 1; }
fi
cmake --build "$native" --target "${native_targets[@]}" >"$out/native.log" 2>&1 ||
  { tail -n 40 "$out/native.log" >&2; exit 1; }
rm -f "$out/native.log"

# --- the game for the browser -------------------------------------------------------------
log "building the game for the browser"
# Only the browser libraries are visible to pkg-config, never the machine's own SDL.
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:$prefix/share/pkgconfig"
unset PKG_CONFIG_PATH
export CASEFILE_WEB_PREFIX="$prefix"
export CASEFILE_ASSET_DIR="$native/assets"
export CASEFILE_PACK_PARTS="$native/pack_parts.json"
(cd "$root" && emcmake cmake --preset web -DCASEFILE_WERROR="${CASEFILE_WERROR:-OFF}" >/dev/null)
cmake --build "$out" --parallel "$(nproc)"
site="$out/site"
log "site ready in $site"

if [ -n "$test" ]; then
  log "playing the site in the browser tests"
  # Without the dev dependencies (Lighthouse: scripts/lighthouse.sh installs it).
  (cd "$root/tests/web" && npm ci --omit=dev --no-audit --no-fund --loglevel=error)
  # Every *_test.mjs in tests/web is one browser test program and runs in Chromium; the ones whose
  # usage line names CASEFILE_BROWSER run in Firefox and WebKitGTK too. Each browser takes its
  # programs in turn, the browsers side by side, each into a log of its own printed when it ends.
  # Every program runs; the first failure fails the whole run once the others have had their turn.
  logs=$(mktemp -d)
  started=$(date +%s)
  pids=()
  browsers=(${CASEFILE_BROWSERS:-chromium firefox})
  for b in "${browsers[@]}"; do
    (
      status=0
      for t in "$root"/tests/web/*_test.mjs; do
        [ "$b" = chromium ] || grep -q '^// usage: \[CASEFILE_BROWSER=' "$t" || continue
        t0=$(date +%s)
        echo "web: $(basename "$t") in $b"
        CASEFILE_BROWSER=$b node "$t" "$site" "$native/casefile" ${shots:+"$shots"} || status=1
        echo "web: $(basename "$t") in $b: $(( $(date +%s) - t0 )) s"
      done
      exit $status
    ) >"$logs/$b.log" 2>&1 &
    pids+=($!)
  done
  status=0
  for i in "${!browsers[@]}"; do
    wait "${pids[$i]}" || status=1
    cat "$logs/${browsers[$i]}.log"
  done
  rm -rf "$logs"
  log "browser tests: $(( $(date +%s) - started )) s"
  [ "$status" -eq 0 ] || exit 1
fi

if [ -n "$serve" ]; then
  log "serving the game at http://127.0.0.1:$port/ (Ctrl+C stops)"
  # Sends the .br/.gz copies and the caching headers the page is made for (web/serve.py).
  exec python3 "$root/web/serve.py" "$site" "$port"
fi
