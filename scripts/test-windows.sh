#!/usr/bin/env bash
# The Windows edition's checks: the test tree's textdice-roll, to which the
# window's results are compared, then the windows workflow (CMakePresets.json):
# the cross build, its ZIP and installer, and its suite under Wine in one X
# session and Wine prefix that a CTest fixture starts for the run.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" clang-tidy
started=$SECONDS
cd "$ROOT"
cmake --preset test >/dev/null
cmake --build --preset test --target textdice-roll
cmake --workflow --preset windows
echo "Windows build and tests: $((SECONDS - started)) s"
