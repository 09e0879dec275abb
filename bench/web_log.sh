#!/usr/bin/env bash
# The roll log's costs in headless Chromium at a 4x CPU throttle: navigation
# to the first possible roll and to the log shown, with an empty log and with
# 10,000 rolls, and checking and showing a file of 10,000 lines of
# textdice-roll --json (bench/web_log.mjs).
# Needs the web page (scripts/build-web.sh) and a roller (the test workflow's).
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
ensure_packages "${WEB_TEST_PACKAGES[@]}"
command -v npm >/dev/null || ensure_packages npm
page=$("$ROOT/scripts/build-web.sh")
roller=${TEXTDICE_ROLL:-$ROOT/build-test/textdice-roll}
echo "textdice.html: $(stat -c %s "$page") bytes (goal: at most 100 KB)"
npm ci --prefix "$ROOT/tests/web" --no-audit --no-fund --loglevel=error
exec node "$ROOT/bench/web_log.mjs" "$page" "$roller"
