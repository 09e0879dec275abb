#!/usr/bin/env bash
# Builds the Debian packages textdice-roll and textdice (and their -dbgsym
# companions) into build-package/packages, and prints their paths.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
ensure_packages "${BUILD_PACKAGES[@]}" imagemagick file
(cd "$ROOT" && cmake --workflow --preset package >/dev/null)
ls "$ROOT"/build-package/packages/*.deb "$ROOT"/build-package/packages/*.ddeb
