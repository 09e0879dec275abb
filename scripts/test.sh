#!/usr/bin/env bash
# Builds textdice and runs every check, one workflow preset after another
# (CMakePresets.json): the test suite, the web page in three browsers, a release
# made twice, the Windows edition under Wine, the suite built with the
# sanitizers and the static analysers, the unit tests against libc++, and the
# fuzz targets (FUZZ_SECONDS each, 60 unless set). Stops at the first failure.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${ANALYSIS_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" \
    "${WEB_PACKAGES[@]}" "${WEB_TEST_PACKAGES[@]}"
command -v npm >/dev/null || ensure_packages npm
cd "$ROOT"
# The fuzz tree takes the time from its cache; the other trees ignore it.
cmake --preset fuzz -DTEXTDICE_FUZZ_SECONDS="${FUZZ_SECONDS:-60}" >/dev/null
for workflow in test web web-test release windows sanitize libcxx fuzz; do
    printf '\n== %s\n' "$(cmake --list-presets=workflow | sed -n "s/^ *\"$workflow\" *- //p")"
    cmake --workflow --preset "$workflow"
done
printf '\n== every check passed\n'
