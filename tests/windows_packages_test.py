#!/usr/bin/env python3
"""The Windows ZIP and installer as a user meets them, under Wine.

The ZIP holds the two programs and three texts that Notepad reads (UTF-8 with
a byte order mark, CR LF); each program carries its icon in every size Windows
shows and a manifest. The installer, in a fresh Wine prefix: a silent install
puts the files under the user's programs folder, a Start-menu shortcut
ポルメナ, an entry in the list of installed programs and the folder on the
user's PATH; the installed programs start and roll; installing again replaces
it in place; installing into another folder removes the earlier copy; while
ポルメナ or textdice-roll runs, a silent install or uninstall fails and
changes nothing; a silent uninstall returns once it is done and leaves the
user's folders, Temp, the registry and PATH as they were. PATH comes back
byte for byte whatever its length and type, and is left alone where it cannot
be read whole; the choice to leave it is kept for upgrades; an upgrade with a
file held open changes nothing; an older version replaces a newer one when
told to.

Usage: windows_packages_test.py WINE BUILD-FOLDER VERSION HOLD-FILE [-k NAME...]
(run by CTest from scripts/test-windows.sh, which builds the packages;
HOLD-FILE is hold_file.exe, which holds a file open; -k picks tests by name)
"""

import os
import pathlib
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

import session

WINE, BUILD, VERSION, HOLD_FILE = sys.argv[1], pathlib.Path(sys.argv[2]), sys.argv[3], sys.argv[4]
NAME = f"textdice-{VERSION}-win64"
FILES = ["textdice.exe", "textdice-roll.exe", "README.txt", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt"]
ABCDE_1D6 = " 1, 3, 4, 3, 1, 6, 4, 4, 6, 3, 5, 5, 6, 4, 6, 3, 3, 6, 3, 5"
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\textdice"
SHORTCUT = "ポルメナ.lnk"
ICON_SIZES = [16, 20, 24, 32, 40, 48, 64, 256]
# The manifest's claims that every program makes: Windows 10 and 11, no elevation.
MANIFEST_CLAIMS = ['<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>', 'level="asInvoker"']
USER_PATH = r"C:\Tools"  # the user's own PATH before the install, which must stay as it is
# How a .reg file writes a value of each type as bytes.
REG_HEX = {"REG_SZ": "hex(1)", "REG_EXPAND_SZ": "hex(2)", "REG_BINARY": "hex"}


def within(seconds, check, what):
    """Polls check until it is true; fails naming what after the deadline."""
    deadline = time.monotonic() + seconds
    while not check():
        if time.monotonic() > deadline:
            raise AssertionError(f"{what}: not within {seconds} s")
        time.sleep(0.2)


def resource(program, kind):
    """The resource of that type (14: the icon group, as an .ico; 24: the manifest) of a program's bytes."""
    with tempfile.TemporaryDirectory() as scratch:
        exe = pathlib.Path(scratch) / "program.exe"
        exe.write_bytes(program)
        raw = ["--raw"] if kind == 24 else []  # an .ico is rebuilt from an icon group; the rest as stored
        return subprocess.run(["wrestool", "--extract", *raw, f"--type={kind}", exe], capture_output=True,
                              check=True).stdout


def icon_images(program):
    """(width, bits per pixel) of each image of a program's icon, as icotool lists them."""
    with tempfile.TemporaryDirectory() as scratch:
        icon = pathlib.Path(scratch) / "icon.ico"
        icon.write_bytes(resource(program, 14))
        listed = subprocess.run(["icotool", "--list", icon], capture_output=True, text=True, check=True).stdout
    return sorted((int(re.search(r"--width=(\d+)", line)[1]), int(re.search(r"--bit-depth=(\d+)", line)[1]))
                  for line in listed.splitlines())


def version_string(data, key, value):
    """Whether a version resource in data gives key the value (UTF-16, as Windows stores it)."""
    return (key + "\0").encode("utf-16-le") in data and (value + "\0").encode("utf-16-le") in data


class Zip(unittest.TestCase):
    def test_holds_the_programs_and_texts_for_notepad(self):
        with zipfile.ZipFile(BUILD / f"{NAME}.zip") as archive:
            self.assertEqual(archive.namelist(), FILES)
            for info in archive.infolist():
                self.assertEqual(info.extra, b"", f"{info.filename}: extra fields make builds differ")
                data = archive.read(info)
                if info.filename.endswith(".txt"):
                    self.assertTrue(data.startswith(b"\xef\xbb\xbf"), info.filename)
                    self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), info.filename)
            notices = archive.read("THIRD-PARTY-NOTICES.txt").decode("utf-8-sig")
            for part in ["winpthreads", "libstdc++"]:
                self.assertIn(part, notices)
            self.assertIn(f"textdice {VERSION}", archive.read("README.txt").decode("utf-8-sig"))
            for program in ["textdice.exe", "textdice-roll.exe"]:
                data = archive.read(program)
                self.assertTrue(version_string(data, "OriginalFilename", program), program)
                self.assertTrue(version_string(data, "FileVersion", VERSION), program)
                self.assertEqual(icon_images(data), [(size, 32) for size in ICON_SIZES], program)
                manifest = resource(data, 24).decode()
                for claim in MANIFEST_CLAIMS:
                    self.assertIn(claim, manifest, program)
            # What Task Manager and a pinned task bar call the window's program.
            self.assertTrue(version_string(archive.read("textdice.exe"), "FileDescription", "ポルメナ"))


class Installer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = pathlib.Path(tempfile.mkdtemp())
        cls.addClassCleanup(shutil.rmtree, cls.work, ignore_errors=True)
        cls.env = dict(os.environ, WINEPREFIX=str(cls.work / "prefix"), WINEDEBUG="-all", WINEARCH="win64",
                       WINEDLLOVERRIDES="mscoree,mshtml=")
        # Class cleanups run, last first, even when this fails half-way: no X
        # server or Wine server outlives the suite, holding CTest's output open.
        if "DISPLAY" not in os.environ:  # run by hand, outside the run's session
            cls.addClassCleanup(session.stop, cls.work / "session")
            cls.env.update(session.start(cls.work / "session", False, None))
        server = pathlib.Path(WINE).parent / "wineserver64"  # Debian keeps wine64's beside it
        cls.addClassCleanup(subprocess.run, [server if server.exists() else "wineserver", "-k"], env=cls.env,
                            check=False, stderr=subprocess.DEVNULL)
        cls.wine("wineboot", "--init", timeout=300)
        cls.wine("reg", "add", r"HKCU\Environment", "/v", "Path", "/t", "REG_EXPAND_SZ", "/d", USER_PATH, "/f")
        users = cls.work / "prefix" / "drive_c" / "users"
        cls.home = next(path for path in users.iterdir() if path.name != "Public" and path.is_dir())
        cls.installed = cls.home / "AppData" / "Local" / "Programs" / "textdice"
        cls.shortcut = cls.home / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs" / SHORTCUT
        cls.folder = "C:\\users\\" + cls.home.name + "\\AppData\\Local\\Programs\\textdice"
        cls.before = cls.snapshot()

    @classmethod
    def wine(cls, *arguments, timeout=120):
        return subprocess.run([WINE, *map(str, arguments)], env=cls.env, capture_output=True, timeout=timeout,
                              check=False)

    @classmethod
    def snapshot(cls):
        """The user's files, but for scratch ones (Temp), the uninstall entry if any, and the user's PATH."""
        files = sorted(str(path.relative_to(cls.home)) for path in cls.home.rglob("*")
                       if "Temp" not in path.relative_to(cls.home).parts)
        return files, cls.uninstall_entry(), cls.user_path()

    @classmethod
    def user_path(cls):
        """The user's own PATH (HKCU\\Environment), None when there is none."""
        # The key always exists: a failed query is Wine's, and is asked again.
        deadline = time.monotonic() + 60
        while (queried := cls.wine("reg", "query", r"HKCU\Environment")).returncode != 0:
            if time.monotonic() > deadline:
                raise AssertionError(f"reg query failed: {queried.stderr!r}")
            time.sleep(0.5)
        for line in queried.stdout.decode(errors="replace").splitlines():
            found = re.match(r"\s+Path\s+REG_\w+\s+(.*)$", line, re.IGNORECASE)
            if found:
                return found[1].strip()
        return None

    @classmethod
    def uninstall_entry(cls):
        """The installed programs' entry as NAME -> value, None when there is none."""
        exported = cls.work / "prefix" / "drive_c" / "entry.reg"
        exported.unlink(missing_ok=True)
        # Only a key that is not there means no entry: any other failure of
        # reg (a busy wineserver) is tried again, and else reported as such.
        for _ in range(3):
            result = cls.wine("reg", "export", UNINSTALL_KEY, r"C:\entry.reg", "/y")
            if result.returncode == 0 or b"Unable to find" in result.stdout + result.stderr:
                break
        if result.returncode != 0:
            if b"Unable to find" in result.stdout + result.stderr:
                return None
            raise AssertionError(f"reg export failed: {(result.stdout + result.stderr).decode(errors='replace')}")
        entry = {}
        for line in exported.read_bytes().decode("utf-16").splitlines():
            if line.startswith('"') and "=" in line:
                name, value = line.split("=", 1)
                if value.startswith('"'):  # a string, with \\ and \" escaped
                    value = re.sub(r"\\(.)", r"\1", value[1:-1])
                entry[name.strip('"')] = value
        exported.unlink()
        return entry

    def run_installer(self, *arguments):
        installer = BUILD / f"{NAME}-setup.exe"
        self.assertTrue(installer.exists(), f"{installer}: build it with scripts/build-windows.sh")
        return self.wine(installer, "/S", *arguments, timeout=300).returncode

    def install(self, folder=None):
        """A silent install where the installer chooses (the earlier installation's folder, else the
        default one), or into folder (a pathlib.Path in the prefix)."""
        target = folder or self.installed
        self.assertEqual(self.run_installer(*([f"/D={self.windows_path(folder)}"] if folder else [])), 0)
        within(120, lambda: all((target / name).exists() for name in FILES + ["uninstall.exe"]),
               "installed files")

    def uninstall(self, folder=None):
        """The status of a silent uninstall: it returns once it is done, so nothing is waited for."""
        return self.wine(self.windows_path((folder or self.installed) / "uninstall.exe"), "/S").returncode

    def windows_path(self, path):
        """path, in the prefix's drive C:, as Windows names it (as the Start menu and Settings start programs)."""
        return "C:\\" + str(path.relative_to(self.work / "prefix" / "drive_c")).replace("/", "\\")

    def tearDown(self):
        # Each test starts with nothing installed and the user's PATH as it was.
        for folder in [self.installed, self.other]:
            if (folder / "uninstall.exe").exists():
                self.uninstall(folder)
        self.wine("reg", "add", r"HKCU\Environment", "/v", "Path", "/t", "REG_EXPAND_SZ", "/d", USER_PATH, "/f")

    @property
    def other(self):
        return self.work / "prefix" / "drive_c" / "Other" / "textdice"

    def window_ids(self, title):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title], env=self.env,
                               capture_output=True, text=True, check=False)
        return found.stdout.split()

    def windows_of(self, title):
        return subprocess.run(["xdotool", "search", "--name", f"^{title}$"], env=self.env, capture_output=True,
                              check=False).returncode == 0

    def path_entries(self):
        return (self.user_path() or "").split(";")

    def set_path(self, kind, data):
        """Sets the user's Path to bytes of a type (REG_HEX), exactly, or deletes it (kind None)."""
        if kind is None:
            self.wine("reg", "delete", r"HKCU\Environment", "/v", "Path", "/f")
            return
        hexes = ",".join(f"{byte:02x}" for byte in data)
        text = f"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Environment]\r\n" \
               f"\"Path\"={REG_HEX[kind]}:{hexes}\r\n"
        (self.work / "prefix" / "drive_c" / "path.reg").write_bytes(text.encode("utf-16"))
        self.assertEqual(self.wine("reg", "import", r"C:\path.reg").returncode, 0, "reg import")

    def exported_path(self):
        """The user's Path as reg exports it, its type and every byte; None when there is none."""
        exported = self.work / "prefix" / "drive_c" / "environment.reg"
        exported.unlink(missing_ok=True)
        self.assertEqual(self.wine("reg", "export", r"HKCU\Environment", r"C:\environment.reg", "/y").returncode, 0)
        text = exported.read_bytes().decode("utf-16").replace("\\\r\n  ", "")
        return next((line for line in text.splitlines() if line.lower().startswith('"path"=')), None)

    def temp_files(self):
        return sorted(path.name for path in (self.home / "Temp").iterdir()) if (self.home / "Temp").exists() else []

    def test_install_run_reinstall_uninstall(self):
        installer = (BUILD / f"{NAME}-setup.exe").read_bytes()
        self.assertTrue(version_string(installer, "ProductVersion", VERSION), "the installer's version")
        self.assertEqual(icon_images(installer), [(size, 32) for size in ICON_SIZES], "the installer's icon")
        self.assertNotIn("Nullsoft".encode("utf-16-le"), installer, "the installer system's name on its pages")
        icon = (BUILD / "ui" / "win32" / "textdice.ico").read_bytes()
        count = int.from_bytes(icon[4:6], "little")
        first_image = icon[6 + 16 * count:]  # the pictures follow the header and directory
        self.assertIn(first_image[:256], installer, "the installer's icon is not the program's")

        self.install()
        self.assertEqual(sorted(path.name for path in self.installed.iterdir()), sorted(FILES + ["uninstall.exe"]))
        with zipfile.ZipFile(BUILD / f"{NAME}.zip") as archive:
            for name in FILES:
                self.assertEqual((self.installed / name).read_bytes(), archive.read(name), name)
        self.assertEqual(icon_images((self.installed / "uninstall.exe").read_bytes()),
                         [(size, 32) for size in ICON_SIZES], "the uninstaller's icon")

        # The shortcut, by its Japanese name, to the installed window.
        self.assertTrue(self.shortcut.exists(), f"no {SHORTCUT} in {self.shortcut.parent}")
        link = self.shortcut.read_bytes()
        self.assertTrue(b"textdice.exe" in link or "textdice.exe".encode("utf-16-le") in link)

        entry = self.uninstall_entry()
        self.assertIsNotNone(entry, "no entry in the list of installed programs")
        windows_folder = self.folder
        self.assertEqual(entry["DisplayName"], "ポルメナ (textdice)")
        self.assertEqual(entry["DisplayVersion"], VERSION)
        self.assertEqual(entry["Publisher"], "the textdice authors")
        self.assertEqual(entry["DisplayIcon"].lower(), (windows_folder + "\\textdice.exe,0").lower())
        self.assertEqual(entry["UninstallString"].lower(), f'"{windows_folder}\\uninstall.exe"'.lower())
        self.assertEqual(entry["QuietUninstallString"].lower(), f'"{windows_folder}\\uninstall.exe" /S'.lower())

        # The folder is on the user's PATH after what was there, and a new
        # console finds textdice-roll by name.
        self.assertEqual([e.lower() for e in self.path_entries()], [USER_PATH.lower(), windows_folder.lower()])
        rolled = self.wine("cmd", "/c", "textdice-roll 1D6 abcde")
        self.assertEqual(rolled.stdout.decode().replace("\r", ""), ABCDE_1D6 + "\n")

        # The installed programs work: the roller rolls, the window opens.
        rolled = self.wine(self.installed / "textdice-roll.exe", "1D6", "abcde")
        self.assertEqual(rolled.stdout.decode().replace("\r", ""), ABCDE_1D6 + "\n")
        window = self.start_window()
        window.kill()
        window.wait()
        within(60, lambda: not self.windows_of("ポルメナ"), "the window gone")

        # Installing again (as a later version does) replaces it in place, and
        # adds the folder to PATH no second time.
        self.install()
        self.assertEqual(self.uninstall_entry(), entry)
        self.assertEqual(len(self.path_entries()), 2)

        # uninstall.exe returns once all is removed: nothing is waited for
        # but its own copy in Temp, which goes as soon as it has ended.
        temp = self.temp_files()
        self.assertEqual(self.uninstall(), 0)
        self.assertFalse(self.installed.exists(), "uninstall.exe returned before removing the folder")
        self.assertFalse(self.shortcut.exists())
        self.assertEqual(self.snapshot(), self.before, "the user's folders, registry and PATH as before")
        within(60, lambda: self.temp_files() == temp, "Temp as before the uninstall")
        pending = self.wine("reg", "query", r"HKLM\System\CurrentControlSet\Control\Session Manager", "/v",
                            "PendingFileRenameOperations")
        self.assertNotEqual(pending.returncode, 0, "a file left to be deleted at the next start")

    def start_window(self):
        window = subprocess.Popen([WINE, self.installed / "textdice.exe"], env=self.env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        within(120, lambda: self.windows_of("ポルメナ"), "the window")
        return window

    def start_roller(self, folder=None):
        """textdice-roll reading lines from a pipe, as in a console: running once it has answered one."""
        roller = subprocess.Popen([WINE, (folder or self.installed) / "textdice-roll.exe", "1D6"], env=self.env,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        roller.stdin.write(b"abcde\n")
        roller.stdin.flush()
        answer = b""
        deadline = time.monotonic() + 120
        while not answer.endswith(b"\n") and time.monotonic() < deadline:
            if select.select([roller.stdout], [], [], 1)[0]:
                answer += os.read(roller.stdout.fileno(), 4096)
        self.assertEqual(answer.replace(b"\r", b""), (ABCDE_1D6 + "\n").encode(), "the running roller's answer")
        return roller

    def test_running_program_blocks_install_and_uninstall(self):
        for program, start in [("ポルメナ", self.start_window), ("textdice-roll", self.start_roller)]:
            with self.subTest(program):
                self.install()
                readme = self.installed / "README.txt"
                readme.write_bytes(b"kept")  # a change that a reinstall would undo
                installed = self.snapshot()
                running = start()
                try:
                    for what, status in [("install", self.run_installer), ("uninstall", self.uninstall)]:
                        self.assertNotEqual(status(), 0, f"a silent {what} over a running {program} succeeded")
                        self.assertEqual(readme.read_bytes(), b"kept", f"the {what} changed the files")
                        self.assertEqual(self.snapshot(), installed, f"the {what} changed files, entry or PATH")
                finally:
                    running.kill()
                    running.wait()
                    for stream in [running.stdin, running.stdout]:
                        if stream:
                            stream.close()
                within(60, lambda: not self.windows_of("ポルメナ"), "the window gone")
                self.assertEqual(self.uninstall(), 0)
                self.assertEqual(self.snapshot(), self.before)

    def test_another_folder_replaces_the_earlier_installation(self):
        self.install()
        other_windows = "C:\\Other\\textdice"
        self.install(self.other)
        self.assertFalse(self.installed.exists(), "the earlier installation was left behind")
        entry = self.uninstall_entry()
        self.assertEqual(entry["InstallLocation"].lower(), other_windows.lower())
        self.assertEqual([e.lower() for e in self.path_entries()], [USER_PATH.lower(), other_windows.lower()])
        link = self.shortcut.read_bytes()
        self.assertTrue(b"Other" in link or "Other".encode("utf-16-le") in link, "the shortcut's target")
        self.assertEqual(self.uninstall(self.other), 0)
        self.assertFalse(self.other.exists())
        self.assertEqual(self.snapshot(), self.before)

    def test_a_program_running_in_the_earlier_folder_stops_the_move(self):
        self.install(self.other)
        installed = self.snapshot()
        roller = self.start_roller(self.other)
        try:
            self.assertNotEqual(self.run_installer(f"/D={self.windows_path(self.installed)}"), 0,
                                "installed elsewhere while the earlier roller ran")
            self.assertEqual(self.snapshot(), installed, "the earlier installation or PATH changed")
        finally:
            roller.kill()
            roller.wait()
            roller.stdin.close()
            roller.stdout.close()
        self.install(self.installed)
        self.assertFalse(self.other.exists())

    def test_path_of_any_length_and_type_comes_back_byte_for_byte(self):
        cases = [(None, 0), ("REG_EXPAND_SZ", 0), ("REG_EXPAND_SZ", 1000), ("REG_EXPAND_SZ", 1500),
                 ("REG_EXPAND_SZ", 32000), ("REG_SZ", 1500)]
        for kind, length in cases:
            with self.subTest(kind=kind, length=length):
                entries = ";".join(f"C:\\Program Files\\Tool {n}" for n in range(length // 20 + 1))[:length]
                self.set_path(kind, (entries + "\0").encode("utf-16-le"))
                start = self.exported_path()
                self.install()
                self.assertEqual(self.user_path().split(";")[-1].lower(), self.folder.lower())
                if entries:
                    self.assertEqual(self.user_path()[:len(entries)], entries, "the entries before ours")
                self.assertEqual(self.uninstall(), 0)
                self.assertEqual(self.exported_path(), start)

    def test_path_that_cannot_be_read_whole_is_left_and_told(self):
        self.set_path("REG_BINARY", b"C\0:\0\\\0")
        start = self.exported_path()
        self.assertEqual(self.run_installer(), 3, "a PATH left as it was is reported")
        self.assertTrue((self.installed / "textdice.exe").exists(), "the program is installed all the same")
        self.assertEqual(self.exported_path(), start)
        self.assertEqual(self.uninstall(), 3)
        self.assertFalse(self.installed.exists())
        self.assertEqual(self.exported_path(), start)

    def test_leaving_path_alone_is_kept_for_upgrades(self):
        self.install()
        self.assertIn(self.folder.lower(), [e.lower() for e in self.path_entries()])
        # What an installation with the box unticked records.
        self.wine("reg", "add", UNINSTALL_KEY, "/v", "AddToPath", "/t", "REG_DWORD", "/d", "0", "/f")
        for _ in range(2):  # the unticked upgrade takes it out, and the next does not add it back
            self.install()
            self.assertEqual(self.path_entries(), [USER_PATH])
            self.assertEqual(self.uninstall_entry()["AddToPath"].lower(), "dword:00000000")

    def test_entry_of_a_folder_deleted_by_hand_leaves_path(self):
        self.install(self.other)
        shutil.rmtree(self.other)
        self.install(self.installed)  # elsewhere: by itself, it would install where the entry says
        self.assertEqual([e.lower() for e in self.path_entries()], [USER_PATH.lower(), self.folder.lower()])

    def test_a_held_file_stops_an_upgrade_before_any_change(self):
        self.install()
        self.wine("reg", "add", UNINSTALL_KEY, "/v", "DisplayVersion", "/d", "0.9.0", "/f")
        (self.installed / "LICENSE.txt").write_bytes(b"kept")  # what an upgrade would replace
        installed = self.snapshot()
        holder = subprocess.Popen([WINE, HOLD_FILE, self.windows_path(self.installed / "README.txt")], env=self.env,
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            self.assertEqual(holder.stdout.readline().strip(), b"held")
            self.assertNotEqual(self.run_installer(), 0, "an upgrade over a held file succeeded")
            self.assertEqual((self.installed / "LICENSE.txt").read_bytes(), b"kept", "a file was replaced")
            self.assertEqual(self.snapshot(), installed, "the files, the entry's version or PATH changed")
        finally:
            holder.stdin.close()
            holder.wait(timeout=60)
            holder.stdout.close()
        self.install()
        with zipfile.ZipFile(BUILD / f"{NAME}.zip") as archive:
            self.assertEqual((self.installed / "LICENSE.txt").read_bytes(), archive.read("LICENSE.txt"))

    def test_an_older_version_asks_before_replacing_a_newer_one(self):
        self.install()
        self.wine("reg", "add", UNINSTALL_KEY, "/v", "DisplayVersion", "/d", "99.0.0", "/f")
        installed = self.snapshot()
        # Asked, the user says No (N, in English and Japanese alike): nothing changes.
        setup = subprocess.Popen([WINE, BUILD / f"{NAME}-setup.exe"], env=self.env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        try:
            question = []
            within(120, lambda: question.extend(self.window_ids(f"textdice {VERSION}")) or question, "the question")
            subprocess.run(["xdotool", "windowfocus", "--sync", question[0], "key", "n"], env=self.env,
                           check=False, timeout=60)
            self.assertNotEqual(setup.wait(timeout=120), 0, "the installer went on after No")
        finally:
            setup.kill()
            setup.wait()
        self.assertEqual(self.snapshot(), installed)
        # Silent, it does as told, and records the version truly installed.
        self.install()
        self.assertEqual(self.uninstall_entry()["DisplayVersion"], VERSION)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[5:], verbosity=2)  # after the four, unittest's own (-k NAME)
