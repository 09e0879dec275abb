#!/usr/bin/env bash
# Builds textdice and opens its window.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
ensure_packages "${BUILD_PACKAGES[@]}"
build_preset release
exec "$ROOT/build/textdice" "$@"
