#!/usr/bin/env bash
# The tray flame on a light and on a dark tray host, with no colour scheme
# said and with a settings portal saying one; each screenshot is kept in OUT.
# Usage: tray-glyph.sh BUILD OUT
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1 out=$2
mkdir -p "$out"
for case in "light none" "dark none" "dark dark" "light light"; do
  read -r tray portal <<<"$case"
  "$here/desktop-session.sh" --returning --tray "$tray" -- \
    "$here/tray-glyph.py" "$build" "$tray" "$portal" "$out/tray-$tray-portal-$portal.png"
done
