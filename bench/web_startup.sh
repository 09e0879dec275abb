#!/usr/bin/env bash
# The web page's start-up: time from navigation until a roll is possible (the
# page's "textdice-ready" mark), in headless Chromium, against the same page
# with the engine left out (bench/web_stub_engine.js in its place); medians of
# ten alternating loads of each, and their ratio. Also the page's size.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
ensure_packages "${WEB_TEST_PACKAGES[@]}"
command -v npm >/dev/null || ensure_packages npm
page=$("$ROOT/scripts/build-web.sh")
cmake --build --preset web --target textdice_html_without_engine >&2
baseline="$(dirname "$page")/textdice-without-engine.html"
echo "textdice.html: $(stat -c %s "$page") bytes (goal: at most 100 KB)"
# puppeteer-core, as the web suite has it.
npm ci --prefix "$ROOT/tests/web" --no-audit --no-fund --loglevel=error
exec node "$ROOT/bench/web_startup.mjs" "$page" "$baseline"
