#!/usr/bin/python3
"""The kit's controls through a screen reader and a person's hands: a
disabled control says it is not enabled, and nothing presses it, neither its
accessible action (which answers that it did nothing) nor the mouse nor its
key nor, for a slider, a value set; its enabled twin says it is enabled and
takes each of them. Each control lists each of its actions once. A control
disabled while a reader looks on is announced so. A menu's items are pressed
over the bus too. A key held through the X server beside busy loops presses a
control once: Space flips the switch once, Return not at all, and either
opens the choice's menu once and picks nothing in it.
Run by desktop-session.sh: kit-presses.py KIT_HOST"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import held_key  # noqa: E402
import tovrin_atspi as a11y  # noqa: E402
from gi.repository import Atspi, GLib  # noqa: E402  (tovrin_atspi chose the version)

ROWS = ("enabled", "disabled")
PRESSES = a11y.PRESS + ("increase", "decrease")  # a slider's steps are its presses

# Each control of KitPresses.qml: how a press reaches its host ("Button
# (enabled)" on the Pressed line), its role, its accessible name in each row,
# and its keys in each row. Return answers whichever default button is
# enabled, so one stroke tries both buttons. The two sliders share their name:
# each row holds the gauge, then the bar.
CONTROLS = [
    ("Button", "push button", "Button ({})", ("Return", None)),
    ("Icon button", "push button", "Icon button ({})", ("ctrl+e", "ctrl+d")),
    ("Switch", "check box", "Switch ({})", None),
    ("Segment", "radio button", "Segment ({})", None),
    ("Advice", "radio button", "Advice ({})", None),
    ("Link", "link", "Link ({})", None),
    ("Card", "push button", "Card ({})", None),
    ("Profile", "radio button", "Profile ({}), 80%", None),
    ("Gauge", "slider", 0, None),
    ("Bar", "slider", 1, None),
    ("Choice", "push button", "Choice ({})", None),
]

failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)


def node_of(window, role, name, row):
    if isinstance(name, int):
        sliders = a11y.find_all(window, role="slider", name="Charge limit")
        return sliders[ROWS.index(row) * 2 + name] if len(sliders) == 4 else None
    return a11y.find(window, role=role, name=name.format(row))


def pressed_line(window, found=[]):
    if not found:
        found.append(a11y.find(window, role="label", where=lambda n: (n.name or "").startswith("Pressed:")))
    found[0].clear_cache()  # its text follows the presses
    return found[0]


def heard(window):
    words = a11y.until("the Pressed line", lambda: pressed_line(window)).name[len("Pressed:"):].strip()
    return words.split(", ") if words else []


def actions(node):
    action = node.queryAction()
    return [(i, action.getName(i).lower()) for i in range(action.nActions)]


def by_bus(node, row):
    for i, name in actions(node):
        if name in PRESSES:
            done = node.queryAction().doAction(i)
            expect(done == (row == "enabled"), f"{node.name}: its {name} answers {done}")


def by_value(node, row):
    a11y.set_value(node, 50)


def by_mouse(node, row):
    x, y, width, height = a11y.extents_of(node)
    subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "1"], check=True)


def held(window, node, key, then, done):
    """What the Pressed line holds once `key`, held on `node` for some 1.2 s
    of the server's repeats, and then the keys `then` have been handled:
    done(heard) tells `then`'s press, after which the hold's are all in."""
    a11y.until(f"{node.name} to have the keys", lambda: "focused" in a11y.states_of(node))
    window_id = int(subprocess.run(["xdotool", "search", "--name", "^Kit presses$"], check=True,
                                   capture_output=True, text=True).stdout.split()[0])
    held_key.hold(key, 12, window_id)
    subprocess.run(["xdotool", "key", *then], check=True)
    try:
        return a11y.until(f"{then} after {key} held on {node.name}", lambda: done(heard(window)) and heard(window), 30)
    except TimeoutError as error:
        failures.append(str(error))
        return heard(window)


def by_key(keys):
    def press(node, row):
        key = keys[ROWS.index(row)]
        if key:
            subprocess.run(["xdotool", "key", key], check=True)
    return press


host = subprocess.Popen([sys.argv[1], "qrc:/desktop/KitPresses.qml"])
app = None
try:
    app = a11y.application("tovrin_kit_host")
    window = a11y.window(app, "Kit presses")
    a11y.wait_for(window, role="push button", name="Choice (disabled)")
    a11y.wait_settled(window)

    for label, role, name, keys in CONTROLS:
        nodes = {row: node_of(window, role, name, row) for row in ROWS}
        if None in nodes.values():
            failures.append(f"no {role} for {label} in each row")
            continue
        for row, node in nodes.items():
            states = a11y.states_of(node)
            told = "enabled" in states and "sensitive" in states
            expect(told == (row == "enabled"), f"{label} ({row}) reads {states}")
            names = [n for _, n in actions(node)]
            expect(any(n in PRESSES for n in names), f"{label} ({row}) offers no press")
            expect(len(set(names)) == len(names), f"{label} ({row}) lists an action twice: {names}")

        # Each way of pressing, the disabled control first: once the enabled
        # one's press has come through, the disabled one's has had its turn.
        ways = [("its action", by_bus), ("the mouse", by_mouse)] + ([("its key", by_key(keys))] if keys else [])
        if role == "slider":
            ways.append(("a value set", by_value))
        for way, press in ways:
            before = heard(window)
            for row in ("disabled", "enabled"):
                press(nodes[row], row)
            enabled, disabled = f"{label} (enabled)", f"{label} (disabled)"
            try:
                a11y.until(f"{enabled} pressed by {way}", lambda: heard(window).count(enabled) > before.count(enabled))
            except TimeoutError as error:
                failures.append(str(error))
            expect(heard(window).count(disabled) == before.count(disabled), f"{disabled} was pressed by {way}")

    # A control disabled while a screen reader looks on: it is told, as a reader
    # keeps the states it was told.
    told = []
    listener = Atspi.EventListener.new(lambda event: told.append((event.source.name, event.detail1)))
    listener.register("object:state-changed:sensitive")
    a11y.click(a11y.find(window, role="push button", name="Lights out"))

    def lamp_out():
        while GLib.MainContext.default().iteration(False):
            pass
        return ("Lamp", 0) in told

    try:
        a11y.until("the Lamp's change to be told", lamp_out)
    except TimeoutError as error:
        failures.append(f"{error}; told {told}")
    listener.deregister("object:state-changed:sensitive")

    # The enabled choice's menu is open (its last press); its item is pressed over the bus.
    a11y.click(a11y.wait_for(window, role="radio button", name="Option (enabled)", where=a11y.showing))
    try:
        a11y.until("the menu's item to be picked", lambda: "Option (enabled)" in heard(window))
        a11y.until("the menu to close", lambda: not a11y.find(window, name="Option (enabled)", where=a11y.showing))
    except TimeoutError as error:
        failures.append(str(error))
    # A key held on the switch flips it once (Space) or not at all (Return:
    # it presses the window's default button, once); on the choice, it opens
    # the menu once and picks nothing there. Then Escape closes what is open,
    # and Ctrl+E presses the icon button: once that is on the line, so is all
    # the hold pressed. Each count is what the hold added to the line.
    switch = a11y.find(window, role="check box", name="Switch (enabled)")
    choice = a11y.find(window, role="push button", name="Choice (enabled)")
    for node, key, then, want in ((switch, "space", ["Escape", "ctrl+e"], {"Switch (enabled)": 1, "Button (enabled)": 0}),
                                  (switch, "Return", ["Escape", "ctrl+e"], {"Switch (enabled)": 0, "Button (enabled)": 1}),
                                  (choice, "space", ["Escape", "ctrl+e"], {"Choice (enabled)": 1, "Option (enabled)": 0}),
                                  (choice, "Return", ["Escape", "ctrl+e"], {"Choice (enabled)": 1, "Option (enabled)": 0})):
        # The keys to the control by Tab: a click would press it.
        with a11y.Events("object:state-changed:focused", barrier=window) as moves:
            for _ in range(40):
                if "focused" in a11y.states_of(node):
                    break
                subprocess.run(["xdotool", "key", "Tab"], check=True)
                moves.heard("Tab to move the keys", lambda e: e.detail1 == 1)
        before = heard(window)
        after = held(window, node, key, then,
                     lambda now: now.count("Icon button (enabled)") > before.count("Icon button (enabled)"))
        for pressed, times in want.items():
            added = after.count(pressed) - before.count(pressed)
            expect(added == times, f"{key} held on {node.name}: {pressed} pressed {added} times, not {times}")

finally:
    if failures and app is not None:
        print("\n".join(a11y.dump(app)))
    host.kill()
    host.wait()

for failure in failures:
    print("FAILED:", failure)
if failures:
    sys.exit(1)
print("passed: disabled controls read so and take no press; enabled ones and a menu's items do")
