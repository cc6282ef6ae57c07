#!/usr/bin/env bash
# The level's frame at 1 x and 3 x zoom, two builds (before and after a change) beside the
# plain-SDL yardstick, in one run, taking turns so that all see the same load on the machine.
# Prints each round's mean frame time and, per build and zoom, the median ratio to the yardstick.
#
#   bench/zoom_compare.sh BEFORE_BUILD AFTER_BUILD YARDSTICK_DIR [ROUNDS] [--gl]
#
# Each BUILD holds bench/casefile_level2_bench (level 2 of case 1 with the magnifier out, on its
# own pack; CASEFILE_BENCH_ZOOM zooms it). --gl measures the OpenGL path in a window under Xvfb
# (the yardstick's --window --driver opengl) instead of the software renderer.
set -euo pipefail
before=$(cd "$1" && pwd)
after=$(cd "$2" && pwd)
yard=$(cd "$3" && pwd)
rounds=${4:-5}
gl=${5:-}
if [ "$gl" = "--gl" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$1" "$2" "$3" "$rounds" --gl-here
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
FLOOR_DIR="$work" FRAMES=60 "$yard/run" >/dev/null

bench=BM_Level2Software
yardargs=(--surface)
env=()
if [ "$gl" = "--gl-here" ]; then
  bench=BM_Level2OpenGL
  yardargs=(--window --driver opengl)
  env=(CASEFILE_BENCH_GL=1)
fi
theirs() {
  "$work/floor" "${yardargs[@]}" --frames 1200 --assets "$work/assets" |
    sed -n 's/.*mean_ms=\([0-9.]*\).*/\1/p'
}
ours() {  # $1 = build, $2 = zoom
  env "${env[@]}" CASEFILE_BENCH_ZOOM="$2" "$1/bench/casefile_level2_bench" \
    --benchmark_filter="^$bench/" 2>/dev/null | awk -v n="$bench" '$1 ~ n {print $2; exit}'
}
declare -A ratios
echo "machine: $(nproc) threads, load $(cut -d' ' -f1-3 /proc/loadavg), $bench"
for ((r = 1; r <= rounds; r++)); do
  y=$(theirs)
  line="round $r: yardstick $y ms"
  for zoom in 1 3; do
    for which in before after; do
      dir=$before
      [ "$which" = after ] && dir=$after
      t=$(ours "$dir" "$zoom")
      ratio=$(awk -v a="$t" -v b="$y" 'BEGIN {printf "%.3f", a / b}')
      ratios[$which-$zoom]+="$ratio "
      line+=", $which ${zoom}x $t ms ($ratio)"
    done
  done
  echo "$line"
done
for key in before-1 after-1 before-3 after-3; do
  printf '%s\n' ${ratios[$key]} | sort -n |
    awk -v k="$key" '{v[NR] = $1} END {printf "%s x: median ratio to the yardstick %.3f over %d rounds\n", k, (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), NR}'
done
