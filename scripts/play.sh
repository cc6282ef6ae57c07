#!/usr/bin/env bash
# Sets up, builds and starts the game. Extra arguments go to the game (casefile --help lists them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" >/dev/null
exec "$root/build/casefile" "$@"
