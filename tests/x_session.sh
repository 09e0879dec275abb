# A virtual X session for the scripts that run a window (sourced): Xvfb with
# openbox, waits with a deadline, and failing with a message.
# The sourcing script sets: work (a scratch folder) and pids (an array of
# processes to stop at the end).

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Runs a command until it succeeds, for at most $1 seconds.
within() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" 2>/dev/null; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# A virtual X server on a display that it picks itself, and a window manager
# on it; exports DISPLAY.
# start_x_session [OPENBOX-CONFIG]
start_x_session() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    pids+=($!)
    within 10 test -s "$work/display" || fail "Xvfb did not start"
    DISPLAY=":$(head -n1 "$work/display")"
    export DISPLAY
    openbox ${1:+--config-file "$1"} >/dev/null 2>&1 &
    pids+=($!)
    within 10 window_manager_ready || fail "openbox did not start"
}
window_manager_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
