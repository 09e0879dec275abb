#!/usr/bin/env python3
"""The Debian packages made from a build tree, and what a user's system receives.

lintian finds no error or warning on any package, debug symbols included; the
programs are hardened and stripped, their debug symbols in -dbgsym packages
that dpkg can verify; each package holds its own files and dependencies; and,
installed into a scratch root with dpkg, the manual pages, shell completions,
icons, software-centre entry and desktop entry work where each tool looks for
them. Installs without packages put each file where its tool looks under that
prefix. Removing the packages leaves nothing.

Usage: install_test.py BUILD-DIR SOURCE-DIR
"""
import configparser
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET
from pathlib import Path

import session

APP_ID = "invalid.textdice.textdice"
ABCDE_1D6 = " 1, 3, 4, 3, 1, 6, 4, 4, 6, 3, 5, 5, 6, 4, 6, 3, 3, 6, 3, 5"
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"
BUILD = SOURCE = WORK = Path()
ROOT = USR = Path()  # the scratch root where the packages are installed, and its usr
VERSION = ARCH = ""


def run(*args, env=None, check=True, cwd=None, umask=-1):
    """Runs a command and returns its standard output; a failure shows both outputs."""
    result = subprocess.run([str(a) for a in args], capture_output=True, text=True, env=env, cwd=cwd, check=False,
                            umask=umask)
    if check and result.returncode != 0:
        raise AssertionError(f"{' '.join(map(str, args))} failed with status {result.returncode}:\n"
                             f"{result.stdout}{result.stderr}")
    return result.stdout


def package_file(package, debug=False):
    if debug:
        return WORK / "packages" / f"{package}-dbgsym_{VERSION}_{ARCH}.ddeb"
    return WORK / "packages" / f"{package}_{VERSION}_{ARCH}.deb"


PACKAGES = ("textdice-roll", "textdice")
ALL_FILES = []  # every .deb and .ddeb, once made


def dpkg_root(root, *args):
    # --path-include undoes a system's path-exclude (minimal images drop manual pages).
    env = dict(os.environ, PATH="/usr/sbin:/usr/bin:/sbin:/bin")
    return run("dpkg", f"--root={root}", "--log=/dev/null", "--force-not-root", "--path-include=*", *args, env=env)


def scratch_root(name):
    root = WORK / name
    for folder in ("info", "updates", "triggers"):
        (root / "var/lib/dpkg" / folder).mkdir(parents=True)
    (root / "var/lib/dpkg/status").touch()
    return root


def field(deb, name):
    return run("dpkg-deb", "-f", deb, name).strip()


def contents(deb):
    """The package's members as (mode string, path, link target or None)."""
    members = []
    for line in run("dpkg-deb", "-c", deb).splitlines():
        parts = line.split(None, 5)
        path, _, target = parts[5].partition(" -> ")
        members.append((parts[0], path, target or None))
    return members


def setUpModule():
    global WORK, ROOT, USR
    WORK = Path(tempfile.mkdtemp(prefix="textdice-install-"))
    try:
        # A group-writable umask, which must change no mode in the packages.
        run("cpack", "-B", WORK / "packages", cwd=BUILD, umask=0o002)
        ALL_FILES[:] = [package_file(p, debug) for p in PACKAGES for debug in (False, True)]
        ROOT = scratch_root("root")
        USR = ROOT / "usr"
        dpkg_root(ROOT, "--force-depends", "-i", *ALL_FILES)
    except BaseException:
        tearDownModule()  # not called when this fails
        raise


def tearDownModule():
    shutil.rmtree(WORK, ignore_errors=True)


class PackageFiles(unittest.TestCase):
    def test_lintian_reports_no_error_nor_warning(self):
        result = subprocess.run(["lintian", "--fail-on", "error,warning", "--display-info", "--display-experimental",
                                 "--pedantic", "--tag-display-limit", "0", *map(str, ALL_FILES)],
                                capture_output=True, text=True, check=False)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        for line in result.stdout.splitlines():
            print(f"lintian: {line}", file=sys.stderr)

    def test_sections(self):
        for package, section in (("textdice-roll", "utils"), ("textdice", "games")):
            self.assertEqual(field(package_file(package), "Section"), section, package)
            self.assertEqual(field(package_file(package, debug=True), "Section"), "debug", package)

    def test_roller_needs_libc_and_neither_qt_nor_fonts(self):
        depends = field(package_file("textdice-roll"), "Depends")
        self.assertRegex(depends, r"(^|, )libc6 \(>= [0-9.]+\)")
        self.assertNotRegex(depends, r"qt|font")

    def test_window_needs_qt_and_either_japanese_face(self):
        depends = [d.strip() for d in field(package_file("textdice"), "Depends").split(",")]
        self.assertIn("fonts-ipafont-gothic | fonts-noto-cjk", depends)
        self.assertTrue(any(re.fullmatch(r"libqt6widgets6 \(>= [0-9][^)]*\)", d) for d in depends), depends)
        # Besides the faces, every dependency is a library that dpkg-shlibdeps
        # found the program to need, at a version where the symbols ask one
        # (libx11-6's for detectable autorepeat ask none).
        others = [d for d in depends if d != "fonts-ipafont-gothic | fonts-noto-cjk"]
        self.assertEqual([d for d in others if not re.fullmatch(r"lib[a-z0-9.+-]+( \(>= [0-9][^)]*\))?", d)], [])

    def test_window_recommends_qt_translations_and_wayland(self):
        # Qt's texts in the user's language; a native window in a Wayland session.
        recommends = [r.strip() for r in field(package_file("textdice"), "Recommends").split(",")]
        self.assertEqual(sorted(recommends), ["qt6-translations-l10n", "qt6-wayland"])
        self.assertEqual(field(package_file("textdice-roll"), "Recommends"), "")

    def test_multi_arch(self):
        """The roller serves scripts of any architecture; the window is for the user's own."""
        self.assertEqual(field(package_file("textdice-roll"), "Multi-Arch"), "foreign")
        self.assertEqual(field(package_file("textdice"), "Multi-Arch"), "no")

    def test_modes_do_not_depend_on_the_umask(self):
        for deb in ALL_FILES:
            directories = {mode for mode, _, _ in contents(deb) if mode.startswith("d")}
            self.assertEqual(directories, {"drwxr-xr-x"}, deb.name)
            # The ar archive's members: a 60-byte header each, its mode in octal at byte 40.
            data = deb.read_bytes()
            at, modes = 8, set()
            while at < len(data):
                header = data[at:at + 60]
                modes.add(header[40:48].strip().decode())
                size = int(header[48:58])
                at += 60 + size + size % 2
            self.assertEqual(modes, {"100644"}, deb.name)

    def test_descriptions_are_long(self):
        for package in PACKAGES:
            self.assertGreaterEqual(len(field(package_file(package), "Description").splitlines()), 4, package)

    def test_each_package_holds_only_its_own_files(self):
        roller = "\n".join(path for _, path, _ in contents(package_file("textdice-roll")))
        window = "\n".join(path for _, path, _ in contents(package_file("textdice")))
        self.assertNotRegex(roller, r"games|applications|icons|metainfo")
        self.assertNotRegex(window, r"textdice-roll|completion")


class Programs(unittest.TestCase):
    PROGRAMS = (("textdice-roll", "usr/bin/textdice-roll"), ("textdice", "usr/games/textdice"))

    def test_hardened_and_stripped(self):
        # No program linked on Debian 12 passes hardening-check's control-flow
        # test (its C start files carry no CET marks), and the fortify test
        # needs a call whose buffer size the compiler knows, which these
        # programs do not make; the fortify flag is checked in the compile commands.
        for package, path in self.PROGRAMS:
            with self.subTest(package):
                program = ROOT / path
                self.assertTrue(os.access(program, os.X_OK))
                run("hardening-check", "--nocfprotection", "--nofortify", program)
                self.assertIn(", stripped", run("file", "-L", program))

    def test_sources_compiled_with_the_hardening_flags(self):
        commands = json.loads((BUILD / "compile_commands.json").read_text())
        self.assertTrue(commands)
        for command in commands:
            self.assertRegex(command["command"], r"-D_FORTIFY_SOURCE=[0-9].*-fstack-protector-strong", command["file"])

    def test_roller_rolls_and_knows_its_version(self):
        self.assertEqual(run(USR / "bin/textdice-roll", "1D6", "abcde"), ABCDE_1D6 + "\n")
        self.assertEqual(run(USR / "bin/textdice-roll", "--version").splitlines()[0], f"textdice-roll (textdice) {VERSION}")

    def test_versions_copyright_and_changelogs(self):
        for package in PACKAGES:
            with self.subTest(package):
                self.assertEqual(run("dpkg-query", f"--root={ROOT}", "-W", "-f=${Version}", package), VERSION)
                doc = USR / "share/doc" / package
                self.assertRegex((doc / "copyright").read_text(), r"(?m)^License: Expat$")
                changelog = WORK / f"{package}.changelog"
                changelog.write_text(run("zcat", doc / "changelog.gz"))
                self.assertEqual(run("dpkg-parsechangelog", "-l", changelog, "-S", "Version").strip(), VERSION)


class DebugSymbols(unittest.TestCase):
    def test_each_program_has_its_symbols_in_its_dbgsym_package(self):
        for package, path in Programs.PROGRAMS:
            with self.subTest(package):
                build_id = re.search(r"Build ID: ([0-9a-f]+)", run("readelf", "-n", ROOT / path)).group(1)
                debug_file = f"./usr/lib/debug/.build-id/{build_id[:2]}/{build_id[2:]}.debug"
                members = {p: mode for mode, p, _ in contents(package_file(package, debug=True))}
                self.assertIn(debug_file, members)
                self.assertEqual(members[debug_file], "-rw-r--r--", "debug files are data, not programs")
                self.assertIn(package, field(package_file(package, debug=True), "Depends"))

    def test_documentation_is_the_packages_own(self):
        for package in PACKAGES:
            with self.subTest(package):
                link = USR / "share/doc" / f"{package}-dbgsym"
                self.assertTrue(link.is_symlink())
                self.assertEqual(os.readlink(link), package)
                self.assertTrue((link / "copyright").is_file())

    def test_dpkg_verifies_every_debug_file(self):
        for package in PACKAGES:
            with self.subTest(package):
                name = f"{package}-dbgsym"
                listed = sorted(line.split("  ", 1)[1] for line in
                                (ROOT / f"var/lib/dpkg/info/{name}.md5sums").read_text().splitlines())
                files = sorted(path[2:] for mode, path, _ in contents(package_file(package, debug=True))
                               if mode.startswith("-"))
                self.assertTrue(files)
                self.assertEqual(listed, files, "md5sums lists every file, relative to /")
                self.assertEqual(dpkg_root(ROOT, "--verify", name), "")
                # A damaged file is noticed, so the sums are really checked.
                damaged = ROOT / listed[0]
                original = damaged.read_bytes()
                try:
                    damaged.write_bytes(original[:-1] + bytes([original[-1] ^ 1]))
                    verify = subprocess.run(["dpkg", f"--root={ROOT}", "--verify", name], capture_output=True,
                                            text=True, check=False)
                    self.assertIn(f"/{listed[0]}", verify.stdout)
                finally:
                    damaged.write_bytes(original)


class ManualPages(unittest.TestCase):
    def test_man_finds_and_renders_each_page(self):
        for section, name in (("1", "textdice-roll"), ("6", "textdice")):
            with self.subTest(name):
                page = run("man", "-M", USR / "share/man", "-w", section, name).strip()
                result = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True,
                                        env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80"), check=True)
                self.assertEqual(result.stderr, "")
                self.assertRegex(result.stdout, rf"(?m)^{name}\({section}\)")
                self.assertRegex(result.stdout, rf"(?m)^ +{name} - ")


# Each case: the command line, the candidates that must be offered (None: no
# candidate at all), the candidates that must not.
COMPLETION_CASES = (
    ("textdice-roll ", "1D6 2D6 1D10", ""),
    ("textdice-roll 1", "1D6 1D10", "2D6"),
    ("textdice-roll --e", "--encoding", ""),
    ("textdice-roll --s", "--seed", ""),
    ("textdice-roll --encoding ", "UTF-8 UTF-16LE UTF-16BE CP932 EUC-JP", "1D6"),
    ("textdice-roll --encoding CP932 ", "1D6 2D6 1D10", "CP932"),
    ("textdice-roll --seed ", "", "1D6 2D6 1D10"),
    ("textdice-roll -- ", "1D6 2D6 1D10", "--seed"),
    ("textdice-roll 2D6 ", None, ""),
    ("textdice-roll 2D6 --", None, ""),
    ("textdice-roll --seed abcde ", None, ""),
)

BASH_LOAD = "source /usr/share/bash-completion/bash_completion; __load_completion textdice-roll || exit 1\n"


class Completions(unittest.TestCase):
    def check(self, complete):
        for line, offered, refused in COMPLETION_CASES:
            with self.subTest(line):
                candidates = complete(line).split()
                if offered is None:
                    self.assertEqual(candidates, [])
                    continue
                for word in offered.split():
                    self.assertIn(word, candidates)
                for word in refused.split():
                    self.assertNotIn(word, candidates)

    def test_bash(self):
        env = dict(os.environ, XDG_DATA_DIRS=str(USR / "share"))
        registered = run("bash", "--norc", "--noprofile", "-c", BASH_LOAD + "complete -p textdice-roll", env=env)
        self.assertEqual(registered.strip(), "complete -F _textdice_roll textdice-roll")
        script = BASH_LOAD + """read -r -a COMP_WORDS <<<"$1"
            [[ $1 == *" " ]] && COMP_WORDS+=("")
            COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$1 COMP_POINT=${#1}
            _textdice_roll textdice-roll "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
            printf "%s\\n" "${COMPREPLY[@]}"
        """
        self.check(lambda line: run("bash", "--norc", "--noprofile", "-c", script, "_", line, env=env))

    def test_fish(self):
        self.assertEqual(run("fish", "-c", "contains /usr/share/fish/vendor_completions.d $fish_complete_path; "
                             "and echo found").strip(), "found")
        # fish loads a command's completion when the command is on the PATH.
        env = dict(os.environ, PATH=f"{USR / 'bin'}:{os.environ['PATH']}")
        folder = USR / "share/fish/vendor_completions.d"
        self.check(lambda line: "\n".join(
            c.split("\t")[0] for c in run("fish", "--no-config", "-c", f"set fish_complete_path {folder}; "
                                          f"complete -C '{line}'", env=env).splitlines()))

    def test_zsh(self):
        folder = USR / "share/zsh/vendor-completions"
        self.assertIn("/usr/share/zsh/vendor-completions", run("zsh", "-f", "-c", "print -l $fpath").split())
        run("zsh", "-n", folder / "_textdice-roll")
        loaded = run("zsh", "-f", "-c", f"fpath=({folder} $fpath); autoload -Uz compinit; compinit -D -u; "
                     "print -r -- ${_comps[textdice-roll]}")
        self.assertEqual(loaded.strip(), "_textdice-roll")


def rgba(picture):
    """A picture's size and its pixels, four bytes each, as ImageMagick reads it."""
    width, height = map(int, run("identify", "-format", "%w %h", picture).split())
    result = subprocess.run(["convert", str(picture), "-depth", "8", "rgba:-"], capture_output=True, check=True)
    return width, height, result.stdout


def enlarged(width, height, pixels, factor):
    """The picture with each pixel made a factor × factor square."""
    rows = [pixels[y * width * 4:(y + 1) * width * 4] for y in range(height)]
    out = bytearray()
    for row in rows:
        wide = b"".join(row[x * 4:x * 4 + 4] * factor for x in range(width))
        out += wide * factor
    return bytes(out)


def xpm_rows(path):
    """The rows of an XPM picture with one character per pixel, as strings of ' ', '.' (white) and '#' (black)."""
    strings = re.findall(r'"([^"]*)"', path.read_text())
    width, height, colours = map(int, strings[0].split()[:3])
    palette = {s[0]: s.split()[-1].upper() for s in strings[1:1 + colours]}
    symbol = {"NONE": " ", "#FFFFFF": ".", "#000000": "#"}
    return [''.join(symbol[palette[c]] for c in row) for row in strings[1 + colours:1 + colours + height]]


class Icons(unittest.TestCase):
    # Each size: the picture it is made from and the whole factor.
    SIZES = {16: ("textdice-16.xpm", 1), 32: ("textdice.xpm", 1), 48: ("textdice-16.xpm", 3),
             64: ("textdice.xpm", 2), 128: ("textdice.xpm", 4), 256: ("textdice.xpm", 8)}

    def test_every_size_is_a_picture_grown_by_a_whole_factor(self):
        for size, (picture, factor) in self.SIZES.items():
            with self.subTest(size):
                icon = USR / f"share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png"
                width, height, pixels = rgba(icon)
                self.assertEqual((width, height), (size, size))
                self.assertEqual({pixels[i:i + 4] for i in range(0, len(pixels), 4)},
                                 {b"\0\0\0\0", b"\0\0\0\xff", b"\xff\xff\xff\xff"})
                self.assertEqual(pixels, enlarged(*rgba(SOURCE / "ui" / picture), factor))

    def test_old_menus_get_the_picture(self):
        self.assertEqual(rgba(USR / f"share/pixmaps/{APP_ID}.xpm"), rgba(SOURCE / "ui/textdice.xpm"))

    def test_both_pictures_show_the_same_disc(self):
        # A white disc outlined in black, a black line across it at 18/32 of
        # its height, and a mark above the line near each side.
        for name, size in (("textdice.xpm", 32), ("textdice-16.xpm", 16)):
            with self.subTest(name):
                rows = xpm_rows(SOURCE / "ui" / name)
                self.assertEqual(len(rows), size)
                self.assertTrue(all(len(row) == size for row in rows))
                self.assertEqual(rows, [row[::-1] for row in rows], "symmetric")
                line = size * 18 // 32
                self.assertEqual(rows[line], "#" * size)
                self.assertEqual(rows[0][0] + rows[0][-1] + rows[-1][0] + rows[-1][-1], "    ")

                def at(x, y):
                    return rows[y][x] if 0 <= x < size and 0 <= y < size else " "

                steps = ((1, 0), (-1, 0), (0, 1), (0, -1))
                outline, marks = set(), []
                for y in range(size):
                    for x in range(size):
                        if at(x, y) == " ":
                            continue
                        if any(at(x + dx, y + dy) == " " for dx, dy in steps):
                            self.assertEqual(at(x, y), "#", f"the outline is black at {x},{y}")
                            outline.add((x, y))
                        elif at(x, y) == "#" and y != line:
                            marks.append((x, y))
                self.assertTrue(marks)
                self.assertTrue(all(y < line and (x < size // 4 or x >= size * 3 // 4) for x, y in marks), marks)
                self.assertFalse([m for m in marks if any((m[0] + dx, m[1] + dy) in outline for dx, dy in steps)],
                                 "the marks stand apart from the outline")


class Desktop(unittest.TestCase):
    def entry(self):
        parser = configparser.ConfigParser(interpolation=None, delimiters=("=",))
        parser.optionxform = str
        parser.read(USR / f"share/applications/{APP_ID}.desktop", encoding="utf-8")
        return parser["Desktop Entry"]

    def test_valid(self):
        self.assertEqual(run("desktop-file-validate", USR / f"share/applications/{APP_ID}.desktop"), "")

    def test_english_with_japanese_translations(self):
        entry = self.entry()
        for key in ("Name", "GenericName", "Comment"):
            with self.subTest(key):
                self.assertRegex(entry[key], r"^[ -~]+$", "English by default")
                self.assertRegex(entry[f"{key}[ja]"], r"[\u3040-\u30ff\u4e00-\u9fff]", "Japanese in [ja]")
        self.assertEqual(entry["Name[ja]"], "ポルメナ")

    def test_a_role_playing_game_found_by_words_of_both_languages(self):
        entry = self.entry()
        self.assertEqual(entry["Categories"], "Game;RolePlaying;")
        self.assertTrue({"dice", "TRPG"} <= set(entry["Keywords"].split(";")))
        self.assertTrue({"ダイス", "サイコロ", "TRPG"} <= set(entry["Keywords[ja]"].split(";")))

    def test_starts_the_window_with_its_icon(self):
        entry = self.entry()
        self.assertEqual(entry["Exec"], "textdice")
        self.assertTrue(os.access(USR / "games" / entry["Exec"], os.X_OK))
        # /usr/games is on the PATH that Debian gives its users.
        login_path = re.search(r"(?m)^ENV_PATH\s+PATH=(.*)$", Path("/etc/login.defs").read_text()).group(1)
        self.assertIn("/usr/games", login_path.split(":"))
        self.assertEqual(entry["Icon"], APP_ID)

    def test_window_class_is_the_entrys(self):
        # Docks tie a window to its launcher by the class of its X window.
        instance, window_class = x_window_class(ROOT / "usr/games/textdice", "ポルメナ")
        self.assertEqual(self.entry()["StartupWMClass"], window_class)
        self.assertEqual(instance, window_class)


def x_window_class(program, title, deadline=60):
    """Starts the window in the run's X session (or, run by hand, one of its own)
    and returns its WM_CLASS (instance, class)."""
    window = None
    with session.for_script(WORK / "session"):
        try:
            runtime = WORK / "runtime"
            runtime.mkdir(mode=0o700, exist_ok=True)
            env = dict(os.environ, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=str(runtime))
            window = subprocess.Popen([str(program)], env=env, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
            end = time.monotonic() + deadline
            pattern = re.compile(rf'"{re.escape(title)}": \("([^"]*)" "([^"]*)"\)')
            while time.monotonic() < end:
                found = pattern.search(run("xwininfo", "-root", "-tree", env=env))
                if found:
                    return found.group(1), found.group(2)
                if window.poll() is not None:
                    raise AssertionError(f"{program} ended with status {window.returncode}")
                time.sleep(0.2)
            raise AssertionError(f"no window {title} within {deadline} s")
        finally:
            if window:
                window.kill()
                window.wait()


class SoftwareCentre(unittest.TestCase):
    def test_valid(self):
        run("appstreamcli", "validate", "--no-net", USR / f"share/metainfo/{APP_ID}.metainfo.xml")

    def test_names_the_entry_and_finds_japanese_words(self):
        component = ET.parse(USR / f"share/metainfo/{APP_ID}.metainfo.xml").getroot()
        self.assertEqual(component.findtext("id"), APP_ID)
        self.assertEqual(component.findtext("launchable[@type='desktop-id']"), f"{APP_ID}.desktop")

        def texts(tag, lang):
            return [e.text for e in component.iter(tag) if e.get(XML_LANG) == lang]

        self.assertEqual(texts("name", "ja"), ["ポルメナ"])
        self.assertEqual(len(texts("name", None)), 1)
        self.assertTrue(texts("summary", "ja") and texts("summary", None))
        self.assertTrue(texts("p", "ja") and texts("p", None))
        self.assertTrue({"ダイス", "サイコロ"} <= set(texts("keyword", "ja")))
        self.assertTrue({"dice", "TRPG"} <= set(texts("keyword", None)))
        self.assertIsNotNone(component.find("screenshots/screenshot[@type='default']"))
        self.assertEqual(component.find("releases/release").get("version"), VERSION)


class OtherPrefixes(unittest.TestCase):
    """cmake --install without packages: each file where its tool looks under that prefix."""

    def install(self, prefix, name):
        destdir = WORK / name
        run("cmake", "--install", BUILD, "--prefix", prefix, env=dict(os.environ, DESTDIR=str(destdir)))
        return destdir / prefix.lstrip("/")

    def test_home_folder(self):
        home = WORK / "home"
        prefix = home / ".local"
        run("cmake", "--install", BUILD, "--prefix", prefix)
        # The desktop entry's Exec is found on the PATH that ~/.local/bin is on.
        self.assertTrue(os.access(prefix / "bin/textdice", os.X_OK))
        self.assertFalse((prefix / "games").exists())
        self.assertTrue((prefix / "share/zsh/site-functions/_textdice-roll").is_file())
        self.assertTrue((prefix / f"share/icons/hicolor/48x48/apps/{APP_ID}.png").is_file())

    def test_usr_local(self):
        usr_local = self.install("/usr/local", "usr-local")
        self.assertTrue(os.access(usr_local / "bin/textdice", os.X_OK))
        self.assertTrue((usr_local / "share/zsh/site-functions/_textdice-roll").is_file())
        self.assertFalse((usr_local / "share/zsh/vendor-completions").exists())
        self.assertIn("/usr/local/share/zsh/site-functions", run("zsh", "-f", "-c", "print -l $fpath").split())

    def test_usr_without_packages(self):
        usr = self.install("/usr", "usr")
        self.assertTrue(os.access(usr / "bin/textdice", os.X_OK))
        self.assertTrue((usr / "share/zsh/vendor-completions/_textdice-roll").is_file())
        self.assertTrue((usr / "share/doc/textdice-roll/copyright").is_file())

    def test_usr_as_a_distribution_installs(self):
        """The window where the packages put it, and no doc files, which the distribution's packaging writes."""
        options = {"TEXTDICE_INSTALL_WINDOWDIR": "games", "TEXTDICE_INSTALL_DOCS": "OFF"}
        cache = (BUILD / "CMakeCache.txt").read_text()
        before = {name: re.search(rf"^{name}:[A-Z]+=(.*)$", cache, re.M).group(1) for name in options}
        try:
            run("cmake", *(f"-D{name}={value}" for name, value in options.items()), BUILD)
            usr = self.install("/usr", "usr-distribution")
        finally:
            run("cmake", *(f"-D{name}={value}" for name, value in before.items()), BUILD)
        self.assertTrue(os.access(usr / "games/textdice", os.X_OK))
        self.assertFalse((usr / "bin/textdice").exists())
        self.assertTrue(os.access(usr / "bin/textdice-roll", os.X_OK))
        self.assertFalse((usr / "share/doc").exists())
        self.assertTrue((usr / "share/man/man6/textdice.6.gz").is_file())


class Removal(unittest.TestCase):
    def test_purge_leaves_nothing(self):
        root = scratch_root("removal")
        dpkg_root(root, "--force-depends", "-i", *ALL_FILES)
        dpkg_root(root, "--purge", *(f"{p}-dbgsym" for p in PACKAGES), *PACKAGES)
        left = [str(p) for p in root.rglob("*") if not p.is_dir() and root / "var" not in p.parents]
        self.assertEqual(left, [])


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[-1])
    BUILD, SOURCE = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    cache = (BUILD / "CMakeCache.txt").read_text()
    VERSION = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", cache, re.M).group(1)
    ARCH = run("dpkg", "--print-architecture").strip()
    unittest.main(argv=sys.argv[:1], verbosity=2)
