#!/usr/bin/env bash
# Builds the web page and runs its browser suite through CTest (label web):
# tests/web, node's test runner with puppeteer-core driving Debian's Chromium
# and Firefox ESR and a WebDriver client driving WebKitGTK (TEXTDICE_BROWSERS
# picks fewer), against textdice-roll and the form table of the test build
# tree (scripts/test.sh builds it first; run alone, this builds what it needs
# there). Screenshots of every viewport, light and dark, and the measured
# sizes (figures.tsv) go to TREE/web-screenshots.
# Usage: scripts/test-web.sh [TEST-BUILD-DIR]   (default: build-test)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WEB_PACKAGES[@]}" "${WEB_TEST_PACKAGES[@]}"
# npm comes with some builds of Node.js and is a package of its own in Debian's.
command -v npm >/dev/null || ensure_packages npm
tree="${1:-$ROOT/build-test}"
page=$("$ROOT/scripts/build-web.sh")
echo "textdice.html: $(stat -c %s "$page") bytes"
for zip in "$(dirname "$page")"/textdice-*-site.zip; do echo "$(basename "$zip"): $(stat -c %s "$zip") bytes"; done
# The suite's dependencies, puppeteer-core and axe-core, at the versions package-lock.json pins.
npm ci --prefix "$ROOT/tests/web" --no-audit --no-fund --loglevel=error
configure=(-DTEXTDICE_WEB_PAGE="$page")
[ -f "$tree/CMakeCache.txt" ] || configure+=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
cmake -S "$ROOT" -B "$tree" "${configure[@]}" >/dev/null
cmake --build "$tree" --parallel "$JOBS" --target textdice-roll form_table
ctest --test-dir "$tree" -L web --output-on-failure
echo "Measured (browser, viewport, layout, smallest button, text sizes):"
cat "$tree/web-screenshots/figures.tsv"
echo "screenshots: $tree/web-screenshots"
