"""Opens the main window from the tray's panel or from the command line and
reads it through the accessibility bus: its title, and every tab by name
with the selected state on the shown one.

Usage (inside desktop-session.sh): main_window.py TOVRIN footer|settings
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Desktop"))
import tovrin_atspi as a11y  # noqa: E402

TABS = ["Today", "Settings", "This Mac"]


def windows():
    """(id, line, x, y, width, height) of every window in the tree."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    found = []
    for line in tree.splitlines():
        words = line.split()
        if len(words) < 3 or not words[0].startswith("0x") or "+" not in words[-1]:
            continue
        size = words[-2].split("+")[0]
        if "x" not in size:
            continue
        width, height = (int(v) for v in size.split("x"))
        _, x, y = words[-1].split("+")
        found.append((words[0], line, int(x), int(y), width, height))
    return found


def viewable(window_id):
    info = subprocess.run(["xwininfo", "-id", window_id], capture_output=True, text=True).stdout
    return "IsViewable" in info


def tray_host():
    """The tray host's panel (x, y, width, height), once it is drawn: an icon
    docked while the host starts up is docked again, and a click on the first
    one goes nowhere."""
    for window_id, line, x, y, width, height in windows():
        if '("panel" "trayer")' in line and viewable(window_id):
            return x, y, width, height
    return None


def tray_icon():
    """x, y of the flame once the tray host has placed it inside its panel
    (it is reparented and moved there in steps)."""
    host = tray_host()
    if host is None:
        return None
    hx, hy, hw, hh = host
    for _, line, x, y, width, height in windows():
        if '"Tovrin":' in line and (width, height) == (22, 22):
            if hx <= x and x + width <= hx + hw and hy <= y and y + height <= hy + hh:
                return x, y
    return None


def panel_window():
    """id, x, y, height of the dropped panel (340 wide) while it is viewable."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    for line in tree.splitlines():
        words = line.split()
        if len(words) > 1 and words[1] == '"Tovrin":' and " 340x" in line:
            info = subprocess.run(["xwininfo", "-id", words[0]], capture_output=True, text=True).stdout
            if "IsViewable" in info:
                height = int(line.split(" 340x")[1].split("+")[0])
                _, x, y = words[-1].split("+")
                return words[0], int(x), int(y), height
    return None


def main_window(app, title):
    return a11y.wait_for(app, role="frame", name=title, where=a11y.showing, timeout=10)


def check_tabs(window, selected):
    strip = a11y.wait_for(window, role="page tab list")
    tabs = a11y.find_all(strip, role="page tab")
    names = [tab.name for tab in tabs]
    assert names == TABS, f"tabs {names}"
    for tab in tabs:
        is_selected = "selected" in a11y.states_of(tab)
        assert is_selected == (tab.name == selected), a11y.describe(tab)


def onboarding_seen():
    """A returning user: no first-run onboarding window takes the focus (and
    with it the panel, which closes when another window becomes active)."""
    folder = os.path.join(os.environ["XDG_CONFIG_HOME"], "Tovrin")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Tovrin.conf"), "w") as conf:
        conf.write("[General]\nonboardingSeen=true\n")


def from_the_footer(program, app_log):
    onboarding_seen()
    a11y.until("the tray host", tray_host, 10)
    app_process = subprocess.Popen([program], stdout=app_log, stderr=subprocess.STDOUT)
    icon = a11y.until("the flame in the tray", tray_icon, 20)
    subprocess.run(["xdotool", "mousemove", str(icon[0] + 11), str(icon[1] + 11), "click", "1"], check=True)
    _, x, y, height = a11y.until("the panel to drop", panel_window, 10)
    # The footer's Settings button: third from the right of four 26 pt buttons
    # 4 apart, whose row ends 330.5 pt in and 12 pt above the panel's bottom.
    subprocess.run(["xdotool", "mousemove", str(x + 257), str(y + height - 24), "click", "1"], check=True)
    app = a11y.application("Tovrin")
    window = main_window(app, "Settings")
    a11y.until("the panel to close", lambda: panel_window() is None, 10)
    check_tabs(window, "Settings")
    # A tab is a control too: This Mac from the strip retitles the window.
    a11y.click(a11y.find(window, role="page tab", name="This Mac"))
    window = main_window(app, "This Mac")
    check_tabs(window, "This Mac")
    return app_process


def from_the_command_line(program, app_log):
    app_process = subprocess.Popen([program, "--settings", "mac"], stdout=app_log, stderr=subprocess.STDOUT)
    app = a11y.application("Tovrin")
    window = main_window(app, "This Mac")
    check_tabs(window, "This Mac")
    # The page itself: its charge service's lamp.
    a11y.wait_for(window, role="page tab", where=lambda n: a11y.showing(n) and n.name.startswith("Charge service"))
    # No service in this session: the checkup has something to do, and the
    # dot on This Mac says what.
    dot = a11y.find(a11y.find(window, role="page tab", name="This Mac"), role="label", where=a11y.showing)
    assert dot is not None and dot.name, "the checkup dot is named"
    return app_process


def run(program, scenario):
    log_path = os.path.join(os.environ["DESKTOP_WORK"], "app.log")
    with open(log_path, "w") as app_log:
        app_process = None
        try:
            if scenario == "footer":
                app_process = from_the_footer(program, app_log)
            else:
                app_process = from_the_command_line(program, app_log)
        except Exception:
            for _, line, *_ in windows():
                print(line.strip(), file=sys.stderr)
            app = a11y.application("Tovrin", timeout=1)
            print("\n".join(a11y.dump(app)), file=sys.stderr)
            raise
        finally:
            if app_process is not None:
                app_process.terminate()
                app_process.wait(10)
    print(f"passed: {scenario}")


if __name__ == "__main__":
    run(sys.argv[1], sys.argv[2])
