"""Reads and drives the Tovrin application through the accessibility bus.

Run under desktop-session.sh with /usr/bin/python3 (pyatspi is Debian's):
    import tovrin_atspi as a11y
    app = a11y.application("Tovrin")                   # waits for it on the bus
    panel = a11y.wait_for(app, role="frame", name="Panel (review)")
    print("\n".join(a11y.dump(panel)))                 # role, name, states, text
    a11y.click(a11y.wait_for(panel, role="push button", name="Quit"))
    a11y.set_value(a11y.find(panel, role="slider"), 70)
Every wait polls the tree every 0.1 s up to its time-out, then raises
TimeoutError with what it waited for.

From a shell script:
    tovrin_atspi.py wait "Service stopped|Held at .*" [SECONDS]
waits until the application shows a node whose whole name matches the regular
expression, prints that name and exits 0; exit 1 (with the tree) on time-out.
"""

import re
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
import pyatspi  # noqa: E402

POLL = 0.1


def until(what, probe, timeout=10.0):
    """Returns probe()'s first truthy result, polling up to timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() >= deadline:
            raise TimeoutError(f"waited {timeout} s for {what}")
        time.sleep(POLL)


def _fresh(node):
    # The tree changes under us; read it from the application, not the cache.
    try:
        node.clear_cache()
    except Exception:  # a node gone away
        pass
    return node


def application(name="Tovrin", timeout=20.0):
    """The running application of that name, once it has published its tree."""

    def probe():
        desktop = _fresh(pyatspi.Registry.getDesktop(0))
        for app in desktop:
            if app is not None and app.name == name:
                app.set_cache_mask(Atspi.Cache.NONE)
                return app
        return None

    return until(f"the application {name!r} on the accessibility bus", probe, timeout)


def role_of(node):
    return node.getRoleName()


def states_of(node):
    states = node.getState().getStates()
    return sorted(pyatspi.stateToString(s) for s in states)


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return ""
    return text.getText(0, -1)


def value_of(node):
    try:
        return node.queryValue().currentValue
    except NotImplementedError:
        return None


def extents_of(node):
    try:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return (box.x, box.y, box.width, box.height)
    except NotImplementedError:
        return (0, 0, 0, 0)


def children(node):
    """The children in reading order: lines top to bottom, each left to right.
    Two children share a line when one's vertical middle lies within the other."""
    nodes = [c for c in _fresh(node) if c is not None]
    boxes = {id(c): extents_of(c) for c in nodes}
    nodes.sort(key=lambda c: (boxes[id(c)][1], boxes[id(c)][0]))
    lines = []
    for child in nodes:
        x, y, w, h = boxes[id(child)]
        middle = y + h / 2
        if lines and lines[-1][0] <= middle <= lines[-1][1]:
            lines[-1][2].append(child)
            lines[-1][1] = max(lines[-1][1], y + h)
        else:
            lines.append([y, y + h, [child]])
    return [c for line in lines for c in sorted(line[2], key=lambda c: boxes[id(c)][0])]


def walk(node, depth=0):
    """(depth, node) for node and everything under it, in reading order."""
    yield depth, node
    for child in children(node):
        yield from walk(child, depth + 1)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def find_all(root, role=None, name=None, where=None):
    """Nodes under root (itself included) of that role and name; where, when
    given, is a further test on the node."""
    found = []
    for _, node in walk(root):
        if role is not None and role_of(node) != role:
            continue
        if name is not None and node.name != name:
            continue
        if where is not None and not where(node):
            continue
        found.append(node)
    return found


def find(root, role=None, name=None, where=None):
    nodes = find_all(root, role, name, where)
    return nodes[0] if nodes else None


def wait_for(root, role=None, name=None, where=None, timeout=10.0):
    """The first node under root of that role and name, once there is one."""
    return until(f"a {role or 'node'} named {name!r}", lambda: find(root, role, name, where), timeout)


def describe(node):
    """One line: role "name" [states] text=... value=..."""
    parts = [role_of(node), repr(node.name)]
    description = node.description
    if description:
        parts.append(f"desc={description!r}")
    parts.append("[" + ",".join(states_of(node)) + "]")
    text = text_of(node)
    if text and text != node.name:
        parts.append(f"text={text!r}")
    value = value_of(node)
    if value is not None:
        parts.append(f"value={value:g}")
    return " ".join(parts)


def dump(root):
    """The tree under root, indented, in reading order."""
    return ["  " * depth + describe(node) for depth, node in walk(root)]


def spoken(root):
    """What a screen reader reads in order: each showing node's name, or its
    text when it has no name; nodes without either are left out."""
    words = []
    for _, node in walk(root):
        if not showing(node):
            continue
        said = node.name or text_of(node)
        if said:
            words.append(said)
    return words


def _do(node, names):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() in names:
            return action.doAction(i)
    raise LookupError(f"{describe(node)} has none of the actions {names}")


def click(node):
    """Presses a button (or toggles a switch or check box)."""
    return _do(node, ("press", "click", "toggle", "activate"))


def set_value(node, value):
    node.queryValue().currentValue = float(value)


def main(argv):
    if len(argv) < 3 or argv[1] != "wait":
        print("usage: tovrin_atspi.py wait NAME-REGEX [SECONDS]", file=sys.stderr)
        return 2
    pattern = re.compile(argv[2])
    timeout = float(argv[3]) if len(argv) > 3 else 10.0
    app = application("Tovrin", timeout)
    try:
        node = wait_for(app, where=lambda n: pattern.fullmatch(n.name or ""), timeout=timeout)
    except TimeoutError as error:
        print(f"{error}; the application shows:", file=sys.stderr)
        print("\n".join(dump(app)), file=sys.stderr)
        return 1
    print(node.name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
