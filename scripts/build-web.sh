#!/usr/bin/env bash
# Builds the web page, textdice.html: one self-contained file with the engine in
# WebAssembly. A native build makes the page's generator, which draws the form
# from the form table; an emscripten build compiles the engine and writes the
# page, with its icons from the desktop icon's picture (ImageMagick), and the
# edition for hosting beside it (site/, and textdice-<version>-site.zip).
# Prints the page's path on standard output; the build's messages go to
# standard error. The npm package, textdice-<version>.tgz, is packed beside the page.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${WEB_PACKAGES[@]}"
# npm packs the npm package (it comes with some builds of Node.js).
command -v npm >/dev/null || ensure_packages npm

# The web preset's tree (emscripten's toolchain) builds the generator for this
# machine in a tree of its own, then the page.
# Debian's emscripten finds its JavaScript optimiser's parser (acorn) here.
export NODE_PATH=/usr/share/nodejs
build_preset web >&2
echo "$ROOT/build-web/wasm/web/textdice.html"
