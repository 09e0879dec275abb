#!/usr/bin/env bash
# Installs the build into a temporary root and packs it as CPack does, then
# checks what a user's system would receive.
# Usage: install_test.sh BUILD-DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
checks=0
check() { # check DESCRIPTION COMMAND...
    local what=$1
    shift
    "$@" || fail "$what"
    checks=$((checks + 1))
}

cmake --install "$build" --prefix "$work/root/usr" >/dev/null
root=$work/root/usr
check "textdice installed" test -x "$root/bin/textdice"
check "textdice-roll installed" test -x "$root/bin/textdice-roll"
check "icon installed" test -s "$root/share/pixmaps/textdice.xpm"
desktop=$root/share/applications/textdice.desktop
check "desktop entry installed" test -s "$desktop"
check "desktop entry valid" desktop-file-validate "$desktop"
check "desktop entry named" grep -qx 'Name=ポルメナ' "$desktop"
check "desktop entry runs textdice" grep -qx 'Exec=textdice' "$desktop"
check "desktop entry is a game" grep -q '^Categories=.*Game;' "$desktop"
check "installed roller works" test "$("$root/bin/textdice-roll" 1D6 abcde)" = " 1, 3, 4, 3, 1, 6, 4, 4, 6, 3, 5, 5, 6, 4, 6, 3, 3, 6, 3, 5"

(cd "$build" && cpack -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 qt6-qpa-plugins fonts-ipafont-gothic; do
    check "package depends on $package" grep -q "$package" <<<"$depends"
done
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/textdice ./usr/bin/textdice-roll ./usr/share/applications/textdice.desktop \
    ./usr/share/pixmaps/textdice.xpm; do
    check "package holds $file" grep -q " $file\$" <<<"$contents"
done
echo "$checks passed, 0 failed"
