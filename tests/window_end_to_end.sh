#!/usr/bin/env bash
# The built window driven as a user drives it, under a virtual X server with a
# window manager: real key and mouse events in, Text2 read back through the
# clipboard, compared with textdice-roll on the same text.
# Usage: window_end_to_end.sh TEXTDICE TEXTDICE-ROLL
set -euo pipefail
textdice=$1
roller=$2

for tool in Xvfb openbox xdotool xclip; do
    command -v "$tool" >/dev/null || { echo "missing $tool: scripts/test.sh installs it" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    kill "${pids[@]}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Waits up to five seconds for a command to succeed.
eventually() {
    local tries=50
    until "$@" 2>/dev/null; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# The X server picks a free display and reports it.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
eventually test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
openbox >/dev/null 2>&1 &
pids+=($!)
window_manager_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
eventually window_manager_ready || fail "openbox did not start"

# Control centres in window pixels, from the form's layout in twips (15 to a pixel).
centre() { echo $((($1 + $3 / 2) / 15)) $((($2 + $4 / 2) / 15)); }
read -r text1_x text1_y < <(centre 360 480 6612 612)
read -r text2_x text2_y < <(centre 360 2160 6612 264)
declare -A button_x
read -r button_x[1D6] button_y < <(centre 360 1560 1092 372)
read -r button_x[2D6] _ < <(centre 1680 1560 1092 372)
read -r button_x[1D10] _ < <(centre 3000 1560 1092 372)
read -r exit_x _ < <(centre 5880 1560 1092 372)

start_window() {
    "$textdice" 2>"$work/stderr" &
    app=$!
    pids+=("$app")
    window=$(timeout 20 xdotool search --sync --onlyvisible --name '^ポルメナ$' | head -n1)
    [ -n "$window" ] || fail "the window did not appear"
}

# Each step is given time to reach the window before the next, as a person's would.
click() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
    sleep 0.2
}

# Expects the window's process to end by itself with status 0.
expect_clean_exit() {
    eventually bash -c "! kill -0 $app" || fail "$1 did not end the program"
    local status=0
    wait "$app" || status=$?
    [ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "$1 ended the program with status $status"; }
}

# A box's text as a user reads it: select all, copy, paste elsewhere. After a
# keymap change (typing Japanese remaps a key) the window may miss the first
# keys while it reloads its keymap, so the copy is tried again, as a person would.
copied() { [ "$(xclip -o -selection clipboard)" != "clipboard before copy" ]; }
read_box() {
    printf 'clipboard before copy' | xclip -selection clipboard >/dev/null 2>&1 # it stays, serving
    local attempt
    for attempt in 1 2 3; do
        click "$1" "$2"
        xdotool key --delay 50 ctrl+a ctrl+c
        if eventually copied; then
            xclip -o -selection clipboard
            return 0
        fi
    done
    fail "nothing was copied from the box at $1,$2"
}
read_output() { read_box "$text2_x" "$text2_y"; }

# Waits, as a user looking at the window would, for Text2 to show the expected
# text: a slow build (the sanitizers') may take a moment over a click.
expect_output() {
    local expected=$1 what=$2 shown attempt
    for attempt in $(seq 10); do
        shown=$(read_output)
        [ "$shown" = "$expected" ] && return 0
        sleep 0.3
    done
    fail "$what: window shows '$shown', expected '$expected'"
}

start_window
checks=0
for text in abcde "あいうえお" "ドラゴンの巣 3" "ｱｲｳｴｵ" "abc"; do
    click "$text1_x" "$text1_y"
    xdotool key --delay 50 ctrl+a BackSpace
    # Characters beyond the keymap are typed by remapping a key for each one:
    # slowly, so that the window sees each mapping before its key. Restoring the
    # keymap at the end makes the window reload its own, during which a slow
    # build can miss a click: give it that moment.
    xdotool type --delay 150 "$text"
    sleep 1
    typed=$(read_box "$text1_x" "$text1_y")
    [ "$typed" = "$text" ] || fail "typed '$text', Text1 holds '$typed'"
    for kind in 1D6 2D6 1D10; do
        click "${button_x[$kind]}" "$button_y"
        expect_output "$("$roller" "$kind" "$text" || true)" "$kind for '$text' (expected: textdice-roll's line)"
        checks=$((checks + 1))
    done
done
expect_output "文字列は５文字以上必要です。" "a short text"

click "$exit_x" "$button_y"
expect_clean_exit "終了"
checks=$((checks + 1))

start_window
# The close box, at the right of the title bar that openbox puts above the window.
read -r _ right top _ < <(xprop -id "$window" _NET_FRAME_EXTENTS | tr -d ',' | awk '{print $3, $4, $5, $6}')
click $((490 + right - 10)) $((-top / 2))
expect_clean_exit "the close box"
checks=$((checks + 1))

echo "$checks passed, 0 failed"
