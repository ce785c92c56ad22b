"""Removing Tovrin and erasing everything, as a person does it on This Mac:
Troubleshooting opened, "Remove and erase data", "Erase everything" in the
confirmation. The service was holding a charge above the limit (the adapter
cut, the light driven); afterwards the simulated Mac charges again from its
adapter, the light is back with macOS, the launch service runs no charge
service, and the service's settings, status, history and logs are gone.

Usage (inside desktop-session.sh with a tray and the registered service):
    remove-and-erase.py TOVRIN MACSIM
"""

import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Desktop"))
import tovrin_atspi as a11y  # noqa: E402

program, macsim = sys.argv[1], sys.argv[2]
root = os.environ["TOVRIN_SYSROOT"]
data_dir = os.path.join(root, "Library", "Application Support", "Tovrin")
log_dir = os.path.join(root, "Library", "Logs", "Tovrin")


def mac():
    reply = subprocess.run([macsim, "status", "--json"], check=True, capture_output=True, text=True).stdout
    return json.loads(reply)


def charge_services():
    listing = subprocess.run([macsim, "services"], check=True, capture_output=True, text=True).stdout
    return [line for line in listing.splitlines() if line.split()[:1] == ["com.tovrin.daemon"]]


def settings(values):
    """What a previous session left in config.json; the service reads it on change."""
    path = os.path.join(data_dir, "config.json")
    with open(path + ".new", "w") as config:
        json.dump(values, config)
    os.rename(path + ".new", path)


def held(m):
    return m["adapter"]["cut"] and m["light"] != 0 and not m["battery"]["charging"]


def handed_back(m):
    return (m["adapter"]["plugged"] and not m["adapter"]["cut"] and m["light"] == 0
            and m["battery"]["charging"])


def erase(window):
    a11y.click(a11y.wait_for(window, role="push button", name="Troubleshooting", where=a11y.showing))
    # The card opens below the window's edge.
    remove = a11y.scroll_until(window, "the card’s removal row to show", lambda: a11y.find(
        window, role="push button", name="Remove and erase data", where=a11y.showing), 20)
    a11y.click(remove)
    a11y.wait_for(window, name="Remove Tovrin’s service and erase its data?", where=a11y.showing)
    a11y.click(a11y.wait_for(window, role="push button", name="Erase everything", where=a11y.showing))


def run():
    # Above the limit with forced discharge and the light: the service cuts the adapter and lights it.
    settings({"limit": 60, "discharge": True, "led": True})
    a11y.until("the service to hold the charge", lambda: held(mac()), 20)
    log = open(os.path.join(os.environ["DESKTOP_WORK"], "app.log"), "w")
    process = subprocess.Popen([program, "--settings", "mac"], stdout=log, stderr=subprocess.STDOUT)
    app = a11y.application("Tovrin")
    try:
        window = a11y.window(app, "This Mac")
        a11y.wait_for(window, role="page tab", name="Charge service, Running", where=a11y.showing, timeout=20)
        erase(window)
        # The page sees the service gone and offers to install it.
        a11y.wait_for(window, role="push button", name="Install the service", where=a11y.showing, timeout=20)
        a11y.until("the Mac to charge from its adapter again, its light left to macOS",
                   lambda: handed_back(mac()), 20)
        assert charge_services() == [], f"the launch service still runs {charge_services()}"
        for folder in (data_dir, log_dir):
            assert not os.path.exists(folder), f"{folder} is left: {sorted(os.listdir(folder))}"
    except Exception:
        print("\n".join(a11y.dump(app)), file=sys.stderr)
        print(json.dumps(mac()), file=sys.stderr)
        raise
    finally:
        process.terminate()
        process.wait(10)
    print("passed: removed and erased from This Mac, the Mac charges as macOS would and nothing is left")


if __name__ == "__main__":
    run()
