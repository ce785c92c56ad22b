"""The heat pause as a person sets it: Settings opened from the command line,
the Overheating switch on and "35 °C" chosen; the simulated Mac warms to
36 °C; the flame's panel says "Paused · 36.0 °C" (read "Paused, 36.0 °C") and the battery, plugged in
below its limit, stops charging and stays where it is.

Usage (inside desktop-session.sh with a tray and the registered service):
    heat-pause.py TOVRIN MACSIM
"""

import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Desktop"))
import tovrin_atspi as a11y  # noqa: E402

program, macsim = sys.argv[1], sys.argv[2]


def mac():
    reply = subprocess.run([macsim, "status", "--json"], check=True, capture_output=True, text=True).stdout
    return json.loads(reply)


def checked(window, role, name):
    node = a11y.find(window, role=role, name=name, where=a11y.showing)
    return node is not None and "checked" in a11y.states_of(node)


def set_heat_pause(app):
    window = a11y.window(app, "Settings")
    switch = a11y.wait_for(window, role="check box", name="Overheating", where=a11y.showing)
    if "checked" not in a11y.states_of(switch):
        a11y.click(switch)
    a11y.until("the Overheating switch to show on", lambda: checked(window, "check box", "Overheating"))
    a11y.click(a11y.wait_for(window, role="radio button", name="35 °C", where=a11y.showing))
    a11y.until("35 °C to show as chosen", lambda: checked(window, "radio button", "35 °C"))


def paused_and_still():
    subprocess.run([macsim, "set", "temp", "36"], check=True, capture_output=True)
    a11y.open_panel()
    app = a11y.application("Tovrin")
    a11y.wait_for(app, role="label", name="Paused, 36.0 °C", where=a11y.showing, timeout=20)
    battery = a11y.until("the battery to stop charging", lambda: (lambda b: b if not b["charging"] else None)(
        mac()["battery"]), timeout=20)
    # Two simulated minutes later it has not moved.
    since = mac()["time"]
    a11y.until("two simulated minutes to pass", lambda: mac()["time"] >= since + 120, timeout=20)
    now = mac()["battery"]
    assert not now["charging"] and now["percent"] == battery["percent"], f"the battery went on: {now}"


def run():
    a11y.onboarding_seen()
    a11y.until("the tray host", a11y.tray_host, 10)
    log = open(os.path.join(os.environ["DESKTOP_WORK"], "app.log"), "w")
    process = subprocess.Popen([program, "--settings", "settings"], stdout=log, stderr=subprocess.STDOUT)
    app = a11y.application("Tovrin")
    try:
        assert mac()["battery"]["charging"], "the battery charges below its limit before the heat"
        set_heat_pause(app)
        paused_and_still()
    except Exception:
        print("\n".join(a11y.dump(app)), file=sys.stderr)
        raise
    finally:
        process.terminate()
        process.wait(10)
    print("passed: the heat pause set in Settings stops charging at 36 °C, and the panel says so")


if __name__ == "__main__":
    run()
