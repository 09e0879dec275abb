#!/usr/bin/env python3
"""The window program started without a display, as a terminal or a menu may
start it: --help and --version answer without one; otherwise one line on
stderr says what is missing, and the status is a plain failure (1), never
Qt's abort.

Usage: window_command_line.py TEXTDICE VERSION
"""

import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

TEXTDICE, VERSION = sys.argv[1], sys.argv[2]
DISPLAY_VARIABLES = ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")


def run(*args, **environment):
    """textdice with args, no display but the given variables; its status, stdout and stderr."""
    env = {name: value for name, value in os.environ.items() if name not in DISPLAY_VARIABLES}
    env.update(environment)
    done = subprocess.run([TEXTDICE, *args], env=env, capture_output=True, text=True, timeout=60, check=False)
    return done.returncode, done.stdout, done.stderr


def unused_x_display():
    """An X display number that no server listens on."""
    sockets = pathlib.Path("/tmp/.X11-unix")
    return next(f":{n}" for n in range(4242, 4342) if not (sockets / f"X{n}").exists())


class WithoutDisplay(unittest.TestCase):
    def test_help_and_version_answer_without_a_display(self):
        cases = [
            (["--version"], f"textdice {VERSION}\n"),
            (["--help"], "usage: textdice"),
            (["-platform", "xcb", "--version"], f"textdice {VERSION}\n"),  # wherever it comes
        ]
        for args, start in cases:
            with self.subTest(args=args):
                status, out, err = run(*args)
                self.assertEqual((status, err), (0, ""))
                self.assertTrue(out.startswith(start), out)
        status, out, _ = run("--help")
        self.assertIn("--version", out)
        self.assertIn("ポルメナ", out)

    def test_no_display_is_one_line_and_status_1(self):
        with tempfile.TemporaryDirectory() as runtime:
            cases = [
                ({}, "DISPLAY"),  # nothing at all
                ({"DISPLAY": unused_x_display()}, "could not connect to display"),
                # Qt's words depend on whether its Wayland plugin is installed.
                ({"WAYLAND_DISPLAY": "textdice-test-no-such-socket", "XDG_RUNTIME_DIR": runtime}, None),
            ]
            for environment, cause in cases:
                with self.subTest(environment=environment):
                    status, out, err = run(**environment)
                    self.assertEqual(status, 1, err)  # Qt's abort would be -6 (134 from a shell)
                    self.assertEqual(out, "")
                    self.assertEqual(err.count("\n"), 1, err)
                    self.assertTrue(err.startswith("textdice: ") and err.endswith("\n"), err)
                    if cause is not None:
                        self.assertIn(cause, err)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
