#!/usr/bin/env bash
# Builds textdice and starts it.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
ensure_packages "${BUILD_PACKAGES[@]}"
build_tree "$ROOT/build" -DCMAKE_BUILD_TYPE=Release -DTEXTDICE_BUILD_TESTS=OFF -DTEXTDICE_BUILD_BENCH=OFF
if [ $# -eq 0 ]; then
    set -- 1D6 abcde
fi
exec "$ROOT/build/textdice-roll" "$@"
