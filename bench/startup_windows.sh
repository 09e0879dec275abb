#!/usr/bin/env bash
# textdice.exe's start-up under Wine against the least Win32 program that shows
# a window of the same size and title (bench/startup_baseline_win32.cpp): time
# from exec to the window being mapped and first drawn (bench/startup_probe),
# the median of ten alternating runs of each, and the ratio textdice / baseline.
# Wine starts once, before the runs, so the figures are the programs' own.
# Usage: bench/startup_windows.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
ensure_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" xvfb
runs=10

# The probe is a Linux program; the two windows are Windows programs.
native="$ROOT/build-bench"
[ -f "$native/CMakeCache.txt" ] || (cd "$ROOT" && cmake --preset bench >/dev/null)
cmake --build "$native" --parallel "$JOBS" --target startup_probe >/dev/null
windows="$ROOT/build-windows"
"$ROOT/scripts/build-windows.sh" >/dev/null
cmake --build "$windows" --parallel "$JOBS" --target startup_baseline_win32 >/dev/null
probe="$native/bench/startup_probe"
wine=$(sed -n 's/^textdice_wine:FILEPATH=//p' "$windows/CMakeCache.txt")

# Wine starts once, on a virtual X server without a window manager (the probe
# watches the root's children); the runs go through the session's environment.
state=$(mktemp -d)
session=(python3 "$ROOT/tests/session.py")
trap '"${session[@]}" stop "$state/session"; rm -rf "$state"' EXIT
"${session[@]}" start "$state/session" --wine "$wine" >/dev/null
start_up() { "${session[@]}" run "$state/session" "$probe" "$wine" "$@"; }

declare -A program=([textdice]="$windows/ui/win32/textdice.exe"
    [baseline]="$windows/bench/startup_baseline_win32.exe")
# One unmeasured run each warms the page cache, Wine's and the fonts'.
for name in textdice baseline; do start_up "${program[$name]}" >/dev/null; done
for _ in $(seq "$runs"); do
    for name in textdice baseline; do start_up "${program[$name]}" >>"$state/$name"; done
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
declare -A ms
printf '%-9s %10s\n' program "start ms"
for name in textdice baseline; do
    ms[$name]=$(cut -d' ' -f1 "$state/$name" | median)
    printf '%-9s %10s\n' "$name" "${ms[$name]}"
done
awk -v a="${ms[textdice]}" -v b="${ms[baseline]}" 'BEGIN { printf "ratio: start-up %.3f (goal: at most 1.10)\n", a / b }'
