# The parts of a private desktop session, sourced by the desktop scripts:
#   . session-parts.sh; session_begin; session_display 1280x800; session_service BUILD
# Every process started here is stopped, newest first, when the script exits;
# the scratch directory ($session_work) goes with them. Logs land there too and
# are printed when a wait fails.
# Functions: session_begin, session_keep PID, session_until SECONDS WHAT CMD...,
# session_started PID WHAT CMD...,
# session_home [first-run|returning],
# session_display [WxH], session_bus, session_accessibility, session_tray [light|dark],
# session_window_manager [OPENBOX_CONFIG], session_compositor,
# session_notifications, session_mac BUILD [macsim args...],
# session_service BUILD [...], session_service_start BUILD,
# session_registered_service BUILD [...], session_windows WxH.

session_begin() {
  # What a test reads on screen is the same on any machine at any hour: the
  # zone is fixed here, and the simulated Mac starts on a fixed afternoon (session_mac).
  export TZ=Europe/Paris
  # How long any program of the session may take to show that it runs: Xvfb,
  # the buses, a tray host, a window manager, the simulated Mac, the service,
  # the application and its first window (tovrin_atspi.py reads it too). The
  # one bound for all of them, for a small machine with every core busy: a
  # program that ends before it shows fails at once.
  export DESKTOP_START_SECONDS=60
  session_work=$(mktemp -d)
  session_pids=()
  trap session_finish EXIT
  trap 'exit 143' TERM
  trap 'exit 130' INT
  session_watchdog
}

# Given ctest's time-out in TOVRIN_TEST_SECONDS, a test that runs out of time
# says what it was waiting for, what was running and the logs, and ends, ten
# seconds before ctest would kill it without a word.
session_watchdog() {
  local seconds=${TOVRIN_TEST_SECONDS:-0} script=$$
  ((seconds > 20)) || return 0
  (
    local me=$BASHPID pid
    # Its sleep must not outlive it holding the test's output open: ctest
    # waits for that to close.
    trap - EXIT INT
    sleep $((seconds - 10)) >/dev/null 2>&1 &
    trap 'kill $! 2>/dev/null; exit 0' TERM
    wait $!
    echo "FAILED: out of time after $((seconds - 10)) s" >&2
    [ -s "$session_work/waiting" ] && echo "waiting for: $(cat "$session_work/waiting")" >&2
    echo "running:" >&2
    ps -o pid=,etime=,args= --ppid "$script" | awk -v me="$me" '$1 != me && $3 != "sleep"' >&2
    session_logs >&2
    # The script ends what it keeps itself, newest first (the application
    # before its display); here only what it waits on now.
    kill -TERM "$script"
    for pid in $(pgrep -P "$script"); do
      [ "$pid" = "$me" ] || grep -qx "$pid" "$session_work/kept" || kill -TERM "$pid" 2>/dev/null || true
    done
  ) &
  session_keep $!
}

session_finish() {
  local i
  for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
    kill "${session_pids[i]}" 2>/dev/null || true
    wait "${session_pids[i]}" 2>/dev/null || true
  done
  rm -rf "$session_work"
}

session_keep() {
  session_pids+=("$1")
  echo "$1" >>"$session_work/kept"
}

session_logs() {
  local log
  session_display_state
  # The service's own logs are in the simulated Mac's root (session_mac).
  for log in "$session_work"/*.log "$session_work"/root/Library/Logs/Tovrin/*.log; do
    if [ -f "$log" ]; then
      echo "--- $log"
      tail -20 "$log"
    fi
  done
}

# Polls a condition every 0.1 s, at most the given number of seconds.
session_until() { # seconds, what, command...
  local limit=$(($1 * 10)) what=$2 n
  shift 2
  if [ -n "${session_work:-}" ]; then echo "$what" >"$session_work/waiting"; fi
  for ((n = 0; n < limit; n++)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  echo "FAILED: $what" >&2
  session_logs >&2
  exit 1
}

# Waits until a program started in the background shows that it runs (the
# command succeeds), at most DESKTOP_START_SECONDS; fails at once should the
# program end first.
session_started() { # pid, what, command...
  local pid=$1 what=$2
  shift 2
  session_until "$DESKTOP_START_SECONDS" "$what" session_alive "$pid" "$what" "$@"
}

session_alive() { # pid, what, command...
  local pid=$1 what=$2
  shift 2
  "$@" && return 0
  kill -0 "$pid" 2>/dev/null && return 1
  echo "FAILED: $what: the program ended" >&2
  session_logs >&2
  exit 1
}

# A private HOME and XDG directories. A returning user has been through
# onboarding already, so that its window does not open over what a test drives.
session_home() { # [first-run|returning]
  export HOME=$session_work/home XDG_CONFIG_HOME=$session_work/home/.config
  export XDG_DATA_HOME=$session_work/home/.local/share XDG_CACHE_HOME=$session_work/home/.cache
  export XDG_RUNTIME_DIR=$session_work/runtime
  mkdir -p "$XDG_CONFIG_HOME/Tovrin" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  [ "${1:-returning}" = first-run ] || printf '[General]\nonboardingSeen=true\n' >"$XDG_CONFIG_HOME/Tovrin/Tovrin.conf"
}

# Xvfb on a display it picks itself; exports DISPLAY.
session_display() { # [WIDTHxHEIGHT]
  local size=${1:-1280x800}
  exec {session_fd}>"$session_work/display"
  # -noreset: the server is not reset each time its last client leaves, with
  # the next one knocking while it is.
  Xvfb -displayfd "$session_fd" -screen 0 "${size}x24" -nolisten tcp -noreset >"$session_work/xvfb.log" 2>&1 &
  session_xvfb=$!
  session_keep $session_xvfb
  session_started $session_xvfb "Xvfb starts" test -s "$session_work/display"
  exec {session_fd}>&-
  export DISPLAY=:$(head -1 "$session_work/display")
  echo "$session_xvfb $DISPLAY" >"$session_work/xvfb"
  # A client must get through before the test starts its own: an application
  # once found ":0" closed to it right after the server said it was ready.
  session_started $session_xvfb "a client connects to $DISPLAY" session_display_open
}

# Whether the X server is still there, and its socket: an application that
# cannot open the display says no more than that.
session_display_state() {
  # The watchdog was forked before the display: it reads them from the file.
  [ -s "$session_work/xvfb" ] || return 0
  local pid display state=running socket=absent status=0
  read -r pid display <"$session_work/xvfb"
  if ! kill -0 "$pid" 2>/dev/null; then
    state=ended
    # Only the script that started it can ask how it ended (not the watchdog).
    if [ "$BASHPID" = "$$" ]; then
      wait "$pid" 2>/dev/null || status=$?
      state="ended (status $status)"
    fi
  fi
  [ -S "/tmp/.X11-unix/X${display#:}" ] && socket=present
  echo "--- Xvfb on $display: $state; its socket $socket"
}

session_display_open() { xwininfo -root >/dev/null 2>&1; }

# A private session bus; exports DBUS_SESSION_BUS_ADDRESS.
session_bus() {
  local line
  line=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nosyslog)
  DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$line")
  session_keep "$(sed -n 2p <<<"$line")"
  export DBUS_SESSION_BUS_ADDRESS
}

# The accessibility bus and its registry on the session bus; Qt applications
# started afterwards publish their tree on it.
session_accessibility() {
  local launcher
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$session_work/at-spi.log" 2>&1 &
  launcher=$!
  session_keep $launcher
  a11y_bus_named() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
  }
  session_started $launcher "the accessibility bus starts" a11y_bus_named
  # The registry starts on the first call to it: made here, an application's
  # start and a test's first look at the tree do not wait for it as well.
  a11y_registry_answers() {
    local address
    address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress) &&
      dbus-send --bus="${address##* }" --print-reply --dest=org.a11y.atspi.Registry \
        /org/a11y/atspi/accessible/root org.freedesktop.DBus.Peer.Ping >/dev/null 2>"$session_work/a11y-registry.log"
  }
  session_started $launcher "the accessibility registry answers" a11y_registry_answers
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# A tray host on the top right; "dark" paints it #1C1C1C, "light" #ECECEC.
session_tray() { # [light|dark]
  local tint=0xECECEC
  [ "${1:-light}" = dark ] && tint=0x1C1C1C
  trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel --height 24 \
    --transparent true --alpha 0 --tint "$tint" >"$session_work/trayer.log" 2>&1 &
  local host=$!
  session_keep $host
  # An icon docked while the host still starts up is docked again elsewhere:
  # applications start once its panel is on screen.
  tray_host_shown() {
    local id
    id=$(xwininfo -root -tree 2>/dev/null | awk '/\("panel" "trayer"\)/ { print $1; exit }')
    [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q IsViewable
  }
  session_started $host "the tray host shows its panel" tray_host_shown
}

# A window manager (openbox), for tests where it matters which window has
# the focus: it activates the windows it manages, and the others not at all.
session_window_manager() { # [openbox config file]
  command -v openbox >/dev/null || { echo "FAILED: openbox is missing (scripts/packages)" >&2; exit 1; }
  openbox ${1:+--config-file "$1"} >"$session_work/openbox.log" 2>&1 &
  local manager=$!
  session_keep $manager
  wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  session_started $manager "openbox starts" wm_ready
}

session_compositor() {
  xcompmgr >"$session_work/xcompmgr.log" 2>&1 &
  session_keep $!
}

# A notification server (dunst) on the session bus; every notification it
# receives is appended to $session_notified as one line: app name, summary and
# body, separated by tabs.
session_notifications() {
  command -v dunst >/dev/null || { echo "FAILED: dunst is missing (scripts/packages)" >&2; exit 1; }
  session_notified=$session_work/notified.tsv
  : >"$session_notified"
  cat >"$session_work/record-notification" <<SCRIPT
#!/bin/sh
printf '%s\t%s\t%s\n' "\$1" "\$2" "\$3" >>"$session_notified"
SCRIPT
  chmod +x "$session_work/record-notification"
  # Each notification counts, even one the same as another still on screen.
  cat >"$session_work/dunstrc" <<CONF
[global]
    stack_duplicates = false
[record]
    summary = "*"
    script = $session_work/record-notification
CONF
  dunst -config "$session_work/dunstrc" >"$session_work/dunst.log" 2>&1 &
  local server=$!
  session_keep $server
  notifications_named() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null | grep -q 'boolean true'
  }
  session_started $server "the notification server starts" notifications_named
}

# The simulated Mac in a private system root, its clock at 15:00 on 2026-03-14
# unless the arguments give another --start; exports TOVRIN_SYSROOT.
session_mac() { # build-dir [macsim serve arguments...]
  local build=$1
  shift
  [ "$(id -u)" -eq 0 ] || { echo "FAILED: the charge service needs root" >&2; exit 1; }
  export TOVRIN_SYSROOT=$session_work/root
  mkdir -p "$TOVRIN_SYSROOT/var/run"
  session_config="$TOVRIN_SYSROOT/Library/Application Support/Tovrin/config.json"
  "$build/bin/macsim" serve --start 2026-03-14T15:00 "$@" >"$session_work/macsim.log" 2>&1 &
  session_macsim_pid=$!
  session_keep $session_macsim_pid
  session_started $session_macsim_pid "the simulated Mac comes up" test -S "$TOVRIN_SYSROOT/var/run/macsim.sock"
}

# The simulated Mac and the real charge service, started by hand and counted
# as installed by hand (the application asks for the approval it lacks).
session_service() { # build-dir [macsim serve arguments...]
  local build=$1
  shift
  session_mac "$build" "$@"
  session_service_start "$build"
  mkdir -p "$TOVRIN_SYSROOT/Library/LaunchDaemons"
  echo '{}' >"$TOVRIN_SYSROOT/Library/LaunchDaemons/com.tovrin.daemon.plist"
}

# Starts the service by hand (again, once it ended); its process is
# $session_service_pid.
session_service_start() { # build-dir
  "$1/Tovrin.app/Contents/MacOS/tovrin-daemon" --app "$1/Tovrin.app" >>"$session_work/daemon.log" 2>&1 &
  session_service_pid=$!
  session_keep $session_service_pid
  session_started $session_service_pid "the service publishes its status" test -f "${session_config%/*}/status.json"
}

# The simulated Mac and the charge service as a person has it after the first
# start: the bundle registered and approved, the Mac's launch service running
# the service; nothing left for the application to ask.
session_registered_service() { # build-dir [macsim serve arguments...]
  local build=$1
  shift
  session_mac "$build" "$@"
  "$build/bin/macsim" register "$build/Tovrin.app" >"$session_work/register.log" 2>&1
  "$build/bin/macsim" approve >>"$session_work/register.log" 2>&1
  # The Mac's launch service starts it: the wait fails early should the Mac end.
  session_started $session_macsim_pid "the service publishes its status" test -f "${session_config%/*}/status.json"
}

# Windows named Tovrin of a given size (a regular expression): "id x y" each.
session_windows() { # WIDTHxHEIGHT
  xwininfo -root -tree 2>/dev/null | awk -v size="$1" '$2 == "\"Tovrin\":" && $0 ~ "\\) +" size "\\+" {
    split($NF, at, "+"); print $1, at[2], at[3] }'
}
