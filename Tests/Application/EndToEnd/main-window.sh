#!/usr/bin/env bash
# The main window as a person and a screen reader meet it, in a private
# desktop session with a tray host:
#   main-window.sh BUILD_DIR footer     the flame's panel, then its Settings button
#   main-window.sh BUILD_DIR settings   "Tovrin --settings mac"
set -euo pipefail
build=$1 scenario=$2
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../Desktop/desktop-session.sh" --tray light -- \
  /usr/bin/python3 "$here/main_window.py" "$build/Tovrin.app/Contents/MacOS/Tovrin" "$scenario"
