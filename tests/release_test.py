#!/usr/bin/env python3
"""The release, made twice by scripts/release.sh, each time built in another scratch folder.

The second folder's path holds a blank and non-ASCII characters, and the
second run starts under a group-writable umask.

Both runs give the same files, byte for byte: the source tarball, the Debian
packages with their -dbgsym companions, the web page, the npm package, and the
Windows ZIP and installer (the programs alone, without their tests). The tarball is
one .tar.xz of the tracked files (in a tree without git, of every file but
builds and caches), and the packages and page were built from it, unpacked
where no .git is.

Usage: release_test.py
"""
import hashlib
import os
import re
import shutil
import subprocess
import tarfile
import tempfile
import unittest
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent


def sha256(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


class Release(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="textdice-release-"))
        cls.outputs = []
        # The second run builds from a folder whose path holds a blank and
        # non-ASCII characters, under a group-writable umask.
        for name, scratch, umask in (("first", "first-scratch", 0o022), ("second", "二回目 の作業", 0o002)):
            output = cls.work / name
            (cls.work / scratch).mkdir()
            result = subprocess.run([SOURCE / "scripts/release.sh", "--snapshot", output],
                                    env=dict(os.environ, TMPDIR=str(cls.work / scratch)), umask=umask,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, check=False)
            if result.returncode != 0:
                shutil.rmtree(cls.work, ignore_errors=True)
                raise AssertionError(f"release.sh failed with status {result.returncode}:\n{result.stdout}")
            cls.outputs.append(output)
        cls.version = re.search(r"^project\(textdice VERSION ([^ ]+)", (SOURCE / "CMakeLists.txt").read_text(),
                                re.M).group(1)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_both_runs_give_the_same_files(self):
        first, second = self.outputs
        names = sorted(p.name for p in first.iterdir())
        self.assertEqual(names, sorted(p.name for p in second.iterdir()))
        different = [name for name in names if (first / name).read_bytes() != (second / name).read_bytes()]
        self.assertEqual(different, [])
        print(f"identical in both runs: {' '.join(names)}")

    def test_every_part_with_its_checksum(self):
        output = self.outputs[0]
        v = self.version
        expected = {f"textdice-{v}.tar.xz", f"textdice-{v}.html", f"textdice-{v}.tgz", f"textdice-{v}-site.zip", f"textdice-{v}-win64.zip",
                    f"textdice-{v}-win64-setup.exe", "SHA256SUMS"} | {
            f"{package}{kind}_{v}_amd64.{ext}" for package in ("textdice-roll", "textdice")
            for kind, ext in (("", "deb"), ("-dbgsym", "ddeb"))}
        self.assertEqual({p.name for p in output.iterdir()}, expected)
        sums = dict(reversed(line.split("  ", 1)) for line in (output / "SHA256SUMS").read_text().splitlines())
        self.assertEqual(set(sums), expected - {"SHA256SUMS"})
        for name, digest in sums.items():
            self.assertEqual(sha256(output / name), digest, name)

    def test_source_tarball_holds_the_tracked_files_only(self):
        name = f"textdice-{self.version}"
        with tarfile.open(self.outputs[0] / f"{name}.tar.xz") as tarball:
            members = tarball.getmembers()
        self.assertTrue(all(m.name.startswith(f"{name}/") for m in members))
        self.assertTrue(all(m.uid == 0 and m.gid == 0 for m in members))
        paths = sorted(m.name[len(name) + 1:] for m in members)
        if (SOURCE / ".git").exists():
            tracked = subprocess.run(["git", "-C", SOURCE, "ls-files", "-z"], check=True, capture_output=True,
                                     text=True).stdout.split("\0")
            self.assertEqual(paths, sorted(p for p in tracked if p))
        self.assertFalse([p for p in paths if re.search(r"(^|/)(build[^/]*/|\.git/|CMakeCache\.txt$)", p)])
        scripts = {str(p.relative_to(SOURCE)) for p in (SOURCE / "scripts").iterdir()}
        self.assertEqual(scripts - set(paths), set(), "every script, those named build-* among them")
        executable = {m.name[len(name) + 1:] for m in members if m.mode & 0o111}
        self.assertIn("scripts/package.sh", executable)
        self.assertEqual(executable, {p for p in paths if (SOURCE / p).stat().st_mode & 0o100})


if __name__ == "__main__":
    unittest.main(verbosity=2)
