#!/usr/bin/python3
"""The kit's controls through a screen reader and a person's hands: a
disabled control says it is not enabled, and nothing presses it, neither its
accessible action nor the mouse nor its key; its enabled twin says it is
enabled and takes each of them. A menu's items are pressed over the bus too.
Run by desktop-session.sh: kit-presses.py KIT_HOST"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tovrin_atspi as a11y  # noqa: E402

STEPS = ("increase", "decrease")  # a slider's presses

# What each control is called on the bus, what its host hears of a press
# ("Button (enabled)"), and its keys, enabled and disabled. Return answers
# whichever default button is enabled, so one stroke tries both buttons.
CONTROLS = [
    # label       role              accessible name           heard as      keys
    ("Button", "push button", "{} ({})", "Button", ("Return", None)),
    ("Icon button", "push button", "{} ({})", "Icon button", ("ctrl+e", "ctrl+d")),
    ("Switch", "check box", "{} ({})", "Switch", None),
    ("Segment", "radio button", "{} ({})", "Segment", None),
    ("Advice", "push button", "{} ({})", "Advice", None),
    ("Link", "link", "{} ({})", "Link", None),
    ("Card", "push button", "{} ({})", "Card", None),
    ("Profile", "push button", "{} ({}), 80%", "Profile", None),
    # The two sliders share their name; each row holds one of each, in this order.
    ("Gauge", "slider", "Charge limit", "Gauge", None),
    ("Bar", "slider", "Charge limit", "Bar", None),
    ("Choice", "push button", "{} ({})", "Choice", None),
]
ROWS = ("enabled", "disabled")

failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)


def node_of(window, label, role, name, row):
    if label in ("Gauge", "Bar"):
        sliders = a11y.find_all(window, role="slider", name=name)
        return sliders[ROWS.index(row) * 2 + (0 if label == "Gauge" else 1)]
    return a11y.find(window, role=role, name=name.format(label, row))


def heard(window):
    # Read again each time: the line's text follows the presses.
    words = a11y.until("the Pressed line", lambda: pressed_line(window)).name[len("Pressed:"):].strip()
    return words.split(", ") if words else []


def pressed_line(window, found=[]):
    if not found:
        found.append(a11y.find(window, role="label", where=lambda n: (n.name or "").startswith("Pressed:")))
    found[0].clear_cache()
    return found[0]


def actions(node):
    action = node.queryAction()
    return [(i, action.getName(i).lower()) for i in range(action.nActions)]


def by_bus(node, row):
    for i, name in actions(node):
        if name in a11y.PRESS + STEPS:
            node.queryAction().doAction(i)


def by_mouse(node, row):
    x, y, width, height = a11y.extents_of(node)
    subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "1"], check=True)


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
    window = a11y.wait_for(app, role="frame", name="Kit presses")
    a11y.wait_for(window, role="push button", name="Choice (disabled)")
    a11y.wait_settled(window)

    for label, role, name, said, keys in CONTROLS:
        nodes = {row: node_of(window, label, role, name, row) for row in ROWS}
        for row, node in nodes.items():
            if node is None:
                failures.append(f"no {role} for {label} ({row})")
                continue
            states = a11y.states_of(node)
            told = "enabled" in states and "sensitive" in states
            expect(told == (row == "enabled"), f"{label} ({row}) reads {states}")
            expect(any(n in a11y.PRESS + STEPS for _, n in actions(node)), f"{label} ({row}) offers no press")
        if None in nodes.values():
            continue

        # Each way of pressing, the disabled control first: once the enabled
        # one's press has come through, the disabled one's has had its turn.
        ways = [("its action", by_bus), ("the mouse", by_mouse)]
        if keys:
            ways.append(("its key", by_key(keys)))
        for way, press in ways:
            before = heard(window)
            for row in ("disabled", "enabled"):
                press(nodes[row], row)
            try:
                a11y.until(f"{label} (enabled) pressed by {way}",
                           lambda: heard(window).count(f"{said} (enabled)") > before.count(f"{said} (enabled)"))
            except TimeoutError as error:
                failures.append(str(error))
            expect(heard(window).count(f"{said} (disabled)") == before.count(f"{said} (disabled)"),
                   f"{label} (disabled) was pressed by {way}")

    # The enabled choice's menu is open (its last press); its item is pressed over the bus.
    option = a11y.wait_for(window, role="menu item", name="Option (enabled)", where=a11y.showing)
    a11y.click(option)
    try:
        a11y.until("the menu's item to be picked", lambda: "Option (enabled)" in heard(window))
        a11y.until("the menu to close", lambda: not a11y.find(window, name="Option (enabled)", where=a11y.showing))
    except TimeoutError as error:
        failures.append(str(error))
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
