#!/usr/bin/env bash
# textdice.exe driven under Wine as a user drives it, from the same scenario
# as the Linux window (window_end_to_end.sh): the same texts, geometry from
# the form table, Text2 read back through the clipboard and compared with
# textdice-roll. Besides: the client size, title and icon, the captions
# drawn with a real face, the first focus and Enter and Space on the focused
# button, both ways out ending with status 0, and the form scaled at 144 dpi.
# Runs inside the session of scripts/test-windows.sh when TEXTDICE_WINE_SESSION
# is set (DISPLAY and WINEPREFIX given), otherwise starts its own.
# Usage: window_end_to_end_wine.sh WINE TEXTDICE.EXE TEXTDICE-ROLL FORM-TABLE.EXE
# (TEXTDICE-ROLL: the Linux program, or the .exe, which then runs under Wine)
set -euo pipefail
wine=$1
textdice=$2
roller=$3
form_table=$4
here=$(dirname "$0")
texts_file="$here/data/window_texts.txt"

for tool in Xvfb openbox xdotool xclip import convert; do
    command -v "$tool" >/dev/null || { echo "missing $tool: scripts/test-windows.sh installs it" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
own_session=false
dpi_changed=false
cleanup() {
    [ "$dpi_changed" = false ] || set_dpi 96 # the session's other programs run at 96
    [ "$own_session" = false ] || stop_wine_session
    kill "${pids[@]}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

source "$here/window_driver.sh"
source "$here/wine_session.sh"

if [ -z "${TEXTDICE_WINE_SESSION:-}" ]; then
    own_session=true
    start_x_session
    start_wine_session "$wine"
fi

# A program of the build: a Windows one runs under Wine, its CR LF dropped.
run() {
    if [[ $1 == *.exe ]]; then
        "$wine" "$@" | tr -d '\r'
        return "${PIPESTATUS[0]}"
    fi
    "$@"
}

# Control rectangles and centres in window pixels at $1 dpi, from the form table.
declare -A x y left top width height kind
read_form_table() {
    local name what l t w h
    while read -r name what l t w h _; do
        kind[$name]=$what left[$name]=$l top[$name]=$t width[$name]=$w height[$name]=$h
        x[$name]=$((l + w / 2))
        y[$name]=$((t + h / 2))
    done < <(run "$form_table" "$1")
}
read_form_table 96
declare -A button=([1D6]=Command1 [2D6]=Command2 [1D10]=Command3)
too_short=$(run "$roller" 1D6 abc || true)

# Text beyond what xdotool types into Wine goes in through the clipboard, as
# a user would paste it.
clipboard_holds() { [ "$(xclip -o -selection clipboard)" = "$1" ]; }
put_text() {
    if [ -z "$(printf '%s' "$1" | LC_ALL=C tr -d ' -~')" ]; then # printable ASCII
        xdotool type --delay 60 "$1"
        return
    fi
    printf '%s' "$1" | xclip -selection clipboard >/dev/null 2>&1
    within 3 clipboard_holds "$1" || fail "the clipboard did not take '$1'"
    xdotool key --delay 30 ctrl+v
}


# The number of different columns of ink in a control's caption: a caption
# drawn as empty boxes has two (a box's sides, its top and bottom); glyphs
# have many (8 for "1D6", over 70 for a label). Buttons lose their frame and
# focus mark.
ink_columns() {
    local name=$1 inset_x=0 inset_y=0
    if [ "${kind[$name]}" = button ]; then
        inset_x=5 inset_y=5
    fi
    convert "$work/shot.png" -crop "$((width[$name] - 2 * inset_x))x$((height[$name] - 2 * inset_y))+$((left[$name] + inset_x))+$((top[$name] + inset_y))" \
        +repage -colorspace gray -threshold 50% -compress none pbm:- |
        awk 'NR == 2 { w = $1; next } NR > 2 { for (i = 1; i <= NF; i++) { for (j = 1; j <= length($i); j++) bits[n++] = substr($i, j, 1) } }
             END { for (c = 0; c < w; c++) { col = ""; ink = 0
                       for (r = 0; r * w + c < n; r++) { col = col bits[r * w + c]; ink += bits[r * w + c] }
                       if (ink) seen[col] = 1 }
                   print length(seen) }'
}

checks=0
check() { checks=$((checks + 1)); }

expect_client_size() {
    read -r client_width client_height < <(xdotool getwindowgeometry --shell "$window" |
        awk -F= '/^WIDTH/ { w = $2 } /^HEIGHT/ { h = $2 } END { print w, h }')
    [ "$client_width $client_height" = "${width[Form1]} ${height[Form1]}" ] ||
        fail "client area ${client_width}x$client_height, the form table says ${width[Form1]}x${height[Form1]}"
}

start_window "$wine" "$textdice"
expect_client_size
check
[ "$(xdotool getwindowname "$window")" = "ポルメナ" ] || fail "title '$(xdotool getwindowname "$window")'"
check
xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "the window has no 32 x 32 icon"
check

# The focus starts on 1D6: Enter presses it, and the empty input is too short.
xdotool key Return
within 10 box_holds Text2 "$too_short" || fail "Enter at start: Text2 holds '$(read_box Text2)'"
check

# Every label's and button's caption is drawn in glyphs.
within 10 import -window "$window" "$work/shot.png" || fail "no screenshot"
for name in "${!kind[@]}"; do
    case ${kind[$name]} in label | button) ;; *) continue ;; esac
    columns=$(ink_columns "$name")
    [ "$columns" -ge 6 ] || fail "$name's caption looks like empty boxes ($columns kinds of ink column)"
    check
done

while IFS= read -r text; do
    type_into Text1 "$text"
    for kind_name in 1D6 2D6 1D10; do
        press_and_expect "${button[$kind_name]}" "$(run "$roller" "$kind_name" "$text" || true)" \
            "$kind_name for '$text' (expected: textdice-roll's line)"
        check
    done
done <"$texts_file"

# The tab order from Text1: Text2, Command1, Command2 (Enter presses it),
# Command3 (Space presses it). A lost key shows as the mark left in Text2.
press_keys_and_expect() {
    local expected=$1 what=$2 attempt
    shift 2
    for attempt in $(seq 5); do
        type_into Text2 "-"
        click Text1
        xdotool key --delay 80 "$@"
        within 5 box_holds Text2 "$expected" && return 0
    done
    fail "$what: Text2 holds '$(read_box Text2)', expected '$expected'"
}
type_into Text1 abcde
press_keys_and_expect "$(run "$roller" 2D6 abcde)" "Enter on Command2" Tab Tab Tab Return
check
press_keys_and_expect "$(run "$roller" 1D10 abcde)" "Space on Command3" Tab Tab Tab Tab space
check

click Command4
expect_clean_exit "終了"
check

start_window "$wine" "$textdice"
# The close box, at the right of the title bar that openbox puts above the window.
read -r _ right frame_top _ < <(xprop -id "$window" _NET_FRAME_EXTENTS | tr -d ',' | awk '{print $3, $4, $5, $6}')
xdotool mousemove --window "$window" $((client_width + right - 10)) $((-frame_top / 2)) click 1
expect_clean_exit "the close box"
check

# At 144 dpi (150 %) the form grows with the screen: the client area and the
# controls, as the table scales. Wine reads the setting as a program starts.
set_dpi() {
    "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 ||
        fail "could not set $1 dpi"
}
set_dpi 144
dpi_changed=true
read_form_table 144
start_window "$wine" "$textdice"
expect_client_size
check
click Command4
expect_clean_exit "終了 at 144 dpi"
check
set_dpi 96
dpi_changed=false

echo "$checks passed, 0 failed"
