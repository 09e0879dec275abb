#!/usr/bin/env bash
# Builds textdice and runs every check; exits non-zero on the first failure.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

echo "== build and unit tests"
build_tree "$ROOT/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir "$ROOT/build-test" --output-on-failure --parallel "$JOBS"
