#!/usr/bin/env bash
# The npm package against @2toad/d20 in one node process (bench/npm/roll.mjs):
# the time to load each, roll() against dice("20d6", text) on the same 100,000
# texts (texts per second and their ratio), and the packed size of the tarball.
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
ensure_packages nodejs
command -v npm >/dev/null || ensure_packages npm
page=$("$ROOT/scripts/build-web.sh")
version=$(sed -n 's/^project(textdice VERSION \([^ ]*\) .*/\1/p' "$ROOT/CMakeLists.txt")
# The peer, at the version bench/npm/package-lock.json pins.
npm ci --prefix "$ROOT/bench/npm" --no-audit --no-fund --loglevel=error
exec node "$ROOT/bench/npm/roll.mjs" "$ROOT/build-web/wasm/npm/package/textdice.mjs" \
    "$(dirname "$page")/textdice-$version.tgz"
