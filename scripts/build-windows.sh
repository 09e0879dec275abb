#!/usr/bin/env bash
# Cross-builds the Windows edition with mingw-w64 and packs it as
# build-windows/textdice-<version>-win64.zip: textdice.exe, textdice-roll.exe,
# README.txt (Japanese and English) and LICENSE.txt. The tests and the start-up
# yardstick (bench/) are built too; scripts/test-windows.sh runs the tests under Wine.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
ensure_packages cmake ninja-build libutfcpp-dev "${WINDOWS_PACKAGES[@]}"
build="$ROOT/build-windows"
build_tree "$build" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DTEXTDICE_GTEST_SOURCE=/usr/src/googletest -DTEXTDICE_BUILD_BENCH=ON

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name="textdice-$version-win64"
stage="$build/package/$name"
rm -rf "$build/package" "$build/$name.zip"
mkdir -p "$stage"
cp "$build/ui/win32/textdice.exe" "$build/textdice-roll.exe" "$stage/"
# Text files as Notepad of every Windows version reads them: UTF-8 with a
# byte order mark, CR LF.
windows_text() { printf '\xef\xbb\xbf'; sed 's/$/\r/' "$1"; }
windows_text "$ROOT/packaging/windows/README.txt" | sed "s/@VERSION@/$version/" >"$stage/README.txt"
windows_text "$ROOT/LICENSE" >"$stage/LICENSE.txt"
(cd "$stage" && zip -q -X -9 "$build/$name.zip" textdice.exe textdice-roll.exe README.txt LICENSE.txt)
echo "$build/$name.zip"
