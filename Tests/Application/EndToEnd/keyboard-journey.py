"""From the keyboard alone, under a window manager, as a person who uses no
pointer meets it.

  settings     The main window and the others:
      Settings   Tab walks every control in reading order (the tab row one stop)
                 and Shift+Tab walks back; Space turns "Limit charging" off and
                 on, config.json following; held beside busy loops, Space or
                 Return opens the menu of "Blink speed" and of "Keep for" once
                 and picks nothing there; "Keep for" opens on Space,
                 Escape closes it unchanged, Down and Return pick the next choice.
      This Mac   Right on the tabs opens it; the tiles are one Tab stop, a tab
                 list, where Right selects the next tile, which tells its
                 piece's explanation; Troubleshooting is expandable and tells
                 it expanded; a key held on "Remove and erase data" opens the
                 confirmation once; the confirmation is a dialog named by its
                 title, opens on Cancel, and Escape or Cancel give the keys back
                 to the button that opened it, nothing erased; Ctrl+, goes back
                 to Settings with the keys on its tab.
      Today      Left on the tabs; Ctrl+, from the Today tab moves the keys to
                 the Settings tab; a row's page opens on its way back, "Back to
                 Today", in a pane named by the page's title; going back (by the
                 way back, Escape, Alt+Left or Ctrl+[) gives the keys to the row
                 again; Calibration scrolls by PageDown, Down, End and Home with
                 the keys on the way back, its scroll bar telling where.
      windows    The panel's Settings button, the main window open on This Mac,
                 shows Settings with the keys on its tab;
                 Ctrl+W closes the main window and Tovrin stays; in the onboarding
                 window Space on the step's default button gives the keys to the
                 next step's first control; there and in the panel's review window
                 Ctrl+, opens Settings and Ctrl+W closes the window; the main
                 window opened again, Ctrl+Q ends Tovrin with status 0.
  calibration  The last run's five figures read each with its caption;
               Return or Space held on "Calibrate again" asks once and starts
               no run; "Calibrate again" asks first and Escape answers "Not now"; the
               run starts with the keys on Stop and says each step once as it
               enters it (not each reading), its charge a progress bar; Stop
               ends it with the keys back on "Calibrate again".
  update       "Check" finds 1.2.0 on a feed served here: the update window is
               a dialog named by its heading, over the Settings window, with
               the keys on its default button; Escape closes it and the keys
               are back on "Check"; so for This Mac's "Check now". The
               panel's "Update Tovrin" opens it too, and the panel goes; after
               "Later" neither is left on screen.
  return       The onboarding (--onboarding) by keys, where Return presses the
               focused button (Back goes back, "Not now" closes) and runs the
               default button only from elsewhere.

Usage (inside desktop-session.sh --window-manager --tray light --returning
--registered-service BUILD, with --macsim "--speed 240 --percent 85 --plugged"
for the calibration):
    keyboard-journey.py TOVRIN MACSIM [settings|calibration|update|return]
"""

import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Desktop"))
import held_key  # noqa: E402
import tovrin_atspi as a11y  # noqa: E402

CONFIG = os.path.join(os.environ["TOVRIN_SYSROOT"], "Library", "Application Support", "Tovrin", "config.json")

# The session's defaults: a limit of 80 (no profile selected, so the first
# segment takes the focus), a resting range of 5, no heat pause, the light
# blinking, history kept a year.
ORDER = ["Settings",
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


# A held key's repeats, as the server sends them: some 1.2 s of holding.
REPEATS = 12


def held(name, barrier, then, done):
    """Holds the key `name` on the focused control beside busy loops, then
    presses the keys `then`; returns the focus events the application told
    until done(event) held for one of `then`'s: the application handles the
    keys in order, so by then it handled the hold. (A switch's flips are
    counted in the kit's own desktop test: here the settings model's answers
    move it too.)"""
    with a11y.Events("object:state-changed:focused", barrier=barrier) as events:
        told = []
        server = held_key.hold(name, REPEATS)
        key(*then)

        def note(event):
            told.append(event)
            return done(event)

        events.heard(f"{then} after {name} held", note, timeout=30)
    # The server repeated as a person's keyboard does: a release and a press of one instant.
    pairs = sum(1 for a, b in zip(server, server[1:]) if a[0] == held_key.KEY_RELEASE and b[0] == held_key.KEY_PRESS
                and a[1] == b[1])
    assert pairs >= REPEATS, f"the server's repeats of {name}: {server}"
    return told


def focused_on(told, landed):
    """How many times the focus came to a control for which landed(node) holds."""
    return sum(1 for e in told if e.type.endswith("focused") and e.detail1 == 1 and landed(e.source))


def named(name):
    return lambda node: node.name == name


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
        return self.now

    def after(self, *names, what="the focus to move"):
        """Presses the keys and returns the control the focus lands on (past
        the page that holds it for a moment while a new page is built)."""
        self.events.drain()
        key(*names)
        node = self.events.heard(what, lambda e: e.detail1 == 1 and e.source != self.now
                                 and "focused" in a11y.states_of(e.source)).source
        self.now = node
        return node


ERASE_TITLE = "Remove Tovrin’s service and erase its data?"


def activate(title):
    """Gives the keyboard to the window of that title."""
    window = a11y.until(f"the {title} window", lambda: subprocess.run(
        ["xdotool", "search", "--name", f"^{re.escape(title)}$"], capture_output=True, text=True).stdout.split(),
        10)[0]
    subprocess.run(["xdotool", "windowactivate", "--sync", window], stderr=subprocess.DEVNULL)
    a11y.until(f"the {title} window to have the keyboard", lambda: subprocess.run(
        ["xdotool", "getwindowfocus"], capture_output=True, text=True).stdout.strip() == window, 10)


def settings_window(app):
    frame = a11y.wait_for(app, role="frame", name="Settings", where=a11y.showing, timeout=20)
    a11y.wait_for(frame, role="slider", name="Charge limit", where=a11y.showing)
    activate("Settings")
    return frame


def shown_frame(app, name):
    return a11y.find(app, role="frame", name=name, where=a11y.showing)


def this_mac(app, frame, focus):
    focus.to("Settings")
    tab = focus.after("Right")
    assert tab.name == "This Mac", f"Right on the Settings tab went to {a11y.describe(tab)}"
    a11y.until("the window to show This Mac", lambda: frame.name == "This Mac", 10)
    with a11y.Events("object:state-changed:selected", "object:state-changed:expanded", barrier=frame) as said:
        # The tiles: a list of tabs that is one Tab stop, the selected one;
        # Right selects the next, which tells what its piece's detail explains.
        first = focus.tab()
        assert a11y.role_of(first) == "page tab" and "selected" in a11y.states_of(first), \
            f"the tiles' Tab stop is {a11y.describe(first)}"
        assert a11y.role_of(first.parent) == "page tab list", f"the tiles lie in {a11y.describe(first.parent)}"
        said.drain()
        second = focus.after("Right")
        said.heard(f"{second.name} to tell it is selected",
                   lambda e: e.type == "object:state-changed:selected" and e.source == second and e.detail1 == 1)
        assert a11y.role_of(second) == "page tab" and second.description, \
            f"Right on the first tile went to {a11y.describe(second)} ({second.description!r})"
        past = focus.tab()
        assert a11y.role_of(past) != "page tab", f"Tab from the tiles went to {a11y.describe(past)}"

        trouble = focus.to("Troubleshooting")
        states = a11y.states_of(trouble)
        assert "expandable" in states and "expanded" not in states, f"Troubleshooting closed: {states}"
        said.drain()
        key("space")
        said.heard("Troubleshooting to tell it expanded",
                   lambda e: e.type == "object:state-changed:expanded" and e.source == trouble and e.detail1 == 1)
        assert "expanded" in a11y.states_of(trouble), f"Troubleshooting open: {a11y.states_of(trouble)}"

    opener = focus.to("Remove and erase data")
    # Held, a key opens the confirmation once and its repeats press nothing in
    # it; Escape shows it was all handled.
    for name in ("Return", "space"):
        told = held(name, frame, ["Escape"],
                    lambda e: e.type.endswith("focused") and e.detail1 == 1 and e.source == opener)
        opened = focused_on(told, named("Cancel"))
        assert opened == 1, f"{name} held on {opener.name} opened the confirmation {opened} times"
    for dismiss in (["Escape"], ["space"]):
        cancel = focus.after("space", what="the confirmation to take the keys")
        assert cancel.name == "Cancel", f"the confirmation opened on {a11y.describe(cancel)}"
        dialog = a11y.wait_for(app, role="dialog", where=a11y.showing)
        assert dialog.name == ERASE_TITLE, f"the confirmation is named {dialog.name!r}"
        back = focus.after(*dismiss, what="the keys to come back")
        assert back == opener, f"after {dismiss} the keys are on {a11y.describe(back)}"
    assert config("historyDays") == 1095, "the confirmation erased the settings"

    # Ctrl+, from a control of another page: Settings, with the keys on its tab.
    tab = focus.after("ctrl+comma", what="Ctrl+, to give the keys to the Settings tab")
    assert (a11y.role_of(tab), tab.name) == ("page tab", "Settings"), f"Ctrl+, gave the keys to {a11y.describe(tab)}"
    a11y.until("Ctrl+, to show Settings", lambda: frame.name == "Settings", 10)


def today(frame, focus):
    tab = focus.to("Settings")
    tab = focus.after("Left")
    assert tab.name == "Today", f"Left on the Settings tab went to {a11y.describe(tab)}"
    a11y.until("the window to show Today", lambda: frame.name == "Today", 10)
    # Ctrl+, from another tab: the keys go with the selection to the Settings tab, and back.
    tab = focus.after("ctrl+comma", what="Ctrl+, to give the keys to the Settings tab")
    assert tab.name == "Settings" and "selected" in a11y.states_of(tab), f"Ctrl+, left the keys on {a11y.describe(tab)}"
    tab = focus.after("Left")
    a11y.until("the window to show Today", lambda: frame.name == "Today", 10)
    # Each way back: the way back's own control, the desktop's Back, Escape, Ctrl+[.
    for row, title, back_keys in (("Long memory", "Long memory", ["space"]), ("Calibration", "Calibration", ["Escape"]),
                                  ("Long memory", "Long memory", ["alt+Left"]),
                                  ("Calibration", "Calibration", ["ctrl+bracketleft"])):
        focus.to(row)
        back = focus.after("space", what=f"{title} to give the keys to its way back")
        assert back.name == "Back to Today", f"{title} opened on {a11y.describe(back)}"
        page = back.parent
        assert (a11y.role_of(page), page.name) == ("form", title), f"the way back lies in {a11y.describe(page)}"
        if title == "Calibration" and back_keys == ["Escape"]:
            calibration_scrolls(frame)
        # Today is built anew: its row, not the same node.
        returned = focus.after(*back_keys, what=f"{back_keys} to bring the keys back to the row")
        assert (a11y.role_of(returned), returned.name) == ("push button", row), \
            f"back from {title} by {back_keys} the keys are on {a11y.describe(returned)}"


def calibration_scrolls(frame):
    bar = a11y.wait_for(frame, role="scroll bar", name="Calibration")
    now, low, high, _ = a11y.value_range(bar)
    assert (now, low) == (0, 0) and high > 0, f"the scroll bar reads {now} [{low}..{high}] at the top"
    for names, to in ((["Next"], lambda v: v > 0), (["Home"], lambda v: v == 0), (["Down"], lambda v: v > 0),
                      (["End"], lambda v: v == high), (["ctrl+Home"], lambda v: v == 0),
                      (["ctrl+End"], lambda v: v == high), (["Prior", "Home"], lambda v: v == 0)):
        key(*names)
        a11y.until(f"{names} to scroll Calibration", lambda: to(a11y.value_of(bar)), 10)


def headings(frame):
    return [n.name for n in a11y.find_all(frame, role="heading", where=a11y.showing)]


def onboarding(app, program):
    subprocess.run([program, "--onboarding"], check=True, timeout=20)
    frame = a11y.wait_for(app, role="frame", name="Welcome to Tovrin", where=a11y.showing, timeout=20)
    activate("Welcome to Tovrin")
    focus = Focus(frame)
    step = headings(frame)
    # The window opened with the keys on the step's default button.
    a11y.until("the keys on \"Let’s go\"", lambda: "focused" in a11y.states_of(
        a11y.find(frame, role="push button", name="Let’s go")), 10)
    focus.to("Let’s go")
    landed = focus.after("space", what="the next step to give the keys to its first control")
    assert landed.name != "Back" and a11y.within(frame, landed), f"the next step opened on {a11y.describe(landed)}"
    assert headings(frame) != step, f"Space on \"Let’s go\" stayed on {step}"
    focus.close()
    return frame


def panel_settings_button(app, program):
    """The panel's Settings button, with the main window open on another
    page: Settings, with the keys on its tab."""
    subprocess.run([program, "--settings", "mac"], check=True, timeout=20)
    main_window(app, "This Mac", "Troubleshooting")
    subprocess.run([program, "--panel"], check=True, timeout=20)
    panel = a11y.wait_for(app, role="frame", name="Panel (review)", where=a11y.showing, timeout=20)
    activate("Panel (review)")
    with a11y.Events("object:state-changed:focused", barrier=panel) as events:
        tab_to(events, "Settings")
        key("space")
        # The window takes the keys back where it had them, the This Mac tab, and they move on.
        tab = events.heard("the panel's Settings button to give the keys to the Settings tab",
                           lambda e: e.detail1 == 1 and a11y.role_of(e.source) == "page tab"
                           and e.source.name == "Settings", 20).source
    frame = settings_window(app)
    assert a11y.within(frame, tab) and {"selected", "focused"} <= set(a11y.states_of(tab)), a11y.describe(tab)
    key("ctrl+w")
    a11y.until("Ctrl+W to close Settings", lambda: shown_frame(app, "Settings") is None, 10)
    activate("Panel (review)")
    key("ctrl+w")
    a11y.until("Ctrl+W to close the panel", lambda: shown_frame(app, "Panel (review)") is None, 10)


def other_windows(app, program):
    """Ctrl+, and Ctrl+W in the onboarding window and the panel's review window."""
    panel_settings_button(app, program)
    onboarding(app, program)
    for title, role in (("Welcome to Tovrin", "frame"), ("Panel (review)", "frame")):
        if title == "Panel (review)":
            subprocess.run([program, "--panel"], check=True, timeout=20)
            a11y.wait_for(app, role=role, name=title, where=a11y.showing, timeout=20)
        activate(title)
        key("ctrl+comma")
        settings_window(app)
        key("ctrl+w")
        a11y.until("Ctrl+W to close Settings", lambda: shown_frame(app, "Settings") is None, 10)
        activate(title)
        key("ctrl+w")
        a11y.until(f"Ctrl+W to close {title}", lambda: shown_frame(app, title) is None, 10)


def journey(program, process):
    app = a11y.application("Tovrin")
    frame = settings_window(app)
    a11y.wait_settled(frame)

    # The window opened with the keys on its first control.
    focus = Focus(frame)
    focus.now = a11y.until("a control with the keys", lambda: a11y.find(
        frame, where=lambda n: "focused" in a11y.states_of(n)))
    assert focus.now.name == ORDER[0], f"the window opened with the keys on {a11y.describe(focus.now)}"
    forwards = focus.walk()
    assert forwards == ORDER[1:] + ORDER[:1], f"Tab walks {forwards}, not {ORDER}"
    backwards = focus.walk(backwards=True)
    assert backwards == ORDER[:1] + ORDER[:0:-1], f"Shift+Tab walks {backwards}"

    focus.to("Limit charging")
    key("space")
    until_config("enabled", False)
    key("space")
    until_config("enabled", True)

    # Held on a list, a key opens its menu once, and its repeats pick nothing
    # there: the menu is still open for Down to move along it, and the keys
    # never went back to the list; Escape then closes it.
    for title in ("Blink speed", "Keep for"):
        capsule = focus.to(title)
        for name in ("space", "Return"):
            told = held(name, frame, ["Down"], lambda e: e.type.endswith("focused") and e.detail1 == 1
                        and a11y.role_of(e.source) == "radio button" and "checked" not in a11y.states_of(e.source))
            opened = focused_on(told, lambda node: a11y.role_of(node) == "radio button") - 1
            assert opened == 1, f"{name} held on {title} opened its menu {opened} times"
            assert focused_on(told, named(title)) == 0, f"{name} held on {title} picked and came back to it"
            focus.now = None  # in the menu
            back = focus.after("Escape", what="Escape to close the menu")
            assert back == capsule, f"Escape on the menu gave the keys to {a11y.describe(back)}"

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

    focus = Focus(frame)
    this_mac(app, frame, focus)
    today(frame, focus)
    focus.close()

    key("ctrl+w")
    a11y.until("Ctrl+W to close the window", lambda: a11y.find(app, role="frame", where=a11y.showing) is None)
    assert process.poll() is None, f"Ctrl+W ended Tovrin ({process.returncode})"

    other_windows(app, program)
    assert process.poll() is None, f"Ctrl+W ended Tovrin ({process.returncode})"

    subprocess.run([program, "--settings", "settings"], check=True, timeout=20)
    settings_window(app)
    key("ctrl+q")
    try:
        status = process.wait(10)
    except subprocess.TimeoutExpired:
        raise AssertionError("Ctrl+Q in the main window did not quit Tovrin") from None
    assert status == 0, f"Tovrin quit with status {status}"


def main_window(app, title, control):
    """The main window once it shows `control` and openbox gave it the keys."""
    frame = a11y.wait_for(app, role="frame", name=title, where=a11y.showing, timeout=20)
    a11y.wait_for(frame, name=control)
    activate(title)
    return frame


def focused(events, what, name=None, timeout=10):
    """The control the next focus event names (with that name, when given)."""
    return events.heard(what, lambda e: e.type.endswith("focused") and e.detail1 == 1
                        and (name is None or e.source.name == name), timeout).source


def tab_to(events, name):
    for _ in range(40):
        key("Tab")
        if focused(events, f"Tab to move on towards {name!r}").name == name:
            return
    raise AssertionError(f"Tab never reached {name!r}")


# A run measured before: its five figures, as a screen reader must read them.
LAST_RUN = {"at": 1773475200, "beforeRaw": 5832, "afterRaw": 5832, "design": 6075, "cyclesAfter": 88}
RESULTS = ["Capacity the gauge claimed, 5832 mAh", "Capacity after the sweep, 5832 mAh", "Measured health, 96%",
           "Capacity when new, 6075 mAh", "Cycles at the time, 88"]


def seed_a_run():
    """The service restarted over a calibration file that holds one finished run."""
    root = os.environ["TOVRIN_SYSROOT"]
    with open(os.path.join(root, "Library", "Application Support", "Tovrin", "calibration.json"), "w") as f:
        json.dump({"phase": "idle", "runs": [LAST_RUN]}, f)
    bundle = os.path.join(os.path.dirname(MACSIM), "..", "Tovrin.app")
    subprocess.run([MACSIM, "unregister", bundle], check=True, capture_output=True)
    subprocess.run([MACSIM, "register", bundle], check=True, capture_output=True)
    subprocess.run([MACSIM, "approve"], capture_output=True)  # approved already: nothing waits

    def published():
        try:
            with open(os.path.join(root, "Library", "Application Support", "Tovrin", "status.json")) as f:
                return json.load(f).get("cal", {}).get("runs")
        except (OSError, ValueError):
            return None

    a11y.until("the service to publish the run", published, 20)


def calibration(program, process):
    app = a11y.application("Tovrin")
    frame = main_window(app, "Calibration", "Calibrate again")
    # The last run's figures, each read with its caption.
    rows = [n.name for n in a11y.find_all(frame, role="label") if n.name in RESULTS]
    assert rows == RESULTS, f"the last run reads {rows}"
    with a11y.Events("object:state-changed:focused", "object:state-changed:showing", barrier=frame) as events:
        tab_to(events, "Calibrate again")
        # Held, Return or Space asks once, and its repeats start no run: the
        # keys never go to Stop; Escape answers "Not now" after it all.
        for name in ("Return", "space"):
            told = held(name, frame, ["Escape"], lambda e: e.type.endswith("focused") and e.detail1 == 1
                        and e.source.name == "Calibrate again")
            asked = focused_on(told, named("Start the run"))
            assert asked == 1 and focused_on(told, named("Stop")) == 0, \
                f"{name} held on Calibrate again: asked {asked} times, the run started {focused_on(told, named('Stop'))}"
        events.drain()
        key("space")
        focused(events, "Space on Calibrate again to ask first", "Start the run")
        key("Escape")
        focused(events, "Escape to answer Not now", "Calibrate again")
        assert a11y.find(frame, role="push button", name="Start the run", where=a11y.showing) is None
        key("space")
        focused(events, "the confirmation again", "Start the run")
        said = []

        def step_said(event):
            """Notes each step said; true once the run said two."""
            if event.type.endswith("showing") and event.detail1 == 1 and a11y.role_of(event.source) == "notification":
                said.append(event.source.name)
            return len(said) == 2

        def on_stop(event):
            step_said(event)
            return event.type.endswith("focused") and event.detail1 == 1 and event.source.name == "Stop"

        events.drain()
        key("space")
        # The run starts with the keys on Stop, and says its first step.
        events.heard("the keys to go to Stop as the run starts", on_stop)
        # At full charge the run goes on to its next step, said once, as the first was.
        try:
            events.heard("the run to say its first two steps", step_said, timeout=60)
        except TimeoutError:
            raise AssertionError(f"the run said {said}") from None
        assert said[0] == "Step 1 of 5: Charge to 100%", said
        assert said[1].startswith("Step 2 of 5: Run down to "), said
        # The charge's way is a progress bar whose value is the charge; its
        # readings change and no step is said again.
        bar = a11y.wait_for(frame, role="progress bar", where=a11y.showing)
        charge = json.loads(subprocess.run([MACSIM, "status", "--json"], check=True,
                                           capture_output=True, text=True).stdout)["battery"]["percent"]
        first = a11y.value_of(bar)
        assert abs(first - charge) <= 2, f"the progress bar reads {first}, the charge is {charge}"
        assert bar.name.endswith("% to 15%"), a11y.describe(bar)
        a11y.until("a new reading", lambda: a11y.value_of(a11y.find(frame, role="progress bar")) != first, 30)
        events.pump()
        again = [e.source.name for e in events.queue
                 if e.type.endswith("showing") and e.detail1 == 1 and a11y.role_of(e.source) == "notification"]
        assert not again, f"said again as the readings changed: {again}"
        key("space")
        focused(events, "the keys back on Calibrate again as the run stops", "Calibrate again")
    key("ctrl+q")
    assert process.wait(10) == 0


FEED = """<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0"><channel><title>Tovrin</title>
<item><version>1.2.0</version><displayVersion>1.2.0</displayVersion><link>http://127.0.0.1/tovrin-1.2.0</link></item>
</channel></rss>"""


def update(program, process):
    app = a11y.application("Tovrin")
    settings = main_window(app, "Settings", "Check")
    with a11y.Events("object:state-changed:focused", barrier=settings) as events:
        tab_to(events, "Check")
        key("space")
        button = focused(events, "the update window to take the keys", "Download…", timeout=20)
        window = a11y.wait_for(app, role="dialog", name="Tovrin 1.2.0 is available", where=a11y.showing)
        assert button.name == "Download…" and a11y.within(window, button), a11y.describe(button)
        # Over the window that asked: their middles meet (openbox's title bar aside).
        sx, sy, sw, sh = a11y.extents_of(settings)
        wx, wy, ww, wh = a11y.extents_of(window)
        assert abs((sx + sw / 2) - (wx + ww / 2)) <= 2 and abs((sy + sh / 2) - (wy + wh / 2)) <= 30, \
            f"the update window at {(wx, wy, ww, wh)}, the Settings window at {(sx, sy, sw, sh)}"
        key("Escape")
        a11y.until("Escape to close the update window",
                   lambda: a11y.find(app, role="dialog", where=a11y.showing) is None)
        focused(events, "the keys back on Check", "Check")

        # This Mac's "Check now", on the Updates tile, likewise.
        subprocess.run([program, "--settings", "mac"], check=True, timeout=20)
        focused(events, "This Mac to give the keys to its tab", "This Mac")
        # The update found is the first thing to do: its tile is the selected one, the tiles' Tab stop.
        tile = None
        while tile is None or a11y.role_of(tile) != "page tab" or tile.name == "This Mac":
            key("Tab")
            tile = focused(events, "Tab to move on towards the tiles")
        assert tile.name.startswith("Updates"), f"the tiles' Tab stop is {a11y.describe(tile)}"
        tab_to(events, "Check now")
        key("space")
        focused(events, "the update window to take the keys", "Download…", timeout=20)
        key("Escape")
        a11y.until("Escape to close the update window",
                   lambda: a11y.find(app, role="dialog", where=a11y.showing) is None)
        focused(events, "the keys back on Check now", "Check now")

    # The panel's "Update Tovrin", then "Later": the panel goes with the
    # update window, rather than staying out of the keys' reach.
    key("ctrl+w")
    a11y.until("Ctrl+W to close the window", lambda: shown_frame(app, "This Mac") is None, 10)
    a11y.open_panel()
    update = a11y.wait_for(app, role="push button", name="Update Tovrin", where=a11y.showing)
    a11y.until("the panel to take the keys", lambda: a11y.find(
        app, where=lambda n: "focused" in a11y.states_of(n) and a11y.showing(n)), 10)
    with a11y.Events("object:state-changed:focused", barrier=update) as events:
        for _ in range(20):
            if "focused" in a11y.states_of(update):
                break
            key("Tab")
            focused(events, "Tab to move on towards Update Tovrin")
        key("Return")
        focused(events, "the update window to take the keys", "Download…", timeout=20)
        assert a11y.panel_window() is None, "the panel stayed under the update window"
        tab_to(events, "Later")
        key("Return")
    a11y.until("Later to close the update window", lambda: a11y.find(app, role="dialog", where=a11y.showing) is None)
    assert a11y.panel_window() is None, "the panel came back after Later"
    # No window of Tovrin's is left to take Ctrl+Q: SIGTERM, which quits as Quit does.
    process.terminate()
    assert process.wait(10) == 0


def feed_server():
    """The feed on 127.0.0.1, on a port of its own choosing, for as long as the test runs."""
    import http.server
    import threading

    class Feed(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            body = FEED.encode()
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *_):
            pass

    server = http.server.HTTPServer(("127.0.0.1", 0), Feed)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return f"http://127.0.0.1:{server.server_port}/appcast.xml"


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
    arguments = {"settings": ["--settings", "settings"], "calibration": ["--settings", "calibration"],
                 "update": ["--settings", "settings"], "return": ["--onboarding"]}[scenario]
    env = dict(os.environ)
    if scenario == "update":
        env["TOVRIN_UPDATE_FEED"] = feed_server()
    if scenario == "calibration":
        seed_a_run()
    with open(os.path.join(os.environ["DESKTOP_WORK"], "app.log"), "w") as log:
        process = subprocess.Popen([program, *arguments], stdout=log, stderr=subprocess.STDOUT, env=env)
        try:
            {"settings": journey, "calibration": calibration, "update": update,
             "return": onboarding_return}[scenario](program, process)
        except Exception:
            if process.poll() is None:
                print("\n".join(a11y.dump(a11y.application("Tovrin"))), file=sys.stderr)
            raise
        finally:
            if process.poll() is None:
                process.terminate()
                process.wait(10)
    print(f"passed: the {scenario} journey from the keyboard alone")


if __name__ == "__main__":
    MACSIM = sys.argv[2]
    run(sys.argv[1], sys.argv[3])
