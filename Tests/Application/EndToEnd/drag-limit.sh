#!/usr/bin/env bash
# A person's path through the tray: the simulated Mac and the charge service
# run in a private system root, Tovrin sits in a tray (trayer on Xvfb); a
# click on the flame drops the panel, a drag on the gauge from 55 to 70 and a
# release write 70 to config.json, and the simulated battery stops at 70.
# Usage: drag-limit.sh BUILD_DIR   (exit 77: skipped, something is missing)
set -euo pipefail
build=$1
for tool in Xvfb trayer xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool"; exit 77; }
done
[ "$(id -u)" -eq 0 ] || { echo "skipped: the charge service needs root"; exit 77; }

. "$(dirname "$0")/../Desktop/session-parts.sh"
session_begin
session_service "$build" --speed 60 --percent 62
config=$session_config
macsim="$build/bin/macsim"
session_display 1280x800
session_tray light
"$build/Tovrin.app/Contents/MacOS/Tovrin" >"$session_work/app.log" 2>&1 &
session_keep $!

icon_ready() { [ -n "$(session_windows 22x22)" ]; }
session_until 20 "the flame shows in the tray" icon_ready
read -r _ ix iy <<<"$(session_windows 22x22 | head -1)"
xdotool mousemove $((ix + 11)) $((iy + 11)) click 1
panel_shown() {
  local id
  id=$(session_windows '340x[0-9]+' | head -1 | cut -d' ' -f1)
  [ -n "$id" ] && xwininfo -id "$id" | grep -q IsViewable
}
session_until 10 "a click on the flame drops the panel" panel_shown
read -r id px py <<<"$(session_windows '340x[0-9]+' | head -1)"
# The gauge: 16 in from the panel's sides, its bar's middle 267 above the
# bottom (the checkup's fix button, when it has one, sits above it all).
height=$(xwininfo -id "$id" | awk '/Height:/ { print $2 }')
y=$((py + height - 267))
x() { echo $((px + 16 + 308 * $1 / 100)); }
xdotool mousemove "$(x 55)" "$y" mousedown 1
xdotool mousemove "$(x 62)" "$y"
xdotool mousemove "$(x 70)" "$y"
xdotool mouseup 1
limit_is_70() { grep -q '"limit":70' "$config"; }
session_until 10 "config.json says 70 after the release" limit_is_70

# The simulated battery charges from 62 and stops at 70.
battery() { "$macsim" status --json | tr -d ' \n'; }
held_at_70() {
  local status
  status=$(battery)
  [[ $status == *'"charging":false'* && $status == *'"percent":70,'* ]]
}
session_until 90 "the battery stops charging at 70" held_at_70
# Two simulated minutes later it is still there.
mac_time() { battery | sed -n 's/.*"time":\([0-9]*\).*/\1/p'; }
since=$(mac_time)
later() { [ "$(mac_time)" -ge $((since + 120)) ]; }
session_until 30 "two simulated minutes pass" later
held_at_70 || { echo "FAILED: the battery went on past 70: $(battery)" >&2; exit 1; }
echo "passed: the limit dragged to 70 holds the simulated battery at 70"
