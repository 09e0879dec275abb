# Wine for the Windows tests (sourced): one prefix in a scratch folder, its
# server kept running so that each program starts in a fraction of a second,
# and the controls' face made known under its Windows name. Needs DISPLAY set
# first: Wine's desktop process, which carries the clipboard between Windows
# and X, stays on the display it started on.
# The sourcing script sets work (a scratch folder) and defines fail.

# Starts Wine: start_wine_session WINE; exports WINEPREFIX.
start_wine_session() {
    local wine=$1
    export WINEPREFIX="$work/wine-prefix" WINEDEBUG=-all WINEARCH=win64
    # No .NET or HTML engine: nothing here needs them, and Wine would offer to
    # download them.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir -p "$WINEPREFIX"
    wine_server -p # persistent, until stop_wine_session
    "$wine" wineboot --init >/dev/null 2>&1 || fail "wineboot failed"
    # Japanese Windows has the face; here it is the gothic that Debian installs.
    "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'ＭＳ ゴシック' /t REG_SZ /d IPAGothic /f \
        >/dev/null 2>&1 || fail "could not register the font replacement"
}

stop_wine_session() { wine_server -k 2>/dev/null || true; }

# The server that belongs to the wine in use (Debian keeps wine64's beside it).
wine_server() {
    local server
    for server in /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver wineserver; do
        if command -v "$server" >/dev/null; then
            "$server" "$@"
            return
        fi
    done
    fail "no wineserver"
}
