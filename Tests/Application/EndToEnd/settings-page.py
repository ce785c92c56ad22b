"""The Settings page against the real charge service on the simulated Mac:
every control is announced by its name, the "Check" link as a link that a
screen reader presses, nothing hidden is in the tree, the bar's value is
the limit, and a change on the page, a value or a menu's item set by a
screen reader included, reaches config.json and the service's status. Run by settings-page.sh."""

import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "Desktop"))
import tovrin_atspi as a11y  # noqa: E402

config_dir = os.path.join(os.environ["TOVRIN_SYSROOT"], "Library", "Application Support", "Tovrin")


def read(name):
    try:
        with open(os.path.join(config_dir, name)) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def until_file(name, key, value, timeout):
    a11y.until(f"{name} to hold {key} = {value!r}", lambda: read(name).get(key) == value, timeout)


app = a11y.application("Tovrin")
page = a11y.window(app, "Settings")
a11y.wait_for(page, role="slider", name="Charge limit", where=lambda n: a11y.showing(n))

failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)


# Every switch is announced by its card's title, every choice by its name.
for name in ("Limit charging", "Auto discharge", "Overheating", "MagSafe light", "History", "Startup", "Updates"):
    expect(a11y.find(page, role="check box", name=name) is not None, f"a switch named {name!r}")
for name in ("Blink speed", "Keep for"):
    expect(a11y.find(page, name=name) is not None, f"a choice named {name!r}")
# What the pointer's help shows is each control's description.
helps = {
    ("check box", "Limit charging"): "If you turn it off, macOS charges as usual.",
    ("check box", "History"): "One reading a minute at most, and only when something changes. It feeds the journal "
                              "and the long memory, and never leaves this Mac.",
    ("slider", "Charge limit"): "macOS: 80 to 100%, in steps of 5",
}
for (role, name), help in helps.items():
    node = a11y.find(page, role=role, name=name)
    expect(node is not None and node.description == help,
           f"the {role} {name!r} is described by its help, not {node.description if node else None!r}")
for node in a11y.find_all(page, role="check box"):
    expect(bool(node.description), f"the switch {node.name!r} has its help as its description")
top_up = a11y.find(page, name="End of Top-up", where=lambda n: a11y.role_of(n) != "label")
expect(top_up is not None and bool(top_up.description), "the End of Top-up choice has its help as its description")
slider = a11y.find(page, role="slider", name="Charge limit")
expect(a11y.value_range(slider) == (80, 20, 100, 1), f"the bar's value is {a11y.value_range(slider)}")
expect(a11y.value_text(slider) == "80%", f"the bar's value is said as {a11y.value_text(slider)!r}, not '80%'")
for node in a11y.hidden(page):
    failures.append(f"in the tree though not shown: {node}")
# Each row of segments is a group of radio buttons named by its label.
resting = a11y.find(page, role="radio button", name="below 75%")
expect(resting is not None and "checked" in a11y.states_of(resting), "the selected resting range is marked so")
other = a11y.find(page, role="radio button", name="below 78%")
expect(other is not None and "checked" not in a11y.states_of(other), "an unselected range is not marked")
for label, choice in (("Profile", "60%"), ("Resting range, tops up", "below 75%"), ("End of Top-up", "When you unplug")):
    node = a11y.find(page, role="radio button", name=choice)
    group = node.parent if node is not None else None
    expect(group is not None and (a11y.role_of(group), group.name) == ("panel", label),
           f"{choice} sits in a group named {label!r}: {group and a11y.describe(group)}")
spoken = a11y.spoken(page)
for words in ("Around the limit", "Comes back down to the limit on its own, even plugged in", "Never pauses for heat"):
    expect(words in spoken, f"the screen reader reads {words!r}")

# "Check" is a link a screen reader finds by its role and word, and presses:
# the check runs, the link off meanwhile. No label repeats the link's word.
check = a11y.find(page, role="link", name="Check")
expect(check is not None and a11y.pressable(check), "a link named 'Check' that can be pressed")
expect(a11y.find(page, role="label", name="Check") is None, "no label 'Check' besides the link")
if check is not None:
    with a11y.Events("object:state-changed:enabled", barrier=page) as events:
        a11y.click(check)
        events.heard("the link to be off while it checks", lambda e: e.source == check and e.detail1 == 0)
        events.heard("the check to end", lambda e: e.source == check and e.detail1 == 1)

# The heat pause, then 45 °C: each pushed to the service and kept in config.json.
a11y.click(a11y.find(page, role="check box", name="Overheating"))
until_file("config.json", "thermal", True, 10)
a11y.click(a11y.wait_for(page, role="radio button", name="45 °C", where=a11y.showing))
until_file("config.json", "thermalLimit", 45, 10)

# One step up on the bar: config.json, then the service's own status, within one poll.
action = slider.queryAction()
names = [action.getName(i).lower() for i in range(action.nActions)]
action.doAction(names.index("increase"))
until_file("config.json", "limit", 81, 10)
until_file("status.json", "limit", 81, 10)
a11y.until("the bar's value to be 81", lambda: a11y.value_of(a11y.find(page, role="slider", name="Charge limit")) == 81)

# A value set on the bar is taken as a step: config.json, and the bar reads it, in words too.
a11y.set_value(slider, 75)
until_file("config.json", "limit", 75, 10)
a11y.until("the bar's value to be 75, said '75%'", lambda: (a11y.value_of(slider), a11y.value_text(slider)) == (75, "75%"))

# The bar's scale and its "rest" marker are drawn, not read: the slider says the limit.
for words in ("20", "100", "rest"):
    expect(a11y.find(page, role="label", name=words) is None, f"the bar's label {words!r} is not read")


# A menu's item pressed by a screen reader: the choice reaches config.json, and the menu closes.
# The menu is named as its capsule and holds its choices alone, radio items, so
# that a reader says which is chosen and where it stands among them.
def pick(choice, item, key, value, count):
    a11y.click(a11y.wait_for(page, name=choice, where=a11y.showing))
    node = a11y.wait_for(page, role="radio button", name=item, where=a11y.showing)
    menu = node.parent
    expect(a11y.role_of(menu) == "popup menu" and menu.name == choice,
           f"the {choice} items are in a menu named {choice!r}, not a {a11y.role_of(menu)} {menu.name!r}")
    siblings = a11y.children(menu)
    expect(len(siblings) == count and all(a11y.role_of(n) == "radio button" for n in siblings),
           f"the {choice} menu holds its {count} choices alone: {[a11y.describe(n) for n in siblings]}")
    expect(sum("checked" in a11y.states_of(n) for n in siblings) == 1, f"one {choice} choice is checked")
    a11y.click(node)
    until_file("config.json", key, value, 10)
    a11y.until(f"the {choice} menu to close",
               lambda: a11y.find(page, role="popup menu", where=a11y.showing) is None)


# The light blinks by default, so its speed shows.
pick("Blink speed", "3.5 s", "blinkSeconds", 3.5, 10)
pick("Keep for", "3 months", "historyDays", 90, 4)

if failures:
    print("\n".join(a11y.dump(page)))
    for failure in failures:
        print("FAILED:", failure)
    sys.exit(1)
print("passed: the Settings page is read by name and its changes reach the service")
