"""The window through the accessibility bus, as a screen reader meets it.

Run by window_accessibility.sh, with the window and Orca already up. Checks
the tree (a frame; the input box described by the label under it; an editable
output box), then types each text of window_texts.txt into the input box and
presses each roll button through its accessible action, after giving it the
focus, as a screen reader user's key would. After each press:
- the focus is still on the button;
- the output box shows exactly the line that textdice-roll gives;
- an accessibility event that a screen reader presents (a notification
  shown) carries that line after its kind ("1D6: 1, 3, …"), or the
  too-short message as it is;
- Orca's debug log has it spoken, once more than before the press.

Usage: window_accessibility.py TEXTDICE-ROLL TEXTS-FILE ORCA-DEBUG-LOG
"""
import pathlib
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

DEADLINE_SECONDS = 30
KINDS = ("1D6", "2D6", "1D10")  # the roll buttons' captions, textdice-roll's kinds

roller, texts_file, orca_log = sys.argv[1:4]
shown_notifications = []  # names of notifications shown, in order


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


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
            fail(f"waited {DEADLINE_SECONDS} s for {what}")
        time.sleep(0.05)


def on_showing(event):
    if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
        shown_notifications.append(event.source.name)


def spoken_count(line):
    """How often Orca has spoken the line so far, by its debug log."""
    log = pathlib.Path(orca_log).read_text(encoding="utf-8", errors="replace")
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
    fail(f"the window is a {window.getRoleName()} named '{window.name}', not a named frame")
controls = list(descendants(window))
labels = {c.name for c in controls if c.getRole() == pyatspi.ROLE_LABEL}
boxes = [c for c in controls if c.getRole() == pyatspi.ROLE_TEXT]
# The description is a label's words, without the arrow that would be read aloud.
described = [box for box in boxes if box.description and any(label.endswith(box.description) for label in labels)]
if len(boxes) != 2 or len(described) != 1 or "↑" in described[0].description:
    fail(f"expected two text boxes, one described by a label's words: {[(b.name, b.description) for b in boxes]}")
text1 = described[0]
text2 = next(box for box in boxes if box is not text1)
for box in boxes:
    if not box.name or not has_state(box, pyatspi.STATE_EDITABLE):
        fail(f"text box '{box.name}' is not named and editable")
buttons = {c.name: c for c in controls if c.getRole() == pyatspi.ROLE_PUSH_BUTTON}
if not set(KINDS) <= set(buttons):
    fail(f"roll buttons missing: {sorted(buttons)}")


def press(button):
    """Gives the button the focus, then presses it through its action."""
    button.queryComponent().grabFocus()
    wait_for(f"the focus on {button.name}", lambda: has_state(button, pyatspi.STATE_FOCUSED))
    action = button.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        fail(f"{button.name} has no Press action: {names}")
    action.doAction(names.index("Press"))


checks = 0
texts = pathlib.Path(texts_file).read_text(encoding="utf-8").splitlines()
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
            fail(f"{what}: notified {shown_notifications[notifications_before:]}, expected ['{said}']")
        wait_for(f"Orca to speak {what}: '{said}'", lambda: spoken_count(said) > spoken_before)
        if not has_state(buttons[kind], pyatspi.STATE_FOCUSED):
            fail(f"{what}: the focus left the button")
        checks += 1

print(f"{checks} passed, 0 failed")
