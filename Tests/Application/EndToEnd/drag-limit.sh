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

work=$(mktemp -d)
export TOVRIN_SYSROOT=$work/root
mkdir -p "$TOVRIN_SYSROOT/var/run"
config="$TOVRIN_SYSROOT/Library/Application Support/Tovrin/config.json"
macsim="$build/bin/macsim"
pids=()
finish() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap finish EXIT

# Polls a condition every 0.1 s, at most the given number of seconds.
until_true() { # seconds, what, command...
  local limit=$(($1 * 10)) what=$2
  shift 2
  for ((n = 0; n < limit; n++)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  echo "FAILED: $what" >&2
  for log in "$work"/*.log; do echo "--- $log"; tail -20 "$log"; done >&2
  exit 1
}

"$macsim" serve --speed 60 --percent 62 >"$work/macsim.log" 2>&1 &
pids+=($!)
until_true 10 "the simulated Mac comes up" test -S "$TOVRIN_SYSROOT/var/run/macsim.sock"
"$build/Tovrin.app/Contents/MacOS/tovrin-daemon" --app "$build/Tovrin.app" >"$work/daemon.log" 2>&1 &
pids+=($!)
until_true 20 "the service publishes its status" test -f "${config%/*}/status.json"
# A service installed by hand counts as installed for the application.
mkdir -p "$TOVRIN_SYSROOT/Library/LaunchDaemons"
echo '{}' >"$TOVRIN_SYSROOT/Library/LaunchDaemons/com.tovrin.daemon.plist"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
until_true 10 "Xvfb starts" test -s "$work/display"
export DISPLAY=:$(head -1 "$work/display")
trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel --height 24 >"$work/trayer.log" 2>&1 &
pids+=($!)
"$build/Tovrin.app/Contents/MacOS/Tovrin" >"$work/app.log" 2>&1 &
pids+=($!)

# Windows named Tovrin of a given size: "id x y" each.
windows() { # WIDTHxHEIGHT
  xwininfo -root -tree 2>/dev/null | awk -v size="$1" '$2 == "\"Tovrin\":" && $0 ~ "\\) +" size "\\+" {
    split($NF, at, "+"); print $1, at[2], at[3] }'
}
icon_ready() { [ -n "$(windows 22x22)" ]; }
until_true 20 "the flame shows in the tray" icon_ready
read -r _ ix iy <<<"$(windows 22x22 | head -1)"
xdotool mousemove $((ix + 11)) $((iy + 11)) click 1
panel_shown() {
  local id
  id=$(windows '340x[0-9]+' | head -1 | cut -d' ' -f1)
  [ -n "$id" ] && xwininfo -id "$id" | grep -q IsViewable
}
until_true 10 "a click on the flame drops the panel" panel_shown
read -r id px py <<<"$(windows '340x[0-9]+' | head -1)"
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
until_true 10 "config.json says 70 after the release" limit_is_70

# The simulated battery charges from 62 and stops at 70.
battery() { "$macsim" status --json | tr -d ' \n'; }
held_at_70() {
  local status
  status=$(battery)
  [[ $status == *'"charging":false'* && $status == *'"percent":70,'* ]]
}
until_true 90 "the battery stops charging at 70" held_at_70
# Two simulated minutes later it is still there.
mac_time() { battery | sed -n 's/.*"time":\([0-9]*\).*/\1/p'; }
since=$(mac_time)
later() { [ "$(mac_time)" -ge $((since + 120)) ]; }
until_true 30 "two simulated minutes pass" later
held_at_70 || { echo "FAILED: the battery went on past 70: $(battery)" >&2; exit 1; }
echo "passed: the limit dragged to 70 holds the simulated battery at 70"
