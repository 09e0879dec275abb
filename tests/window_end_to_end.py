#!/usr/bin/env python3
"""The built window driven as a user drives it: one scenario, two back ends.

The Qt window on Linux, or textdice.exe under Wine, on a virtual X server with
a window manager: real key and mouse events in (xdotool), a box's text read
back through the clipboard (xclip), every answer compared with textdice-roll
on the same text. The controls' places, the tab order, the first focus and
what each button does come from the form table (form_table); the texts from
tests/data/window_texts.txt. Every step waits for what it must change, with a
deadline, and repeats an input that the window did not see: a busy machine
may drop one.

Usage:
  window_end_to_end.py linux TEXTDICE TEXTDICE-ROLL FORM-TABLE
  window_end_to_end.py wine WINE TEXTDICE.EXE TEXTDICE-ROLL FORM-TABLE.EXE
It runs inside the session that a CTest fixture starts (session.py): for linux
where TEXTDICE_X_SESSION is set (DISPLAY given), for wine where
TEXTDICE_WINE_SESSION is (WINEPREFIX too). Otherwise, run by hand, it starts
one of its own. A TEXTDICE-ROLL ending in .exe runs under Wine too.
"""

import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import session

HERE = pathlib.Path(__file__).resolve().parent
TEXTS = (HERE / "data" / "window_texts.txt").read_text(encoding="utf-8").splitlines()
TITLE = "ポルメナ"


class Failure(Exception):
    pass


def within(seconds, predicate, interval=0.1):
    """predicate's first true value within the deadline, else None."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            value = predicate()
        except subprocess.CalledProcessError:
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            return None
        time.sleep(interval)


def output(*command, check=True):
    return subprocess.run(command, check=check, capture_output=True, text=True).stdout


class FormTable:
    """The form table as form_table prints it, in pixels at one dpi."""

    def __init__(self, lines):
        self.controls = {}
        for line in lines:
            name, kind, left, top, width, height, tab, click = line.split()
            self.controls[name] = {"kind": kind, "box": tuple(map(int, (left, top, width, height))),
                                   "tab": int(tab), "click": click}
        self.client = self.controls.pop("Form1")["box"][2:]
        focusable = [name for name, c in self.controls.items() if c["kind"] != "label"]
        self.tab_order = sorted(focusable, key=lambda name: self.controls[name]["tab"])
        self.first_focus = self.tab_order[0]
        self.roll_buttons = [(name, c["click"]) for name, c in self.controls.items()
                             if c["kind"] == "button" and c["click"] not in ("end", "-")]
        self.end_button = next(name for name, c in self.controls.items() if c["click"] == "end")

    def centre(self, name):
        left, top, width, height = self.controls[name]["box"]
        return left + width // 2, top + height // 2

    def tabs_between(self, start, goal):
        order = self.tab_order
        return (order.index(goal) - order.index(start)) % len(order)


class Linux:
    name = "linux"

    def __init__(self, work, window, roller, form_table):
        self.window, self.roller, self.form_table_program = window, roller, form_table
        os.environ["QT_QPA_PLATFORM"] = "xcb"
        # No session bus: the window would otherwise start one of its own that outlives the test.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = "disabled:"
        runtime = pathlib.Path(work) / "runtime"
        runtime.mkdir(mode=0o700)
        os.environ["XDG_RUNTIME_DIR"] = str(runtime)
        self.mapped = self.map_keys()

    def command(self, program, *args):
        return [program, *args]

    def form_table(self, dpi=96):
        return FormTable(output(*self.command(self.form_table_program, str(dpi))).splitlines())

    def window_command(self):
        return self.command(self.window)

    # The keys that map_keys gave characters to.
    mapped = ()

    # Every character of the texts gets a key of its own before the window
    # starts. Otherwise xdotool remaps a key for each character beyond the
    # keymap and restores the map afterwards, and a window busy reloading its
    # keymap can drop the click that follows. Returns the keys it took.
    @staticmethod
    def map_keys():
        free = sorted((int(line.split()[1]) for line in output("xmodmap", "-pke").splitlines()
                       if len(line.split()) == 3), reverse=True)
        chars = sorted({ch for text in TEXTS for ch in text if not " " <= ch <= "~"})
        if len(free) < len(chars):
            raise Failure("not enough free keycodes for the texts")
        mapping = "".join(f"keycode {code} = U{ord(ch):04X}\n" for code, ch in zip(free, chars))
        subprocess.run(["xmodmap", "-"], input=mapping, text=True, check=True)
        return free[:len(chars)]

    # Frees the keys again: the X session may be a fixture that the next test
    # (or this one, repeated) shares.
    def put_keys_back(self):
        if self.mapped:
            subprocess.run(["xmodmap", "-"], input="".join(f"keycode {code} =\n" for code in self.mapped),
                           text=True, check=True)

    def put_text(self, driver, text):
        driver.xdotool("type", "--delay", "50", text)

    def extra_checks(self, driver):
        pass


class Wine(Linux):
    name = "wine"

    def __init__(self, work, wine, window, roller, form_table):
        self.wine, self.window, self.roller, self.form_table_program = wine, window, roller, form_table
        self.work = pathlib.Path(work)

    def command(self, program, *args):
        return [self.wine, program, *args] if program.endswith(".exe") else [program, *args]

    def form_table(self, dpi=96):
        return FormTable(output(*self.command(self.form_table_program, str(dpi))).replace("\r", "").splitlines())

    # Text beyond what xdotool types into Wine goes in through the clipboard,
    # as a user would paste it.
    def put_text(self, driver, text):
        if all(" " <= ch <= "~" for ch in text):
            driver.xdotool("type", "--delay", "60", text)
            return
        driver.set_clipboard(text)
        driver.xdotool("key", "--delay", "30", "ctrl+v")

    def set_dpi(self, dpi):
        subprocess.run([self.wine, "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels",
                        "/t", "REG_DWORD", "/d", str(dpi), "/f"], check=True, capture_output=True)

    # The number of different columns of ink in a control's caption: a caption
    # drawn as empty boxes has two (a box's sides, its top and bottom); glyphs
    # have many (8 for "1D6", over 70 for a label). Buttons lose their frame
    # and focus mark.
    def ink_columns(self, shot, box, inset):
        left, top, width, height = box
        pbm = output("convert", str(shot), "-crop",
                     f"{width - 2 * inset}x{height - 2 * inset}+{left + inset}+{top + inset}", "+repage",
                     "-colorspace", "gray", "-threshold", "50%", "-compress", "none", "pbm:-")
        tokens = pbm.split()
        columns, bits = int(tokens[1]), "".join(tokens[3:])
        rows = [bits[i:i + columns] for i in range(0, len(bits), columns)]
        return len({column for column in zip(*rows) if "1" in column})

    def extra_checks(self, driver):
        if "Icon (32 x 32)" not in output("xprop", "-id", driver.window_id, "_NET_WM_ICON"):
            raise Failure("the window has no 32 x 32 icon")
        driver.passed()
        # Every label's and button's caption is drawn in glyphs.
        shot = self.work / "shot.png"
        if not within(10, lambda: subprocess.run(["import", "-window", driver.window_id, str(shot)]).returncode == 0):
            raise Failure("no screenshot")
        for name, control in driver.table.controls.items():
            if control["kind"] in ("label", "button"):
                columns = self.ink_columns(shot, control["box"], 5 if control["kind"] == "button" else 0)
                if columns < 6:
                    raise Failure(f"{name}'s caption looks like empty boxes ({columns} kinds of ink column)")
                driver.passed()

    # At 144 dpi (150 %) the form grows with the screen, as the table scales.
    # Wine reads the setting as a program starts.
    def scaled_checks(self, driver):
        self.set_dpi(144)
        try:
            driver.table = self.form_table(144)
            driver.start_window()
            driver.expect_client_size()
            driver.click(driver.table.end_button)
            driver.expect_clean_exit("終了 at 144 dpi")
        finally:
            self.set_dpi(96)  # the session's other programs run at 96


class Driver:
    def __init__(self, backend):
        self.backend = backend
        self.table = backend.form_table()
        self.app = self.window_id = None
        self.checks = 0

    def passed(self):
        self.checks += 1

    def xdotool(self, *args):
        return output("xdotool", *args)

    def roller_line(self, kind, text):
        result = subprocess.run(self.backend.command(self.backend.roller, kind, text), capture_output=True,
                                text=True)
        if result.returncode not in (0, 1):
            raise Failure(f"textdice-roll {kind} '{text}': status {result.returncode}: {result.stderr}")
        return result.stdout.replace("\r", "").rstrip("\n")

    def start_window(self):
        self.app = subprocess.Popen(self.backend.window_command(), stdout=subprocess.DEVNULL,
                                    stderr=subprocess.PIPE, text=True)
        found = subprocess.run(["timeout", "60", "xdotool", "search", "--sync", "--onlyvisible", "--name",
                                f"^{TITLE}$"], capture_output=True, text=True).stdout.split()
        if not found:
            raise Failure("the window did not appear")
        self.window_id = found[0]

    def expect_clean_exit(self, what):
        try:
            status = self.app.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.app.kill()
            raise Failure(f"{what} did not end the program") from None
        if status != 0:
            raise Failure(f"{what} ended the program with status {status}: {self.app.stderr.read()}")
        self.passed()

    def expect_client_size(self):
        geometry = dict(line.split("=", 1) for line in
                        self.xdotool("getwindowgeometry", "--shell", self.window_id).split())
        size = (int(geometry["WIDTH"]), int(geometry["HEIGHT"]))
        if size != self.table.client:
            raise Failure(f"client area {size}, the form table says {self.table.client}")
        self.passed()

    def click(self, name):
        x, y = self.table.centre(name)
        self.xdotool("mousemove", "--window", self.window_id, str(x), str(y), "click", "1")

    def keys(self, *keys):
        self.xdotool("key", "--delay", "60", *keys)

    def set_clipboard(self, text):
        # xclip stays, serving the selection, until another owner takes it.
        subprocess.Popen(["xclip", "-selection", "clipboard"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL).communicate(text.encode())
        if not within(3, lambda: self.clipboard() == text):
            raise Failure(f"the clipboard did not take '{text}'")

    @staticmethod
    def clipboard():
        return subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True).stdout.decode()

    # A box's text as a user reads it: select all, copy, paste elsewhere. The
    # copy is repeated until the clipboard changes.
    def read_box(self, name):
        marker = "clipboard before copy"
        for _ in range(10):
            self.set_clipboard(marker)
            self.click(name)
            self.keys("ctrl+a", "ctrl+c")
            copied = within(3, lambda: (lambda text: text if text != marker else None)(self.clipboard()))
            if copied is not None:
                return copied
        raise Failure(f"nothing was copied from {name}")

    def box_holds(self, name, text):
        return self.read_box(name) == text

    # Replaces a box's text with what a user types, until the box holds it.
    def type_into(self, name, text):
        for _ in range(5):
            self.click(name)
            self.keys("ctrl+a", "BackSpace")
            self.backend.put_text(self, text)
            if within(5, lambda: self.box_holds(name, text)):
                return
        raise Failure(f"typed '{text}', {name} holds '{self.read_box(name)}'")

    # Does what presses a button and waits for Text2 to show the expected
    # text. Text2 first gets a mark typed into it (it is editable), so a lost
    # press shows as the mark still there, and the press is made again.
    def press_and_expect(self, press, expected, what):
        for _ in range(5):
            self.type_into("Text2", "-")
            press()
            if within(5, lambda: self.box_holds("Text2", expected)):
                self.passed()
                return
            shown = self.read_box("Text2")
            if shown != "-":
                raise Failure(f"{what}: the window shows '{shown}', expected '{expected}'")
        raise Failure(f"{what}: the press never reached the window")

    # From Text2, where the mark was typed, Tab to the control and press key.
    def tab_and_press(self, name, key):
        return lambda: self.keys(*["Tab"] * self.table.tabs_between("Text2", name), key)


def paste_checks(driver):
    """Text1 is one line: a text pasted with line breaks (Ctrl+V from the X
    clipboard) goes in without them, and rolls as the box shows it."""
    pasted, line = "ab\ncdefghij\r\nklm\r", "abcdefghijklm"
    for _ in range(5):
        driver.set_clipboard(pasted)
        driver.click("Text1")
        driver.keys("ctrl+a", "BackSpace", "ctrl+v")
        if within(5, lambda: driver.box_holds("Text1", line)):
            break
    else:
        raise Failure(f"pasted {pasted!r}, Text1 holds {driver.read_box('Text1')!r}")
    driver.passed()
    button, kind = driver.table.roll_buttons[0]
    driver.press_and_expect(lambda: driver.click(button), driver.roller_line(kind, line), f"{kind} after the paste")


def scenario(driver):
    table, backend = driver.table, driver.backend
    too_short = driver.roller_line("1D6", "abc")

    driver.start_window()
    driver.expect_client_size()
    if output("xdotool", "getwindowname", driver.window_id).strip() != TITLE:
        raise Failure("the window's title is not " + TITLE)
    driver.passed()
    # The first focus is a roll button: Enter presses it, and the empty input is too short.
    if table.controls[table.first_focus]["kind"] != "button":
        raise Failure(f"the first focus, {table.first_focus}, is not a button")
    driver.keys("Return")
    if not within(10, lambda: driver.box_holds("Text2", too_short)):
        raise Failure(f"Enter at start: Text2 holds '{driver.read_box('Text2')}'")
    driver.passed()
    backend.extra_checks(driver)

    for text in TEXTS:
        driver.type_into("Text1", text)
        for button, kind in table.roll_buttons:
            driver.press_and_expect(lambda: driver.click(button), driver.roller_line(kind, text),
                                    f"{kind} for '{text}' (expected: textdice-roll's line)")

    # Keyboard alone: each roll button takes the focus by Tab and is pressed
    # with Return, keypad Enter and Space.
    driver.type_into("Text1", "abcde")
    for button, kind in table.roll_buttons:
        for key in ("Return", "KP_Enter", "space"):
            driver.press_and_expect(driver.tab_and_press(button, key), driver.roller_line(kind, "abcde"),
                                    f"{key} on {button}")

    # Under Wine, win32_window_tests pastes instead: after this paste, Wine
    # did not show the window at 144 dpi (scaled_checks).
    if backend.name == "linux":
        paste_checks(driver)

    # No button is a default: Enter in Text1 presses none. The letter typed
    # after the Enter keys shows that the window has handled them.
    driver.type_into("Text2", "-")
    for _ in range(5):
        driver.type_into("Text1", "abcde")
        driver.keys("End", "Return", "KP_Enter", "x")
        if within(5, lambda: driver.box_holds("Text1", "abcdex")):
            break
    else:
        raise Failure("the keys typed into Text1 did not arrive")
    if driver.read_box("Text2") != "-":
        raise Failure(f"Enter in Text1 pressed a button: Text2 shows '{driver.read_box('Text2')}'")
    driver.passed()

    # Every way out ends the program with status 0.
    for key in ("Return", "KP_Enter"):
        driver.type_into("Text2", "-")
        driver.tab_and_press(table.end_button, key)()
        driver.expect_clean_exit(f"{key} on 終了")
        driver.start_window()
    driver.click(table.end_button)
    driver.expect_clean_exit("a click on 終了")

    driver.start_window()
    # The close box, at the right of the title bar that openbox puts above the window.
    extents = output("xprop", "-id", driver.window_id, "_NET_FRAME_EXTENTS").split("=")[1]
    _, right, top, _ = (int(value) for value in extents.split(","))
    driver.xdotool("mousemove", "--window", driver.window_id, str(table.client[0] + right - 10), str(-top // 2),
                   "click", "1")
    driver.expect_clean_exit("the close box")

    if hasattr(backend, "scaled_checks"):
        backend.scaled_checks(driver)


def main(argv):
    if len(argv) < 2 or argv[1] not in ("linux", "wine") or len(argv) != (5 if argv[1] == "linux" else 6):
        print(__doc__, file=sys.stderr)
        return 2
    for tool in ("Xvfb", "openbox", "xdotool", "xclip", "xmodmap", "xprop", "import", "convert"):
        if not shutil.which(tool):
            print(f"missing {tool}: scripts/test.sh installs it", file=sys.stderr)
            return 1
    # A test's timeout stops the driver with SIGTERM: it still cleans up.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    wine = argv[2] if argv[1] == "wine" else None
    with tempfile.TemporaryDirectory() as work:
        try:
            with session.for_script(pathlib.Path(work) / "session", wine):
                backend = Wine(work, *argv[2:]) if wine else Linux(work, *argv[2:])
                driver = None
                try:
                    driver = Driver(backend)
                    scenario(driver)
                finally:
                    if driver is not None and driver.app is not None and driver.app.poll() is None:
                        driver.app.kill()
                    backend.put_keys_back()
        except (Failure, session.Failure) as failure:
            print(f"FAIL: {failure}", file=sys.stderr)
            return 1
    print(f"{driver.checks} passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
