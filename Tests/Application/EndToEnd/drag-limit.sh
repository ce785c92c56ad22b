#!/usr/bin/env bash
# A person's path through the tray: the simulated Mac and the charge service
# run in a private system root, Tovrin sits in a tray (trayer on Xvfb); a
# click on the flame drops the panel, a drag on the gauge from 55 to 70 and a
# release write 70 to config.json; plugged in, the simulated battery stops at 70.
# Then the panel's Top-up switch: the battery charges to 100; unplugged it
# runs down, and plugged in again it charges only to 70 and stops there.
# Usage: drag-limit.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb trayer xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "FAILED: no $tool (scripts/packages installs it)" >&2; exit 1; }
done
/usr/bin/python3 -c 'import pyatspi' || { echo "FAILED: no pyatspi (scripts/packages)" >&2; exit 1; }

. "$here/../Desktop/session-parts.sh"
session_begin
session_home returning
# Unplugged until the limit is set: a plugged battery would charge past 70
# while a loaded machine is still starting the session.
session_registered_service "$build" --speed 60 --percent 66 --unplugged
config=$session_config
macsim="$build/bin/macsim"
session_display 1280x800
session_bus
session_accessibility
session_tray light
"$build/Tovrin.app/Contents/MacOS/Tovrin" >"$session_work/app.log" 2>&1 &
session_keep $!
a11y() { /usr/bin/python3 "$here/../Desktop/tovrin_atspi.py" "$@"; }
fail() {
  echo "FAILED: $*" >&2
  session_logs >&2
  exit 1
}

read -r _ px py height <<<"$(a11y panel)" || fail "a click on the flame drops no panel"
# The gauge: 16 in from the panel's sides, its bar's middle 267 above the
# bottom (the checkup's fix button, when it has one, sits above it all).
y=$((py + height - 267))
x() { echo $((px + 16 + 308 * $1 / 100)); }
xdotool mousemove "$(x 55)" "$y" mousedown 1
xdotool mousemove "$(x 62)" "$y"
xdotool mousemove "$(x 70)" "$y"
xdotool mouseup 1
limit_is_70() { grep -qs '"limit":70' "$config"; }
session_until 10 "config.json says 70 after the release" limit_is_70

# Plugged in, the simulated battery charges and stops at 70.
"$macsim" plug >/dev/null
battery() { "$macsim" status --json | tr -d ' \n'; }
stopped_at() { # percent
  local status
  status=$(battery)
  [[ $status == *'"charging":false'* && $status == *"\"percent\":$1,"* ]]
}
held_at_70() { stopped_at 70; }
session_until 90 "the battery stops charging at 70" held_at_70
# Two simulated minutes later it is still there.
mac_time() { battery | sed -n 's/.*"time":\([0-9]*\).*/\1/p'; }
since=$(mac_time)
later() { [ "$(mac_time)" -ge $((since + 120)) ]; }
session_until 30 "two simulated minutes pass" later
held_at_70 || fail "the battery went on past 70: $(battery)"
echo "passed: the limit dragged to 70 holds the simulated battery at 70"

# Top-up: the switch in the panel charges the battery to 100 (faster time:
# nothing is to be stopped on the way).
shows() { a11y wait "$1" 20 >/dev/null || fail "the panel does not show '$1'"; }
shows "Held at 70%"
a11y press "Top-up" >/dev/null || fail "the panel has no Top-up switch"
shows "Top-up to 100%"
charging() { [[ $(battery) == *'"charging":true'* ]]; }
session_until 20 "the battery charges past 70 after Top-up" charging
"$macsim" set speed 2400 >/dev/null
full() { [[ $(battery) == *'"percent":100,'* ]]; }
session_until 60 "the top-up charges the battery to 100" full
"$macsim" set speed 60 >/dev/null
shows "Top-up, 100%"

# Unplugged, the top-up ends and the battery is run down to 63, below the
# resting range (the hours that takes are set, not waited for: run fast, a late
# look let it fall to 48, and its charge back at 60 times real speed outlasted
# the test on two loaded cores); plugged in again, the limit is back: it
# charges to 70 and stops.
daemon_log="$TOVRIN_SYSROOT/Library/Logs/Tovrin/daemon.log"
"$macsim" unplug >/dev/null
top_up_ended() { grep -qs 'Top Up finished (unplugged)' "$daemon_log"; }
session_until 20 "the service ends the top-up at the unplug" top_up_ended
"$macsim" set percent 63 >/dev/null
"$macsim" plug >/dev/null
session_until 20 "the battery charges again once plugged in" charging
session_until 90 "the battery stops at 70 again after the top-up" held_at_70
shows "Held at 70%"
# The service took the application's pushes itself: a refused one falls back to
# writing config.json, which the checks above cannot tell apart.
if grep 'refused a client' "$daemon_log" >&2; then
  fail "the service refused the application"
fi
echo "passed: Top-up charges to 100, and after unplug and plug the battery stops at 70 again"
