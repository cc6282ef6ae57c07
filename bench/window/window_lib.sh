# Sourced by the window measurement scripts: each runs itself again under a 1024 x 768 Xvfb
# display, works in a temporary folder that is removed at the end (with the game it started, whose
# process id it keeps in $pid), and taps the window in game coordinates (origin bottom left).
#
#   . "$(dirname "$0")/window_lib.sh" "$@"

if [ "${WINDOW_UNDER_XVFB:-}" != 1 ]; then
    WINDOW_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

tap() { xdotool mousemove "$1" $((768 - $2)) click 1; sleep 0.3; }
