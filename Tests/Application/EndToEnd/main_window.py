"""Opens the main window from the tray's panel or from the command line and
reads it through the accessibility bus: its title, every tab by name with
the selected state on the shown one, and no node that is not shown.

Usage (inside desktop-session.sh): main_window.py TOVRIN footer|settings
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Desktop"))
import tovrin_atspi as a11y  # noqa: E402

TABS = ["Today", "Settings", "This Mac"]


def main_window(app, title):
    return a11y.window(app, title)


def check_tabs(window, selected):
    """The tabs, the shown one selected; and nothing hidden in the window's tree."""
    strip = a11y.wait_for(window, role="page tab list")
    tabs = a11y.find_all(strip, role="page tab")
    names = [tab.name for tab in tabs]
    assert names == TABS, f"tabs {names}"
    for tab in tabs:
        is_selected = "selected" in a11y.states_of(tab)
        assert is_selected == (tab.name == selected), a11y.describe(tab)
    hidden = a11y.hidden(window)
    assert not hidden, "in the tree though not shown:\n" + "\n".join(hidden)


def from_the_footer(program, app_log):
    a11y.onboarding_seen()
    a11y.until("the tray host", a11y.tray_host, 10)
    app_process = subprocess.Popen([program], stdout=app_log, stderr=subprocess.STDOUT)
    icon = a11y.flame()
    subprocess.run(["xdotool", "mousemove", str(icon[0] + 11), str(icon[1] + 11), "click", "1"], check=True)
    _, x, y, height = a11y.until("the panel to drop", a11y.panel_window, 10)
    # The footer's Settings button: third from the right of four 26 pt buttons
    # 4 apart, whose row ends 330.5 pt in and 12 pt above the panel's bottom.
    subprocess.run(["xdotool", "mousemove", str(x + 257), str(y + height - 24), "click", "1"], check=True)
    app = a11y.application("Tovrin")
    window = main_window(app, "Settings")
    a11y.until("the panel to close", lambda: a11y.panel_window() is None, 10)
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
    # dot on This Mac says what, and so does the tab as the keys meet it.
    tab = a11y.find(window, role="page tab", name="This Mac")
    dot = a11y.find(tab, role="label", where=a11y.showing)
    assert dot is not None and dot.name, "the checkup dot is named"
    assert tab.description == dot.name, "the tab says its dot: " + a11y.describe(tab)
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
            for _, line, *_ in a11y.windows():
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
