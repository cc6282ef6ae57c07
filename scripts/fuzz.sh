#!/usr/bin/env bash
# Builds the libFuzzer targets (particle files, script lines, store files) with clang into build-fuzz/ and runs each for a bounded time on its
# seed corpus (fuzz/corpus/<target>/). New inputs found go to build-fuzz/corpus/<target>/; a crash
# leaves its input in build-fuzz/ and fails the script.
# Usage: scripts/fuzz.sh [SECONDS]   (time per target; default 180, or $CASEFILE_FUZZ_SECONDS)
# CI runs the default: three targets of three minutes each fit its budget beside the suites and
# the browser build. New inputs worth keeping can be copied into fuzz/corpus/<target>/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-${CASEFILE_FUZZ_SECONDS:-180}}
build="$root/build-fuzz"

command -v clang++ >/dev/null || { echo "fuzz: clang++ is needed (Debian package clang)" >&2; exit 1; }

# The fuzz preset (CMakePresets.json): clang, the libraries instrumented, build-fuzz/.
(cd "$root" && cmake --preset fuzz -DCASEFILE_WERROR="${CASEFILE_WERROR:-OFF}" >/dev/null)
(cd "$root" && cmake --build --preset fuzz --parallel)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for target in particles script store; do
  seeds="$root/fuzz/corpus/$target"
  found="$build/corpus/$target"
  log="$build/fuzz-$target.log"
  mkdir -p "$found"
  rm -f "$build"/failing-"$target"-*
  echo "fuzz: $target for ${seconds}s"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$build/failing-$target-")
  [ -f "$root/fuzz/$target.dict" ] && options+=(-dict="$root/fuzz/$target.dict")
  # Store files are whole database pages; the text inputs stay short.
  if [ "$target" = store ]; then options+=(-max_len=16384); else options+=(-max_len=4096); fi
  code=0
  (cd "$build" && "./fuzz/fuzz_$target" "${options[@]}" "$found" "$seeds") >"$log" 2>&1 || code=$?
  grep -E "^stat::(number_of_executed_units|peak_rss_mb|new_units_added)" "$log" | sed "s/^/fuzz: $target /" || true
  if [ "$code" -ne 0 ]; then
    echo "fuzz: $target failed (status $code); input kept as $(ls "$build"/failing-"$target"-* 2>/dev/null | tr '\n' ' ')" >&2
    grep -E -A30 "ERROR|runtime error|deadly signal" "$log" | head -60 >&2 || tail -40 "$log" >&2
    status=1
  fi
done
exit $status
