# Shared by the scripts: where things are, and installing missing Debian packages.
set -euo pipefail
# What the scripts write (build trees, packages, releases) is readable by all
# and writable by its owner alone, whatever the caller's umask.
umask 022

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=$(nproc 2>/dev/null || echo 2)

# Packages that building the program needs, and running its window (scripts/run.sh):
# the Japanese face, Qt's own texts in Japanese (which the window's tests check), and Xlib.
BUILD_PACKAGES=(g++ cmake ninja-build pkgconf libutfcpp-dev qt6-base-dev qt6-qpa-plugins libx11-dev
    fonts-ipafont-gothic qt6-translations-l10n)
# The manual pages (scdoc) and the distribution's hardening flags (dpkg-buildflags).
BUILD_PACKAGES+=(scdoc dpkg-dev)

# Packages that the benchmarks need to build: Google Benchmark, and the X
# libraries of the start-up probe.
BENCH_PACKAGES=(libbenchmark-dev libxcb1-dev libxcb-damage0-dev)

# Packages that the tests need besides (the benchmarks are built with them): the
# test frameworks, a virtual X server with a window manager and input tools,
# the desktop entry's validator, the accessibility bus and dconf with a screen reader and
# Python's bindings to the bus, and a face with the characters beyond IPAGothic.
TEST_PACKAGES=(libgtest-dev "${BENCH_PACKAGES[@]}" xvfb xauth openbox xdotool xclip x11-utils x11-xserver-utils
    desktop-file-utils dbus-daemon at-spi2-core dconf-service python3-pyatspi orca fonts-noto-cjk)
# A desktop's portals, which a D-Bus session can start: the tests' own buses
# must start none, and so they are there to be tried.
DESKTOP_PACKAGES=(xdg-desktop-portal xdg-desktop-portal-gtk)
TEST_PACKAGES+=("${DESKTOP_PACKAGES[@]}")
# Making the Debian packages (the icons' scaler, file for dpkg-shlibdeps) and
# checking them: lintian, hardening-check, the metainfo validator, man, and the
# three shells whose completions are tried.
PACKAGING_PACKAGES=(imagemagick file lintian devscripts appstream man-db bash-completion zsh fish)
TEST_PACKAGES+=("${PACKAGING_PACKAGES[@]}")

# The Windows edition: the cross compiler (posix threads, for GoogleTest),
# GoogleTest's sources, the icon's converters, the ZIP packer, the installer's
# maker (NSIS), and Wine and Python to run the tests (with the X tools of
# TEST_PACKAGES and the font of BUILD_PACKAGES).
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest
    imagemagick icoutils zip nsis wine64 python3)

# The web page's compiler (emscripten brings Node.js and the acorn parser that
# its optimiser runs on), its icons' scaler and the hosted edition's zip; the browsers that its tests
# drive (WebKitGTK's through its WebDriver, in a virtual X session and a D-Bus
# session of its own), and
# Node.js, which runs them (the tests' npm packages come from npm).
WEB_PACKAGES=(emscripten imagemagick zip)
WEB_TEST_PACKAGES=(chromium firefox-esr webkit2gtk-driver xvfb openbox x11-utils nodejs dbus-daemon
    "${DESKTOP_PACKAGES[@]}")

# The sanitizer, fuzz and libc++ builds' compiler and libraries (GoogleTest from
# source for libc++), and the static analysers.
ANALYSIS_PACKAGES=(clang libclang-rt-14-dev libc++-dev libc++abi-dev googletest clang-tidy clang-format cppcheck)

# Installs whichever of the given packages are missing: as root, through sudo, or
# else prints the apt-get line to run and fails.
ensure_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q ' installed$' || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
            sudo=(sudo)
        else
            echo "Missing packages. Install them with:" >&2
            echo "  sudo apt-get install -y ${missing[*]}" >&2
            exit 1
        fi
    fi
    echo "Installing: ${missing[*]}" >&2
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

# Configures and builds the build tree of a preset (CMakePresets.json):
# build_preset NAME [cmake options...]. The preset's options are given on every
# run, so a tree never keeps another script's.
build_preset() {
    local preset=$1
    shift
    (cd "$ROOT" && cmake --preset "$preset" "$@" >/dev/null && cmake --build --preset "$preset" --parallel "$JOBS")
}
