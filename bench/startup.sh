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
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
server=$!
trap 'kill $server; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work"

# One unmeasured run each warms the page cache and the font cache.
"$build/bench/startup_probe" "$build/textdice" >/dev/null
"$build/bench/startup_probe" "$build/bench/startup_baseline" >/dev/null
for _ in $(seq "$runs"); do
    "$build/bench/startup_probe" "$build/textdice" >>"$work/textdice"
    "$build/bench/startup_probe" "$build/bench/startup_baseline" >>"$work/baseline"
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
    'BEGIN { printf "ratios: start-up %.3f, memory %.3f (goal: at most 1.15 each)\n", a / b, c / d }'
