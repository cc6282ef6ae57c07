#!/usr/bin/env bash
# What each kind of screen costs beside the yardstick's full frame, in one run: the game in a
# real 1024 x 768 window under Xvfb (Mesa llvmpipe), walked with synthetic clicks (xdotool) to the
# case map, a level with weather, the same level paused and zoomed in, the puzzle, the arrest
# screen and a level without weather (case 4's first), and left alone on each for SECONDS;
# between the game's passes the yardstick draws its busy full frame in a window of the same
# server. A pass of every frame drawn whole
# (CASEFILE_KEPT_FRAME=0, the window's surface through SDL's texture) and a pass of frames that
# draw only what changed take turns, ROUNDS times, for each renderer named (opengl, software).
#
#   bench/window/frame_cost.sh PROGRAM YARDSTICK_DIR [SECONDS] [ROUNDS] [RENDERERS]
#
# WALKS names the walks to take (default "case1 arrest case4"): case1 is the map, the level,
# paused, zoomed and the puzzle; arrest the line-up of case 1; case4 the level without weather.
#
# Prints, per round, the share of one core each screen used (all threads, /proc/PID/stat) and
# that share over the yardstick's at 60 frames a second (its CPU time per frame, every thread,
# times 60), then the median of those ratios per screen. Needs xvfb-run, xdotool, gcc and
# sqlite3.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
program=$(realpath "$1")
yard=$(cd "$2" && pwd)
seconds=${3:-8}
rounds=${4:-3}
renderers=${5:-opengl software}
walks=${WALKS:-case1 arrest case4}

. "$here/window_lib.sh" "$@"
hz=$(getconf CLK_TCK)
FLOOR_DIR="$work" FRAMES=30 "$yard/run" >/dev/null

# The yardstick's CPU share of a core at 60 frames a second with renderer $1.
yardstick() {
    local out
    out=$(bash -c '"$0" --window --driver "$1" --frames 600 --assets "$2" >/dev/null; times' \
        "$work/floor" "$1" "$work/assets" | tail -1)
    # `times`: children's user and system time, as 0m1.234s 0m0.567s
    echo "$out" | awk '{split($1, u, /[ms]/); split($2, s, /[ms]/);
        printf "%.1f", 100 * (u[1] * 60 + u[2] + s[1] * 60 + s[2]) / 600 * 60}'
}

median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{v[NR] = $1} END {print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
start() {  # $1 = data folder; the environment says how frames are drawn
    "$program" --data-dir "$1" >"$work/log" 2>&1 &
    pid=$!
}
stop() {
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
}
measure() {  # $1 = screen name: prints "name share"
    local t0 t1
    t0=$(ticks)
    sleep "$seconds"
    t1=$(ticks)
    awk -v n="$1" -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" \
        'BEGIN {printf "%s %.1f\n", n, 100 * d / hz / s}'
}

# The arrest screen's store: levels 1 and 2 played headless.
mkdir -p "$work/played0"
sed -n '1,/^# level 3/p' "$root/docs/screenshots/tour.script" | grep -v '^shot' >"$work/upto3.script"
"$program" --headless --data-dir "$work/played0" --script "$work/upto3.script" >/dev/null 2>&1

# The store of a player who closed cases 1 to 3: only the case reached is written; the game
# brings the other progress keys up to it at start (case 4 open, the three before it closed).
mkdir -p "$work/case4"
sqlite3 "$work/case4/casefile.sqlite" "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL,
    kind INTEGER NOT NULL, value INTEGER NOT NULL); PRAGMA user_version = 1;
    INSERT INTO settings VALUES('actionNo', 0, 4);"

pass() {  # one walk through the screens; prints "screen share" lines
    case " $walks " in *" case1 "*) case1 ;; esac
    case " $walks " in *" arrest "*) arrest ;; esac
    case " $walks " in *" case4 "*) case4 ;; esac
}

case1() {
    rm -rf "$work/fresh"
    mkdir -p "$work/fresh"
    start "$work/fresh"
    sleep 12
    tap 201 360
    sleep 1.5
    measure map
    tap 113 468   # case 1: the briefing
    sleep 6
    tap 521 182   # SKIP: level selection
    sleep 2
    tap 300 481   # level 1 through the loading screen
    sleep 12
    measure level
    tap 838 741   # pause
    sleep 1
    measure paused
    tap 512 280   # resume
    sleep 1
    xdotool mousemove 512 384 click 4 click 4 click 4
    sleep 1.5
    measure zoomed
    xdotool mousemove 512 384 click 5 click 5 click 5
    sleep 1.5
    for p in "968 536" "414 467" "572 494" "577 223"; do tap $p; done
    sleep 1
    tap 467 391   # the fifth find opens the puzzle
    sleep 1.5
    measure puzzle
    stop
}

arrest() {
    rm -rf "$work/played"
    cp -r "$work/played0" "$work/played"
    start "$work/played"
    sleep 12
    tap 201 360
    sleep 1.5
    tap 113 468
    sleep 6
    tap 521 182
    sleep 2
    tap 531 196   # level 3
    sleep 12
    for p in "212 147" "938 379" "865 519" "265 583" "454 439" "488 250" "109 228" "741 361" \
        "741 169" "725 495"; do tap $p; done
    sleep 2
    tap 512 246   # next: the arrest screen
    sleep 1.5
    measure arrest
    stop
}

case4() {
    rm -rf "$work/played4"
    cp -r "$work/case4" "$work/played4"
    start "$work/played4"
    sleep 12
    tap 201 360
    sleep 1.5
    tap 890 276   # case 4: its briefing
    sleep 6
    tap 521 182   # SKIP: level selection
    sleep 2
    tap 300 481   # level 1 through the loading screen
    sleep 12
    measure noweather
    stop
}

echo "machine: $(nproc) threads, load $(cut -d' ' -f1-3 /proc/loadavg)"
for renderer in $renderers; do
    drivers="SDL_RENDER_DRIVER=$renderer"
    for ((r = 1; r <= rounds; r++)); do
        y1=$(yardstick "$renderer")
        whole=$(env $drivers CASEFILE_KEPT_FRAME=0 SDL_FRAMEBUFFER_ACCELERATION=1 bash -c "$(declare -f pass case1 arrest case4 start stop measure tap ticks); program='$program' work='$work' seconds=$seconds hz=$hz walks='$walks' pass")
        parts=$(env $drivers bash -c "$(declare -f pass case1 arrest case4 start stop measure tap ticks); program='$program' work='$work' seconds=$seconds hz=$hz walks='$walks' pass")
        y2=$(yardstick "$renderer")
        y=$(awk -v a="$y1" -v b="$y2" 'BEGIN {printf "%.1f", (a + b) / 2}')
        echo "$renderer round $r: yardstick $y1 / $y2 % of a core at 60 Hz"
        join <(echo "$whole") <(echo "$parts") | while read -r name a b; do
            awk -v n="$name" -v a="$a" -v b="$b" -v y="$y" -v rd="$renderer" -v r="$r" \
                'BEGIN {printf "%s round %d %-7s whole %6.1f %%  parts %6.1f %%  ratio whole %.3f parts %.3f\n", rd, r, n, a, b, a / y, b / y}'
        done
    done
done | tee "$work/all"
echo "medians (ratio to the yardstick):"
grep ' ratio ' "$work/all" | awk '{k = $1 " " $4; w[k] = w[k] " " $13; p[k] = p[k] " " $15}
     END {for (k in w) print k, w[k], "|", p[k]}' | sort | while read -r rd name rest; do
    a=$(echo "${rest%%|*}" | median)
    b=$(echo "${rest##*|}" | median)
    echo "$rd $name whole $a parts $b"
done
