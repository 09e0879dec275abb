#!/usr/bin/env bash
# Builds the web page (the web workflow) and runs its browser suite in the
# test tree (the web-test workflow): tests/web, node's test runner with
# puppeteer-core driving Debian's Chromium and Firefox ESR and a WebDriver
# client driving WebKitGTK (TEXTDICE_BROWSERS picks fewer), against
# textdice-roll and the form table of that tree; a CTest fixture installs the
# suite's npm packages first. Screenshots of every viewport, light and dark,
# and the measured sizes (figures.tsv) go to build-test/web-screenshots.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WEB_PACKAGES[@]}" "${WEB_TEST_PACKAGES[@]}"
# npm comes with some builds of Node.js and is a package of its own in Debian's.
command -v npm >/dev/null || ensure_packages npm
cd "$ROOT"
cmake --workflow --preset web
echo "textdice.html: $(stat -c %s build-web/wasm/web/textdice.html) bytes"
for zip in build-web/wasm/web/textdice-*-site.zip; do echo "$(basename "$zip"): $(stat -c %s "$zip") bytes"; done
cmake --workflow --preset web-test
echo "Measured (browser, viewport, layout, smallest button, text sizes):"
cat build-test/web-screenshots/figures.tsv
echo "screenshots: $ROOT/build-test/web-screenshots"
