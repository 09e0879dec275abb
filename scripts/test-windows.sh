#!/usr/bin/env bash
# The Windows edition's checks: builds it and its ZIP (scripts/build-windows.sh),
# then runs its test suite under Wine through CTest. Wine starts once for the
# run, in a fresh prefix, on a virtual X server with a window manager; the
# window's results are compared with the Linux textdice-roll.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
started=$SECONDS
"$ROOT/scripts/build-windows.sh"

# The Linux textdice-roll, from the test build that scripts/test.sh makes.
native="$ROOT/build-test"
[ -f "$native/CMakeCache.txt" ] || (cd "$ROOT" && cmake --preset test >/dev/null)
cmake --build "$native" --parallel "$JOBS" --target textdice-roll
cmake "$ROOT/build-windows" -DTEXTDICE_NATIVE_ROLL="$native/textdice-roll" >/dev/null

work=$(mktemp -d)
pids=()
cleanup() {
    stop_wine_session
    kill "${pids[@]}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
source "$ROOT/tests/x_session.sh"
source "$ROOT/tests/wine_session.sh"
start_x_session
wine=$(sed -n 's/^textdice_wine:FILEPATH=//p' "$ROOT/build-windows/CMakeCache.txt")
start_wine_session "$wine"
TEXTDICE_WINE_SESSION=1 ctest --test-dir "$ROOT/build-windows" --output-on-failure --parallel "$JOBS"
echo "Windows build and tests: $((SECONDS - started)) s"
