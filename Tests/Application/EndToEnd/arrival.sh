#!/usr/bin/env bash
# The charge-arrival panel on a desktop with a window manager and a compositor
# (openbox, xcompmgr), over an ordinary window (xev) that is active, with the
# simulated Mac at 64 % and the real charge service (limit 80):
#   1. plugging in the simulated charger shows the pill, and a screen reader
#      reads "64% → 80%" on it (said "64% to 80%"); unplugged and plugged in again at once, it
#      does not show again (its 10 s cooldown); unplugged and plugged in after
#      that, it shows once more: twice in all, never on an unplug;
#   2. "Tovrin --arrival" shows it again: centred 4 px under the top edge, a
#      black pill with the ember bolt and light text on a clear window; a click
#      on it reaches the window below; it never becomes the active window; it
#      is gone once its 2.2 s are up.
# The mid-animation screenshots are left in OUT_DIR (arrival-plug.png, arrival-preview.png).
# Usage: arrival.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb openbox xcompmgr xdotool xwininfo xprop xev import convert dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "FAILED: no $tool (scripts/packages installs it)" >&2; exit 1; }
done
mkdir -p "$out"
. "$here/../Desktop/session-parts.sh"
session_begin
session_home returning
session_registered_service "$build" --speed 1 --percent 64 --unplugged
macsim="$build/bin/macsim"
app="$build/Tovrin.app/Contents/MacOS/Tovrin"
width=1280
session_display ${width}x800
session_bus
session_accessibility
fail() {
  echo "FAILED: $*" >&2
  session_logs >&2
  exit 1
}

# The window below fills the top of the screen, undecorated.
cat >"$session_work/openbox.xml" <<'XML'
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <applications><application title="below"><decor>no</decor><position force="yes"><x>0</x><y>0</y></position></application></applications>
</openbox_config>
XML
session_window_manager "$session_work/openbox.xml"
session_compositor
# The ordinary window under the pill, which reports the clicks it gets. Openbox
# announces itself before it has loaded its theme and menus, and only maps the
# window once it has (seconds, on a cold and loaded machine): wait for the map,
# then make it active ourselves rather than count on the focus-new policy.
xev -geometry ${width}x300+0+0 -name below >"$session_work/xev.log" 2>&1 &
session_keep $!
below=""
below_shown() {
  below=$(xdotool search --name '^below$' 2>/dev/null | head -1) &&
    [ -n "$below" ] && xwininfo -id "$below" 2>/dev/null | grep -q IsViewable
}
session_until 30 "openbox maps the window below" below_shown
below_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$below" ]; }
below_active || xdotool windowactivate "$below" 2>/dev/null || true
session_until 10 "the window below becomes active" below_active

# The pill: 260 x 86 at x = (width - 260) / 2, y = 4.
px=$(((width - 260) / 2))
py=4
pill=""
pill_shown() {
  pill=$(xdotool search --name '^Charger connected' 2>/dev/null | head -1) &&
    [ -n "$pill" ] && xwininfo -id "$pill" 2>/dev/null | grep -q IsViewable
}
pill_gone() { [ -z "$(xdotool search --name '^Charger connected' 2>/dev/null)" ]; }
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:; }
# The screen while the pill is fully open: black 40 px down its middle.
shot=""
open_shot() { # file
  shot=$1
  import -window root "$shot" 2>/dev/null
  [ "$(pixel "$shot" $((width / 2)) $((py + 40)))" = "0 0 0" ]
}
focus_stays() {
  below_active || fail "the active window is $(xdotool getactivewindow 2>&1), not the window below"
}

# 1. The charger goes in while Tovrin runs. Every window mapped on the screen
# is recorded, to count the pill's showings.
xev -root -event substructure >"$session_work/mapped.log" 2>&1 &
session_keep $!
"$app" >"$session_work/app.log" 2>&1 &
app_pid=$!
session_keep $app_pid
reads_label() { # label
  PYTHONPATH="$here/../Desktop" /usr/bin/python3 - "$1" <<'PY'
import sys
import tovrin_atspi as a11y
app = a11y.application("Tovrin")
# The pill is named by what happened, with what it shows.
a11y.wait_for(app, role="frame", name="Charger connected, " + sys.argv[1], timeout=15)
a11y.wait_for(app, name=sys.argv[1], timeout=15)
PY
}
# Start-up says this (no tray here) once its models are up: the battery reader
# has read the battery, unplugged, and watches the power sources.
app_ready() { grep -q 'no system tray' "$session_work/app.log"; }
session_started $app_pid "Tovrin starts" app_ready
# The reader waits before the plug-in: the pill is up for 2.2 s only.
reads_label "64% to 80%" >"$session_work/reader.log" 2>&1 &
reader=$!
"$macsim" plug >/dev/null
session_until 10 "the plug-in shows the pill" pill_shown
first_shown=$(date +%s%N)
session_until 3 "the pill opens" open_shot "$out/arrival-plug.png"
wait "$reader" || fail "no screen reader reads the pill as \"Charger connected, 64% to 80%\""
session_until 10 "the pill goes" pill_gone
"$macsim" unplug >/dev/null
"$macsim" plug >/dev/null
cooled() { (($(date +%s%N) > first_shown + 10500000000)); }
session_until 15 "the cooldown after the first showing ends" cooled
"$macsim" unplug >/dev/null
"$macsim" plug >/dev/null
session_until 10 "a plug-in after the cooldown shows the pill" pill_shown
session_until 10 "the pill goes again" pill_gone
# Each showing maps a new window, the only unmanaged one on this screen (xev
# writes an event on two lines; "override YES" ends the second).
showings=$(awk '/^MapNotify/ { getline; if ($NF == "YES") n++ } END { print n + 0 }' "$session_work/mapped.log")
((showings == 2)) || fail "three plug-ins, one inside the cooldown, showed the pill $showings times, not twice"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
"$macsim" unplug >/dev/null

# 2. The preview.
"$app" --arrival >"$session_work/app.log" 2>&1 &
app_pid=$!
session_keep $app_pid
session_started $app_pid "--arrival shows the pill" pill_shown
focus_stays
geometry=$(xwininfo -id "$pill" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
  /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
[ "$geometry" = "$px $py 260 86" ] || fail "the pill's window is at $geometry, not $px $py 260 86"
session_until 3 "the pill opens" open_shot "$out/arrival-preview.png"
focus_stays

# Centred: the black run across the pill, 8 px under its top, is symmetric.
read -r left right < <(convert "$shot" -crop 260x1+$px+$((py + 8)) -depth 8 txt:- |
  awk -F'[:, ]+' '/#000000/ { if (first == "") first = $1; last = $1 } END { print first, last }')
[ -n "$left" ] || fail "no black pill under the top edge"
off=$((left + right + 2 * px - width + 1))
((off >= -2 && off <= 2)) || fail "the pill spans x $((px + left)) to $((px + right)): not centred on $((width / 2))"
# The bolt (ember, from #E07B3D to #F2A56E) and light text inside the pill.
colours=$(convert "$shot" -crop 160x40+$((width / 2 - 80))+$((py + 3)) -depth 8 txt:- |
  awk -F'[()]' 'NR > 1 { split($2, c, ","); if (c[1] > 200 && c[2] > 100 && c[2] < 190 && c[3] < 140) e = 1;
    if (c[1] > 200 && c[2] > 200 && c[3] > 200) t = 1 } END { print e + 0, t + 0 }')
[ "$colours" = "1 1" ] || fail "the pill shows no ember bolt or no light text (bolt, text: $colours)"

# The click goes through to the window below.
xdotool mousemove $((width / 2)) $((py + 23)) click 1
clicked() { grep -q ButtonPress "$session_work/xev.log"; }
session_until 5 "a click on the pill reaches the window below" clicked
focus_stays

while pill_shown; do
  focus_stays
  sleep 0.05
done
session_until 10 "the pill goes" pill_gone
# The window was clear around the pill: its corner shows what lies below it, then and now.
import -window root "$session_work/after.png"
[ "$(pixel "$shot" $((px + 2)) $((py + 80)))" = "$(pixel "$session_work/after.png" $((px + 2)) $((py + 80)))" ] ||
  fail "the pill's window is not clear around the pill"
kill -0 "$app_pid" 2>/dev/null || fail "Tovrin ended"
echo "passed: the pill shows on a plug-in and with --arrival, centred, click-through, never active, and goes"
