#!/usr/bin/python3
"""The built window with a screen reader, as its user meets it.

In the tests' virtual X session with a window manager (session.py; run by hand
outside one, in one of its own): a private D-Bus session that starts the
accessibility bus (at-spi2-core), Orca, and the window. Orca has no speech
server here; its debug log records every line it would speak. Then, through
the bus: checks the tree (a frame; the input box described by the label under
it; an editable output box), then types each text of window_texts.txt into the
input box and presses each roll button through its accessible action, after
giving it the focus, as a screen reader user's key would. After each press:
- the focus is still on the button;
- the output box shows exactly the line that textdice-roll gives;
- an accessibility event that a screen reader presents (a notification
  shown) carries that line after its kind ("1D6: 1, 3, …"), or the
  too-short message as it is;
- Orca's debug log has it spoken, once more than before the press.

Debian's Python runs it, which has pyatspi, whatever python3 comes first on
the PATH.

Usage: window_accessibility.py TEXTDICE TEXTDICE-ROLL
"""
import contextlib
import os
import pathlib
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import session

HERE = pathlib.Path(__file__).resolve().parent
DEADLINE_SECONDS = 30
# What Orca takes to start on a machine whose cores are all busy.
ORCA_SECONDS = 60
KINDS = ("1D6", "2D6", "1D10")  # the roll buttons' captions, textdice-roll's kinds


class Failure(Exception):
    pass


def private_bus(log):
    """A D-Bus session of its own, which starts the accessibility bus when asked; returns the daemon."""
    daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=log, text=True)
    address = daemon.stdout.readline().strip()
    if not address:
        daemon.wait()
        raise Failure("dbus-daemon did not start")
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    return daemon


def start_orca(work):
    """Orca in English, with its settings in the scratch folder; returns its process.

    The speech client finds no server and starts none. Its debug log goes to a
    terminal (script), where it is written line by line: to a file it would go
    in blocks."""
    no_server = str(work / "no-speech-server")
    env = dict(os.environ, LC_ALL="C.UTF-8", SPEECHD_CMD=no_server, SPEECHD_ADDRESS="unix_socket:" + no_server)
    orca = "orca --user-prefs=" + shlex.quote(str(work / "orca")) + " --debug-file=/dev/stdout"
    return subprocess.Popen(["script", "-qfec", orca, str(work / "orca.log")], env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def orca_started(log):
    return log.exists() and "SPEECH OUTPUT: 'Screen reader on.'" in log.read_text(encoding="utf-8", errors="replace")


def check(roller, texts, orca_log):
    """The window through the accessibility bus; returns the number of checks passed."""
    import pyatspi  # on the private bus, once it is up
    from gi.repository import GLib

    shown_notifications = []  # names of notifications shown, in order

    def wait_for(what, condition):
        """Handles accessibility events until condition() holds, within the deadline."""
        context = GLib.MainContext.default()
        deadline = time.monotonic() + DEADLINE_SECONDS
        while True:
            while context.pending():
                context.iteration(False)
            result = condition()
            if result:
                return result
            if time.monotonic() > deadline:
                raise Failure(f"waited {DEADLINE_SECONDS} s for {what}")
            time.sleep(0.05)

    def on_showing(event):
        if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
            shown_notifications.append(event.source.name)

    def spoken_count(line):
        """How often Orca has spoken the line so far, by its debug log."""
        log = orca_log.read_text(encoding="utf-8", errors="replace")
        return sum(1 for entry in log.splitlines() if entry.find("SPEECH OUTPUT: '") >= 0 and line.strip() in entry)

    def descendants(accessible):
        for i in range(accessible.childCount):
            child = accessible.getChildAtIndex(i)
            yield child
            yield from descendants(child)

    def has_state(accessible, state):
        return accessible.getState().contains(state)

    def find_window():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "textdice" and app.childCount > 0:
                return app.getChildAtIndex(0)
        return None

    pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
    window = wait_for("the window on the accessibility bus", find_window)

    # The tree.
    if window.getRole() != pyatspi.ROLE_FRAME or not window.name:
        raise Failure(f"the window is a {window.getRoleName()} named '{window.name}', not a named frame")
    controls = list(descendants(window))
    labels = {c.name for c in controls if c.getRole() == pyatspi.ROLE_LABEL}
    boxes = [c for c in controls if c.getRole() == pyatspi.ROLE_TEXT]
    # The description is a label's words, without the arrow that would be read aloud.
    described = [box for box in boxes if box.description and any(label.endswith(box.description) for label in labels)]
    if len(boxes) != 2 or len(described) != 1 or "↑" in described[0].description:
        raise Failure("expected two text boxes, one described by a label's words: "
                      f"{[(b.name, b.description) for b in boxes]}")
    text1 = described[0]
    text2 = next(box for box in boxes if box is not text1)
    for box in boxes:
        if not box.name or not has_state(box, pyatspi.STATE_EDITABLE):
            raise Failure(f"text box '{box.name}' is not named and editable")
    buttons = {c.name: c for c in controls if c.getRole() == pyatspi.ROLE_PUSH_BUTTON}
    if not set(KINDS) <= set(buttons):
        raise Failure(f"roll buttons missing: {sorted(buttons)}")

    def press(button):
        """Gives the button the focus, then presses it through its action."""
        button.queryComponent().grabFocus()
        wait_for(f"the focus on {button.name}", lambda: has_state(button, pyatspi.STATE_FOCUSED))
        action = button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Press" not in names:
            raise Failure(f"{button.name} has no Press action: {names}")
        action.doAction(names.index("Press"))

    checks = 0
    for text in texts:
        text1.queryEditableText().setTextContents(text)
        wait_for(f"'{text}' in the input box", lambda: text1.queryText().getText(0, -1) == text)
        # Each button, and the first again: the same line twice is presented twice.
        for kind in KINDS + KINDS[:1]:
            roll = subprocess.run([roller, kind, text], capture_output=True, text=True)
            expected = roll.stdout.rstrip("\n")
            # textdice-roll answers a text too short with status 1 and the message.
            said = expected if roll.returncode == 1 else f"{kind}:{expected}"
            notifications_before = len(shown_notifications)
            spoken_before = spoken_count(said)
            press(buttons[kind])
            what = f"{kind} for '{text}'"
            wait_for(f"the output box to show {what}", lambda: text2.queryText().getText(0, -1) == expected)
            wait_for(f"a notification of {what}", lambda: len(shown_notifications) > notifications_before)
            if shown_notifications[notifications_before:] != [said]:
                raise Failure(f"{what}: notified {shown_notifications[notifications_before:]}, expected ['{said}']")
            wait_for(f"Orca to speak {what}: '{said}'", lambda: spoken_count(said) > spoken_before)
            if not has_state(buttons[kind], pyatspi.STATE_FOCUSED):
                raise Failure(f"{what}: the focus left the button")
            checks += 1
    return checks


@contextlib.contextmanager
def screen_reader(work, textdice):
    """The private bus, Orca on it and the window, for the block; stopped after it."""
    processes = []
    try:
        os.environ["QT_QPA_PLATFORM"] = "xcb"
        (work / "runtime").mkdir(mode=0o700)
        os.environ["XDG_RUNTIME_DIR"] = str(work / "runtime")
        with open(work / "bus.log", "w", encoding="utf-8") as bus_log:
            processes.append(private_bus(bus_log))
        processes.append(start_orca(work))
        if not session.within(ORCA_SECONDS, lambda: orca_started(work / "orca.log")):
            raise Failure("Orca did not start")
        # The window turns its accessibility on by itself, seeing a screen reader run.
        with open(work / "stderr", "w", encoding="utf-8") as stderr:
            processes.append(subprocess.Popen([textdice], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                              stderr=stderr))
        yield
    finally:
        # The window first, then Orca, then the bus they are on.
        for process in reversed(processes):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def tail(path, what, lines=40):
    if path.exists() and path.stat().st_size:
        print(f"--- end of {what}:", file=sys.stderr)
        print("\n".join(path.read_text(encoding="utf-8", errors="replace").splitlines()[-lines:]), file=sys.stderr)


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    textdice, roller = argv[1:]
    for tool in ("dbus-daemon", "orca", "script"):
        if not shutil.which(tool):
            print(f"missing {tool}: scripts/test.sh installs it", file=sys.stderr)
            return 1
    # A test's timeout stops the driver with SIGTERM: it still cleans up.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    texts = (HERE / "data" / "window_texts.txt").read_text(encoding="utf-8").splitlines()
    with tempfile.TemporaryDirectory() as scratch:
        work = pathlib.Path(scratch)
        try:
            with session.for_script(work / "session"), screen_reader(work, textdice):
                checks = check(roller, texts, work / "orca.log")
        except (Failure, session.Failure) as failure:
            print(f"FAIL: {failure}", file=sys.stderr)
            tail(work / "orca.log", "Orca's log")
            tail(work / "stderr", "the window's standard error")
            tail(work / "bus.log", "the D-Bus session's log")
            return 1
    print(f"{checks} passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
