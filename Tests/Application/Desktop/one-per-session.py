#!/usr/bin/python3
"""One Tovrin per session, and the session's end quitting as Quit does.

Usage (inside desktop-session.sh --tray light --returning):
    one-per-session.py TOVRIN handover   a second start with "--settings mac" opens
                                         This Mac in the first process and ends with 0,
                                         leaving one process and one flame
    one-per-session.py TOVRIN starting   a second start while the first is still starting up,
                                         both on one busy core, is handed over all the same:
                                         it ends with 0 and the first opens This Mac
    one-per-session.py TOVRIN stopped    beside a stopped first one a second start says
                                         so and ends with non-zero at once, opening nothing,
                                         and once the first goes on it is the only one
    one-per-session.py TOVRIN no-bus     with no session bus, a second start runs
                                         beside the first, as it always did
    one-per-session.py TOVRIN sigterm    the main window moved, then SIGTERM: the
                                         moved frame is in the stored settings
"""

import configparser
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pyatspi  # noqa: E402
import tovrin_atspi as a11y  # noqa: E402
from gi.repository import Gio, GLib  # noqa: E402

program, scenario = sys.argv[1], sys.argv[2]
work = os.environ["DESKTOP_WORK"]
log = open(os.path.join(work, "app.log"), "w")
started = []
# Busy loops beside the two starts on one core. Measured here, the first's start-up
# from taking the name to its event loop (Settings shown) took 0.2 s alone on the
# core, 1.3 s beside 6 loops and 2.0 s beside 12; beside 12 or 24, a second start
# was told the first did not answer until the first took arguments while starting.
BUSY_LOOPS = 24


def command(*arguments, core=None):
    """Tovrin with these arguments, on that core alone when one is given."""
    return (["taskset", "-c", str(core)] if core is not None else []) + [program, *arguments]


def start(*arguments, env=None, core=None):
    process = subprocess.Popen(command(*arguments, core=core), stdout=log, stderr=subprocess.STDOUT, env=env)
    started.append(process)
    return process


def applications():
    """The applications named Tovrin on this session's accessibility bus."""
    return [app for app in a11y.children(pyatspi.Registry.getDesktop(0)) if app.name == "Tovrin"]


def titled(title):
    """The viewable X windows of that title."""
    return [window_id for window_id, line, *_ in a11y.windows()
            if f'"{title}":' in line and a11y.viewable(window_id)]


def ended(process, what, timeout=20):
    try:
        return process.wait(timeout)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"{what} still runs after {timeout} s") from None


def handover():
    first = start()
    a11y.until("the first start's flame in the tray", a11y.tray_icons, a11y.start_seconds())
    app = a11y.application("Tovrin")
    assert app.get_process_id() == first.pid, "the first start is on the accessibility bus"

    second = start("--settings", "mac")
    status = ended(second, "the second start")
    assert status == 0, f"the second start ended with {status}"
    window = a11y.window(app, "This Mac")
    assert first.poll() is None, "the first start still runs"
    a11y.wait_for(window, role="page tab", name="This Mac", where=lambda n: "selected" in a11y.states_of(n))

    ours = applications()
    assert [a.get_process_id() for a in ours] == [first.pid], \
        f"Tovrin processes on this session's bus: {[a.get_process_id() for a in ours]}"
    assert len(a11y.tray_icons()) == 1, f"flames in the tray: {a11y.tray_icons()}"
    return "a second start opens This Mac in the first and ends, one process and one flame left"


def ask_bus(method, *arguments):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    parameters = GLib.Variant("(s)", arguments) if arguments else None
    return bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         method, parameters, None, Gio.DBusCallFlags.NONE, -1, None).unpack()[0]


def on_session_bus(pid):
    """Whether a process still has a connection on the session bus."""
    for name in ask_bus("ListNames"):
        try:
            if name.startswith(":") and ask_bus("GetConnectionUnixProcessID", name) == pid:
                return True
        except GLib.GError:  # gone meanwhile
            pass
    return False


def holds_name(pid):
    """Whether that process owns Tovrin's name on the session bus."""
    try:
        return ask_bus("GetConnectionUnixProcessID", "com.tovrin.Tovrin") == pid
    except GLib.GError:  # nobody does yet
        return False


def starting():
    # A login item and a double-click: the second comes as soon as the first holds
    # the name, while it builds its models and windows, and one core shared with
    # busy loops stretches that start-up past the hand-over's two seconds.
    core = max(os.sched_getaffinity(0))
    busy = [subprocess.Popen(["taskset", "-c", str(core), "sh", "-c", "while :; do :; done"])
            for _ in range(BUSY_LOOPS)]
    try:
        first = start("--settings", "settings", core=core)
        a11y.until("the first start holding the name", lambda: holds_name(first.pid), 60)
        second = subprocess.Popen(command("--settings", "mac", core=core), stdout=log, stderr=subprocess.PIPE,
                                  text=True)
        started.append(second)
        try:
            said = second.communicate(timeout=60)[1]
        except subprocess.TimeoutExpired:
            raise AssertionError("the second start still runs after 60 s") from None
    finally:
        for loop in busy:
            loop.kill()
            loop.wait()
    log.write(said)
    assert second.returncode == 0, f"the second start ended with {second.returncode}, saying {said!r}"

    app = a11y.application("Tovrin", timeout=60)
    assert app.get_process_id() == first.pid, "the first start is on the accessibility bus"
    window = a11y.wait_for(app, role="frame", name="This Mac", where=a11y.showing, timeout=60)
    a11y.wait_for(window, role="page tab", name="This Mac", where=lambda n: "selected" in a11y.states_of(n))
    assert first.poll() is None, "the first start still runs"
    ours = applications()
    assert [a.get_process_id() for a in ours] == [first.pid], \
        f"Tovrin processes on this session's bus: {[a.get_process_id() for a in ours]}"
    return "a second start during the first's start-up on one busy core ended with 0; This Mac opened"


def stopped():
    first = start()
    a11y.until("the first start's flame in the tray", a11y.tray_icons, a11y.start_seconds())
    app = a11y.application("Tovrin")
    assert app.get_process_id() == first.pid, "the first start is on the accessibility bus"

    first.send_signal(signal.SIGSTOP)
    began = time.monotonic()
    second = subprocess.Popen(command("--settings", "mac"), stdout=log, stderr=subprocess.PIPE, text=True)
    started.append(second)
    try:
        # Only the old wait, the bus's 25 s for each of two calls, meets this bound.
        said = second.communicate(timeout=15)[1]
    except subprocess.TimeoutExpired:
        raise AssertionError("the second start still runs after 15 s") from None
    took = time.monotonic() - began
    log.write(said)
    assert second.returncode != 0, "the second start ended with 0"
    assert f"the running Tovrin (process {first.pid}) does not answer" in said, f"it said: {said!r}"

    # Its call waits in the stopped one's queue; once the bus has let the second
    # go, the first finds it from a start that ended and must open nothing.
    a11y.until("the second start off the session bus", lambda: not on_session_bus(second.pid))
    first.send_signal(signal.SIGCONT)
    # Woken, the first has a backlog to work off; beside a crowd of other tests
    # that outlasted a later start's two seconds, which then ended unanswered.
    # Its main loop answering over the accessibility bus says it is back.
    answers = lambda: a11y.read(app, lambda n: n.get_child_count() + 1)  # a call to the application
    a11y.until("the first answering again", answers, a11y.start_seconds())
    third = start("--panel")
    assert ended(third, "a start after the first went on") == 0, "the first answers again"
    a11y.wait_for(app, role="frame", name="Panel (review)", where=a11y.showing, timeout=20)
    frames = [window.name for window in a11y.children(app) if a11y.role_of(window) == "frame"]
    assert "This Mac" not in frames, f"the ended start's call opened This Mac: {frames}"

    ours = applications()
    assert [a.get_process_id() for a in ours] == [first.pid], \
        f"Tovrin processes on this session's bus: {[a.get_process_id() for a in ours]}"
    assert len(a11y.tray_icons()) == 1, f"flames in the tray: {a11y.tray_icons()}"
    return f"beside a stopped first a second start ended in {took:.2f} s with {second.returncode}, " \
           "opening nothing; one process and one flame once the first went on"


def no_bus():
    # An address where no bus answers: as a session without one.
    env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=f"unix:path={work}/no-bus")
    first = start("--settings", "mac", env=env)
    a11y.until("the first start's This Mac window", lambda: len(titled("This Mac")) == 1 or None, 20)
    second = start("--settings", "mac", env=env)
    a11y.until("the second start's This Mac window", lambda: len(titled("This Mac")) == 2 or None, 20)
    assert first.poll() is None and second.poll() is None, "both starts run"
    return "with no session bus a second start runs beside the first"


def stored_frame():
    conf = configparser.ConfigParser()
    conf.read(os.path.join(os.environ["XDG_CONFIG_HOME"], "Tovrin", "Tovrin.conf"))
    return conf.get("General", "TovrinMainWindow", fallback=None)


def sigterm():
    process = start("--settings", "mac")
    app = a11y.application("Tovrin")
    window = a11y.window(app, "This Mac")
    x, y, width, height = a11y.extents_of(window)
    (window_id,) = a11y.until("the This Mac window on the display", lambda: titled("This Mac"))
    moved = (x + 37, y + 23)
    subprocess.run(["xdotool", "windowmove", window_id, str(moved[0]), str(moved[1])], check=True)
    # The application has seen the move once it reports the window there.
    a11y.until("the application to see its window moved", lambda: a11y.extents_of(window)[:2] == moved)
    assert stored_frame() != f"{moved[0]} {moved[1]} {width} {height}", "not saved before the signal"

    process.send_signal(signal.SIGTERM)
    status = ended(process, "Tovrin after SIGTERM")
    frame = stored_frame()
    assert (status, frame) == (0, f"{moved[0]} {moved[1]} {width} {height}"), \
        f"after SIGTERM Tovrin ended with {status}, the stored frame is {frame!r}"
    return "SIGTERM keeps the moved window's frame, as Quit does"


def run():
    scenarios = {"handover": handover, "starting": starting, "stopped": stopped, "no-bus": no_bus,
                 "sigterm": sigterm}
    try:
        print("passed:", scenarios[scenario]())
    except Exception:
        for _, line, *_ in a11y.windows():
            print(line.strip(), file=sys.stderr)
        raise
    finally:
        for process in reversed(started):
            if process.poll() is None:
                process.send_signal(signal.SIGCONT)  # a stopped one would not end
                process.terminate()
                process.wait(10)


if __name__ == "__main__":
    run()
