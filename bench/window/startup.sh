#!/usr/bin/env bash
# Start to first frame, ours beside the plain-SDL yardstick's, in one run and taking turns: the
# milliseconds from process start (./stamp, just before exec) to the first SDL_RenderPresent that
# returns (first_present.so, preloaded), in a window under Xvfb. Each program runs with the audio
# SDL finds on this machine (none when there is no sound device) and with SDL's dummy driver.
# Also prints the yardstick's peak memory over 1200 busy frames.
#
#   bench/window/startup.sh YARDSTICK_DIR ROUNDS PROGRAM [PROGRAM...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
yard=$(cd "$1" && pwd)
rounds=$2
shift 2
programs=()
for p in "$@"; do programs+=("$(realpath "$p")"); done

if [ "${STARTUP_HERE:-}" != 1 ]; then
    STARTUP_HERE=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$yard" "$rounds" "${programs[@]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gcc -O2 -shared -fPIC -o "$work/first_present.so" "$here/first_present.c" -ldl
gcc -O2 -o "$work/stamp" "$here/stamp.c"
FLOOR_DIR="$work" FRAMES=60 "$yard/run" >/dev/null

first() {  # the rest: a program and its arguments; prints milliseconds to the first present
    rm -rf "$work/data"  # every start makes its store afresh (the first launch's flush included)
    mkdir "$work/data"
    FIRST_PRESENT_EXIT=1 LD_PRELOAD="$work/first_present.so" "$work/stamp" "$@" 2>&1 >/dev/null |
        sed -n 's/^first_present_ms=//p'
}

declare -A all
for ((r = 1; r <= rounds; r++)); do
    line="round $r: yardstick $(first "$work/floor" --window --driver opengl --frames 60 --assets "$work/assets")"
    all[yardstick]+=" ${line##* }"
    for i in "${!programs[@]}"; do
        p=${programs[$i]}
        a=$(first "$p" --data-dir "$work/data")
        b=$(SDL_AUDIODRIVER=dummy first "$p" --data-dir "$work/data")
        all["$i default"]+=" $a"
        all["$i dummy"]+=" $b"
        line+="  $(basename "$p"): $a (no device) $b (dummy audio)"
    done
    echo "$line"
done
median() { tr ' ' '\n' | grep . | sort -n | awk '{v[NR] = $1} END {print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
echo "median yardstick: $(echo "${all[yardstick]}" | median) ms"
for i in "${!programs[@]}"; do
    echo "median $(basename "${programs[$i]}"): $(echo "${all["$i default"]}" | median) ms with the machine's audio," \
        "$(echo "${all["$i dummy"]}" | median) ms with the dummy driver"
done
peak=$(/usr/bin/time -f %M "$work/floor" --window --driver opengl --frames 1200 --assets "$work/assets" 2>&1 >/dev/null | tail -n 1)
awk -v k="$peak" 'BEGIN {printf "yardstick peak RSS over 1200 busy frames: %.1f MiB\n", k / 1024}'
