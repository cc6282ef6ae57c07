#!/usr/bin/env bash
# What each kind of screen costs while the player looks at it: the game in a real window under
# Xvfb (Mesa llvmpipe), walked with synthetic clicks (xdotool) to the main menu, the case map, a
# level, the puzzle and the arrest screen, and left alone on each for SECONDS. Prints one line per
# screen: the share of one core used (all threads, from /proc/PID/stat) and the peak resident
# memory from the click that leads there to the end of the wait (VmHWM, reset on the way in).
#
#   bench/window/idle.sh PROGRAM [SECONDS]        (SECONDS defaults to 20)
#
# With IDLE_SHOTS=DIR a screenshot of each screen is saved there at the end of its wait (needs xwd
# and ImageMagick's convert), to see that the walk reached it. Needs xvfb-run and xdotool. The store is a fresh folder; the arrest screen is reached with a
# store that a headless run of the tour script's first two levels leaves behind.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
program=$(realpath "$1")
seconds=${2:-20}

. "$here/window_lib.sh" "$@"
hz=$(getconf CLK_TCK)

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
start() {  # $1 = data folder
    "$program" --data-dir "$1" >"$work/log" 2>&1 &
    pid=$!
}
stop() {
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
}
reset_peak() { echo 5 >"/proc/$pid/clear_refs"; }
measure() {  # $1 = screen name: waits, then prints CPU share and peak memory
    local t0 t1
    t0=$(ticks)
    sleep "$seconds"
    t1=$(ticks)
    local hwm rss
    hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
    if [ -n "${IDLE_SHOTS:-}" ]; then
        mkdir -p "$IDLE_SHOTS"
        xwd -root -silent | convert xwd:- "$IDLE_SHOTS/$1.png"
    fi
    awk -v n="$1" -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" -v h="$hwm" -v r="$rss" \
        'BEGIN {printf "%-10s cpu %6.1f %%  peak_rss %6.1f MiB  rss_at_end %6.1f MiB\n", n, 100 * d / hz / s, h / 1024, r / 1024}'
}

# Main menu, case map, level 1 and its puzzle, on a fresh store.
mkdir -p "$work/fresh"
start "$work/fresh"
sleep 11.5
reset_peak
sleep 1
measure main_menu
reset_peak
tap 201 360
sleep 1.5
measure map
tap 113 468   # case 1: the briefing
sleep 6
tap 521 182   # SKIP: level selection
sleep 2
reset_peak
tap 300 481   # level 1 through the loading screen
sleep 11.5
measure level
for p in "968 536" "414 467" "572 494" "577 223"; do tap $p; done
sleep 1
reset_peak
tap 467 391   # the fifth find opens the puzzle
sleep 1.5
measure puzzle
stop

# The arrest screen: levels 1 and 2 played headless, level 3 in the window.
mkdir -p "$work/played"
sed -n '1,/^# level 3/p' "$root/docs/screenshots/tour.script" | grep -v '^shot' >"$work/upto3.script"
"$program" --headless --data-dir "$work/played" --script "$work/upto3.script" >/dev/null 2>&1
start "$work/played"
sleep 11.5
tap 201 360
sleep 1.5
tap 113 468
sleep 6
tap 521 182
sleep 2
tap 531 196   # level 3
sleep 11.5
for p in "212 147" "938 379" "865 519" "265 583" "454 439" "488 250" "109 228" "741 361" \
    "741 169" "725 495"; do tap $p; done
sleep 2
reset_peak
tap 512 246   # next: the arrest screen
sleep 1.5
measure arrest
stop
