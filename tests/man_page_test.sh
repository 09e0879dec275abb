#!/usr/bin/env bash
# Every option that a program's --help names (textdice-roll's, the window's)
# is described in the OPTIONS section of its manual page, so that the two
# cannot drift apart; and the page renders without a warning from man.
# Usage: man_page_test.sh PROGRAM MAN-PAGE
set -euo pipefail
roller=$1
page=$2
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Options as --help lists them: at the start of a line of the option list
# ("  --help   print ..."), and in brackets in a usage line ("[--seed]");
# not what the prose mentions.
command -v man >/dev/null || fail "man is not installed (Debian: man-db)"
help=$("$roller" --help)
options=$({
    grep -E '^[[:space:]]*-' <<<"$help" | sed -E 's/^[[:space:]]*//; s/[[:space:]]{2,}.*//' |
        grep -oE -- '--?[[:alpha:]][[:alnum:]-]*' || true
    { grep -oE -- '\[--?[[:alpha:]][[:alnum:]-]*' <<<"$help" || true; } | tr -d '['
} | sort -u)
[ -n "$options" ] || fail "no option found in --help"

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man warns about $page: $warnings"
# The OPTIONS section as man shows it, with typographic hyphens made plain.
section=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null | sed 's/\xe2\x80\x90/-/g; s/\xe2\x88\x92/-/g' |
    awk '/^[A-Z]/ { on = ($0 == "OPTIONS") } on')
[ -n "$section" ] || fail "$page has no OPTIONS section"

missing=()
for option in $options; do
    grep -qE -- "(^|[^[:alnum:]-])$option([^[:alnum:]-]|$)" <<<"$section" || missing+=("$option")
done
[ ${#missing[@]} -eq 0 ] || fail "options in --help but not in the manual page's OPTIONS: ${missing[*]}"
echo "$(wc -w <<<"$options") options of --help described: $(tr '\n' ' ' <<<"$options")"
