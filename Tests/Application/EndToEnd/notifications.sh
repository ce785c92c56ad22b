#!/usr/bin/env bash
# Tovrin's notifications on a real notification server (dunst on the test's
# own session bus), run under desktop-session.sh --notifications --service:
# the simulated Mac ignores the stop the service writes and keeps charging, so
# the service finds its limit not working, and Tovrin tells the person once:
#   1. dunst receives "Tovrin isn’t holding the charge" with its body, once,
#      however many status reads follow, and not again after a restart;
#   2. once the limit works again and then fails again, it is told again.
# Usage: notifications.sh BUILD_DIR
set -euo pipefail
build=$1
macsim="$build/bin/macsim"
app="$build/Tovrin.app/Contents/MacOS/Tovrin"
work=$DESKTOP_WORK
title="Tovrin isn’t holding the charge"
body="The charge limit is set, but this Mac keeps charging anyway. Your battery isn’t being protected right now. Open Tovrin to see what it found."
. "$(dirname "$0")/../Desktop/session-parts.sh"
# What a failure shows: the notifications received and the application's log.
session_logs() {
  echo "--- received:"
  cat "$DESKTOP_NOTIFIED"
  echo "--- app.log:"
  tail -20 "$work/app.log"
}
fail() {
  echo "FAILED: $*" >&2
  session_logs >&2
  exit 1
}
told() { grep -c "^Tovrin	$title	" "$DESKTOP_NOTIFIED" || true; }
told_times() { [ "$(told)" -eq "$1" ]; }
mac_time() { "$macsim" status --json | tr -d ' \n' | sed -n 's/.*"time":\([0-9]*\).*/\1/p'; }
# Waits for two simulated minutes: four of Tovrin's status reads while nothing is open.
two_minutes_pass() {
  local since
  since=$(mac_time)
  later() { [ "$(mac_time)" -ge $((since + 120)) ]; }
  session_until 30 "two simulated minutes pass" later
}
status_says() { grep -q "\"gateVerified\":$1" "$TOVRIN_SYSROOT/Library/Application Support/Tovrin/status.json"; }
start_app() {
  "$app" >"$work/app.log" 2>&1 &
  app_pid=$!
}
stop_app() {
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
}

# 1. The stop is ignored from the start.
"$macsim" fault inhibit-ignored >/dev/null
start_app
session_until 40 "dunst receives $title" told_times 1
grep -qxF "Tovrin	$title	$body" "$DESKTOP_NOTIFIED" || fail "the notification's words differ"
two_minutes_pass
told_times 1 || fail "the same finding was told $(told) times"
stop_app
start_app
two_minutes_pass
told_times 1 || fail "a restart told the same finding again"

# 2. The limit works again (the service verifies it), then fails again.
"$macsim" fault inhibit-ignored off >/dev/null
session_until 40 "the service verifies the limit" status_says true
two_minutes_pass
told_times 1 || fail "a working limit was told as not working"
"$macsim" fault inhibit-ignored >/dev/null
session_until 40 "the service finds the limit not working again" status_says false
session_until 20 "the failure after a verified limit is told again" told_times 2
kill -0 "$app_pid" 2>/dev/null || fail "Tovrin ended"
stop_app
echo "passed: the limit not working reaches dunst once per finding"
