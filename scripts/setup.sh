#!/usr/bin/env bash
# Installs the Debian packages the build needs (only the missing ones), then configures and builds.
# Usage: scripts/setup.sh [--sanitize] [TARGET...]
#   build folder: build/, or build-asan/ with --sanitize; builds everything, or only the TARGETs
#   named (the play command builds just the game and its asset pack: casefile assets)
# CASEFILE_WERROR=ON in the environment turns every compiler warning into an error (CI does).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(build-essential cmake ninja-build pkg-config
          libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
          libsqlite3-dev libpugixml-dev libgtest-dev libgmock-dev libbenchmark-dev
          fonts-dejavu-core clang libclang-rt-14-dev clang-format
          xvfb libxtst-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The build folders are the presets' (CMakePresets.json): desktop in build/, asan in build-asan/.
preset=desktop
build="$root/build"
if [ "${1:-}" = "--sanitize" ]; then
  preset=asan
  build="$root/build-asan"
  shift
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
(cd "$root" && cmake --preset "$preset" -DCASEFILE_WERROR="${CASEFILE_WERROR:-OFF}" >/dev/null)
# The build's own lines go to standard error, so a caller that keeps only the folder name
# (test.sh) still shows why a build failed.
(cd "$root" && cmake --build --preset "$preset" --parallel "${targets[@]}" >&2)
echo "$build"
