#!/usr/bin/env bash
# The built window with a screen reader, in the tests' virtual X session with a
# window manager (session.py): a private D-Bus session that starts the
# accessibility bus (at-spi2-core), Orca, and window_accessibility.py pressing
# the buttons through the bus. Orca has no speech server here; its debug log
# records every line it would speak.
# Usage: window_accessibility.sh TEXTDICE TEXTDICE-ROLL
set -euo pipefail
here=$(dirname "$0")
# Run by hand, outside the tests' session: in one of its own, never on the
# desktop it was started from.
if [ "${TEXTDICE_X_SESSION:-}" != 1 ]; then
    session=$(mktemp -d)
    trap 'python3 "$here/session.py" stop "$session/x"; rm -rf "$session"' EXIT
    python3 "$here/session.py" start "$session/x" --window-manager >/dev/null
    python3 "$here/session.py" run "$session/x" "$0" "$@"
    exit
fi
if [ "${TEXTDICE_IN_TEST_SESSION:-}" != 1 ]; then
    TEXTDICE_IN_TEST_SESSION=1 exec dbus-run-session -- "$0" "$@" 2> >(grep -v 'Failed to set fd limit' >&2)
fi
textdice=$1
roller=$2

for tool in orca script; do
    command -v "$tool" >/dev/null || { echo "missing $tool: scripts/test.sh installs it" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    kill "${pids[@]}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Fails with the end of Orca's log.
fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/orca.log" ] && { echo "--- end of Orca's log:" >&2; tail -n 40 "$work/orca.log" >&2; }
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
