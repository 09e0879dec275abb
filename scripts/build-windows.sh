#!/usr/bin/env bash
# Cross-builds the Windows edition with mingw-w64 and packs it (CPack, see
# packaging/windows/) as build-windows/textdice-<version>-win64.zip and the
# installer build-windows/textdice-<version>-win64-setup.exe: textdice.exe,
# textdice-roll.exe, README.txt (Japanese and English), LICENSE.txt and
# THIRD-PARTY-NOTICES.txt. The tests and the start-up yardstick (bench/) are
# built too; scripts/test-windows.sh runs the tests under Wine. With
# SOURCE_DATE_EPOCH set, the ZIP and the installer carry that time (else the
# newest release's date in NEWS.md): two builds of one source give the same bytes.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
ensure_packages cmake ninja-build libutfcpp-dev "${WINDOWS_PACKAGES[@]}"
# The windows preset's tree, or another folder for the same build
# (TEXTDICE_WINDOWS_BUILD); arguments are further cmake options, such as
# -DBUILD_TESTING=OFF -DTEXTDICE_BUILD_BENCH=OFF for the programs alone.
build="${TEXTDICE_WINDOWS_BUILD:-$ROOT/build-windows}"
(cd "$ROOT" && cmake --preset windows -B "$build" "$@" >/dev/null)
cmake --build "$build" --parallel "$JOBS"

name=textdice-$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")-win64
rm -f "$build/$name.zip" "$build/$name-setup.exe"
(cd "$build" && cpack >/dev/null)
echo "$build/$name.zip"
echo "$build/$name-setup.exe"
