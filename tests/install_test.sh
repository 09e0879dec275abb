#!/usr/bin/env bash
# Builds the two Debian packages from a build tree and checks what a user's
# system receives: lintian finds no error or warning; the programs are hardened
# and stripped, with their debug symbols in -dbgsym packages; each package holds
# its own files and dependencies; and, installed into a scratch root with dpkg,
# the manual pages, shell completions, icons, software-centre entry and desktop
# entry work where each tool looks for them. Removing the packages leaves nothing.
# Usage: install_test.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$1
source=$2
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
equal() { # equal DESCRIPTION ACTUAL EXPECTED
    [ "$2" = "$3" ] || fail "$1: got '$2', expected '$3'"
    checks=$((checks + 1))
}
lacks() { ! grep -qE -- "$1" <<<"$2"; }       # lacks PATTERN TEXT
lacks_line() { ! grep -qxF -- "$1" <<<"$2"; } # lacks_line LINE TEXT

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
app_id=invalid.textdice.textdice
arch=$(dpkg --print-architecture)

# --- The packages as files -------------------------------------------------
(cd "$build" && cpack -B "$work/packages") >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    fail "cpack"
}
roll_deb=$work/packages/textdice-roll_${version}_$arch.deb
window_deb=$work/packages/textdice_${version}_$arch.deb
for package in textdice-roll textdice; do
    for file in "${package}_${version}_$arch.deb" "$package-dbgsym_${version}_$arch.ddeb"; do
        check "$file made" test -s "$work/packages/$file"
    done
done

lintian --fail-on error,warning --display-info --pedantic --tag-display-limit 0 "$roll_deb" "$window_deb" \
    >"$work/lintian.log" 2>&1 || {
    cat "$work/lintian.log"
    fail "lintian reports errors or warnings"
}
checks=$((checks + 1))
grep -E '^[IP]: ' "$work/lintian.log" | sed 's/^/lintian: /' || true

field() { dpkg-deb -f "$1" "$2"; }
equal "textdice-roll's section" "$(field "$roll_deb" Section)" utils
equal "textdice's section" "$(field "$window_deb" Section)" games
roll_depends=$(field "$roll_deb" Depends)
check "textdice-roll depends on the libc6 version it needs" grep -qE '(^|, )libc6 \(>= [0-9.]+\)' <<<"$roll_depends"
check "textdice-roll needs neither Qt nor fonts" lacks 'qt|font' "$roll_depends"
window_depends=$(field "$window_deb" Depends)
check "textdice depends on the Japanese font" grep -qE '(^|, )fonts-ipafont-gothic(,|$)' <<<"$window_depends"
check "textdice depends on Qt Widgets" grep -qE '(^|, )libqt6widgets6 \(>= [0-9.]+\)' <<<"$window_depends"
# Besides the font, every dependency is a library at the version that
# dpkg-shlibdeps found the programs to need.
unexpected=$(tr ',' '\n' <<<"$window_depends" | sed 's/^ *//' |
    grep -vE '^(fonts-ipafont-gothic|lib[a-z0-9.+-]+ \(>= [0-9][^)]*\))$' || true)
equal "textdice's dependencies besides the font and libraries" "$unexpected" ""
for deb in "$roll_deb" "$window_deb"; do
    check "$(basename "$deb") has a long description" test "$(field "$deb" Description | wc -l)" -ge 4
done

# Each package holds its own files and no other's.
roll_files=$(dpkg-deb -c "$roll_deb" | awk '{print $6}')
window_files=$(dpkg-deb -c "$window_deb" | awk '{print $6}')
check "textdice-roll holds no part of the window" lacks 'games|applications|icons|metainfo' "$roll_files"
check "textdice holds no part of the roller" lacks 'textdice-roll|completion' "$window_files"

# --- Installed into a scratch root ----------------------------------------
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status"
# --path-include undoes a system's path-exclude (minimal images drop manual pages).
dpkg_root() { PATH=/usr/sbin:/usr/bin:/sbin:/bin dpkg --root="$root" --log=/dev/null --force-not-root --path-include='*' "$@"; }
dpkg_root --force-depends -i "$roll_deb" "$window_deb" >"$work/dpkg.log" 2>&1 || {
    cat "$work/dpkg.log"
    fail "dpkg installs the packages"
}
usr=$root/usr
roller=$usr/bin/textdice-roll
window=$usr/games/textdice

# The programs: hardened, stripped, their debug symbols in the -dbgsym packages.
# No program linked on Debian 12 passes hardening-check's control-flow test
# (its C start files carry no CET marks), and the fortify test needs a call
# whose buffer size the compiler knows, which these programs do not make; the
# fortify flag itself is checked in the compile commands.
for program in textdice-roll:"$roller" textdice:"$window"; do
    package=${program%%:*} program=${program#*:}
    name=$(basename "$program")
    check "$name installed" test -x "$program"
    hardening-check --nocfprotection --nofortify "$program" >"$work/hardening.log" ||
        { cat "$work/hardening.log"; fail "$name is hardened"; }
    checks=$((checks + 1))
    check "$name is stripped" grep -q ', stripped' <(file -L "$program")
    build_id=$(readelf -n "$program" | sed -n 's/^ *Build ID: //p')
    debug_file=./usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
    dbgsym=$work/packages/$package-dbgsym_${version}_$arch.ddeb
    check "$name's debug symbols in $package-dbgsym" grep -qxF "$debug_file" <(dpkg-deb -c "$dbgsym" | awk '{print $6}')
done
compile_commands=$(grep -c '"command":' "$build/compile_commands.json")
fortified=$(grep -c '"command":.*-D_FORTIFY_SOURCE=[0-9].*-fstack-protector-strong' "$build/compile_commands.json")
equal "sources compiled with the hardening flags" "$fortified" "$compile_commands"

equal "installed roller rolls" "$("$roller" 1D6 abcde)" " 1, 3, 4, 3, 1, 6, 4, 4, 6, 3, 5, 5, 6, 4, 6, 3, 3, 6, 3, 5"
equal "roller's version is the project's" "$("$roller" --version)" "textdice-roll $version"
for package in textdice textdice-roll; do
    equal "$package's version is the project's" "$(dpkg-query --root="$root" -W -f='${Version}' "$package")" "$version"
    doc=$usr/share/doc/$package
    check "$package's copyright" grep -q '^License: Expat' "$doc/copyright"
    zcat "$doc/changelog.gz" >"$work/changelog"
    equal "$package's changelog is of this version" "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" "$version"
done

# Manual pages, where man finds them, rendered without complaint.
for page in 1:textdice-roll 6:textdice; do
    section=${page%%:*} name=${page#*:}
    file=$(man -M "$usr/share/man" -w "$section" "$name") || fail "man finds $name($section)"
    rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>"$work/man-warnings.log")
    check "$name($section) renders without warnings" test ! -s "$work/man-warnings.log"
    check "$name($section) is its page" grep -qE "^$name\($section\)" <<<"$rendered"
    check "$name($section) names its program" grep -qE "^ +$name - " <<<"$rendered"
done

# Completions: each shell loads them from where it looks, and offers the
# options, kinds and encodings, and nothing once the user's texts begin.
# Each case: command line|candidates that must be offered (- for none at all)|candidates that must not.
completion_cases=(
    'textdice-roll |1D6 2D6 1D10|'
    'textdice-roll 1|1D6 1D10|2D6'
    'textdice-roll --e|--encoding|'
    'textdice-roll --s|--seed|'
    'textdice-roll --encoding |UTF-8 UTF-16LE UTF-16BE CP932 EUC-JP|1D6'
    'textdice-roll --encoding CP932 |1D6 2D6 1D10|CP932'
    'textdice-roll --seed ||1D6 2D6 1D10'
    'textdice-roll -- |1D6 2D6 1D10|--seed'
    'textdice-roll 2D6 |-|'
    'textdice-roll 2D6 --|-|'
    'textdice-roll --seed abcde |-|'
)
check_completions() { # check_completions SHELL FUNCTION: FUNCTION LINE prints the candidates
    local shell=$1 complete=$2 case line want avoid candidates word
    for case in "${completion_cases[@]}"; do
        IFS='|' read -r line want avoid <<<"$case"
        candidates=$("$complete" "$line") || fail "$shell completes '$line'"
        if [ "$want" = - ]; then
            equal "$shell offers nothing after '$line'" "$candidates" ""
            continue
        fi
        for word in $want; do
            check "$shell offers $word after '$line' (offered: $(tr '\n' ' ' <<<"$candidates"))" \
                grep -qxF -- "$word" <<<"$candidates"
        done
        for word in $avoid; do
            check "$shell does not offer $word after '$line'" lacks_line "$word" "$candidates"
        done
    done
}

bash_complete() {
    XDG_DATA_DIRS=$usr/share bash --norc --noprofile -c '
        source /usr/share/bash-completion/bash_completion
        __load_completion textdice-roll || exit 1
        read -r -a COMP_WORDS <<<"$1"
        [[ $1 == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$1 COMP_POINT=${#1}
        _textdice_roll textdice-roll "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}"' _ "$1"
}
registered=$(XDG_DATA_DIRS=$usr/share bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    __load_completion textdice-roll && complete -p textdice-roll')
equal "bash-completion loads the completion" "$registered" "complete -F _textdice_roll textdice-roll"
check_completions bash bash_complete

# fish and zsh look in the installed folders (relative to the prefix) by default.
# shellcheck disable=SC2016 # fish and zsh expand their own variables
check "fish looks in vendor_completions.d" fish -c 'contains /usr/share/fish/vendor_completions.d $fish_complete_path'
check "zsh looks in vendor-completions" grep -qx /usr/share/zsh/vendor-completions <(zsh -c 'print -l $fpath')
# fish loads a command's completion when the command is on the PATH.
fish_complete() {
    PATH=$usr/bin:$PATH fish --no-config -c "set fish_complete_path $usr/share/fish/vendor_completions.d
        complete -C '$1'" | cut -f1
}
check_completions fish fish_complete

zsh_completion=$usr/share/zsh/vendor-completions/_textdice-roll
check "zsh completion parses" zsh -n "$zsh_completion"
loaded=$(zsh -f -c "fpath=($usr/share/zsh/vendor-completions \$fpath); autoload -Uz compinit; compinit -D -u; print -r -- \${_comps[textdice-roll]}")
equal "zsh's compinit finds the completion" "$loaded" "_textdice-roll"

# Icons: every size in the hicolor theme, scaled by sampling (no blended
# colours), the 32-pixel one the picture itself.
picture=$usr/share/pixmaps/$app_id.xpm
check "picture for old menus" test -s "$picture"
for size in 16 32 48 64 128 256; do
    icon=$usr/share/icons/hicolor/${size}x$size/apps/$app_id.png
    equal "${size}px icon's size" "$(identify -format '%wx%h' "$icon")" "${size}x$size"
    equal "${size}px icon's colours (black, white, transparent)" \
        "$(convert "$icon" -format '%c' histogram:info:- | grep -oE '#[0-9A-F]{8}' | sort | tr '\n' ' ')" \
        "#00000000 #000000FF #FFFFFFFF "
done
equal "32px icon is the picture" \
    "$(compare -metric AE "$picture" "$usr/share/icons/hicolor/32x32/apps/$app_id.png" null: 2>&1)" 0

# The desktop entry and the software-centre entry name each other and the icon.
desktop=$usr/share/applications/$app_id.desktop
check "desktop entry valid" desktop-file-validate "$desktop"
check "desktop entry named" grep -qx 'Name=ポルメナ' "$desktop"
check "desktop entry runs textdice" grep -qx 'Exec=textdice' "$desktop"
check "desktop entry is a game" grep -q '^Categories=.*Game;' "$desktop"
equal "desktop entry's icon" "$(sed -n 's/^Icon=//p' "$desktop")" "$app_id"
equal "the window tells Qt its desktop entry" \
    "$(grep -o 'setDesktopFileName(QStringLiteral("[^"]*"))' "$source/ui/qt/main.cpp" | cut -d'"' -f2)" "$app_id"
metainfo=$usr/share/metainfo/$app_id.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 || {
    cat "$work/appstream.log"
    fail "metainfo valid"
}
checks=$((checks + 1))
xml_value() { sed -n "s|.*<$1>\(.*\)</${1%% *}>.*|\1|p" "$metainfo"; }
equal "metainfo's id" "$(xml_value id)" "$app_id"
equal "metainfo's launchable" "$(xml_value 'launchable type="desktop-id"')" "$app_id.desktop"
equal "metainfo's name" "$(xml_value name)" "ポルメナ"
check "metainfo's summary in Japanese" grep -q '<summary xml:lang="ja">' "$metainfo"
check "metainfo's description in Japanese" grep -q '<p xml:lang="ja">' "$metainfo"
check "metainfo's screenshot" grep -q '<screenshot type="default">' "$metainfo"
equal "metainfo's newest release" "$(grep -m1 -o '<release version="[^"]*"' "$metainfo" | cut -d'"' -f2)" "$version"

# --- Removed ---------------------------------------------------------------
dpkg_root --purge textdice textdice-roll >"$work/dpkg.log" 2>&1 || {
    cat "$work/dpkg.log"
    fail "dpkg removes the packages"
}
equal "files left after removal" "$(find "$root" -path "$root/var" -prune -o -type f -print | head -5)" ""

echo "$checks passed, 0 failed"
