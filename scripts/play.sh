#!/usr/bin/env bash
# Sets up, builds the game and its asset pack (nothing else: the tests are test.sh's) and starts
# it. Extra arguments go to the game (casefile --help lists them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" casefile assets >/dev/null
exec "$root/build/casefile" "$@"
