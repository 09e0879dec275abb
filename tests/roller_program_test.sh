#!/usr/bin/env bash
# textdice-roll as built, run as a script runs it (the Windows build under
# Wine): every seed's text in batch mode gives the recorded line byte for byte
# (data/rolls_by_seed.tsv), for each kind and for --seed; arguments in any
# script arrive intact; Windows' encodings are read, UTF-32 is refused; LF
# stays LF, and a Ctrl-Z byte is data.
# Usage: roller_program_test.sh [EMULATOR] TEXTDICE-ROLL
set -euo pipefail
data=$(dirname "$0")/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

for kind in 1D6 2D6 1D10 --seed; do
    if [ "$kind" = --seed ]; then
        awk -F'\t' '$2 == "1D6" { print $1 }' "$data/rolls_by_seed.tsv" >"$work/expected"
    else
        awk -F'\t' -v kind="$kind" '$2 == kind { print $3 }' "$data/rolls_by_seed.tsv" >"$work/expected"
    fi
    status=0
    "$@" "$kind" <"$data/seed_texts.txt" >"$work/out" || status=$?
    [ "$status" -eq 0 ] || fail "$kind: status $status"
    cmp -s "$work/expected" "$work/out" || { fail "$kind: output differs from the table"; diff "$work/expected" "$work/out" | head -n 5; }
done

abcde=' 1, 3, 4, 3, 1, 6, 4, 4, 6, 3, 5, 5, 6, 4, 6, 3, 3, 6, 3, 5'
# expect NAME EXPECTED-OUTPUT EXPECTED-STATUS INPUT ARGUMENT...
expect() {
    local name=$1 expected=$2 expected_status=$3 input=$4 status=0
    shift 4
    printf '%b' "$input" | "${command[@]}" "$@" >"$work/out" 2>"$work/err" || status=$?
    printf '%b' "$expected" >"$work/expected"
    cmp -s "$work/expected" "$work/out" || fail "$name: output $(od -c "$work/out" | head -n 3)"
    [ "$status" -eq "$expected_status" ] || fail "$name: status $status, expected $expected_status"
}
command=("$@")
expect "Japanese arguments" '290\n247\n' 0 '' --seed -- あいうえお -1234
expect "an astral character counts as two units" '-352\n' 0 '' --seed '𠮷𠮷𠮷'
expect "LF out, CR LF in" "$abcde\n$abcde\n" 0 'abcde\r\nabcde\n' 1D6
expect "UTF-16 with a byte order mark (Notepad's Unicode)" '295\n' 0 '\xff\xfea\0b\0c\0d\0e\0\r\0\n\0' --seed
expect "Shift_JIS, through the system's converter" '290\n' 0 '\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\n' \
    --encoding CP932 --seed
expect "UCS-2LE is read as UTF-16LE" '295\n' 0 'a\0b\0c\0d\0e\0\r\0\n\0' --encoding UCS-2LE --seed
expect "UTF-32 is refused, not read as UTF-16" '' 2 '\xff\xfe\0\0a\0\0\0b\0\0\0c\0\0\0d\0\0\0e\0\0\0\n\0\0\0' --seed
too_short='文字列は５文字以上必要です。'
expect "Ctrl-Z is data, not the end of input" "$abcde\n$too_short\n$abcde\n" 1 'abcde\n\x1a\nabcde\n' 1D6

[ "$failures" -eq 0 ] || exit 1
echo "all passed"
