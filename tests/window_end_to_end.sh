#!/usr/bin/env bash
# The built window driven as a user drives it, under a virtual X server with a
# window manager: real key and mouse events in, Text2 read back through the
# clipboard, compared with textdice-roll on the same text. Geometry comes from
# the form table (form_table), the texts from tests/data/window_texts.txt.
# Every step waits for what it must change, with a deadline, and repeats an
# input that the window did not see: a busy machine may drop one.
# Usage: window_end_to_end.sh TEXTDICE TEXTDICE-ROLL FORM-TABLE
set -euo pipefail
textdice=$1
roller=$2
form_table=$3
texts_file="$(dirname "$0")/data/window_texts.txt"

for tool in Xvfb openbox xdotool xclip xmodmap; do
    command -v "$tool" >/dev/null || { echo "missing $tool: scripts/test.sh installs it" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    kill "${pids[@]}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/window_driver.sh"

export QT_QPA_PLATFORM=xcb
# No session bus: the window would otherwise start one of its own that outlives the test.
export DBUS_SESSION_BUS_ADDRESS=disabled:
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# openbox without its focus-on-click grab, which under load holds a click while
# the keys typed after it go straight to the window.
start_x_session "$(dirname "$0")/data/openbox-rc.xml"

# Every character of the texts gets a key of its own before the window starts.
# Otherwise xdotool remaps a key for each character beyond the keymap and
# restores the map afterwards, and a window busy reloading its keymap can drop
# the click that follows.
map_keys() {
    local free=() char keysyms=()
    mapfile -t free < <(xmodmap -pke | awk 'NF == 3 { print $2 }' | sort -rn)
    while IFS= read -r char; do
        keysyms+=("$(printf 'U%04X' "'$char")")
    done < <(grep -o . "$texts_file" | sort -u | LC_ALL=C.UTF-8 grep -v '^[ -~]$')
    [ "${#free[@]}" -ge "${#keysyms[@]}" ] || fail "not enough free keycodes for the texts"
    local i
    for i in "${!keysyms[@]}"; do
        echo "keycode ${free[$i]} = ${keysyms[$i]}"
    done | xmodmap -
}
LC_ALL=C.UTF-8 map_keys

# Control centres in window pixels, from the form table.
declare -A x y
while read -r name _ left top width height _; do
    x[$name]=$((left + width / 2))
    y[$name]=$((top + height / 2))
    [ "$name" = Form1 ] && client_width=$width
done < <("$form_table")
declare -A button=([1D6]=Command1 [2D6]=Command2 [1D10]=Command3)


start_window "$textdice"
checks=0
while IFS= read -r text; do
    type_into Text1 "$text"
    for kind in 1D6 2D6 1D10; do
        press_and_expect "${button[$kind]}" "$("$roller" "$kind" "$text" || true)" \
            "$kind for '$text' (expected: textdice-roll's line)"
        checks=$((checks + 1))
    done
done <"$texts_file"

# Keyboard alone. Each button takes the focus by Tab from Text2 (steps counted
# in the table's tab order, labels taking no focus) and is pressed with Return
# and with keypad Enter; Enter in Text1 presses nothing; Enter on 終了 ends.
mapfile -t tab_order < <("$form_table" | awk '$2 == "button" || $2 == "textbox" {print $7, $1}' | sort -n | cut -d' ' -f2)
declare -A tabs_from_text2
for i in "${!tab_order[@]}"; do [ "${tab_order[$i]}" = Text2 ] && text2_at=$i; done
for i in "${!tab_order[@]}"; do
    tabs_from_text2[${tab_order[$i]}]=$(((i - text2_at + ${#tab_order[@]}) % ${#tab_order[@]}))
done
# Puts a mark in Text2, which keeps the focus there, then tabs to the control
# and presses the key.
tab_to_and_press() {
    type_into Text2 "-"
    xdotool key --delay 50 $(yes Tab | head -n "${tabs_from_text2[$1]}") "$2"
}
key_and_expect() {
    local control=$1 key=$2 expected=$3 attempt shown
    for attempt in $(seq 5); do
        tab_to_and_press "$control" "$key"
        within 5 box_holds Text2 "$expected" && return 0
        shown=$(read_box Text2)
        [ "$shown" = "-" ] || fail "$key on $control: window shows '$shown', expected '$expected'"
    done
    fail "$key on $control: Text2 kept its mark, the button was not pressed"
}
type_into Text1 abcde
for kind in 1D6 2D6 1D10; do
    for key in Return KP_Enter; do
        key_and_expect "${button[$kind]}" "$key" "$("$roller" "$kind" abcde)"
        checks=$((checks + 1))
    done
done
# The letter typed after the Enter keys shows that the window has handled them.
type_into Text2 "-"
for attempt in $(seq 5); do
    type_into Text1 abcde
    xdotool key --delay 50 End Return KP_Enter x
    within 5 box_holds Text1 abcdex && break
done
box_holds Text1 abcdex || fail "the keys typed into Text1 did not arrive"
[ "$(read_box Text2)" = "-" ] || fail "Enter in Text1 pressed a button: Text2 shows '$(read_box Text2)'"
checks=$((checks + 1))
for key in Return KP_Enter; do
    tab_to_and_press Command4 "$key"
    expect_clean_exit "$key on 終了"
    checks=$((checks + 1))
    start_window "$textdice"
done

click Command4
expect_clean_exit "終了"
checks=$((checks + 1))

start_window "$textdice"
# The close box, at the right of the title bar that openbox puts above the window.
read -r _ right top _ < <(xprop -id "$window" _NET_FRAME_EXTENTS | tr -d ',' | awk '{print $3, $4, $5, $6}')
xdotool mousemove --window "$window" $((client_width + right - 10)) $((-top / 2)) click 1
expect_clean_exit "the close box"
checks=$((checks + 1))

echo "$checks passed, 0 failed"
