#!/usr/bin/env python3
"""A virtual X session, and Wine on it, shared by the tests of a run (a CTest
fixture) or by a benchmark.

  session.py start STATE [--window-manager] [--wine WINE]
      Starts Xvfb on a display that it picks itself, a D-Bus session from
      which nothing can be started (no portal), openbox on it if asked, and Wine in a fresh prefix with its server kept running, so that each
      program starts in a fraction of a second; then returns, leaving them
      running. STATE (a folder) keeps what stop and run need.
  session.py stop STATE
      Stops what start started, and removes STATE.
  session.py run STATE COMMAND [ARGUMENT...]
      Runs COMMAND with the session's environment (DISPLAY,
      DBUS_SESSION_BUS_ADDRESS and TEXTDICE_X_SESSION=1; WINEPREFIX... and TEXTDICE_WINE_SESSION=1 where
      Wine is started); where no session is started, with the caller's
      environment as it is.

A script that drives a window runs inside a session with for_script(), which
starts one of its own where the script is run by hand, so that it never
drives the desktop it was started from.

Wine's desktop process, which carries the clipboard between Windows and X,
stays on the display it started on: one X session per Wine prefix.
"""
import contextlib
import json
import os
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
# No .NET or HTML engine: nothing here needs them, and Wine would offer to
# download them.
WINE_ENVIRONMENT = {"WINEDEBUG": "-all", "WINEARCH": "win64", "WINEDLLOVERRIDES": "mscoree,mshtml="}
# What a server takes to start on a machine whose cores are all busy.
STARTUP_SECONDS = 60
# The session's bus: without one, a program on the display would start a bus
# of its own that outlives the session (or reach the desktop's), and either
# could start a desktop's portals.
BUS_CONFIG = HERE / "data" / "dbus-session.conf"


class Failure(Exception):
    pass


def within(seconds, ready):
    """Polls ready() until it holds, for at most the given seconds."""
    deadline = time.monotonic() + seconds
    while not ready():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.1)
    return True


def detached(command, env=None):
    """Starts a process that outlives this one, holding none of its caller's pipes."""
    return subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True).pid


def start_x(state, window_manager, pids):
    """Xvfb on a display that it picks itself, and openbox if asked; returns the environment.

    Each process goes into pids as soon as it starts, so that a failure later stops it."""
    display_file = state / "display"
    with open(display_file, "w", encoding="ascii") as display:
        # -noreset: a server resets when its last client leaves, and refuses
        # the clients that come meanwhile (openbox, while xprop polls for it).
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(display.fileno()), "-screen", "0", "1024x768x24",
                                 "-nolisten", "tcp", "-noreset"], pass_fds=[display.fileno()],
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)
    pids.append(xvfb.pid)
    if not within(STARTUP_SECONDS, lambda: display_file.read_text(encoding="ascii").strip()):
        raise Failure("Xvfb did not start")
    number = display_file.read_text(encoding="ascii").split()[0]
    environment = {"DISPLAY": ":" + number, "TEXTDICE_X_SESSION": "1"}
    if window_manager:
        # Without openbox's focus-on-click grab, which under load holds a click
        # while the keys typed after it go straight to the window.
        env = dict(os.environ, **environment)
        pids.append(detached(["openbox", "--config-file", str(HERE / "data" / "openbox-rc.xml")], env))

        def ready():
            check = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True,
                                   text=True, check=False)
            return "window id" in check.stdout

        if not within(STARTUP_SECONDS, ready):
            raise Failure("openbox did not start")
    return environment


def start_bus(state, pids):
    """The session's D-Bus session; returns its address."""
    address_file = state / "bus"
    with open(address_file, "w", encoding="ascii") as address:
        bus = subprocess.Popen(["dbus-daemon", f"--config-file={BUS_CONFIG}", "--nofork",
                                f"--print-address={address.fileno()}"], pass_fds=[address.fileno()],
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    pids.append(bus.pid)
    if not within(STARTUP_SECONDS, lambda: address_file.read_text(encoding="ascii").endswith("\n")):
        raise Failure("dbus-daemon did not start")
    return address_file.read_text(encoding="ascii").strip()


def running(pid):
    """Whether the process is there and not yet a zombie."""
    try:
        stat = Path(f"/proc/{pid}/stat").read_text(encoding="ascii", errors="replace")
    except OSError:
        return False
    return stat.rsplit(")", 1)[1].split()[0] != "Z"  # pid (comm) state ...: comm may hold ")"


def wine_server(wine):
    """The server that belongs to the wine in use (Debian keeps wine64's beside it)."""
    for server in (Path(wine).parent / "wineserver64", Path(wine).parent / "wineserver"):
        if server.exists():
            return str(server)
    return shutil.which("wineserver") or "wineserver"


def start_wine(prefix, wine, display):
    """A fresh prefix with its server kept running; returns the environment that uses it."""
    environment = dict(WINE_ENVIRONMENT, WINEPREFIX=str(prefix), DISPLAY=display,
                       TEXTDICE_WINE_SERVER=wine_server(wine))
    env = dict(os.environ, **environment)
    prefix.mkdir(parents=True, exist_ok=True)
    quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
    # Persistent, until stop: the server forks itself away, holding no pipe of ours.
    subprocess.run([environment["TEXTDICE_WINE_SERVER"], "-p"], env=env, check=True, **quiet)
    if subprocess.run([wine, "wineboot", "--init"], env=env, check=False, timeout=600, **quiet).returncode != 0:
        raise Failure("wineboot failed")
    # Japanese Windows has the face; here it is the gothic that Debian installs.
    if subprocess.run([wine, "reg", "add", r"HKCU\Software\Wine\Fonts\Replacements", "/v", "ＭＳ ゴシック",
                       "/t", "REG_SZ", "/d", "IPAGothic", "/f"], env=env, check=False, **quiet).returncode != 0:
        raise Failure("could not register the font replacement")
    return environment


def stop_wine(environment):
    subprocess.run([environment["TEXTDICE_WINE_SERVER"], "-k"], env=dict(os.environ, **environment), check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def start(state, window_manager, wine):
    """Starts the session; returns its environment."""
    stop(state)
    state.mkdir(parents=True)
    pids = []
    try:
        environment = start_x(state, window_manager, pids)
        environment["DBUS_SESSION_BUS_ADDRESS"] = start_bus(state, pids)
    finally:
        (state / "pids").write_text(" ".join(map(str, pids)), encoding="ascii")
    if wine:
        environment.update(start_wine(state / "wine-prefix", wine, environment["DISPLAY"]),
                           TEXTDICE_WINE_SESSION="1")
    (state / "environment.json").write_text(json.dumps(environment), encoding="utf-8")
    return environment


def stop(state):
    if not state.exists():
        return
    environment_file = state / "environment.json"
    if environment_file.exists():
        environment = json.loads(environment_file.read_text(encoding="utf-8"))
        if "TEXTDICE_WINE_SERVER" in environment:
            stop_wine(environment)
    pids_file = state / "pids"
    pids = [int(pid) for pid in (pids_file.read_text(encoding="ascii").split() if pids_file.exists() else [])]
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    # Gone before their folder goes.
    within(10, lambda: not any(map(running, pids)))
    shutil.rmtree(state, ignore_errors=True)


@contextlib.contextmanager
def for_script(state, wine=None):
    """The session that the caller runs in (TEXTDICE_X_SESSION, or with wine
    TEXTDICE_WINE_SESSION, set), or else one of its own in STATE, with openbox
    and Wine if given, in os.environ for the block and stopped after it."""
    if os.environ.get("TEXTDICE_WINE_SESSION" if wine else "TEXTDICE_X_SESSION"):
        yield
        return
    try:
        os.environ.update(start(state, True, wine))
        yield
    finally:
        stop(state)


def run(state, command):
    env = dict(os.environ)
    environment_file = state / "environment.json"
    if environment_file.exists():
        env.update(json.loads(environment_file.read_text(encoding="utf-8")))
    os.execvpe(command[0], command, env)


def main(argv):
    if len(argv) < 3 or argv[1] not in ("start", "stop", "run") or (argv[1] == "run" and len(argv) < 4):
        sys.exit(__doc__)
    state = Path(argv[2]).absolute()
    if argv[1] == "run":
        run(state, argv[3:])
    if argv[1] == "stop":
        stop(state)
        return 0
    options = argv[3:]
    wine = None
    if "--wine" in options:
        at = options.index("--wine")
        if at + 1 >= len(options):
            sys.exit(__doc__)
        wine = options.pop(at + 1)
        options.pop(at)
    window_manager = "--window-manager" in options
    if set(options) - {"--window-manager"}:
        sys.exit(__doc__)
    try:
        environment = start(state, window_manager, wine)
    except (Failure, subprocess.SubprocessError, OSError) as failure:
        stop(state)
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    print(f"session on {environment['DISPLAY']}" + (f", Wine prefix {state / 'wine-prefix'}" if wine else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
