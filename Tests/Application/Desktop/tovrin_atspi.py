"""Reads and drives the Tovrin application through the accessibility bus.

Run under desktop-session.sh with /usr/bin/python3 (pyatspi is Debian's):
    import tovrin_atspi as a11y
    app = a11y.application("Tovrin")                   # waits for it on the bus
    panel = a11y.wait_for(app, role="frame", name="Panel (review)")
    print("\n".join(a11y.dump(panel)))                 # role, name, states, text
    words = a11y.spoken(panel)                         # what a screen reader reads
    a11y.click(a11y.wait_for(panel, role="push button", name="Quit"))
    a11y.set_value(a11y.find(panel, role="slider"), 70)
    assert not a11y.hidden(panel)                      # nothing unseen in the tree
    a11y.wait_settled(panel)                           # before comparing places
    a11y.scroll_until(window, "the Copy button", lambda: a11y.find(window, name="Copy", where=a11y.showing))
    with a11y.Events("object:state-changed:focused", barrier=window) as events:
        ...                                            # events.heard(what, match): one that came
Every wait polls the tree every 0.1 s up to its time-out, then raises
TimeoutError with what it waited for. A wait for the application's start (on
the bus, its first window, its flame in the tray) is bounded by the desktop
harness's one bound for a program's start, start_seconds().

From a shell script:
    tovrin_atspi.py wait "Service stopped|Held at .*" [SECONDS]
waits until the application shows a node whose whole name matches the regular
expression, prints that name and exits 0; exit 1 (with the tree) on time-out.
    tovrin_atspi.py press "Top-up" [SECONDS]
the same for a showing control, then presses (or toggles) it.
    tovrin_atspi.py panel
clicks the flame in the tray once the tray host has placed it, and prints the
dropped panel's window id, x, y and height.
"""

import os
import re
import signal
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
import pyatspi  # noqa: E402

POLL = 0.1
PRESS = ("press", "click", "toggle", "activate")  # the actions that press a control


def _waiting(what):
    """Tells the session what the test waits for: its watchdog says so when
    the test runs out of time."""
    work = os.environ.get("DESKTOP_WORK")
    if work:
        with open(os.path.join(work, "waiting"), "w") as waiting:
            waiting.write(what)


def _out_of_time(*_):
    # The session's watchdog ends a test out of time by SIGTERM: the test's own
    # handler then prints the tree, as on any failure.
    raise TimeoutError("out of time: the session's watchdog ended the test")


signal.signal(signal.SIGTERM, _out_of_time)


def until(what, probe, timeout=10.0):
    """Returns probe()'s first truthy result, polling up to timeout seconds."""
    _waiting(what)
    deadline = time.monotonic() + timeout
    while True:
        try:
            result = probe()
        except GLib.GError:  # a node went away while the probe read it: read again
            result = None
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


def start_seconds():
    """How long a program of the session may take to show that it runs (set by
    session-parts.sh for all of them)."""
    return float(os.environ["DESKTOP_START_SECONDS"])


def application(name="Tovrin", timeout=None):
    """The running application of that name, once it has published its tree."""

    def probe():
        desktop = _fresh(pyatspi.Registry.getDesktop(0))
        for app in desktop:
            if app is not None and app.name == name:
                app.set_cache_mask(Atspi.Cache.NONE)
                return app
        return None

    return until(f"the application {name!r} on the accessibility bus", probe, timeout or start_seconds())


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


def value_text(node):
    """The words a screen reader says for a node's value ("80%"), None where it says the number."""
    return node.get_attributes().get("valuetext")


def value_range(node):
    """(current, minimum, maximum, step) of a node's Value interface."""
    value = node.queryValue()
    return (value.currentValue, value.minimumValue, value.maximumValue, value.minimumIncrement)


def extents_of(node):
    try:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return (box.x, box.y, box.width, box.height)
    except NotImplementedError:
        return (0, 0, 0, 0)


def read(node, what, gone=None):
    """what(node), or gone when the node left the tree while it was read (a
    delegate made anew as the page lays out again): a reader moving on meets
    its successor instead. Every walker reads each node through this."""
    try:
        return what(node)
    except GLib.GError:
        return gone


def children(node):
    """The children in the application's order, the order a screen reader reads;
    none for a node that left the tree."""
    return read(node, lambda n: [c for c in _fresh(n) if c is not None], [])


def reading_order(nodes):
    """The nodes as a sighted reader takes them: lines top to bottom, each left
    to right. Two nodes share a line when one's vertical middle lies within the
    other. A test compares this with the tree's order."""
    boxes = {id(n): extents_of(n) for n in nodes}
    ordered = sorted(nodes, key=lambda n: (boxes[id(n)][1], boxes[id(n)][0]))
    lines = []
    for node in ordered:
        x, y, w, h = boxes[id(node)]
        middle = y + h / 2
        if lines and lines[-1][0] <= middle <= lines[-1][1]:
            lines[-1][2].append(node)
            lines[-1][1] = max(lines[-1][1], y + h)
        else:
            lines.append([y, y + h, [node]])
    return [n for line in lines for n in sorted(line[2], key=lambda n: boxes[id(n)][0])]


def walk(node, depth=0):
    """(depth, node) for node and everything under it, in the tree's order."""
    yield depth, node
    for child in children(node):
        yield from walk(child, depth + 1)


def read_all(root, what):
    """(depth, what(node)) for root and everything under it in the tree's order,
    leaving out each node that left the tree while it was read, and each for
    which what gives None."""
    for depth, node in walk(root):
        found = read(node, what)
        if found is not None:
            yield depth, found


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def hidden(root):
    """The nodes under root that say they are not visible though they lie
    within their window, described: a screen reader should meet none, as what
    is not shown is not in the tree. (Qt also calls a node outside its window,
    scrolled away, not visible: that one is there.)"""
    if role_of(root) == "application":
        return [found for frame in children(root) for found in hidden(frame)]
    frame = root
    while frame.parent is not None and role_of(frame.parent) != "application":
        frame = frame.parent
    fx, fy, fw, fh = extents_of(frame)

    def unseen(node):
        if node.getState().contains(pyatspi.STATE_VISIBLE):
            return None
        x, y, w, h = extents_of(node)
        inside = w > 0 and h > 0 and x < fx + fw and fx < x + w and y < fy + fh and fy < y + h
        # Still its parent's child once read: not a node on its way out.
        return describe(node) if inside and node.getIndexInParent() >= 0 else None

    return [found for _, found in read_all(root, unseen)]


def within(root, node):
    """Whether node lies under root (or is root), by its parents."""
    while node is not None:
        if node == root:
            return True
        node = node.parent
    return False


def find_all(root, role=None, name=None, where=None):
    """Nodes under root (itself included) of that role and name; where, when
    given, is a further test on the node."""

    def matching(node):
        if role is not None and role_of(node) != role:
            return None
        if name is not None and node.name != name:
            return None
        return node if where is None or where(node) else None

    return [node for _, node in read_all(root, matching)]


def find(root, role=None, name=None, where=None):
    nodes = find_all(root, role, name, where)
    return nodes[0] if nodes else None


def wait_for(root, role=None, name=None, where=None, timeout=10.0):
    """The first node under root of that role and name, once there is one."""
    return until(f"a {role or 'node'} named {name!r}", lambda: find(root, role, name, where), timeout)


def layout(root):
    """Each node's role, name and place under root, in the tree's order."""
    return [place for _, place in read_all(root, lambda n: (role_of(n), n.name, extents_of(n)))]


def window(app, title, timeout=None):
    """The application's showing window of that title, once it opened: the
    first window after a start takes as long as the start may."""
    return wait_for(app, role="frame", name=title, where=showing, timeout=timeout or start_seconds())


def wait_settled(root, timeout=10.0):
    """Returns once two reads of root's layout in a row agree: a window's
    first layouts (a row appearing, a text filled in) move what follows."""
    last = [None]

    def probe():
        now = layout(root)
        same = now == last[0]
        last[0] = now
        return same

    until("the layout to settle", probe, timeout)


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
        if value_text(node):
            parts.append(repr(value_text(node)))
    return " ".join(parts)


def dump(root):
    """The tree under root, indented, in the tree's (the reader's) order."""
    return ["  " * depth + line for depth, line in read_all(root, describe)]


def spoken(root):
    """What a screen reader reads in order: each showing node's name, or its
    text when it has no name; nodes without either are left out."""
    return [said for _, said in read_all(root, lambda n: (n.name or text_of(n)) if showing(n) else None) if said]


class Events:
    """The application's events of the given kinds, as they come over the bus:
    a test that waits for a change hears it once instead of reading the tree
    again and again. Use as a context manager; `heard` waits for one.
        with a11y.Events("object:state-changed:focused") as events:
            key("Tab")
            node = events.heard("the focus to move", lambda e: e.detail1 == 1).source
    """

    def __init__(self, *kinds, barrier=None):
        self.kinds = kinds
        self.queue = []
        self.listener = Atspi.EventListener.new(lambda event, *_: self.queue.append(event))
        for kind in kinds:
            self.listener.register(kind)
        # The application learns of a new listener by a signal; a call to it
        # afterwards is answered only once it has read that signal.
        if barrier is not None:
            _fresh(barrier).name

    def __enter__(self):
        return self

    def __exit__(self, *_):
        for kind in self.kinds:
            self.listener.deregister(kind)
        self.queue.clear()

    def pump(self):
        """Delivers what has come in so far."""
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def drain(self):
        """Forgets what came before: the next event waited for comes after this."""
        self.pump()
        self.queue.clear()

    def heard(self, what, match, timeout=10.0):
        """The first event (since the last one heard or drained) for which
        match(event) holds, once it has come; those before it are dropped."""

        def probe():
            self.pump()
            while self.queue:
                event = self.queue.pop(0)
                if match(event):
                    return event
            return None

        _waiting(what)
        deadline = time.monotonic() + timeout
        while True:
            event = probe()
            if event is not None:
                return event
            if time.monotonic() >= deadline:
                raise TimeoutError(f"waited {timeout} s for {what}")
            time.sleep(0.005)


def _do(node, names):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() in names:
            return action.doAction(i)
    raise LookupError(f"{describe(node)} has none of the actions {names}")


def click(node):
    """Presses a button (or toggles a switch or check box)."""
    return _do(node, PRESS)


def set_value(node, value):
    node.queryValue().currentValue = float(value)


def scroll_until(window, what, probe, timeout=10.0):
    """Returns probe()'s first truthy result, turning the mouse wheel down a
    notch over the middle of the window after each miss, as a person scrolls
    until they see it: what lies below the window's edge is not showing to a
    screen reader either, even with its card open."""
    x, y, width, height = extents_of(window)

    def step():
        result = probe()
        if not result:
            subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "5"],
                           check=True)
        return result

    return until(what, step, timeout)


# The X windows: the tray host, the flame in it and the panel it drops.


def windows():
    """(id, line, x, y, width, height) of every window in the tree."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    found = []
    for line in tree.splitlines():
        words = line.split()
        if len(words) < 3 or not words[0].startswith("0x") or "+" not in words[-1]:
            continue
        size = words[-2].split("+")[0]
        if "x" not in size:
            continue
        width, height = (int(v) for v in size.split("x"))
        _, x, y = words[-1].split("+")
        found.append((words[0], line, int(x), int(y), width, height))
    return found


def viewable(window_id):
    info = subprocess.run(["xwininfo", "-id", window_id], capture_output=True, text=True).stdout
    return "IsViewable" in info


def tray_host():
    """The tray host's panel (x, y, width, height), once it is drawn: an icon
    docked while the host starts up is docked again, and a click on the first
    one goes nowhere."""
    for window_id, line, x, y, width, height in windows():
        if '("panel" "trayer")' in line and viewable(window_id):
            return x, y, width, height
    return None


def tray_icons():
    """x, y of every flame the tray host has placed inside its panel (each is
    reparented and moved there in steps)."""
    host = tray_host()
    if host is None:
        return []
    hx, hy, hw, hh = host
    return [(x, y) for _, line, x, y, width, height in windows()
            if '"Tovrin":' in line and (width, height) == (22, 22)
            and hx <= x and x + width <= hx + hw and hy <= y and y + height <= hy + hh]


def tray_icon():
    """x, y of the flame once the tray host has placed it inside its panel."""
    icons = tray_icons()
    return icons[0] if icons else None


def panel_window():
    """id, x, y, height of the dropped panel (340 wide) while it is viewable."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    for line in tree.splitlines():
        words = line.split()
        if len(words) > 1 and words[1] == '"Tovrin":' and " 340x" in line:
            info = subprocess.run(["xwininfo", "-id", words[0]], capture_output=True, text=True).stdout
            if "IsViewable" in info:
                height = int(line.split(" 340x")[1].split("+")[0])
                _, x, y = words[-1].split("+")
                return words[0], int(x), int(y), height
    return None


def onboarding_seen():
    """A returning user: no first-run onboarding window takes the focus (and
    with it the panel, which closes when another window becomes active)."""
    folder = os.path.join(os.environ["XDG_CONFIG_HOME"], "Tovrin")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Tovrin.conf"), "w") as conf:
        conf.write("[General]\nonboardingSeen=true\n")


def flame():
    """x, y of the flame once the application docked it in the tray host."""
    return until("the flame in the tray", tray_icon, start_seconds())


def open_panel():
    """Clicks the flame in the tray and returns the dropped panel's id, x, y, height."""
    icon = flame()
    subprocess.run(["xdotool", "mousemove", str(icon[0] + 11), str(icon[1] + 11), "click", "1"], check=True)
    return until("a click on the flame to drop the panel", panel_window, 10)


def pressable(node):
    """A showing control with an action (a label of the same name has none)."""
    try:
        action = node.queryAction()
        return showing(node) and any(action.getName(i).lower() in PRESS for i in range(action.nActions))
    except NotImplementedError:
        return False


def _wait_named(pattern, timeout, control=False):
    app = application("Tovrin")
    try:
        return wait_for(app, where=lambda n: pattern.fullmatch(n.name or "") and (not control or pressable(n)),
                        timeout=timeout)
    except TimeoutError as error:
        print(f"{error}; the application shows:", file=sys.stderr)
        print("\n".join(dump(app)), file=sys.stderr)
        raise SystemExit(1)


def main(argv):
    commands = ("wait", "press", "panel")
    if len(argv) < 2 or argv[1] not in commands or (argv[1] != "panel" and len(argv) < 3):
        print("usage: tovrin_atspi.py wait|press NAME-REGEX [SECONDS] | panel", file=sys.stderr)
        return 2
    if argv[1] == "panel":
        print(*open_panel())
        return 0
    pattern = re.compile(argv[2])
    timeout = float(argv[3]) if len(argv) > 3 else 10.0
    node = _wait_named(pattern, timeout, control=argv[1] == "press")
    if argv[1] == "press":
        click(node)
    print(node.name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
