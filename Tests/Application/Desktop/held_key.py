"""A key held down through the X server as a person holds it, while busy
loops keep every core of the machine busy: the server's own repeats, which a
busy application reads late, when the toolkit can no longer pair each repeat's
release with its press. The hold lasts a number of repeats, counted as the
server sends them to the focused window, not a span of time.

    held_key.hold("Return", 12)
"""

import contextlib
import ctypes
import os
import subprocess

_x11 = ctypes.CDLL("libX11.so.6")
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_x11.XPending.argtypes = [ctypes.c_void_p]
_x11.XStringToKeysym.restype = ctypes.c_ulong
_x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
_x11.XKeysymToKeycode.restype = ctypes.c_ubyte
_x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]

KEY_PRESS, KEY_RELEASE = 2, 3
KEY_MASKS = 1 | 2  # KeyPressMask | KeyReleaseMask


class _KeyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("root", ctypes.c_ulong),
                ("subwindow", ctypes.c_ulong), ("time", ctypes.c_ulong), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("x_root", ctypes.c_int), ("y_root", ctypes.c_int), ("state", ctypes.c_uint),
                ("keycode", ctypes.c_uint), ("same_screen", ctypes.c_int)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("key", _KeyEvent), ("pad", ctypes.c_long * 24)]


def focused_window():
    return int(subprocess.run(["xdotool", "getwindowfocus"], check=True, capture_output=True,
                              text=True).stdout.strip())


@contextlib.contextmanager
def busy():
    """Every core the test may use kept busy for as long as it lasts."""
    loops = [subprocess.Popen(["/bin/sh", "-c", "while :; do :; done"]) for _ in os.sched_getaffinity(0)]
    try:
        yield
    finally:
        for loop in loops:
            loop.kill()
        for loop in loops:
            loop.wait()


def hold(key, repeats, window=None):
    """Holds `key` (an X key name: "space", "Return") down on the focused
    window, beside busy loops, until the server has sent `repeats` of its
    repeats there, then lets it go. Returns the server's presses of the key
    (the first and the repeats) and releases as [(type, time)]."""
    display = _x11.XOpenDisplay(None)
    if not display:
        raise RuntimeError("no X display")
    try:
        window = window or focused_window()
        keycode = _x11.XKeysymToKeycode(display, _x11.XStringToKeysym(key.encode()))
        # Watching before the first press: the selection is in place once the server answered.
        _x11.XSelectInput(display, window, KEY_MASKS)
        _x11.XSync(display, 0)
        event = _Event()
        seen = []

        def take():
            _x11.XNextEvent(display, ctypes.byref(event))
            if event.type in (KEY_PRESS, KEY_RELEASE) and event.key.keycode == keycode:
                seen.append((event.type, event.key.time))

        with busy():
            subprocess.run(["xdotool", "keydown", key], check=True)
            while sum(1 for kind, _ in seen if kind == KEY_PRESS) < repeats + 1:
                take()
            subprocess.run(["xdotool", "keyup", key], check=True)
        # Everything the server sent before the release it has handled is here once it answers.
        _x11.XSync(display, 0)
        while _x11.XPending(display):
            take()
        _x11.XSelectInput(display, window, 0)
        return seen
    finally:
        _x11.XCloseDisplay(display)
