#!/usr/bin/env bash
# Builds the web page, textdice.html: one self-contained file with the engine in
# WebAssembly. A native build makes the page's generator, which draws the form
# from the form table; an emscripten build compiles the engine and writes the
# page, with its icons from the desktop icon's picture (ImageMagick). Prints the page's path on standard output; the build's messages go to
# standard error.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${WEB_PACKAGES[@]}"

host="$ROOT/build-web/host"
wasm="$ROOT/build-web/wasm"
if [ ! -f "$host/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTEXTDICE_BUILD_UI=OFF -DBUILD_TESTING=OFF >&2
fi
cmake --build "$host" --parallel "$JOBS" --target textdice_html_generator >&2

# Debian's emscripten finds its JavaScript optimiser's parser (acorn) here.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$ROOT" -B "$wasm" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DTEXTDICE_HTML_GENERATOR="$host/web/textdice_html_generator" >&2
cmake --build "$wasm" --parallel "$JOBS" >&2
echo "$wasm/web/textdice.html"
