#!/usr/bin/env bash
# Builds the web page, textdice.html: one self-contained file with the engine in
# WebAssembly. A native build makes the page's generator, which draws the form
# from the form table; an emscripten build compiles the engine and writes the
# page, with its icons from the desktop icon's picture (ImageMagick), and the
# edition for hosting beside it (site/, and textdice-<version>-site.zip).
# Prints the page's path on standard output; the build's messages go to
# standard error.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${WEB_PACKAGES[@]}"

# The generator for this machine (preset web-host), then the page (preset web,
# with emscripten's toolchain).
build_preset web-host >&2
# Debian's emscripten finds its JavaScript optimiser's parser (acorn) here.
export NODE_PATH=/usr/share/nodejs
build_preset web >&2
echo "$ROOT/build-web/wasm/web/textdice.html"
