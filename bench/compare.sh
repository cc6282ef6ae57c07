#!/usr/bin/env bash
# Our busy-screen frame beside the plain-SDL yardstick, in one run, taking turns so that both see
# the same load on the machine. Prints each round's mean frame time and the median ratio.
#
#   bench/compare.sh BUILD_DIR YARDSTICK_DIR [ROUNDS] [--gl]
#
# BUILD_DIR holds bench/casefile_bench; YARDSTICK_DIR holds the yardstick's `run` script. Both
# draw the yardstick's own pictures. --gl adds the OpenGL path in a window under Xvfb.
set -euo pipefail
build=$(cd "$1" && pwd)
yard=$(cd "$2" && pwd)
rounds=${3:-5}
gl=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The yardstick's ./run builds its program and pictures into FLOOR_DIR (one short run).
FLOOR_DIR="$work" FRAMES=60 "$yard/run" >/dev/null
floor="$work/floor"
assets="$work/assets"
bench="$build/bench/casefile_bench"

ours() {  # $1 = benchmark name; prints the mean ms per frame
    CASEFILE_BENCH_ASSETS="$assets" "$bench" --benchmark_filter="^$1/" 2>/dev/null |
        awk -v n="$1" '$1 ~ n {print $2; exit}'
}
theirs() {  # arguments for the yardstick; prints the mean ms per frame
    "$floor" "$@" --frames 1200 --assets "$assets" | sed -n 's/.*mean_ms=\([0-9.]*\).*/\1/p'
}
compare() {  # $1 = label, $2 = our benchmark, rest = yardstick arguments
    local label=$1 name=$2
    shift 2
    local ratios=()
    for ((r = 1; r <= rounds; r++)); do
        local a b
        b=$(theirs "$@")
        a=$(ours "$name")
        ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.3f", a / b}')")
        echo "$label round $r: ours $a ms, yardstick $b ms, ratio ${ratios[-1]}"
    done
    printf '%s\n' "${ratios[@]}" | sort -n |
        awk -v l="$label" '{v[NR] = $1} END {printf "%s median ratio %.3f over %d rounds\n", l, (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), NR}'
}

if [ "$gl" = "--gl-here" ]; then  # already inside the X server
    CASEFILE_BENCH_GL=1 compare opengl BM_FrameOpenGL --window --driver opengl
    exit 0
fi
echo "machine: $(nproc) threads, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
SDL_VIDEODRIVER=dummy compare software BM_FrameSoftware --surface
if [ "$gl" = "--gl" ]; then
    xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$yard" "$rounds" --gl-here
fi
