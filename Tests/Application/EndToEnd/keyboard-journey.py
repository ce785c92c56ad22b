"""Settings from the keyboard alone, under a window manager, as a person who
uses no pointer meets it: Tab walks every control in reading order and
Shift+Tab walks back; Space turns "Limit charging" off and on, config.json
following; "Keep for" opens on Space, Escape closes it unchanged, Down and
Return pick the next choice; Ctrl+W closes the window and Tovrin stays; the
window opened again, Ctrl+Q ends Tovrin with status 0.

"return": the onboarding (--onboarding) by keys, where Return presses the
focused button (Back goes back, "Not now" closes) and runs the default button
only from elsewhere.

Usage (inside desktop-session.sh --window-manager --tray light --returning
--registered-service BUILD):
    keyboard-journey.py TOVRIN [settings|return]
"""

import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Desktop"))
import tovrin_atspi as a11y  # noqa: E402

CONFIG = os.path.join(os.environ["TOVRIN_SYSROOT"], "Library", "Application Support", "Tovrin", "config.json")

# The session's defaults: a limit of 80 (no profile selected, so the first
# segment takes the focus), a resting range of 5, no heat pause, the light
# blinking, history kept a year.
ORDER = ["Today", "Settings", "This Mac",
         "Limit charging", "Charge limit", "60%", "below 75%",
         "Auto discharge", "Overheating", "MagSafe light", "Blink speed", "When you unplug",
         "History", "Keep for", "Startup", "Updates", "Check"]


def config(key):
    try:
        with open(CONFIG) as f:
            return json.load(f).get(key)
    except (OSError, ValueError):
        return None


def until_config(key, value):
    a11y.until(f"config.json to hold {key} = {value!r}", lambda: config(key) == value, 10)


def key(*names):
    subprocess.run(["xdotool", "key", *names], check=True)


class Focus:
    """The control that has the keyboard's focus in a window, as the
    application announces each move on the accessibility bus: one event a
    key, not a read of the whole tree."""

    def __init__(self, frame):
        self.frame = frame
        self.events = a11y.Events("object:state-changed:focused", barrier=frame)
        self.now = None

    def close(self):
        self.events.__exit__()

    def tab(self, backwards=False):
        """Presses Tab and returns the control the focus lands on."""
        self.events.drain()
        key("shift+Tab" if backwards else "Tab")
        node = self.events.heard("the focus to move", lambda e: e.detail1 == 1 and e.source != self.now).source
        # What the event names holds the focus now, and in this window.
        assert "focused" in a11y.states_of(node), f"the focus event names {a11y.describe(node)}"
        assert a11y.within(self.frame, node), f"the focus went out of the window to {a11y.describe(node)}"
        self.now = node
        return node

    def walk(self, backwards=False):
        """The names Tab meets once round the window."""
        first = self.tab(backwards)
        names = [first.name]
        for _ in range(len(ORDER) * 2):
            node = self.tab(backwards)
            if node == first:
                return names
            names.append(node.name)
        raise AssertionError(f"Tab never came back round: {names}")

    def to(self, name):
        while self.now is None or self.now.name != name:
            self.tab()


def activate(title):
    """Gives the window titled so the keyboard, as a click on it would."""
    window = a11y.until(f"the {title} window", lambda: subprocess.run(
        ["xdotool", "search", "--name", f"^{title}$"], capture_output=True, text=True).stdout.split(), 10)[0]
    subprocess.run(["xdotool", "windowactivate", "--sync", window], stderr=subprocess.DEVNULL)
    a11y.until(f"the {title} window to have the keyboard", lambda: subprocess.run(
        ["xdotool", "getwindowfocus"], capture_output=True, text=True).stdout.strip() == window, 10)


def settings_window(app):
    frame = a11y.wait_for(app, role="frame", name="Settings", where=a11y.showing, timeout=20)
    a11y.wait_for(frame, role="slider", name="Charge limit", where=a11y.showing)
    activate("Settings")
    return frame


def journey(program, process):
    app = a11y.application("Tovrin")
    frame = settings_window(app)
    a11y.wait_settled(frame)

    focus = Focus(frame)
    forwards = focus.walk()
    assert forwards == ORDER, f"Tab walks {forwards}, not {ORDER}"
    backwards = focus.walk(backwards=True)
    assert backwards == ORDER[::-1], f"Shift+Tab walks {backwards}"

    focus.to("Limit charging")
    key("space")
    until_config("enabled", False)
    key("space")
    until_config("enabled", True)

    focus.to("Keep for")
    focus.close()
    assert config("historyDays") == 365, f"history is kept {config('historyDays')} days to begin with"
    key("space")
    # The menu opens on the chosen item: a radio item, third of four, in a menu named as the capsule.
    chosen = a11y.wait_for(frame, role="radio button", name="1 year", where=a11y.showing)
    a11y.until("the chosen item to have the focus", lambda: "focused" in a11y.states_of(chosen))
    menu = chosen.parent
    items = a11y.children(menu)
    assert (a11y.role_of(menu), menu.name) == ("popup menu", "Keep for"), f"the items are in {a11y.describe(menu)}"
    assert [a11y.role_of(n) for n in items] == ["radio button"] * 4, [a11y.describe(n) for n in items]
    assert (chosen.getIndexInParent(), "checked" in a11y.states_of(chosen)) == (2, True), a11y.describe(chosen)
    key("Down", "Escape")
    a11y.until("the menu to close", lambda: a11y.find(frame, role="popup menu", where=a11y.showing) is None)
    assert config("historyDays") == 365, "Escape picked a choice"
    key("Return")
    a11y.wait_for(frame, role="radio button", name="1 year", where=a11y.showing)
    key("Down", "Return")
    until_config("historyDays", 1095)
    a11y.until("the menu to close", lambda: a11y.find(frame, role="popup menu", where=a11y.showing) is None)

    key("ctrl+w")
    a11y.until("Ctrl+W to close the window", lambda: a11y.find(app, role="frame", name="Settings",
                                                               where=a11y.showing) is None)
    assert process.poll() is None, f"Ctrl+W ended Tovrin ({process.returncode})"

    subprocess.run([program, "--settings", "settings"], check=True, timeout=20)
    settings_window(app)
    key("ctrl+q")
    try:
        status = process.wait(10)
    except subprocess.TimeoutExpired:
        raise AssertionError("Ctrl+Q in the main window did not quit Tovrin") from None
    assert status == 0, f"Tovrin quit with status {status}"


def heading(frame, title):
    return a11y.wait_for(frame, role="heading", name=title, where=a11y.showing, timeout=20)


def onboarding_return(program, process):
    """Return on a focused button presses it; the step's default runs only
    when the focus is elsewhere. Each press shows in the step it leads to."""
    app = a11y.application("Tovrin")
    title = "Welcome to Tovrin"
    frame = a11y.wait_for(app, role="frame", name=title, where=a11y.showing, timeout=20)
    heading(frame, title)
    activate(title)
    focus = Focus(frame)
    focus.to("Let’s go")
    key("Return")
    a11y.wait_for(frame, role="push button", name="Back", where=a11y.showing)
    welcome = a11y.find(frame, role="heading", name=title, where=a11y.showing)
    assert welcome is None, "Return on the focused default button did not go on"
    focus.to("Back")
    key("Return")
    heading(frame, title)
    assert a11y.find(frame, role="push button", name="Back", where=a11y.showing) is None, "Return went forward"
    focus.to("Not now")
    key("Return")
    focus.close()
    a11y.until("Return on Not now to close the window",
               lambda: a11y.find(app, role="frame", name=title, where=a11y.showing) is None)
    assert process.poll() is None, f"Not now ended Tovrin ({process.returncode})"


def run(program, scenario):
    a11y.onboarding_seen()
    arguments = ["--settings", "settings"] if scenario == "settings" else ["--onboarding"]
    with open(os.path.join(os.environ["DESKTOP_WORK"], "app.log"), "w") as log:
        process = subprocess.Popen([program, *arguments], stdout=log, stderr=subprocess.STDOUT)
        try:
            if scenario == "settings":
                journey(program, process)
            else:
                onboarding_return(program, process)
        except Exception:
            if process.poll() is None:
                print("\n".join(a11y.dump(a11y.application("Tovrin"))), file=sys.stderr)
            raise
        finally:
            if process.poll() is None:
                process.terminate()
                process.wait(10)
    print({"settings": "passed: Settings from the keyboard alone, Ctrl+W and Ctrl+Q",
           "return": "passed: Return presses the focused button, the default only from elsewhere"}[scenario])


if __name__ == "__main__":
    run(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else "settings")
