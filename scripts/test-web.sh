#!/usr/bin/env bash
# Builds the web page and tests it in headless Chromium against textdice-roll
# and the form table, from the test build tree (scripts/test.sh builds it
# first; run alone, this builds what it needs there).
# Usage: scripts/test-web.sh [TEST-BUILD-DIR]   (default: build-test)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WEB_PACKAGES[@]}" "${WEB_TEST_PACKAGES[@]}"
tree="${1:-$ROOT/build-test}"
[ -f "$tree/CMakeCache.txt" ] || cmake -S "$ROOT" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$tree" --parallel "$JOBS" --target textdice-roll form_table
page=$("$ROOT/scripts/build-web.sh")
echo "textdice.html: $(stat -c %s "$page") bytes"
# Debian's Python, which has Selenium, whatever python3 comes first on PATH.
timeout 900 /usr/bin/python3 "$ROOT/tests/web_page_test.py" "$page" "$tree/textdice-roll" \
    "$tree/tests/form_table" "$ROOT/build-web/screenshots"
