#!/usr/bin/env bash
# The This Mac page on a private desktop, against the real charge service on
# the simulated Mac, read and driven through the accessibility bus.
# Usage: mac-page.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
[ "$(id -u)" -eq 0 ] || { echo "FAILED: the charge service needs root" >&2; exit 1; }
# A screen tall enough for the whole page with troubleshooting open, so that all of it shows.
exec "$here/../Desktop/desktop-session.sh" --size 1280x2000 --service "$build" -- \
  /usr/bin/python3 "$here/mac_page.py" "$build/Tovrin.app/Contents/MacOS/Tovrin"
