#!/usr/bin/env bash
# Builds textdice and runs every check: the test suite, the Windows edition's
# suite under Wine, the same suite built with the sanitizers, the fuzz targets,
# and the static analysers. Stops at the first failure.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${ANALYSIS_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
cd "$ROOT"

step() { printf '\n== %s\n' "$*"; }
# The project's own sources, as git knows them.
sources() { git -C "$ROOT" ls-files "$@"; }

step "build and test suite"
build_tree "$ROOT/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir "$ROOT/build-test" --output-on-failure --parallel "$JOBS"

step "the Windows edition: cross-built with its ZIP, its suite under Wine"
"$ROOT/scripts/test-windows.sh"

step "the suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer"
CXX=clang++ build_tree "$ROOT/build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEXTDICE_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp" \
    ctest --test-dir "$ROOT/build-sanitize" --output-on-failure --parallel "$JOBS"

step "fuzzing: the seed corpus replayed, then ${FUZZ_SECONDS:=60} s of new inputs per target"
CXX=clang++ build_tree "$ROOT/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEXTDICE_FUZZ=ON \
    -DTEXTDICE_BUILD_UI=OFF -DTEXTDICE_BUILD_TESTS=OFF -DTEXTDICE_BUILD_BENCH=OFF
fuzz_work=$(mktemp -d)
trap 'rm -rf "$fuzz_work"' EXIT
fuzz_pids=()
for target in engine roller; do
    "$ROOT/build-fuzz/fuzz/fuzz_$target" "$ROOT"/fuzz/corpus/"$target"/* 2>"$fuzz_work/$target-replay.log" ||
        { cat "$fuzz_work/$target-replay.log"; exit 1; }
    mkdir "$fuzz_work/$target"
    # New inputs go to a scratch folder; the checked-in corpus is only read.
    "$ROOT/build-fuzz/fuzz/fuzz_$target" -max_total_time="$FUZZ_SECONDS" -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$fuzz_work/$target-" "$fuzz_work/$target" "$ROOT/fuzz/corpus/$target" \
        >"$fuzz_work/$target.log" 2>&1 &
    fuzz_pids+=($!)
done
for i in "${!fuzz_pids[@]}"; do
    target=$([ "$i" -eq 0 ] && echo engine || echo roller)
    if ! wait "${fuzz_pids[$i]}"; then
        tail -n 60 "$fuzz_work/$target.log"
        echo "fuzz_$target failed" >&2
        exit 1
    fi
    echo "fuzz_$target: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$fuzz_work/$target.log" | grep -o '[0-9]*$') inputs, no failure"
done

step "static analysis"
mapfile -t cxx_files < <(sources 'engine/*.cpp' 'engine/*.h' 'runtime/*.cpp' 'runtime/*.h' 'cli/*.cpp' 'cli/*.h' \
    'ui/*.cpp' 'ui/*.h' 'tests/*.cpp' 'bench/*.cpp' 'fuzz/*.cpp')
clang-format --dry-run --Werror "${cxx_files[@]}"
echo "clang-format: clean"
mapfile -t tidy_files < <(printf '%s\n' "${cxx_files[@]}" | grep '\.cpp$' | grep -v '^fuzz/')
run-clang-tidy -p "$ROOT/build-sanitize" -quiet -j "$JOBS" "${tidy_files[@]/#/$ROOT/}" >"$fuzz_work/tidy.log" 2>&1 ||
    { grep -E 'warning:|error:' "$fuzz_work/tidy.log" || tail -n 40 "$fuzz_work/tidy.log"; exit 1; }
run-clang-tidy -p "$ROOT/build-fuzz" -quiet "$ROOT"/fuzz/*.cpp >"$fuzz_work/tidy-fuzz.log" 2>&1 ||
    { grep -E 'warning:|error:' "$fuzz_work/tidy-fuzz.log" || tail -n 40 "$fuzz_work/tidy-fuzz.log"; exit 1; }
# The Windows sources, with the cross build's compile commands.
mingw_cxx="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")/include/c++"
mapfile -t windows_files < <(sources 'ui/win32/*.cpp' '*_win32.cpp')
clang-tidy -p "$ROOT/build-windows" --quiet --extra-arg=--target=x86_64-w64-mingw32 --extra-arg=-isystem"$mingw_cxx" \
    --extra-arg=-isystem"$mingw_cxx/x86_64-w64-mingw32" "${windows_files[@]}" >"$fuzz_work/tidy-windows.log" 2>&1 ||
    { grep -E 'warning:|error:' "$fuzz_work/tidy-windows.log" || tail -n 40 "$fuzz_work/tidy-windows.log"; exit 1; }
echo "clang-tidy: clean"
cppcheck --enable=warning,performance,portability,style --std=c++20 --library=googletest --library=qt \
    --error-exitcode=1 --inline-suppr --quiet -I engine -I runtime -I cli -I ui engine runtime cli ui tests fuzz bench
echo "cppcheck: clean"

step "every check passed"
