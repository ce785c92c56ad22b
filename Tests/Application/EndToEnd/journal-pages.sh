#!/usr/bin/env bash
# The Today tab's pages in the application's main window ("Tovrin --settings
# today") on a desktop, read and driven through the accessibility bus, over
# the real charge service on the simulated Mac.
# Usage: journal-pages.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/../Desktop/desktop-session.sh" --returning --registered-service "$build" -- \
  /usr/bin/python3 "$here/journal-pages.py" "$build/Tovrin.app/Contents/MacOS/Tovrin"
