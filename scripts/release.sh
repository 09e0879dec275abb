#!/usr/bin/env bash
# Makes a release into build-release/ (or OUTPUT): the source tarball
# textdice-<version>.tar.xz, the Debian packages (with their -dbgsym
# companions), the Windows ZIP and installer, the web page textdice-<version>.html, its
# edition for hosting textdice-<version>-site.zip, the npm package textdice-<version>.tgz,
# and SHA256SUMS. Everything but the tarball is built from the tarball itself,
# unpacked in a scratch folder, so a release never depends on a tree's
# leftovers, and every time stamp is the release date in NEWS.md, so that two
# runs give the same files.
# Usage: release.sh [--snapshot] [--no-windows] [OUTPUT]
#   --snapshot    release the tracked files as they are, changes included
#                 (without it the tree must be clean)
#   --no-windows  leave out the Windows ZIP and installer (its cross-compiler is large)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
snapshot=false windows=true output="$ROOT/build-release"
for argument in "$@"; do
    case $argument in
    --snapshot) snapshot=true ;;
    --no-windows) windows=false ;;
    -*) echo "usage: $0 [--snapshot] [--no-windows] [OUTPUT]" >&2; exit 2 ;;
    *) output=$(realpath -m -- "$argument") ;;
    esac
done
ensure_packages xz-utils

# The newest release in NEWS.md, its version and date (configuring checks that
# the version is project()'s).
read -r version SOURCE_DATE_EPOCH < <(cmake -DNEWS="$ROOT/NEWS.md" -P "$ROOT/cmake/News.cmake")
export SOURCE_DATE_EPOCH

# The source: the files git tracks, or, in a tree without git (itself unpacked
# from a release), every file but builds and caches.
cd "$ROOT"
if [ -e .git ]; then
    if ! $snapshot && [ -n "$(git status --porcelain)" ]; then
        git status --short >&2
        echo "The tree has changes: commit them, or release a --snapshot" >&2
        exit 1
    fi
    list_files() { git ls-files -z; }
else
    list_files() {
        find . -type d \( -name 'build*' -o -name .git -o -name .cache -o -name __pycache__ \) -prune -o \
            \( -type f -o -type l \) -printf '%P\0'
    }
fi
name=textdice-$version
mkdir -p "$output"
rm -f "$output"/textdice[-_]* "$output/SHA256SUMS"
# Sorted, owned by root, with fixed modes and the release's time stamps.
list_files | LC_ALL=C sort -z |
    tar --create --no-recursion --transform="s|^|$name/|S" --owner=0 --group=0 --numeric-owner \
        --mode='u+rw,go=rX,a-s' --mtime="@$SOURCE_DATE_EPOCH" --format=posix \
        --pax-option=exthdr.name=%d/PaxHeaders/%f,delete=atime,delete=ctime --null --files-from=- |
    xz -9 --threads=1 >"$output/$name.tar.xz"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar -xJf "$output/$name.tar.xz" -C "$work"
tree=$work/$name

"$tree/scripts/package.sh" >/dev/null
cp "$tree"/build-package/packages/*.deb "$tree"/build-package/packages/*.ddeb "$output/"
page=$("$tree/scripts/build-web.sh")
cp "$page" "$output/$name.html"
cp "$(dirname "$page")/$name.tgz" "$output/"
cp "$(dirname "$page")/$name-site.zip" "$output/"
if $windows; then
    "$tree/scripts/build-windows.sh" -DBUILD_TESTING=OFF -DTEXTDICE_BUILD_BENCH=OFF >/dev/null
    cp "$tree"/build-windows/textdice-*-win64.zip "$tree"/build-windows/textdice-*-win64-setup.exe "$output/"
fi

cd "$output"
sha256sum -- * >SHA256SUMS
cat SHA256SUMS
