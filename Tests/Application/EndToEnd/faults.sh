#!/usr/bin/env bash
# Tovrin under faults, in a private session with the simulated Mac running the
# registered service. The panel is open (--panel) and a screen reader reads
# its state line after each fault:
#   - a history of ten thousand day files, today's at 1 GB and unreadable
#     ones, there from the start;
#   - the service killed: the simulated launch service starts it again and
#     the line goes on; the service hung (stopped): "Service stopped";
#   - then status.json absent, truncated, 100 MB or a pipe, each after a
#     stale one: the battery's own line, "Plugged in";
#   - config.json a pipe at start-up: Tovrin starts with the default limit;
#   - the service going on again: its line comes back;
#   - a stand-in answering garbage on the service's socket while the limit is
#     lowered by a step: the change reaches the service through config.json.
# Through it all Tovrin keeps running and answering, and its memory stays
# bounded (peak resident under 300 MiB, whatever the files' sizes).
# Usage: faults.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../Desktop/session-parts.sh"
session_begin
session_home
session_registered_service "$build" --speed 60 --percent 62
session_display
session_bus
session_accessibility
. "$here/../Desktop/fault-parts.sh"
macsim="$build/bin/macsim"
work=$session_work
peak_limit_kib=$((300 * 1024))
fail() {
  echo "FAILED: $*" >&2
  kill -CONT "$(service_pid)" 2>/dev/null || true
  session_logs >&2
  exit 1
}
service_pid() { "$macsim" services | awk '$1 == "com.tovrin.daemon" { print $4 }'; }
mac_time() { "$macsim" status --json | tr -d ' \n' | sed -n 's/.*"time":\([0-9]*\).*/\1/p'; }
shows() { # regex: the panel shows a line matching it
  PYTHONPATH="$here/../Desktop" /usr/bin/python3 "$here/../Desktop/tovrin_atspi.py" wait "$1" 20 >/dev/null ||
    fail "the panel does not show '$1'"
}
start_app() {
  "$build/Tovrin.app/Contents/MacOS/Tovrin" --panel >"$work/app.log" 2>&1 &
  app=$!
  session_keep $app
}
alive() { kill -0 "$app" 2>/dev/null || fail "Tovrin ended"; }
memory_bounded() {
  local peak
  peak=$(awk '/VmHWM/ { print $2 }' "/proc/$app/status")
  ((peak < peak_limit_kib)) || fail "Tovrin's peak resident memory is $((peak / 1024)) MiB"
  echo "Tovrin's peak resident memory: $((peak / 1024)) MiB"
}
service_line="(Charging to |Held at |Above )[0-9]+%"

fault_history_many
fault_history_huge "$(mac_time)"
fault_history_unreadable "$(mac_time)"
start_app
shows "$service_line"

# The service killed: started again at once.
killed=$(service_pid)
kill -KILL "$killed"
restarted() { local pid; pid=$(service_pid); [ "$pid" != 0 ] && [ "$pid" != "$killed" ]; }
session_until 20 "the launch service starts the service again" restarted
shows "$service_line"
alive

# The service hung, and the files it leaves behind.
service=$(service_pid)
kill -STOP "$service"
shows "Service stopped"
for kind in absent truncated huge fifo; do
  fault_status stale "$(mac_time)"
  shows "Service stopped"
  fault_status "$kind" "$(mac_time)"
  shows "Plugged in"
  alive
done
memory_bounded

# config.json unreadable at start-up.
kill "$app"
wait "$app" 2>/dev/null || true
fault_config_unreadable
start_app
shows "Plugged in"
PYTHONPATH="$here/../Desktop" /usr/bin/python3 - <<'PY' || fail "the limit shown"
import tovrin_atspi as a11y
slider = a11y.wait_for(a11y.application("Tovrin"), role="slider", name="Charge limit")
a11y.until("the default limit, 80%", lambda: a11y.value_of(slider) == 80)
PY

# The service goes on again.
fault_config 80
kill -CONT "$service"
shows "$service_line"
alive

# A stand-in on the service's socket answers every request with a frame that
# announces 4 GB, then random bytes, and hangs up. A person lowers the limit
# by a step (the slider's decrease action, as a screen reader or a key does).
/usr/bin/python3 - "$TOVRIN_SYSROOT/var/run/com.tovrin.daemon.xpc" >"$work/garbage.log" 2>&1 <<'PY' &
import os, socket, sys
path = sys.argv[1]
os.unlink(path)
server = socket.socket(socket.AF_UNIX)
server.bind(path)
server.listen()
print("listening", flush=True)
while True:
    connection, _ = server.accept()
    connection.recv(65536)
    try:
        connection.sendall(b"\xff\xff\xff\xff" + os.urandom(1 << 20))
    except OSError:  # the client gave up on the header: fine
        pass
    connection.close()
    print("answered", flush=True)
PY
session_keep $!
session_until 10 "the stand-in listens" grep -q listening "$work/garbage.log"
PYTHONPATH="$here/../Desktop" /usr/bin/python3 - <<'PY' || fail "a step down on the limit"
import tovrin_atspi as a11y
slider = a11y.wait_for(a11y.application("Tovrin"), role="slider", name="Charge limit")
a11y.until("the limit at 80%", lambda: a11y.value_of(slider) == 80)
slider.queryAction().doAction(next(i for i in range(slider.queryAction().nActions)
                                   if slider.queryAction().getName(i).lower() == "decrease"))
a11y.until("the limit one step down", lambda: a11y.value_of(slider) != 80)
print(a11y.value_of(slider))
PY
session_until 10 "the stand-in is asked" grep -q answered "$work/garbage.log"
limit_written() { grep -qE '"limit":7[0-9]' "$fault_data/config.json"; }
session_until 20 "the lower limit reaches config.json" limit_written
shows "(Charging to |Held at |Above )7[0-9]%"
alive
memory_bounded
echo "passed: Tovrin shows each fault's state, keeps running and stays within its memory"
