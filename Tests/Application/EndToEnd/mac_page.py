"""The This Mac page as a screen reader meets it, with nothing unseen in its
tree: the verdict, the line under
it, each lamp by its piece and state word with the selected one marked, the
selected piece's detail, the troubleshooting rows, and the erase confirmation,
whose Cancel leaves the service and its data as they were.

Usage (inside desktop-session.sh --service): mac_page.py TOVRIN
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Desktop"))
import tovrin_atspi as a11y  # noqa: E402

PIECES = ["Charge service", "Limit verified", "Startup", "MagSafe light", "History", "Updates"]
data_dir = os.path.join(os.environ["TOVRIN_SYSROOT"], "Library", "Application Support", "Tovrin")


def lamps(window):
    """The lamps, in order: page tabs named "<piece>, <state word>"."""
    return [tab for tab in a11y.find_all(window, role="page tab", where=a11y.showing)
            if tab.name.split(", ")[0] in PIECES]


def selected(window):
    return [tab.name.split(", ")[0] for tab in lamps(window) if "selected" in a11y.states_of(tab)]


def check(window):
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)

    a11y.wait_for(window, role="heading", where=a11y.showing)
    for node in a11y.hidden(window):
        failures.append(f"in the tree though not shown: {node}")
    spoken = a11y.spoken(window)
    # A hand-placed service in this session, and no installer in the bundle: it has to be replaced.
    for words in ("Almost. One thing to do.", "The old hand-installed service has to make way, once.",
                  "Replace the service…", "Troubleshooting", "Tovrin sends nothing: no analytics, no device ID.",
                  "Website", "Privacy", "Write to us"):
        expect(words in spoken, f"the screen reader reads {words!r}")
    names = [tab.name for tab in lamps(window)]
    expect([n.split(", ")[0] for n in names] == PIECES, f"six lamps in order, not {names}")
    expect(all(len(n.split(", ")) == 2 and n.split(", ")[1] for n in names), f"each lamp says its state: {names}")
    expect(selected(window) == ["Charge service"], f"the first problem is selected, not {selected(window)}")

    # A lamp pressed: its piece is selected and detailed.
    light = next(tab for tab in lamps(window) if tab.name.startswith("MagSafe light"))
    a11y.click(light)
    a11y.until("the light's lamp to be selected", lambda: selected(window) == ["MagSafe light"])
    a11y.wait_for(window, role="heading", name="MagSafe light", where=a11y.showing)
    expect(a11y.find(window, role="check box", name="MagSafe light", where=a11y.showing) is not None,
           "the light's switch is named")

    # Troubleshooting opened: every row read with its value.
    a11y.click(a11y.find(window, role="push button", name="Troubleshooting"))
    a11y.wait_for(window, role="push button", name="Copy", where=a11y.showing)
    for node in a11y.hidden(window):
        failures.append(f"in the tree with troubleshooting open, though not shown: {node}")
    spoken = a11y.spoken(window)
    for label in ("Mac", "macOS", "Tovrin", "Charge service", "Charge mechanism", "SMC keys found",
                  "Forced discharge", "History on disk"):
        expect(any(w.startswith(label + ": ") for w in spoken), f"the row {label!r} is read with its value")
    for words in ("Diagnostic report", "Reset the counter", "Remove Tovrin from this Mac",
                  "Charging goes back to macOS straight away."):
        expect(words in spoken, f"the screen reader reads {words!r}")
    # Each button says what it acts on: its row's title, then the row's help.
    for button, row in (("Copy", "Diagnostic report. "), ("Reset", "Reset the counter. The protected-time"),
                        ("Remove", "Remove Tovrin from this Mac. Charging goes back"),
                        ("Remove and erase data", "Remove Tovrin from this Mac. ")):
        node = a11y.find(window, role="push button", name=button, where=a11y.showing)
        expect(node is not None and node.description.startswith(row),
               f"a button named {button!r} said with {row!r}: " + (a11y.describe(node) if node else "none"))

    # Erase asks first; its buttons are named; Cancel changes nothing.
    before = sorted(os.listdir(data_dir))
    a11y.click(a11y.find(window, role="push button", name="Remove and erase data", where=a11y.showing))
    cancel = a11y.wait_for(window, role="push button", name="Cancel", where=a11y.showing)
    expect(a11y.find(window, role="push button", name="Erase everything", where=a11y.showing) is not None,
           "the confirmation's erase button is named")
    expect("Remove Tovrin’s service and erase its data?" in a11y.spoken(window), "the confirmation's title is read")
    a11y.click(cancel)
    a11y.until("the confirmation to close",
               lambda: a11y.find(window, role="push button", name="Erase everything", where=a11y.showing) is None)
    expect(sorted(os.listdir(data_dir)) == before, "Cancel leaves the service's data")
    return failures


def run(program):
    log_path = os.path.join(os.environ["DESKTOP_WORK"], "app.log")
    with open(log_path, "w") as app_log:
        app_process = subprocess.Popen([program, "--settings", "mac"], stdout=app_log, stderr=subprocess.STDOUT)
        try:
            app = a11y.application("Tovrin")
            window = a11y.window(app, "This Mac")
            # The whole page in view, troubleshooting open included: nothing needs scrolling.
            subprocess.run(["xdotool", "search", "--name", "^This Mac$", "windowsize", "900", "1900"], check=True)
            # Read the page once it has laid itself out at that size, not while it does.
            a11y.until("the window at its new size", lambda: a11y.extents_of(window)[3] >= 1900)
            # Listened to as a reader does: the rows' values change (the service's uptime),
            # and a row is text, not a value, that sends no value events for Qt to refuse.
            with a11y.Events("object:property-change:accessible-value", barrier=window):
                failures = check(window)
            with open(log_path) as log:
                refused = [line for line in log if "no ValueInterface" in line]
            if refused:
                failures.append("value events from rows without a value: " + refused[0].strip())
            if failures:
                print("\n".join(a11y.dump(window)), file=sys.stderr)
                for failure in failures:
                    print("FAILED:", failure, file=sys.stderr)
                sys.exit(1)
        finally:
            app_process.terminate()
            app_process.wait(10)
    print("passed: the This Mac page is read by name, and erasing asks first")


if __name__ == "__main__":
    run(sys.argv[1])
