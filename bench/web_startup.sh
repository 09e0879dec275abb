#!/usr/bin/env bash
# The web page's start-up: time from navigation until a roll is possible (the
# page's "textdice-ready" mark), in headless Chromium, against the same page
# with the engine left out (bench/web_stub_engine.js in its place); medians of
# ten alternating loads of each, and their ratio. Also the page's size.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
ensure_packages "${WEB_TEST_PACKAGES[@]}"
page=$("$ROOT/scripts/build-web.sh")
baseline="$ROOT/build-web/bench/textdice-without-engine.html"
mkdir -p "$(dirname "$baseline")"
"$ROOT/build-web/host/web/textdice_page" "$ROOT/web/textdice.html.in" "$ROOT/web/page.js" \
    "$ROOT/bench/web_stub_engine.js" baseline "$baseline"
echo "textdice.html: $(stat -c %s "$page") bytes (goal: at most 100 KB)"
exec /usr/bin/python3 "$ROOT/bench/web_startup.py" "$page" "$baseline"
