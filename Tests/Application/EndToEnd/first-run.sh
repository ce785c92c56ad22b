#!/usr/bin/env bash
# A new user's first run: a fresh system root and home, the simulated Mac with
# nothing installed, and Tovrin started with no options. The onboarding opens,
# is clicked through over the accessibility bus, the service is approved with
# `macsim approve`, and the simulated battery stops at the chosen preset's
# limit; closing wrote "onboardingSeen", and the next start opens nothing.
# Usage: first-run.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ "${2:-}" != --inside ]; then
  [ "$(id -u)" -eq 0 ] || { echo "FAILED: the charge service needs root" >&2; exit 1; }
  /usr/bin/python3 -c 'import pyatspi' || { echo "FAILED: no pyatspi (scripts/packages)" >&2; exit 1; }
  exec "$here/../Desktop/desktop-session.sh" --size 1280x800 -- "$0" "$build" --inside
fi

# Inside the private session: the simulated Mac alone, no service registered.
export TOVRIN_SYSROOT=$DESKTOP_WORK/root
mkdir -p "$TOVRIN_SYSROOT/var/run"
macsim=$build/bin/macsim
"$macsim" serve --speed 60 --percent 66 >"$DESKTOP_WORK/macsim.log" 2>&1 &
macsim_pid=$!
app_pid=""
finish() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  kill "$macsim_pid" 2>/dev/null
  wait 2>/dev/null || true
}
trap finish EXIT
for _ in $(seq $((DESKTOP_START_SECONDS * 10))); do
  [ -S "$TOVRIN_SYSROOT/var/run/macsim.sock" ] || ! kill -0 $macsim_pid 2>/dev/null && break
  sleep 0.1
done
[ -S "$TOVRIN_SYSROOT/var/run/macsim.sock" ] || { echo "FAILED: the simulated Mac did not come up" >&2; exit 1; }

start_app() {
  "$build/Tovrin.app/Contents/MacOS/Tovrin" >>"$DESKTOP_WORK/app.log" 2>&1 &
  app_pid=$!
}
start_app
status=0
/usr/bin/python3 "$here/first-run.py" "$macsim" first || status=$?
if ((status == 0)); then
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  start_app
  /usr/bin/python3 "$here/first-run.py" "$macsim" again || status=$?
fi
((status == 0)) || { echo "--- app.log" >&2; cat "$DESKTOP_WORK/app.log" >&2; }
exit "$status"
