#!/usr/bin/env bash
# The npm package's roll() against @2toad/d20's dice("20d6", text), on the same
# 100,000 texts in one node process (bench/npm/roll.mjs): texts per second of
# each and their ratio, and the packed size of textdice-<version>.tgz.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
ensure_packages nodejs
command -v npm >/dev/null || ensure_packages npm
page=$("$ROOT/scripts/build-web.sh")
version=$(sed -n 's/^project(textdice VERSION \([^ ]*\) .*/\1/p' "$ROOT/CMakeLists.txt")
# The peer, at the version bench/npm/package-lock.json pins.
npm ci --prefix "$ROOT/bench/npm" --no-audit --no-fund --loglevel=error
exec node "$ROOT/bench/npm/roll.mjs" "$ROOT/build-web/wasm/npm/package/textdice.js" \
    "$(dirname "$page")/textdice-$version.tgz"
