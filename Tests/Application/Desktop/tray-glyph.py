#!/usr/bin/python3
"""The flame in a real tray host stands out from the tray's colour, and follows
the desktop's colour scheme when a settings portal says one.
Run by desktop-session.sh --tray light|dark:
    tray-glyph.py BUILD TRAY(light|dark) PORTAL(none|light|dark) OUT.png"""

import os
import subprocess
import sys
import threading
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tovrin_atspi import flame, tray_icon, until  # noqa: E402

build, tray, portal, out = sys.argv[1:5]
work = os.environ["DESKTOP_WORK"]
tint = {"light": 0xEC, "dark": 0x1C}[tray]  # desktop-session.sh's tray colours, grey

PORTAL_XML = """<node><interface name="org.freedesktop.portal.Settings">
  <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="v" direction="out"/></method>
  <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
</interface></node>"""


def serve_portal(scheme):
    """A settings portal on the session bus whose color-scheme is `scheme`."""
    value = {"dark": 1, "light": 2}[scheme]
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    interface = Gio.DBusNodeInfo.new_for_xml(PORTAL_XML).interfaces[0]

    def call(connection, sender, path, iface, method, params, invocation):
        group, key = params.unpack()
        if (group, key) == ("org.freedesktop.appearance", "color-scheme"):
            invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", GLib.Variant("u", value)),)))
        else:
            invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "no such setting")

    bus.register_object("/org/freedesktop/portal/desktop", interface, call, None, None)
    owned = threading.Event()
    Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", 0,
                                   lambda *_: owned.set(), None)
    threading.Thread(target=GLib.MainLoop().run, daemon=True).start()
    until("the portal's name", owned.is_set)


def pixels(box):
    """The screen's pixels in box as (r, g, b) rows."""
    x, y, w, h = box
    raw = subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "-depth", "8", "rgb:-"],
                         capture_output=True, check=True).stdout
    return [raw[i:i + 3] for i in range(0, len(raw), 3)]


def luminance(p):
    return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]


if portal != "none":
    serve_portal(portal)
log = open(os.path.join(work, "app.log"), "w")
app = subprocess.Popen([f"{build}/Tovrin.app/Contents/MacOS/Tovrin"], stdout=log, stderr=log)
try:
    # The flame once the tray host has placed it inside its panel: before that
    # its window sits elsewhere, over whatever is there.
    box = (*flame(), 22, 22)
    beside = (box[0] - 4, box[1], 1, 1)  # the tray, left of the icon
    last = [None]

    # The tray and the icon are drawn, then redrawn as the portal answers:
    # wait until two looks in a row agree and the flame is inked as wanted.
    def settled():
        now = (pixels(beside)[0], pixels(box))
        same = now == last[0]
        last[0] = now
        painted = abs(luminance(now[0]) - tint) < 16  # the tray host has drawn its tint
        return now if same and painted and any(p != now[0] for p in now[1]) else None

    # With a scheme said, the flame is one ink, no outline: light on a dark
    # desktop, dark on a light one, and nothing on the far side of the tray's
    # lightness (an outline would be).
    def inked():
        tray_pixel, shown = until("the tray and the flame drawn", settled, 20)
        if portal == "none":
            return tray_pixel, shown
        tray_light = luminance(tray_pixel)
        sign = 1 if portal == "dark" else -1
        toward = sum(1 for p in shown if sign * (luminance(p) - tray_light) > 100)
        beyond = sum(1 for p in shown if sign * (luminance(p) - tray_light) < -3)
        return (tray_pixel, shown) if toward >= 80 and beyond < 10 else None

    tray_pixel, shown = until("the flame inked for the desktop's scheme", inked, 30)
    background = luminance(tray_pixel)
    subprocess.run(["import", "-window", "root", "-crop", f"{box[2] + 40}x{box[3] + 2}+{box[0] - 20}+{box[1] - 1}",
                    out], check=True)
    # Legible: a good part of the glyph stands far off the tray's lightness.
    standing = sum(1 for p in shown if abs(luminance(p) - background) > 128)
    print(f"tray {tray}, portal {portal}: {standing} pixels far from the tray ({background:.0f}); {out}")
    if standing < 40:
        print(f"FAILED: the flame hardly shows on the {tray} tray", file=sys.stderr)
        sys.exit(1)
except TimeoutError:
    subprocess.run(["import", "-window", "root", "-crop", "200x30+1080+0", out], check=False)
    print(f"FAILED: see {out}; the tray beside the icon: {last[0] and last[0][0]}", file=sys.stderr)
    raise
finally:
    app.terminate()
    app.wait(10)
