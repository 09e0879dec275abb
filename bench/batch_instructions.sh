#!/usr/bin/env bash
# Instructions per input line of textdice-roll's batch mode, per kind, for
# --seed and for --json, counted by callgrind: a run on 100,000 lines minus a run on empty
# input, divided by 100,000.
# Usage: bench/batch_instructions.sh [roller | roller-clang]   (the preset: g++ or clang, Release)
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
ensure_packages "${BUILD_PACKAGES[@]}" valgrind
preset="${1:-roller}"
# Only the roller: no window, tests or benchmarks to build for it.
build_preset "$preset" >/dev/null
roller="$ROOT/build-$preset/textdice-roll"
lines=100000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Five to eight characters a line, drawn from ASCII, kana and kanji.
awk -v n="$lines" 'BEGIN {
    split("a b c d e f g 1 2 3 あ い う え お ア イ ウ ｱ ｲ 龍 夜 空 海 ダ イ ス", pool, " ")
    size = length(pool); x = 12345
    for (i = 0; i < n; i++) {
        x = (x * 1103515245 + 12345) % 2147483648; len = 5 + x % 4; line = ""
        for (j = 0; j < len; j++) { x = (x * 1103515245 + 12345) % 2147483648; line = line pool[1 + int(x / 65536) % size] }
        print line
    }
}' >"$work/input.txt"
: >"$work/empty.txt"

instructions() { # instructions "[OPTION] KIND" INPUT
    local arguments
    read -ra arguments <<<"$1"
    valgrind --tool=callgrind --callgrind-out-file="$work/out" "$roller" "${arguments[@]}" <"$2" >/dev/null 2>"$work/log"
    grep -o 'Collected : [0-9]*' "$work/log" | grep -o '[0-9]*$'
}

echo "$("$roller" --version | head -n 1), $(grep -m1 "^CMAKE_CXX_COMPILER:" "$ROOT/build-$preset/CMakeCache.txt" | cut -d= -f2), $lines lines"
printf '%-12s %12s\n' kind "instr/line"
# The kinds as the roller's --help names them, from the engine's table.
mapfile -t kinds < <("$roller" --help | sed -n 's/^KIND is \(.*\), letters in either case\.$/\1/p' | sed 's/, / /g; s/ or / /' | tr ' ' '\n')
((${#kinds[@]})) || { echo "no kinds in $roller --help" >&2; exit 1; }
for kind in "${kinds[@]}" --seed "--json ${kinds[0]}" "--json --seed"; do
    full=$(instructions "$kind" "$work/input.txt")
    empty=$(instructions "$kind" "$work/empty.txt")
    printf '%-12s %12d\n' "$kind" $(((full - empty) / lines))
done
