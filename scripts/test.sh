#!/usr/bin/env bash
# Builds textdice and runs every check: the test suite, the web page in two
# browsers, the Windows edition under Wine, the same suite built with the
# sanitizers, the engine built against libc++, the fuzz targets, and the static
# analysers. Stops at the first failure.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${ANALYSIS_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
cd "$ROOT"

step() { printf '\n== %s\n' "$*"; }

work=$(mktemp -d)
background=()
# Whatever ends the run, no fuzz target is left running.
trap '[ ${#background[@]} -eq 0 ] || kill "${background[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT

step "build and test suite"
build_preset test
ctest --preset test --parallel "$JOBS" --label-exclude web # the web step below runs that suite

step "the web page, built with emscripten and driven in Chromium and Firefox ESR"
"$ROOT/scripts/test-web.sh" "$ROOT/build-test"

step "a release made twice, built in two scratch folders: the same files"
"$ROOT/tests/release_test.py"

step "the Windows edition: cross-built with its ZIP, its suite under Wine"
"$ROOT/scripts/test-windows.sh"

step "the suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer"
build_preset sanitize
ctest --preset sanitize --parallel "$JOBS"

step "the engine and its tests against libc++ (the web edition's library)"
build_preset libcxx
"$ROOT/build-libcxx/tests/engine_tests" --gtest_brief=1

step "fuzzing: the seed corpus replayed, then ${FUZZ_SECONDS:=60} s of new inputs per target"
build_preset fuzz
targets=(engine roller)
for target in "${targets[@]}"; do
    "$ROOT/build-fuzz/fuzz/fuzz_$target" "$ROOT"/fuzz/corpus/"$target"/* 2>"$work/$target-replay.log" ||
        { cat "$work/$target-replay.log"; exit 1; }
    mkdir "$work/$target"
    # New inputs go to a scratch folder; the checked-in corpus is only read.
    "$ROOT/build-fuzz/fuzz/fuzz_$target" -max_total_time="$FUZZ_SECONDS" -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$work/$target-" "$work/$target" "$ROOT/fuzz/corpus/$target" \
        >"$work/$target.log" 2>&1 &
    background+=($!)
done
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    if ! wait "${background[$i]}"; then
        tail -n 60 "$work/$target.log"
        echo "fuzz_$target failed" >&2
        exit 1 # the trap stops the other target
    fi
    echo "fuzz_$target: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$work/$target.log" | grep -o '[0-9]*$') inputs, no failure"
done
background=()

step "static analysis"
# The project's own sources, as git knows them (in an unpacked source release, its files but
# builds); none found means a broken checkout, not a clean one.
if [ -e "$ROOT/.git" ]; then
    mapfile -t cxx_files < <(git -C "$ROOT" ls-files '*.cpp' '*.h')
else
    mapfile -t cxx_files < <(find . -type d -name 'build*' -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -printf '%P\n' | sort)
fi
[ "${#cxx_files[@]}" -gt 0 ] || { echo "no C++ sources found (is this a git checkout?)" >&2; exit 1; }
clang-format --dry-run --Werror "${cxx_files[@]}"
echo "clang-format: ${#cxx_files[@]} files clean"
mapfile -t cpp_files < <(printf '%s\n' "${cxx_files[@]}" | grep '\.cpp$') # headers are checked where included
mapfile -t tidy_files < <(printf '%s\n' "${cpp_files[@]}" | grep -v '^fuzz/')
run-clang-tidy -p "$ROOT/build-sanitize" -quiet -j "$JOBS" "${tidy_files[@]/#/$ROOT/}" >"$work/tidy.log" 2>&1 ||
    { grep -E 'warning:|error:' "$work/tidy.log" || tail -n 40 "$work/tidy.log"; exit 1; }
run-clang-tidy -p "$ROOT/build-fuzz" -quiet "$ROOT"/fuzz/*.cpp >"$work/tidy-fuzz.log" 2>&1 ||
    { grep -E 'warning:|error:' "$work/tidy-fuzz.log" || tail -n 40 "$work/tidy-fuzz.log"; exit 1; }
# The Windows sources, with the cross build's compile commands.
mingw_cxx="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")/include/c++"
mapfile -t windows_files < <(printf '%s\n' "${tidy_files[@]}" | grep -E '^ui/win32/|^tests/win32_|_win32\.cpp$')
clang-tidy -p "$ROOT/build-windows" --quiet --extra-arg=--target=x86_64-w64-mingw32 --extra-arg=-isystem"$mingw_cxx" \
    --extra-arg=-isystem"$mingw_cxx/x86_64-w64-mingw32" "${windows_files[@]}" >"$work/tidy-windows.log" 2>&1 ||
    { grep -E 'warning:|error:' "$work/tidy-windows.log" || tail -n 40 "$work/tidy-windows.log"; exit 1; }
echo "clang-tidy: clean"
cppcheck --enable=warning,performance,portability,style --std=c++20 --library=googletest --library=qt \
    --error-exitcode=1 --inline-suppr --quiet -I "$ROOT" "${cpp_files[@]}"
echo "cppcheck: clean"

step "every check passed"
