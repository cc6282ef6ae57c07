#!/usr/bin/env bash
# What a zoomed level holds: the game in a 1024 x 768 window under Xvfb (Mesa llvmpipe), walked
# with synthetic clicks (xdotool) to case 1's first level, left at 1 x, zoomed 3 x with the mouse
# wheel, and left for the case map. Prints one line per stage: the peak resident memory since
# the stage began (VmHWM, reset on the way in) and the resident memory at its end.
#
#   bench/window/zoom_memory.sh PROGRAM [SECONDS]        (SECONDS defaults to 10)
#
# With IDLE_SHOTS=DIR a screenshot of each stage is saved there (needs xwd and ImageMagick's
# convert). Needs xvfb-run and xdotool. The store is a fresh folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
seconds=${2:-10}

. "$here/window_lib.sh" "$@"

reset_peak() { echo 5 >"/proc/$pid/clear_refs"; }
measure() {  # $1 = stage name: waits, then prints peak and final resident memory
    sleep "$seconds"
    local hwm rss
    hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
    if [ -n "${IDLE_SHOTS:-}" ]; then
        mkdir -p "$IDLE_SHOTS"
        xwd -root -silent | convert xwd:- "$IDLE_SHOTS/$1.png"
    fi
    awk -v n="$1" -v h="$hwm" -v r="$rss" \
        'BEGIN {printf "%-14s peak_rss %6.1f MiB  rss_at_end %6.1f MiB\n", n, h / 1024, r / 1024}'
}

mkdir -p "$work/fresh"
"$program" --data-dir "$work/fresh" >"$work/log" 2>&1 &
pid=$!
sleep 11.5
tap 201 360   # the case map
sleep 1.5
tap 113 468   # case 1: the briefing
sleep 6
tap 521 182   # SKIP: level selection
sleep 2
reset_peak
tap 300 481   # level 1 through the loading screen
sleep 11.5
measure level_1x
reset_peak
xdotool mousemove 512 384 click --repeat 12 --delay 30 4   # the wheel: 3 x
sleep 1
measure level_3x
reset_peak
tap 958 61    # the map button: the level is left
sleep 2
measure map_after
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
