#!/usr/bin/env bash
# The update checker against a feed served over local HTTP (python3 -m
# http.server on 127.0.0.1, a port of its own choosing), run under
# desktop-session.sh --registered-service: Tovrin's own check at start-up
# finds version 1.2.0, the panel's fix offers "Update Tovrin", and pressing
# it (as a screen reader does) checks again and opens the window that names
# the newer version and the one running, with its two buttons.
# Usage: updates.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$DESKTOP_WORK
fail() {
  echo "FAILED: $*" >&2
  tail -20 "$work/http.log" "$work/app.log" >&2
  exit 1
}

mkdir -p "$work/feed"
cat >"$work/feed/appcast.xml" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0"><channel><title>Tovrin</title>
<item><version>0.9.0</version><link>http://127.0.0.1/tovrin-0.9.0</link></item>
<item><version>1.2.0</version><displayVersion>1.2.0</displayVersion><link>http://127.0.0.1/tovrin-1.2.0</link></item>
</channel></rss>
XML
# The log is there before the server: it may open it well after this reads it.
: >"$work/http.log"
/usr/bin/python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/feed" >>"$work/http.log" 2>&1 &
server=$!
trap 'kill $server ${app:-} 2>/dev/null || true' EXIT
port=""
for _ in $(seq $((DESKTOP_START_SECONDS * 10))); do
  port=$(sed -n 's/^Serving HTTP on 127.0.0.1 port \([0-9]*\) .*/\1/p' "$work/http.log")
  [ -n "$port" ] || ! kill -0 $server 2>/dev/null && break
  sleep 0.1
done
[ -n "$port" ] || fail "the feed's server did not start"

TOVRIN_UPDATE_FEED="http://127.0.0.1:$port/appcast.xml" "$build/Tovrin.app/Contents/MacOS/Tovrin" --panel \
  >"$work/app.log" 2>&1 &
app=$!
PYTHONPATH="$here/../Desktop" /usr/bin/python3 - <<'PY' || fail "the update window"
import tovrin_atspi as a11y

app = a11y.application("Tovrin")
panel = a11y.window(app, "Panel (review)")
# Start-up's own check found the update: it is the one thing to do.
a11y.click(a11y.wait_for(panel, role="push button", name="Update Tovrin", timeout=20))
window = a11y.wait_for(app, role="dialog", name="Tovrin 1.2.0 is available", where=a11y.showing)
a11y.wait_for(window, role="heading", name="Tovrin 1.2.0 is available")
a11y.wait_for(window, name="You have version 0.9.9. The new version downloads in your browser, "
              "and nothing installs until you open it.")
for button in ("Later", "Download…"):
    a11y.wait_for(window, role="push button", name=button)
print("\n".join(a11y.dump(window)))
PY
# Settings, opened after that check, says what it found too.
"$build/Tovrin.app/Contents/MacOS/Tovrin" --settings settings >>"$work/app.log" 2>&1 ||
  fail "the second start was not handed over"
PYTHONPATH="$here/../Desktop" /usr/bin/python3 - <<'PY' || fail "the Updates cell"
import tovrin_atspi as a11y

settings = a11y.wait_for(a11y.application("Tovrin"), role="frame", name="Settings", where=a11y.showing)
a11y.until("the Updates cell to say what the check found",
           lambda: "1.2.0 available" in a11y.spoken(settings))
PY
# Once at start-up and once for the press, both read whole.
fetched=$(grep -c '"GET /appcast.xml HTTP/1.1" 200' "$work/http.log" || true)
[ "$fetched" -eq 2 ] || fail "the feed was read $fetched times, not twice"
kill -0 "$app" 2>/dev/null || fail "Tovrin ended"
echo "passed: the feed over HTTP brings the update window with 1.2.0"
