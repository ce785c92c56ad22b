"""This Mac when the charge service hangs: the page opened from the command
line reads "Yes, everything’s in place."; the service stops answering (its
process stopped, so that the simulated launch service does not start it again
by itself); the page says "Something’s wrong." with "Reinstall the service";
pressed, the hung process is ended, a new one runs and publishes, and the
page is back at "Yes, everything’s in place.", its tab without a dot, and
the flame's panel says "Service running". Nothing that is not shown is in
the tree on the way.

Usage (inside desktop-session.sh with a tray and the registered service):
    service-repair.py TOVRIN MACSIM
"""

import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Desktop"))
import tovrin_atspi as a11y  # noqa: E402

program, macsim = sys.argv[1], sys.argv[2]
TAB_WORDS = ("Something’s wrong", "One thing to do", "All set")


def service_pid():
    """The charge service's process as the launch service runs it; 0 when none."""
    listing = subprocess.run([macsim, "services"], check=True, capture_output=True, text=True).stdout
    for line in listing.splitlines():
        words = line.split()
        if words and words[0] == "com.tovrin.daemon":
            return int(words[3])
    return 0


def gone(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return True
    return False


def dot(window):
    """What the This Mac tab's dot says; None while it shows none."""
    node = a11y.find(window, where=lambda n: a11y.showing(n) and n.name in TAB_WORDS)
    return node.name if node else None


def verdict(window, headline, lamp, tab_word):
    """The page's headline, the service's lamp and the This Mac tab's dot, as
    read; and no button a screen reader cannot name, nor any node not shown."""
    a11y.wait_for(window, role="heading", name=headline, where=a11y.showing, timeout=20)
    a11y.wait_for(window, role="page tab", name=f"Charge service, {lamp}", where=a11y.showing, timeout=20)
    a11y.until(f"the This Mac tab's dot to say {tab_word!r}", lambda: dot(window) == tab_word or None, 20)
    nameless = [a11y.describe(n) for n in a11y.find_all(window, role="push button", where=lambda n: not n.name)]
    assert not nameless, f"buttons without a name: {nameless}"
    hidden = a11y.hidden(window)
    assert not hidden, f"in the tree though not shown: {hidden}"


def run():
    log = open(os.path.join(os.environ["DESKTOP_WORK"], "app.log"), "w")
    process = subprocess.Popen([program, "--settings", "mac"], stdout=log, stderr=subprocess.STDOUT)
    app = a11y.application("Tovrin")
    hung = 0
    try:
        window = a11y.window(app, "This Mac")
        verdict(window, "Yes, everything’s in place.", "Running", None)

        hung = service_pid()
        assert hung, "the launch service runs the charge service"
        os.kill(hung, signal.SIGSTOP)
        verdict(window, "Something’s wrong.", "Stopped", "Something’s wrong")
        assert "The charge service stopped answering. Charging went back to macOS." in a11y.spoken(window)

        a11y.click(a11y.wait_for(window, role="push button", name="Reinstall the service", where=a11y.showing))
        verdict(window, "Yes, everything’s in place.", "Running", None)
        a11y.until("the hung service to be ended", lambda: gone(hung), 20)
        now = service_pid()
        assert now not in (0, hung), f"a new service runs, not {now}"
        assert a11y.find(window, role="push button", name="Reinstall the service", where=a11y.showing) is None
        # The flame's panel agrees, and has no fix to offer: its hidden fix
        # button is nowhere in the tree.
        a11y.open_panel()
        a11y.wait_for(app, name="Service running", where=a11y.showing, timeout=20)
        hidden = a11y.hidden(app)
        assert not hidden, f"in the tree though not shown: {hidden}"
    except Exception:
        print("\n".join(a11y.dump(app)), file=sys.stderr)
        print(subprocess.run([macsim, "services"], capture_output=True, text=True).stdout, file=sys.stderr)
        if hung and not gone(hung):
            os.kill(hung, signal.SIGCONT)
        raise
    finally:
        process.terminate()
        process.wait(10)
    print("passed: a hung service shows as wrong on This Mac, and its repair runs it anew")


if __name__ == "__main__":
    run()
