#!/usr/bin/python3
"""The panel through a screen reader's eyes: every text it shows is on the
accessibility bus, in the order a sighted reader takes it, and nothing it
does not show (the checkup's fix button while there is nothing to fix); the
top-up switch carries its row's name and works from there; the gauge's value
is the limit, and a value set there reaches config.json.
Run by desktop-session.sh --service BUILD: panel-reading.py BUILD"""

import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tovrin_atspi as a11y  # noqa: E402

build = sys.argv[1]
work = os.environ["DESKTOP_WORK"]
config = os.path.join(os.environ["TOVRIN_SYSROOT"], "Library/Application Support/Tovrin/config.json")
log = open(os.path.join(work, "app.log"), "w")
app_process = subprocess.Popen([f"{build}/Tovrin.app/Contents/MacOS/Tovrin", "--panel"], stdout=log, stderr=log)
try:
    app = a11y.application("Tovrin")
    panel = a11y.window(app, "Panel (review)")
    # The tiles come last in the panel's first layout: wait for the footer's buttons.
    a11y.wait_for(panel, role="push button", name="Quit Tovrin")
    a11y.wait_settled(panel)

    # What the panel said as it opened (once it had the keys) is no part of its reading.
    said = [(a11y.role_of(n), n.name) for _, n in a11y.walk(panel)
            if n is not panel and a11y.showing(n) and n.name and a11y.role_of(n) != "notification"]
    print("\n".join(a11y.dump(panel)))
    # The checkup's fix button comes first when the checkup has one.
    if said and said[0][0] == "push button":
        said = said[1:]
    percent = r"\d+%"
    expected = [
        ("label", percent),  # the charge, as one text
        ("label", r".+"),  # the state line
        ("label", "Charge, limit"), ("label", percent),
        ("slider", "Charge limit"),
        *[("label", str(n)) for n in (0, 20, 40, 60, 80, 100)],
        ("label", "Top-up"), ("label", "100% once"), ("check box", "Top-up"),
        # Each tile as one line, its title and its value ("—" while unknown).
        ("label", "Health, .+"),
        ("label", "Temperature, .+"),
        ("label", "Cycles, .+"),
        ("label", "At 100% today, .+"),
        ("label", r".+"),  # the footer's service word
        ("label", r"v\d+\.\d+\.\d+"),
        ("push button", "Today"), ("push button", "Settings"), ("push button", "This Mac"),
        ("push button", "Quit Tovrin"),
    ]
    faults = [f"in the tree though not shown: {node}" for node in a11y.hidden(panel)]
    if len(said) != len(expected):
        faults.append(f"{len(said)} things said, {len(expected)} expected")
    for (role, name), (want_role, want_name) in zip(said, expected):
        if role != want_role or not re.fullmatch(want_name, name):
            faults.append(f"said {role} {name!r}, expected {want_role} /{want_name}/")
            break

    # Under each node, the tree's order is the order on the screen (a tile, a
    # group, is read whole before the next).
    for _, node in a11y.walk(panel):
        # What was said as the panel opened is drawn nowhere: no place on the screen.
        shown = [c for c in a11y.children(node) if a11y.showing(c) and a11y.role_of(c) != "notification"]
        tree = [c.name for c in shown]
        seen = [c.name for c in a11y.reading_order(shown)]
        if tree != seen:
            faults.append(f"under {a11y.describe(node)}:\nthe tree reads {tree}\nthe screen reads {seen}")

    def config_holds(key, value):
        def probe():
            try:
                with open(config) as f:
                    return json.load(f).get(key) == value
            except (OSError, ValueError):
                return False
        return probe

    # The gauge reads the limit on its scale, 20 to 100 by 1, as the Settings
    # bar does, in the words the panel shows it in, and takes a value as a
    # step, rounded: config.json and the words follow.
    gauge = a11y.find(panel, role="slider", name="Charge limit")
    if a11y.value_range(gauge)[1:] != (20, 100, 1):
        faults.append(f"the gauge's value reads {a11y.value_range(gauge)}, not 20 to 100 by 1")
    if a11y.value_text(gauge) != "80%":
        faults.append(f"the gauge's value is said as {a11y.value_text(gauge)!r}, not '80%'")
    # What the pointer's help shows is the control's description.
    if gauge.description != "macOS: 80 to 100%, in steps of 5":
        faults.append(f"the gauge is described as {gauge.description!r}, not by its help")
    a11y.set_value(gauge, 69.6)
    try:
        a11y.until("config.json to hold the limit 70", config_holds("limit", 70))
        a11y.until("the gauge to read 70, said '70%'",
                   lambda: (a11y.value_of(gauge), a11y.value_text(gauge)) == (70, "70%"))
    except TimeoutError as e:
        faults.append(str(e))

    # The switch, found by its row's name, turns top-up on.
    switch = a11y.find(panel, role="check box", name="Top-up")
    if switch is None:
        faults.append("no switch named Top-up")
    else:
        if switch.description != "Charge to 100% once, then go back to your limit":
            faults.append(f"the Top-up switch is described as {switch.description!r}, not by its help")
        a11y.click(switch)
        try:
            a11y.until("config.json to ask for a top-up", config_holds("topUp", True))
        except TimeoutError as e:
            faults.append(str(e))

    for fault in faults:
        print("FAILED:", fault, file=sys.stderr)
    if not faults:
        print("passed: the panel reads whole, in order and nothing hidden; its switch is named by its row, "
              "its gauge's value is the limit")
    sys.exit(1 if faults else 0)
finally:
    app_process.terminate()
    app_process.wait(10)
