#!/usr/bin/env python3
"""The Windows ZIP and installer as a user meets them, under Wine.

The ZIP holds the two programs and three texts that Notepad reads (UTF-8 with
a byte order mark, CR LF). The installer, in a fresh Wine prefix: a silent
install puts the files under the user's programs folder, a Start-menu
shortcut ポルメナ and an entry in the list of installed programs; the
installed programs start and roll; installing again replaces it in place; a
silent uninstall leaves the user's folders and the registry as they were.

Usage: windows_packages_test.py WINE BUILD-FOLDER VERSION
(run by CTest from scripts/test-windows.sh, which builds the packages)
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

WINE, BUILD, VERSION = sys.argv[1], pathlib.Path(sys.argv[2]), sys.argv[3]
NAME = f"textdice-{VERSION}-win64"
FILES = ["textdice.exe", "textdice-roll.exe", "README.txt", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt"]
ABCDE_1D6 = " 1, 3, 4, 3, 1, 6, 4, 4, 6, 3, 5, 5, 6, 4, 6, 3, 3, 6, 3, 5"
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\textdice"
SHORTCUT = "ポルメナ.lnk"


def within(seconds, check, what):
    """Polls check until it is true; fails naming what after the deadline."""
    deadline = time.monotonic() + seconds
    while not check():
        if time.monotonic() > deadline:
            raise AssertionError(f"{what}: not within {seconds} s")
        time.sleep(0.2)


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
            for part in ["winpthreads", "libstdc++", "UTF8-CPP"]:
                self.assertIn(part, notices)
            self.assertIn(f"textdice {VERSION}", archive.read("README.txt").decode("utf-8-sig"))
            for program in ["textdice.exe", "textdice-roll.exe"]:
                data = archive.read(program)
                self.assertTrue(version_string(data, "OriginalFilename", program), program)
                self.assertTrue(version_string(data, "FileVersion", VERSION), program)


class Installer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = pathlib.Path(tempfile.mkdtemp())
        cls.env = dict(os.environ, WINEPREFIX=str(cls.work / "prefix"), WINEDEBUG="-all", WINEARCH="win64",
                       WINEDLLOVERRIDES="mscoree,mshtml=")
        cls.xvfb = None
        if "DISPLAY" not in os.environ:
            read, write = os.pipe()
            cls.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1024x768x24",
                                         "-nolisten", "tcp"], pass_fds=[write], stderr=subprocess.DEVNULL)
            os.close(write)
            with os.fdopen(read) as display:
                cls.env["DISPLAY"] = ":" + display.readline().strip()
        cls.wine("wineboot", "--init", timeout=300)
        users = cls.work / "prefix" / "drive_c" / "users"
        cls.home = next(path for path in users.iterdir() if path.name != "Public" and path.is_dir())
        cls.installed = cls.home / "AppData" / "Local" / "Programs" / "textdice"
        cls.shortcut = cls.home / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs" / SHORTCUT
        cls.before = cls.snapshot()

    @classmethod
    def tearDownClass(cls):
        server = pathlib.Path(WINE).parent / "wineserver64"  # Debian keeps wine64's beside it
        subprocess.run([server if server.exists() else "wineserver", "-k"], env=cls.env, check=False,
                       stderr=subprocess.DEVNULL)
        if cls.xvfb:
            cls.xvfb.kill()
            cls.xvfb.wait()
        shutil.rmtree(cls.work, ignore_errors=True)

    @classmethod
    def wine(cls, *arguments, timeout=120):
        return subprocess.run([WINE, *map(str, arguments)], env=cls.env, capture_output=True, timeout=timeout,
                              check=False)

    @classmethod
    def snapshot(cls):
        """The user's files, but for scratch ones (Temp), and the uninstall entry if any."""
        files = sorted(str(path.relative_to(cls.home)) for path in cls.home.rglob("*")
                       if "Temp" not in path.relative_to(cls.home).parts)
        return files, cls.uninstall_entry()

    @classmethod
    def uninstall_entry(cls):
        """The installed programs' entry as NAME -> value, None when there is none."""
        exported = cls.work / "prefix" / "drive_c" / "entry.reg"
        exported.unlink(missing_ok=True)
        if cls.wine("reg", "export", UNINSTALL_KEY, r"C:\entry.reg", "/y").returncode != 0:
            return None
        entry = {}
        for line in exported.read_bytes().decode("utf-16").splitlines():
            if line.startswith('"') and "=" in line:
                name, value = line.split("=", 1)
                if value.startswith('"'):  # a string, with \\ and \" escaped
                    value = re.sub(r"\\(.)", r"\1", value[1:-1])
                entry[name.strip('"')] = value
        exported.unlink()
        return entry

    def install(self):
        installer = BUILD / f"{NAME}-setup.exe"
        self.assertTrue(installer.exists(), f"{installer}: build it with scripts/build-windows.sh")
        self.assertEqual(self.wine(installer, "/S", timeout=300).returncode, 0)
        within(120, lambda: all((self.installed / name).exists() for name in FILES + ["uninstall.exe"]),
               "installed files")

    def test_install_run_reinstall_uninstall(self):
        installer = (BUILD / f"{NAME}-setup.exe").read_bytes()
        self.assertTrue(version_string(installer, "ProductVersion", VERSION), "the installer's version")
        icon = (BUILD / "ui" / "win32" / "textdice.ico").read_bytes()
        count = int.from_bytes(icon[4:6], "little")
        first_image = icon[6 + 16 * count:]  # the pictures follow the header and directory
        self.assertIn(first_image[:256], installer, "the installer's icon is not the program's")

        self.install()
        self.assertEqual(sorted(path.name for path in self.installed.iterdir()), sorted(FILES + ["uninstall.exe"]))
        with zipfile.ZipFile(BUILD / f"{NAME}.zip") as archive:
            for name in FILES:
                self.assertEqual((self.installed / name).read_bytes(), archive.read(name), name)

        # The shortcut, by its Japanese name, to the installed window.
        self.assertTrue(self.shortcut.exists(), f"no {SHORTCUT} in {self.shortcut.parent}")
        link = self.shortcut.read_bytes()
        self.assertTrue(b"textdice.exe" in link or "textdice.exe".encode("utf-16-le") in link)

        entry = self.uninstall_entry()
        self.assertIsNotNone(entry, "no entry in the list of installed programs")
        windows_folder = "C:\\users\\" + self.home.name + "\\AppData\\Local\\Programs\\textdice"
        self.assertEqual(entry["DisplayName"], "ポルメナ (textdice)")
        self.assertEqual(entry["DisplayVersion"], VERSION)
        self.assertEqual(entry["Publisher"], "the textdice authors")
        self.assertEqual(entry["DisplayIcon"].lower(), (windows_folder + "\\textdice.exe,0").lower())
        self.assertEqual(entry["UninstallString"].lower(), f'"{windows_folder}\\uninstall.exe"'.lower())
        self.assertEqual(entry["QuietUninstallString"].lower(), f'"{windows_folder}\\uninstall.exe" /S'.lower())

        # The installed programs work: the roller rolls, the window opens.
        rolled = self.wine(self.installed / "textdice-roll.exe", "1D6", "abcde")
        self.assertEqual(rolled.stdout.decode().replace("\r", ""), ABCDE_1D6 + "\n")
        window = subprocess.Popen([WINE, self.installed / "textdice.exe"], env=self.env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            within(120, lambda: subprocess.run(["xdotool", "search", "--name", "^ポルメナ$"], env=self.env,
                                               capture_output=True, check=False).returncode == 0,
                   "the installed window")
        finally:
            window.kill()
            window.wait()

        # Installing again (as a later version does) replaces it in place.
        self.install()
        self.assertEqual(self.uninstall_entry(), entry)

        # The uninstaller runs from a copy of itself, so its end is watched for.
        self.assertEqual(self.wine(self.installed / "uninstall.exe", "/S").returncode, 0)
        within(120, lambda: not self.installed.exists() and not self.shortcut.exists(), "uninstalled files")
        within(60, lambda: self.snapshot() == self.before, "the user's folders and registry as before")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
