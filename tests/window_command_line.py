#!/usr/bin/env python3
"""The window program's command line. Started without a display, as a terminal
or a menu may start it: -h/--help and -V/--version answer without one, and an
argument that is neither the window's option nor Qt's is a usage error (2);
otherwise one line on stderr says what is missing, and the status is a plain
failure (1), never Qt's abort. In an X session (the run's, or one of its own
when run by hand), Qt's own options still reach Qt.

Usage: window_command_line.py TEXTDICE VERSION
"""

import os
import pathlib
import re
import subprocess
import sys
import tempfile
import time
import unittest

import session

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
            (["-V"], f"textdice {VERSION}\n"),
            (["--help"], "usage: textdice"),
            (["-h"], "usage: textdice"),
            (["-platform", "xcb", "--version"], f"textdice {VERSION}\n"),  # wherever it comes
            (["-style=Fusion", "--reverse", "-qwindowtitle", "x", "-h"], "usage: textdice"),
            (["-h", "--no-such-option"], "usage: textdice"),  # the first request wins, as in textdice-roll
        ]
        for args, start in cases:
            with self.subTest(args=args):
                status, out, err = run(*args)
                self.assertEqual((status, err), (0, ""))
                self.assertTrue(out.startswith(start), out)
        status, out, _ = run("--help")
        for option in ("-h, --help", "-V, --version", "ポルメナ"):
            self.assertIn(option, out)

    def test_an_argument_of_no_ones_is_a_usage_error(self):
        cases = [
            (["-x"], "unknown option '-x'"),
            (["--no-such-option", "--help"], "unknown option '--no-such-option'"),  # before the request
            (["-platform", "xcb", "-H"], "unknown option '-H'"),
            (["-style", "-h", "-v"], "unknown option '-v'"),  # -h is the style's name here
            (["notes.txt"], "unexpected argument 'notes.txt' (the window takes no text)"),
            (["-\x1b[2J"], "unknown option '-\\x1b[2J'"),  # shown, not sent to the terminal
        ]
        for args, message in cases:
            with self.subTest(args=args):
                status, out, err = run(*args)
                self.assertEqual((status, out), (2, ""), err)
                self.assertEqual(err, f"textdice: {message}\nTry 'textdice --help' for more.\n")

    def test_a_qt_option_that_the_platform_leaves_is_a_usage_error(self):
        # -geometry is the X11 platform's alone: Qt leaves it to the program elsewhere.
        with tempfile.TemporaryDirectory() as runtime:
            status, out, err = run("-geometry", "100x100", QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime)
        self.assertEqual((status, out), (2, ""), err)
        self.assertEqual(err, "textdice: unknown option '-geometry'\nTry 'textdice --help' for more.\n")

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


class InAnXSession(unittest.TestCase):
    def test_qt_takes_its_own_options(self):
        # -name is the X11 platform's (the window's class instance), -style and
        # -reverse QApplication's: the window opens with them, named as told.
        instance = "textdice-options-test"
        with tempfile.TemporaryDirectory() as work, session.for_script(pathlib.Path(work) / "session"):
            env = dict(os.environ, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=work)
            window = subprocess.Popen([TEXTDICE, "-style", "Fusion", "--reverse", "-name", instance], env=env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            try:
                pattern = re.compile(rf'"ポルメナ": \("{instance}" "textdice"\)')
                end = time.monotonic() + 60
                while not pattern.search(subprocess.run(["xwininfo", "-root", "-tree"], env=env, text=True,
                                                        capture_output=True, check=True).stdout):
                    if window.poll() is not None:
                        self.fail(f"ended with status {window.returncode}: {window.stderr.read()}")
                    self.assertLess(time.monotonic(), end, "no window within 60 s")
                    time.sleep(0.2)
            finally:
                window.kill()
                window.communicate()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
