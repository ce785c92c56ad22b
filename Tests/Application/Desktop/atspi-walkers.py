"""tovrin_atspi's walkers over a tree one of whose nodes leaves it while they
read it, as a delegate made anew does: from the read at which it goes (its
name, role, states, children, actions or text), every read of it fails as the
bus then answers. Each walker goes on past it and still meets the rest.
Needs no session: the tree is made up here.

Usage: /usr/bin/python3 atspi-walkers.py
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tovrin_atspi as a11y  # noqa: E402
from gi.repository import GLib  # noqa: E402
import pyatspi  # noqa: E402

READS = ("name", "role", "states", "children", "actions", "text")


class States:
    def __init__(self, states):
        self.states = states

    def contains(self, state):
        return state in self.states

    def getStates(self):
        return list(self.states)


class Actions:
    def __init__(self, names):
        self.names = names
        self.nActions = len(names)

    def getName(self, i):
        return self.names[i]


class Component:
    def __init__(self, box):
        self.box = box

    def getExtents(self, _coords):
        x, y, width, height = self.box
        return type("Box", (), {"x": x, "y": y, "width": width, "height": height})


class Text:
    def __init__(self, text):
        self.text = text

    def getText(self, start, end):
        return self.text[start:] if end == -1 else self.text[start:end]


class Node:
    """An accessible as pyatspi gives it; leaves_at names the read at which it
    leaves the tree, after which each read of it fails."""

    def __init__(self, role, name, box, kids=(), visible=True, actions=(), text=None, leaves_at=None):
        self.role, self._name, self.box, self.kids = role, name, box, list(kids)
        self.visible, self.actions, self.text, self.leaves_at = visible, actions, text, leaves_at
        self.gone = False
        self.parent = None
        for kid in self.kids:
            kid.parent = self

    def _read(self, what):
        if what == self.leaves_at:
            self.gone = True
        if self.gone:
            raise GLib.GError.new_literal(GLib.quark_from_string("atspi_error"),
                                          "No such object path '/org/a11y/atspi/accessible/7'", 0)

    @property
    def name(self):
        self._read("name")
        return self._name

    @property
    def description(self):
        self._read("description")
        return ""

    def getRoleName(self):
        self._read("role")
        return self.role

    def getState(self):
        self._read("states")
        states = {pyatspi.STATE_ENABLED}
        if self.visible:
            states |= {pyatspi.STATE_VISIBLE, pyatspi.STATE_SHOWING}
        return States(states)

    def __iter__(self):
        self._read("children")
        return iter(self.kids)

    def queryAction(self):
        self._read("actions")
        if not self.actions:
            raise NotImplementedError
        return Actions(self.actions)

    def queryText(self):
        self._read("text")
        if self.text is None:
            raise NotImplementedError
        return Text(self.text)

    def queryValue(self):
        self._read("value")
        raise NotImplementedError

    def queryComponent(self):
        self._read("extents")
        return Component(self.box)

    def getIndexInParent(self):
        self._read("index")
        return self.parent.kids.index(self) if self.parent else -1

    def clear_cache(self):
        pass


def window(leaves_at):
    """A window: a button, a node that leaves at that read (a button with a text
    and a label inside), another button, and a label not visible though
    within the window."""
    leaving = Node("push button", "Leaving", (10, 40, 80, 20), actions=("press",), text="Leaving",
                   kids=[Node("label", "Inside", (12, 42, 40, 16))], leaves_at=leaves_at)
    frame = Node("frame", "Window", (0, 0, 400, 300), kids=[
        Node("push button", "Before", (10, 10, 80, 20), actions=("press",)),
        leaving,
        Node("label", "", (10, 70, 80, 20), text="After text"),
        Node("push button", "After", (10, 100, 80, 20), actions=("press",)),
        Node("label", "Unseen", (10, 130, 80, 20), visible=False),
    ])
    Node("application", "Tovrin", (0, 0, 0, 0), kids=[frame])
    return frame


def settled_names(frame):
    a11y.wait_settled(frame, timeout=1)
    return [name for _, name, _ in a11y.layout(frame)]


def names(nodes):
    # The leaving node may be among them, and gone by now.
    return [a11y.read(n, lambda n: n.name) for n in nodes]


# Each walker, and what it must still meet past the leaving node.
WALKERS = {
    "find_all by role": (lambda w: names(a11y.find_all(w, role="push button")), ["Before", "After"]),
    "find_all by name": (lambda w: names(a11y.find_all(w, name="After")), ["After"]),
    "find pressable": (lambda w: [a11y.find(w, where=lambda n: a11y.pressable(n) and n.name == "After").name],
                       ["After"]),
    "spoken": (a11y.spoken, ["Before", "After text", "After", "Window"]),
    "dump": (lambda w: [line.split("'")[1] for line in a11y.dump(w)], ["Window", "Before", "After"]),
    "layout": (lambda w: [name for _, name, _ in a11y.layout(w)], ["Window", "Before", "After"]),
    "wait_settled": (settled_names, ["Window", "Before", "After"]),
    "hidden": (lambda w: [line.split("'")[1] for line in a11y.hidden(w)], ["Unseen"]),
}


def run():
    faults = []
    for read in READS:
        for walker, (walk, expected) in WALKERS.items():
            try:
                found = walk(window(read))
            except Exception as error:  # noqa: BLE001 (each case reports on its own)
                faults.append(f"{walker}, a node gone at its {read}: raised {error!r}")
                continue
            missing = [name for name in expected if name not in found]
            if missing:
                faults.append(f"{walker}, a node gone at its {read}: missed {missing} (met {found})")
    for fault in faults:
        print(f"FAILED: {fault}", file=sys.stderr)
    print(f"{'failed' if faults else 'passed'}: the walkers past a node gone at each read")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(run())
