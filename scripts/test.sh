#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite. --sanitize runs it under ASan + UBSan.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" "$@" >/dev/null
preset=desktop
[ "${1:-}" = "--sanitize" ] && preset=asan
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$root"
ctest --preset "$preset" --parallel "$(nproc)"
