#!/usr/bin/env bash
# textdice's start-up against the least Qt program that shows the same window
# (bench/startup_baseline.cpp): time from exec to the window being visible
# (mapped and first drawn) and peak memory at that moment, the median of ten alternating runs of each, and
# the ratios textdice / baseline.
# Usage: bench/startup.sh   (builds the bench preset: build-bench, Release)
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}" xvfb
build="$ROOT/build-bench"
build_preset bench >/dev/null
runs=10
work=$(mktemp -d)
# A virtual X server without a window manager (the probe watches the root's
# children), the tests' (tests/session.py); the runs go through its environment.
session=(python3 "$ROOT/tests/session.py")
trap '"${session[@]}" stop "$work/session"; rm -rf "$work"' EXIT
"${session[@]}" start "$work/session" >/dev/null
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work"
start_up() { "${session[@]}" run "$work/session" "$build/bench/startup_probe" "$@"; }

# One unmeasured run each warms the page cache and the font cache.
start_up "$build/textdice" >/dev/null
start_up "$build/bench/startup_baseline" >/dev/null
for _ in $(seq "$runs"); do
    start_up "$build/textdice" >>"$work/textdice"
    start_up "$build/bench/startup_baseline" >>"$work/baseline"
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
declare -A ms kib
for program in textdice baseline; do
    ms[$program]=$(cut -d' ' -f1 "$work/$program" | median)
    kib[$program]=$(cut -d' ' -f2 "$work/$program" | median)
done
printf '%-9s %10s %12s\n' program "start ms" "peak KiB"
for program in textdice baseline; do
    printf '%-9s %10s %12s\n' "$program" "${ms[$program]}" "${kib[$program]}"
done
awk -v a="${ms[textdice]}" -v b="${ms[baseline]}" -v c="${kib[textdice]}" -v d="${kib[baseline]}" \
    'BEGIN { printf "ratios: start-up %.3f, memory %.3f (goal: at most 1.10 each)\n", a / b, c / d }'
