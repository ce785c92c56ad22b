"""The Today tab's pages through the accessibility bus, over the real charge
service on the simulated Mac: what a screen reader finds on each page (and
nothing there that is not shown), the
range control's selected segment, and a calibration run that starts after its
confirmation and stops, as status.json's "cal" phase shows.
Usage (under desktop-session.sh --service): journal-pages.py JOURNAL_HOST"""

import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Desktop"))
import tovrin_atspi as a11y  # noqa: E402

STATUS = os.path.join(os.environ["TOVRIN_SYSROOT"], "Library/Application Support/Tovrin/status.json")


def phase():
    try:
        with open(STATUS, encoding="utf-8") as f:
            return json.load(f).get("cal", {}).get("phase", "idle")
    except (OSError, ValueError):
        return None  # being replaced


def nothing_hidden(window):
    hidden = a11y.hidden(window)
    assert not hidden, "in the tree though not shown:\n" + "\n".join(hidden)


def selected(node):
    return "selected" in a11y.states_of(node)


def main():
    app_process = subprocess.Popen([sys.argv[1], "--settings", "today"])
    try:
        app = a11y.application("Tovrin")
        window = a11y.window(app, "Today")

        # Today: the headline and the chart as one element with its summary, the
        # two rows, the cards.
        a11y.wait_for(window, role="label", where=lambda n: n.name.endswith(".") and "," in n.name)  # the narrative
        chart = a11y.wait_for(window, role="chart", where=lambda n: n.name.startswith("Charge chart of the day"))
        assert chart.childCount == 0, "the chart reads as one element"
        a11y.wait_for(window, role="push button", name="Calibration")
        # A row that leads to a page reads as its button alone, not again as labels.
        for row in ("Long memory", "Calibration"):
            assert a11y.find(window, role="label", name=row) is None, f"a label '{row}' besides its row"
        a11y.wait_for(window, role="label", where=lambda n: bool(n.description))  # an insight card
        nothing_hidden(window)
        a11y.click(a11y.wait_for(window, role="push button", name="Long memory"))

        # Long memory opens on the week; picking the month selects it.
        week = a11y.wait_for(window, role="radio button", name="Week")
        month = a11y.wait_for(window, role="radio button", name="Month")
        a11y.until("the week selected", lambda: selected(week) and not selected(month))
        a11y.click(month)
        a11y.until("the month selected", lambda: selected(month) and not selected(week))
        a11y.wait_for(window, role="chart", where=lambda n: n.name.startswith("Charge chart of the last 30 days"))
        assert week.parent.name == "Period shown", "the segments' group is named: " + a11y.describe(week.parent)
        nothing_hidden(window)

        # Calibration: nothing starts before the confirmation; Stop ends the run.
        a11y.click(a11y.wait_for(window, role="push button", name="Back to Today"))
        # Listened to as a screen reader does: a reader looks at what a value event names,
        # and keeps what it found; a hidden bar it looked at has no place on the screen.
        listening = a11y.Events("object:property-change:accessible-value", barrier=window)
        a11y.click(a11y.wait_for(window, role="push button", name="Calibration"))
        a11y.click(a11y.wait_for(window, role="push button", name="Calibrate"))
        start = a11y.wait_for(window, role="push button", name="Start the run")
        # The warning is said with the button the keys are given as it opens.
        assert start.description.startswith("Before you start. This takes hours"), a11y.describe(start)
        assert "Tovrin cuts mains power even though you're plugged in" in start.description, a11y.describe(start)
        nothing_hidden(window)
        assert phase() == "idle", phase()
        listening.pump()
        hidden_bars = [e for e in listening.queue if a11y.role_of(e.source) == "progress bar"]
        assert not hidden_bars, "a progress bar not shown sent its value"
        a11y.click(start)
        a11y.until("the service to start the run", lambda: phase() not in (None, "idle"), timeout=30)
        # The charge on its way is a progress bar a reader can place on the screen, read in words.
        bar = a11y.wait_for(window, role="progress bar", where=lambda n: "%" in n.name, timeout=15)
        a11y.until("a reader told where the bar is",
                   lambda: (listening.pump(), "Component" in bar.get_interfaces())[1])
        listening.__exit__()
        assert all(a11y.extents_of(bar)[2:]), a11y.describe(bar)
        assert " to " in bar.name and "→" not in bar.name, a11y.describe(bar)
        a11y.click(a11y.wait_for(window, role="push button", name="Stop", timeout=15))
        a11y.until("the service to stop the run", lambda: phase() == "idle", timeout=30)
        a11y.wait_for(window, role="push button", name="Calibrate", timeout=15)
        # The end is said once, without moving the keys.
        a11y.wait_for(window, role="notification", name="Calibration stopped.", timeout=15)
        print("journal pages: read and driven")
    except Exception:
        try:
            print("\n".join(a11y.dump(a11y.application("Tovrin", timeout=1))), file=sys.stderr)
        except Exception:
            pass
        raise
    finally:
        app_process.terminate()
        app_process.wait(timeout=10)


main()
