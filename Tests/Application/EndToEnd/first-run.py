"""The steps of first-run.sh that read and press the application: "first" goes
through the onboarding; "again" checks that a second start opens nothing."""

import json
import os
import socket
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Desktop"))
import tovrin_atspi as a11y  # noqa: E402
from gi.repository import GLib  # noqa: E402

macsim, phase = sys.argv[1], sys.argv[2]


def steady(probe):
    """probe(), or None while the tree changes under it (a node gone away)."""

    def attempt():
        try:
            return probe()
        except GLib.GError:
            return None

    return attempt


def mac():
    return json.loads(subprocess.run([macsim, "status", "--json"], check=True, capture_output=True, text=True).stdout)


def opened():
    """The settings panes and applications the simulated Mac was asked to open."""
    with socket.socket(socket.AF_UNIX) as line:
        line.connect(os.path.join(os.environ["TOVRIN_SYSROOT"], "var/run/macsim.sock"))
        line.sendall(b'{"op": "workspace.opened"}\n')
        reply = line.makefile().readline()
    return json.loads(reply).get("urls", [])


def heading(window, title, timeout=10.0):
    return a11y.until(f"the heading {title!r}", steady(lambda: a11y.find(window, role="heading", name=title)),
                      timeout)


def press(window, name, timeout=10.0):
    button = a11y.until(f"the button {name!r}",
                        steady(lambda: a11y.find(window, role="push button", name=name, where=a11y.showing)), timeout)
    a11y.click(button)


def says(window, first, *more, name=None):
    """The control the keys land on as a step appears describes the step, in
    words a reader says well (no "→", "▸" or "·"): `first`, then each of `more`
    in order. Gives the control."""
    control = a11y.until(f"a control that says {first!r}",
                         steady(lambda: a11y.find(window, where=lambda n: a11y.showing(n)
                                                  and n.description.startswith(first))))
    assert name is None or control.name == name, a11y.describe(control)
    description = control.description
    at = len(first)
    for part in more:
        found = description.find(part, at)
        assert found >= 0, f"{part!r} said after {description[:at]!r}: {description!r}"
        at = found + len(part)
    assert not any(symbol in description for symbol in "→▸·"), description
    return control


def rail(window):
    bars = a11y.find_all(window, role="progress bar")
    return bars[0].name if bars else None


def everything_named(window):
    """Every control a person can reach says what it is; drawings say nothing;
    nothing that is not shown is in the tree."""
    hidden = a11y.hidden(window)
    assert not hidden, "in the tree though not shown:\n" + "\n".join(hidden)
    for node in a11y.find_all(window, where=a11y.showing):
        role = a11y.role_of(node)
        if role in ("push button", "check box", "progress bar"):
            assert node.name, a11y.describe(node)
        assert role not in ("image", "icon", "canvas"), "decoration on the bus: " + a11y.describe(node)


def seen():
    conf = os.path.join(os.environ["XDG_CONFIG_HOME"], "Tovrin", "Tovrin.conf")
    return os.path.exists(conf) and "onboardingSeen=true" in open(conf).read()


def first():
    app = a11y.application("Tovrin")
    window = a11y.wait_for(app, role="frame", name="Welcome to Tovrin", timeout=20)
    # The probe runs the bundle's service as a command-line tool first.
    heading(window, "Welcome to Tovrin", timeout=30)
    assert rail(window) == "Step 1 of 4", rail(window)
    assert not a11y.find(window, name="Back", where=a11y.showing), "no way back from the first step"
    everything_named(window)
    press(window, "Let’s go")

    heading(window, "Install the helper")
    assert rail(window) == "Step 2 of 4", rail(window)
    says(window, "Step 2 of 4. Install the helper. macOS will ask you to allow it, once.", name="Install the helper")
    press(window, "Install the helper")
    heading(window, "macOS is waiting for you")
    says(window, "Step 2 of 4. macOS is waiting for you. Find Tovrin in System Settings, then General, then Login "
         "Items & Extensions, and switch it on. This window moves on by itself.", name="Open Login Items")
    press(window, "Open Login Items")
    a11y.until("Login Items to open",
               lambda: "x-apple.systempreferences:com.apple.LoginItems-Settings.extension" in opened())
    # What the person does in Login Items; the window's poll moves on by itself.
    subprocess.run([macsim, "approve"], check=True, capture_output=True)
    heading(window, "First, macOS hands over", timeout=20)
    assert not a11y.find(window, name="Charging"), "the drawing of the Charging row is decoration"
    everything_named(window)
    says(window, "Step 3 of 4. First, macOS hands over.", "the small info button next to Charging. Charge Limit to "
         "100%. Optimized Battery Charging to off.", name="Open Battery settings")
    press(window, "Open Battery settings")
    a11y.until("Battery settings to open",
               lambda: "x-apple.systempreferences:com.apple.Battery-Settings.extension" in opened())
    press(window, "Done — next")

    heading(window, "How does this Mac live?")
    assert rail(window) == "Step 4 of 4", rail(window)
    # The cards are a choice of three: radio buttons, the picked one checked, ranges said in words.
    name = "Always plugged in, 50 to 70%"
    card = a11y.until("the preset cards to take clicks once the service answers",
                      steady(lambda: a11y.find(window, role="radio button", name=name,
                                               where=lambda n: "enabled" in a11y.states_of(n))), timeout=30)
    assert "checked" not in a11y.states_of(card)
    # The first card, or the login switch while the service has not yet answered and the cards wait.
    says(window, "Step 4 of 4. How does this Mac live? Your battery will rest inside the range you pick.")
    recommended = a11y.find(window, role="radio button", name="A bit of both, 60 to 80%")
    assert recommended.description.startswith("Our pick. "), a11y.describe(recommended)
    login = a11y.find(window, role="check box", name="Launch Tovrin at login")
    assert login.description, "the login switch says what it does: " + a11y.describe(login)
    if os.environ.get("FIRST_RUN_DUMP"):
        print("\n".join(a11y.dump(window)))
    everything_named(window)
    a11y.click(card)
    a11y.until("the pressed card to show as checked",
               steady(lambda: "checked" in a11y.states_of(a11y.find(window, role="radio button", name=name))))
    assert "checked" not in a11y.states_of(recommended)
    press(window, "Finish")

    heading(window, "You’re set")
    assert rail(window) is None, "no step on done: the rail is silent"
    says(window, "You’re set. Tovrin lives in your menu bar.", "Everything else: menu bar, then Settings.",
         name="Close")
    assert not a11y.find(window, name="50 to 70%"), "the battery drawing is decoration"
    everything_named(window)
    assert seen(), "Finish writes onboardingSeen"
    press(window, "Close")
    a11y.until("the window to close",
               steady(lambda: not a11y.find(app, role="frame", name="Welcome to Tovrin", where=a11y.showing)))

    # The service holds the chosen preset's limit on the simulated battery.
    a11y.until("the simulated battery to stop at 70",
               lambda: (lambda s: s["battery"]["percent"] == 70 and not s["battery"]["charging"])(mac()),
               timeout=90)
    print("passed: first run through to done; the battery holds at 70")


def again():
    app = a11y.application("Tovrin")
    # Start-up decides before the event loop runs: by the time the application
    # is on the bus, a window it opened would be there.
    frames = [f for f in a11y.find_all(app, role="frame") if a11y.showing(f)]
    assert not frames, [f.name for f in frames]
    print("passed: the next start opens nothing")


{"first": first, "again": again}[phase]()
