"""The panel's two windows under a window manager (openbox), as a person
meets them there:

  shortcuts  with another window focused, a click on the flame drops the panel
             and the keyboard goes to it; the panel's window has a name, as
             every window has; Ctrl+, opens Settings; again from the other
             window, Ctrl+Q quits Tovrin.
  review     "Tovrin --panel" with the checkup's fix button (no service here,
             so the panel is at its tallest): the window is the panel's size,
             shows all of it down to the footer and nothing unseen to a
             screen reader, cannot be resized and asks for no minimise. A
             screenshot lands in OUT_DIR.

Usage (inside desktop-session.sh --window-manager --tray light --returning):
    panel_windows.py TOVRIN shortcuts|review OUT_DIR
"""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Desktop"))
import tovrin_atspi as a11y  # noqa: E402

PANEL_WIDTH = 340
BOTTOM_PADDING = 12  # under the footer's buttons
REOPEN_GRACE = 0.35  # seconds; the panel's own is 0.3 from the moment it hid, before this test sees it gone
MWM_HINTS_FUNCTIONS, MWM_FUNC_ALL, MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE = 0x1, 0x1, 0x8, 0x10


def x(*args):
    return subprocess.run(args, capture_output=True, text=True).stdout.strip()


def focused():
    """The X window with the keyboard focus."""
    window = x("xdotool", "getwindowfocus")
    return int(window) if window.isdigit() else None


def other_window():
    """An ordinary window of another program, once openbox has mapped it."""
    process = subprocess.Popen(["xmessage", "-name", "other", "-geometry", "400x200+200+300", "another program"],
                               stderr=subprocess.DEVNULL)

    def shown():
        ids = x("xdotool", "search", "--name", "^other$").split()
        return int(ids[0]) if ids and a11y.viewable(ids[0]) else None

    return process, a11y.until("openbox to map the other window", shown, 30)


def focus(window):
    if focused() != window:
        subprocess.run(["xdotool", "windowactivate", str(window)], stderr=subprocess.DEVNULL)
    a11y.until("the other window to have the focus", lambda: focused() == window, 10)


def panel_with_the_keys(window):
    """Clicks the flame while the other window has the focus; the panel drops and takes it."""
    a11y.flame()
    focus(window)
    panel_id, *_ = a11y.open_panel()
    panel = int(panel_id, 16)
    try:
        a11y.until("the dropped panel to take the keyboard", lambda: focused() == panel, 10)
    except TimeoutError as error:
        raise AssertionError(f"{error}: the focus is on {focused()}, the other window is {window}") from None
    # And gives them to its first control, so that a screen reader has something to say.
    app = a11y.application("Tovrin")
    first = a11y.until("a control of the panel to have the keys", lambda: a11y.find(
        app, where=lambda n: "focused" in a11y.states_of(n) and a11y.showing(n)), 10)
    frame = first
    while a11y.role_of(frame) != "frame":
        frame = frame.parent
    controls = [n for n in a11y.find_all(frame, where=a11y.showing)
                if a11y.role_of(n) in ("push button", "slider", "check box")]
    assert first == controls[0], f"the panel opened with the keys on {a11y.describe(first)}, " \
                                 f"not on {a11y.describe(controls[0])}"


def shortcuts(app_process):
    other, window = other_window()
    try:
        panel_with_the_keys(window)
        app = a11y.application("Tovrin")
        a11y.wait_for(app, role="push button", name="Quit Tovrin", where=a11y.showing)
        untitled = [a11y.describe(w) for w in a11y.children(app) if not w.name]
        assert not untitled, f"windows without a name: {untitled}"
        subprocess.run(["xdotool", "key", "ctrl+comma"], check=True)
        a11y.window(app, "Settings")
        a11y.until("the panel to close", lambda: a11y.panel_window() is None, 10)
        # A click on the flame within the panel's reopen grace after it closed
        # is taken as the click that closed it: the next one comes after.
        time.sleep(REOPEN_GRACE)

        panel_with_the_keys(window)
        subprocess.run(["xdotool", "key", "Escape"], check=True)
        a11y.until("Escape to close the panel", lambda: a11y.panel_window() is None, 10)

        panel_with_the_keys(window)
        subprocess.run(["xdotool", "key", "ctrl+q"], check=True)
        try:
            status = app_process.wait(10)
        except subprocess.TimeoutExpired:
            raise AssertionError("Ctrl+Q in the panel did not quit Tovrin") from None
        assert status == 0, f"Tovrin quit with status {status}"
    finally:
        other.terminate()
        other.wait(10)


def motif_functions(window):
    """The functions the window asks its manager for, or None when it leaves them all."""
    hints = x("xprop", "-id", str(window), "_MOTIF_WM_HINTS").partition("=")[2].split(",")
    assert len(hints) >= 2, f"no _MOTIF_WM_HINTS on the review window: {hints}"
    flags, functions = (int(v, 16) for v in hints[:2])
    if not flags & MWM_HINTS_FUNCTIONS or functions & MWM_FUNC_ALL:
        return None
    return functions


def shown_buttons(frame):
    return [n for _, n in a11y.walk(frame) if a11y.role_of(n) == "push button" and a11y.showing(n)]


def layout_faults(frame, window):
    """How the review window fails to hold the panel whole and no more."""
    info = x("xwininfo", "-id", str(window))
    width, height = (int(re.search(rf"{word}: +(\d+)", info)[1]) for word in ("Width", "Height"))
    faults = []
    if width != PANEL_WIDTH:
        faults.append(f"the window is {width} wide, the panel {PANEL_WIDTH}")
    fx, fy, _, _ = a11y.extents_of(frame)
    for _, node in a11y.walk(frame):
        if node is frame or not a11y.showing(node):
            continue
        nx, ny, nw, nh = a11y.extents_of(node)
        left, top, right, bottom = nx - fx, ny - fy, nx - fx + nw, ny - fy + nh
        if left < 0 or top < 0 or right > width or bottom > height:
            faults.append(f"{a11y.describe(node)} spans {left},{top} to {right},{bottom}, "
                          f"outside the {width} x {height} window")
    quit_button = a11y.find(frame, role="push button", name="Quit Tovrin")
    _, qy, _, qh = a11y.extents_of(quit_button)
    below = height - (qy - fy + qh)
    if abs(below - BOTTOM_PADDING) > 1:
        faults.append(f"{below} under the footer's buttons, not the panel's {BOTTOM_PADDING}: "
                      "the window is not the panel's height")
    return faults


def review(out):
    app = a11y.application("Tovrin")
    frame = a11y.wait_for(app, role="frame", name="Panel (review)", where=a11y.showing)
    # The checkup finds the missing service once the models are up.
    a11y.until("a fix button above the footer's four", lambda: len(shown_buttons(frame)) == 5, 10)
    a11y.wait_settled(frame)
    window = int(x("xdotool", "search", "--name", r"^Panel \(review\)$").split()[0])
    # The window manager sizes the window after Qt has laid the panel out.
    try:
        a11y.until("the review window to hold the panel whole", lambda: not layout_faults(frame, window), 10)
        faults = []
    except TimeoutError:
        faults = layout_faults(frame, window)
    subprocess.run(["import", "-window", str(window), os.path.join(out, "panel-review-window.png")], check=False)

    allowed = x("xprop", "-id", str(window), "_NET_WM_ALLOWED_ACTIONS")
    for action in ("RESIZE", "MAXIMIZE"):
        if f"_NET_WM_ACTION_{action}" in allowed:
            faults.append(f"openbox lets the review window {action.lower()}: {allowed}")
    faults += [f"in the tree though not shown: {node}" for node in a11y.hidden(frame)]
    functions = motif_functions(window)
    if functions is None or functions & (MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE):
        faults.append(f"the review window asks its manager for minimise or maximise (functions {functions})")

    assert not faults, "\n".join(faults)


def run(program, scenario, out):
    os.makedirs(out, exist_ok=True)
    log_path = os.path.join(os.environ["DESKTOP_WORK"], "app.log")
    with open(log_path, "w") as app_log:
        arguments = ["--panel"] if scenario == "review" else []
        app_process = subprocess.Popen([program, *arguments], stdout=app_log, stderr=subprocess.STDOUT)
        try:
            if scenario == "shortcuts":
                shortcuts(app_process)
            else:
                review(out)
        except Exception:
            for _, line, *_ in a11y.windows():
                print(line.strip(), file=sys.stderr)
            raise
        finally:
            app_process.terminate()
            app_process.wait(10)
    print(f"passed: {scenario}")


if __name__ == "__main__":
    run(*sys.argv[1:4])
