# The window driven as a user drives it, for the end-to-end scripts (sourced):
# X events in through xdotool, a box's text read back through the clipboard.
# Every step waits for what it must change, with a deadline, and repeats an
# input that the window did not see: a busy machine may drop one.
# The sourcing script sets: work (a scratch folder), pids (an array of
# processes to stop at the end), window (the window's X id) and x, y
# (associative arrays of control centres in window pixels, by control name).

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

# Starts the program (the command given) and waits for its window, ポルメナ;
# sets app and window.
start_window() {
    "$@" >"$work/stdout" 2>"$work/stderr" &
    app=$!
    pids+=("$app")
    window=$(timeout 60 xdotool search --sync --onlyvisible --name '^ポルメナ$' | head -n1)
    [ -n "$window" ] || fail "the window did not appear"
}

# Expects the window's process to end by itself with status 0.
expect_clean_exit() {
    within 20 bash -c "! kill -0 $app" || fail "$1 did not end the program"
    local status=0
    wait "$app" || status=$?
    [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "$1 ended the program with status $status"; }
}

click() { xdotool mousemove --window "$window" "${x[$1]}" "${y[$1]}" click 1; }

# A box's text as a user reads it: select all, copy, paste elsewhere. The copy
# is repeated until the clipboard changes.
copied() { [ "$(xclip -o -selection clipboard)" != "clipboard before copy" ]; }
read_box() {
    local attempt
    for attempt in $(seq 10); do
        printf 'clipboard before copy' | xclip -selection clipboard >/dev/null 2>&1 # it stays, serving
        click "$1"
        xdotool key --delay 30 ctrl+a ctrl+c
        if within 3 copied; then
            xclip -o -selection clipboard
            return 0
        fi
    done
    fail "nothing was copied from $1"
}
box_holds() { [ "$(read_box "$1")" = "$2" ]; }

# Types text into the focused box. A script may put text in another way by
# defining its own.
put_text() { xdotool type --delay 50 "$1"; }

# Replaces a box's text with what a user types, until the box holds it.
type_into() {
    local box=$1 text=$2 attempt
    for attempt in $(seq 5); do
        click "$box"
        xdotool key --delay 30 ctrl+a BackSpace
        put_text "$text"
        within 5 box_holds "$box" "$text" && return 0
    done
    fail "typed '$text', $box holds '$(read_box "$box")'"
}

# Presses a button and waits for Text2 to show the expected text. Text2 first
# gets a mark typed into it (it is editable), so a lost click shows as the mark
# still there, and the click is made again.
press_and_expect() {
    local control=$1 expected=$2 what=$3 attempt shown
    type_into Text2 "-"
    for attempt in $(seq 5); do
        click "$control"
        if within 5 box_holds Text2 "$expected"; then
            return 0
        fi
        shown=$(read_box Text2)
        [ "$shown" = "-" ] || fail "$what: window shows '$shown', expected '$expected'"
    done
    fail "$what: the click never reached the window"
}
