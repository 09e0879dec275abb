#!/usr/bin/env bash
# The built window with a screen reader: a virtual X server with a window
# manager, a private D-Bus session that starts the accessibility bus
# (at-spi2-core), Orca, and window_accessibility.py pressing the buttons
# through the bus. Orca has no speech server here; its debug log records every
# line it would speak.
# Usage: window_accessibility.sh TEXTDICE TEXTDICE-ROLL
set -euo pipefail
if [ "${TEXTDICE_IN_TEST_SESSION:-}" != 1 ]; then
    TEXTDICE_IN_TEST_SESSION=1 exec dbus-run-session -- "$0" "$@" 2> >(grep -v 'Failed to set fd limit' >&2)
fi
textdice=$1
roller=$2
here=$(dirname "$0")

for tool in Xvfb openbox orca script xprop; do
    command -v "$tool" >/dev/null || { echo "missing $tool: scripts/test.sh installs it" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    kill "${pids[@]}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

source "$here/x_session.sh"
# The driver's fail, with the end of Orca's log.
fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/orca.log" ] && { echo "--- end of Orca's log:" >&2; tail -n 40 "$work/orca.log" >&2; }
    exit 1
}

start_x_session "$here/data/openbox-rc.xml"
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Orca in English, with its settings in the scratch folder; the speech client
# finds no server and starts none. Its debug log goes to a terminal (script),
# where it is written line by line: to a file it would go in blocks.
LC_ALL=C.UTF-8 SPEECHD_CMD="$work/no-speech-server" SPEECHD_ADDRESS="unix_socket:$work/no-speech-server" \
    script -qfec "orca --user-prefs=$work/orca --debug-file=/dev/stdout" "$work/orca.log" </dev/null >/dev/null 2>&1 &
pids+=($!)
within 60 grep -q "SPEECH OUTPUT: 'Screen reader on.'" "$work/orca.log" || fail "Orca did not start"

# The window turns its accessibility on by itself, seeing a screen reader run.
"$textdice" 2>"$work/stderr" &
pids+=($!)
# Debian's Python, which has pyatspi, whatever python3 comes first on the PATH.
/usr/bin/python3 "$here/window_accessibility.py" "$roller" "$here/data/window_texts.txt" "$work/orca.log" ||
    fail "the screen reader's view of the window (above)"
