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
Then holds Space, Enter and keypad Enter on a button with real X key events
(xdotool), long enough for the X server to repeat the key many times: each
hold clicks once.

Debian's Python runs it, which has pyatspi, whatever python3 comes first on
the PATH.

Usage: window_accessibility.py TEXTDICE TEXTDICE-ROLL
"""
import contextlib
import ctypes
import json
import os
import pathlib
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import xml.sax.saxutils

import session

HERE = pathlib.Path(__file__).resolve().parent
DEADLINE_SECONDS = 30
# What Orca takes to start on a machine whose cores are all busy.
ORCA_SECONDS = 60
KINDS = ("1D6", "2D6", "1D10")  # the roll buttons' captions, textdice-roll's kinds
PR_SET_CHILD_SUBREAPER = 36  # <linux/prctl.h>
# Keys that press a focused button, as xdotool names them.
HELD_KEYS = ("space", "Return", "KP_Enter")
# The server's auto-repeat while a key is held: a repeat every 20 ms after
# 100 ms, so that a hold of HOLD_SECONDS repeats the key dozens of times.
REPEAT_DELAY_MS, REPEAT_RATE = 100, 50
HOLD_SECONDS = 1.0
ORCA_LAPTOP_LAYOUT = 2  # orca.settings.GENERAL_KEYBOARD_LAYOUT_LAPTOP


class Failure(Exception):
    pass


# The tests' session bus, from which nothing can be started (no portal), with
# the accessibility bus added, and dconf, through which Orca tells it that a
# screen reader runs.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <include>{tests_bus}</include>
  <servicedir>{services}</servicedir>
</busconfig>
"""
BUS_SERVICES = {"org.a11y.Bus.service": "at-spi2-core", "ca.desrt.dconf.service": "dconf-service"}


def private_bus(work, log):
    """A D-Bus session of its own, which starts the accessibility bus when asked; returns the daemon."""
    data_dirs = (os.environ.get("XDG_DATA_DIRS") or "/usr/local/share:/usr/share").split(":")
    services = work / "bus-services"
    services.mkdir()
    for name, package in BUS_SERVICES.items():
        found = [path for path in (pathlib.Path(d) / "dbus-1" / "services" / name for d in data_dirs) if path.exists()]
        if not found:
            raise Failure(f"no D-Bus service {name}: scripts/test.sh installs {package}")
        (services / name).symlink_to(found[0])
    config = work / "bus.conf"
    config.write_text(BUS_CONFIG.format(tests_bus=xml.sax.saxutils.escape(str(HERE / "data" / "dbus-session.conf")),
                                        services=xml.sax.saxutils.escape(str(services))), encoding="utf-8")
    daemon = subprocess.Popen(["dbus-daemon", f"--config-file={config}", "--nofork", "--print-address=1"],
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
    # The laptop layout: the desktop one takes the keypad, KP_Enter included
    # (Where Am I), so a held KP_Enter would never reach the window.
    prefs = work / "orca"
    prefs.mkdir()
    layout = {"keyboardLayout": ORCA_LAPTOP_LAYOUT, "orcaModifierKeys": ["Caps_Lock", "Shift_Lock"]}
    (prefs / "user-settings.conf").write_text(json.dumps({
        "general": layout, "pronunciations": {}, "keybindings": {},
        "profiles": {"default": {"profile": ["Default", "default"], "pronunciations": {}, "keybindings": {}, **layout}}
    }), encoding="utf-8")
    no_server = str(work / "no-speech-server")
    env = dict(os.environ, LC_ALL="C.UTF-8", SPEECHD_CMD=no_server, SPEECHD_ADDRESS="unix_socket:" + no_server)
    orca = "orca --user-prefs=" + shlex.quote(str(prefs)) + " --debug-file=/dev/stdout"
    return subprocess.Popen(["script", "-qfec", orca, str(work / "orca.log")], env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def orca_started(log):
    return log.exists() and "SPEECH OUTPUT: 'Screen reader on.'" in log.read_text(encoding="utf-8", errors="replace")


def check(roller, texts, orca_log, work):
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

    def hold_each_key(button):
        """Holds each key on the focused button; each hold must click once."""
        for key in HELD_KEYS:
            button.queryComponent().grabFocus()
            wait_for(f"the focus on {button.name}", lambda: has_state(button, pyatspi.STATE_FOCUSED))
            notifications_before = len(shown_notifications)
            hold(key)
            # X delivers events in order: once Tab has moved the focus on, every
            # repeat of the held key has been handled, and its notifications are
            # ahead of the focus change on the window's bus connection.
            xdotool("key", "Tab")
            wait_for(f"Tab to move the focus on from {button.name}",
                     lambda: not has_state(button, pyatspi.STATE_FOCUSED))
            wait_for(f"the notification of the held {key}", lambda: len(shown_notifications) > notifications_before)
            shown = shown_notifications[notifications_before:]
            if len(shown) != 1:
                raise Failure(f"holding {key} on {button.name} for {HOLD_SECONDS} s clicked {len(shown)} times: "
                              f"{shown}")

    # Held keys. Qt's X11 back end tells a repeat from a new press only when
    # X's release and press arrive together, so without detectable
    # auto-repeat a held key clicks on most repeats.
    with fast_key_repeat():
        if not server_repeats_keys(work):
            raise Failure("the X server does not repeat a held key")
        xdotool("windowactivate", "--sync", window_id())
        hold_each_key(buttons[KINDS[0]])
    return checks + len(HELD_KEYS)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout


def hold(key):
    """Holds key down for HOLD_SECONDS, as a user's finger would."""
    xdotool("keydown", key)
    try:
        time.sleep(HOLD_SECONDS)  # the length of the hold is the input itself
    finally:
        xdotool("keyup", key)


def visible_windows(*criteria):
    """X windows shown that match xdotool search's criteria."""
    return subprocess.run(["xdotool", "search", "--onlyvisible", *criteria], capture_output=True,
                          text=True).stdout.split()


def window_id():
    """The X window of the textdice window (its only visible one)."""
    found = visible_windows("--classname", "textdice")
    if len(found) != 1:
        raise Failure(f"expected one visible textdice window, found {found}")
    return found[0]


def server_repeats_keys(work):
    """Whether the X server repeats a held key: a plain client (xev) counts
    the presses of one hold. Without repeats the held-key checks prove nothing."""
    events = work / "xev.log"
    title = "textdice-repeat-check"
    with open(events, "w", encoding="utf-8") as log:
        xev = subprocess.Popen(["xev", "-event", "keyboard", "-name", title], stdout=log, stderr=subprocess.DEVNULL)
    try:
        if not session.within(DEADLINE_SECONDS, lambda: visible_windows("--name", f"^{title}$")):
            raise Failure("xev's window did not show")
        xdotool("windowactivate", "--sync", visible_windows("--name", f"^{title}$")[0])
        hold("space")
        # xev flushes each event as it prints it: the release is the last one.
        if not session.within(DEADLINE_SECONDS, lambda: "KeyRelease" in events.read_text(encoding="utf-8")):
            raise Failure("xev saw no key release")
    finally:
        xev.terminate()
        xev.wait()
    return events.read_text(encoding="utf-8").count("KeyPress event") > 1


@contextlib.contextmanager
def fast_key_repeat():
    """The server's repeat at REPEAT_DELAY_MS and REPEAT_RATE for the block,
    then back to its default, for the other tests on a shared session."""
    subprocess.run(["xset", "r", "rate", str(REPEAT_DELAY_MS), str(REPEAT_RATE)], check=True)
    try:
        yield
    finally:
        subprocess.run(["xset", "r", "rate"], check=True)


def children():
    """The processes whose parent this one is."""
    found = []
    for stat in pathlib.Path("/proc").glob("[0-9]*/stat"):
        try:
            # pid (comm) state ppid ...: comm may hold blanks and parentheses.
            fields = stat.read_text(encoding="ascii", errors="replace").rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == os.getpid():
            found.append(int(stat.parent.name))
    return found


def stop_leftovers(seconds):
    """Stops what the bus started (the accessibility bus, its registry), which
    comes to this process as each parent ends, and waits for it all to end."""
    deadline = time.monotonic() + seconds
    signalled = set()
    while True:
        try:
            while os.waitpid(-1, os.WNOHANG)[0]:
                pass
        except ChildProcessError:
            return
        late = time.monotonic() > deadline
        for pid in children():
            if late or pid not in signalled:
                with contextlib.suppress(ProcessLookupError):
                    os.kill(pid, signal.SIGKILL if late else signal.SIGTERM)
                signalled.add(pid)
        time.sleep(0.05)


@contextlib.contextmanager
def screen_reader(work, textdice):
    """The private bus, Orca on it and the window, for the block; stopped after
    it, with all that they started, before the scratch folder goes."""
    processes = []
    # Orphans of what the bus starts come here, to be waited for.
    if ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise Failure(f"prctl: {os.strerror(ctypes.get_errno())}")
    try:
        os.environ["QT_QPA_PLATFORM"] = "xcb"
        (work / "runtime").mkdir(mode=0o700)
        os.environ["XDG_RUNTIME_DIR"] = str(work / "runtime")
        with open(work / "bus.log", "w", encoding="utf-8") as bus_log:
            processes.append(private_bus(work, bus_log))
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
        stop_leftovers(10)


def tail(path, what, lines=40):
    if path.exists() and path.stat().st_size:
        print(f"--- end of {what}:", file=sys.stderr)
        print("\n".join(path.read_text(encoding="utf-8", errors="replace").splitlines()[-lines:]), file=sys.stderr)


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    textdice, roller = argv[1:]
    for tool in ("dbus-daemon", "orca", "script", "xdotool", "xev", "xset"):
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
                checks = check(roller, texts, work / "orca.log", work)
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
