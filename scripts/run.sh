#!/usr/bin/env bash
# Builds textdice and opens its window.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
ensure_packages "${BUILD_PACKAGES[@]}"
build_tree "$ROOT/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTEXTDICE_BUILD_BENCH=OFF
exec "$ROOT/build/textdice" "$@"
