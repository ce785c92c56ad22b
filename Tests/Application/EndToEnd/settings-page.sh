#!/usr/bin/env bash
# The Settings page in the application's main window ("Tovrin --settings
# settings") on a private desktop, against the real charge service on the
# simulated Mac, read and driven through the accessibility bus.
# Usage: settings-page.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
[ "$(id -u)" -eq 0 ] || { echo "FAILED: the charge service needs root" >&2; exit 1; }
exec "$here/../Desktop/desktop-session.sh" --returning --registered-service "$build" -- bash -c '
  "$1" --settings settings >"$DESKTOP_WORK/page.log" 2>&1 &
  page=$!
  status=0
  /usr/bin/python3 "$2" || status=$?
  kill "$page" 2>/dev/null || true
  wait "$page" 2>/dev/null || true
  [ "$status" -eq 0 ] || tail -20 "$DESKTOP_WORK/page.log" >&2
  exit "$status"' settings-page "$build/Tovrin.app/Contents/MacOS/Tovrin" "$here/settings-page.py"
