#!/usr/bin/env bash
# Runs one desktop test in a private session, then tears the session down:
#   desktop-session.sh [--size WxH] [--window-manager] [--tray light|dark] [--compositor] [--notifications] [--returning]
#                      [--service|--registered-service BUILD [--macsim "ARGS"]] -- COMMAND [ARGS...]
# It starts Xvfb (a free display), a session bus, the accessibility bus, and
# on request a window manager, a tray host, a compositor, a notification server, and the
# simulated Mac with the real charge service in a private system root. COMMAND sees DISPLAY,
# DBUS_SESSION_BUS_ADDRESS, QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, a private HOME
# and XDG directories (a new user, or one past onboarding with --returning), DESKTOP_WORK (a scratch directory, removed afterwards),
# with --notifications, DESKTOP_NOTIFIED (the notifications received, one a
# line: app name, summary, body, tab-separated) and, with --service,
# TOVRIN_SYSROOT. --registered-service has the simulated launch service run the
# service, as the application installs it. The exit status is COMMAND's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/session-parts.sh"

size=1280x800 window_manager=false tray="" compositor=false notifications=false user=first-run build="" register=false macsim_args="--speed 60 --percent 62"
while (($#)); do
  case $1 in
    --size) size=$2; shift 2 ;;
    --window-manager) window_manager=true; shift ;;
    --tray) tray=$2; shift 2 ;;
    --compositor) compositor=true; shift ;;
    --notifications) notifications=true; shift ;;
    --returning) user=returning; shift ;;
    --service) build=$2; shift 2 ;;
    --registered-service) build=$2 register=true; shift 2 ;;
    --macsim) macsim_args=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "desktop-session: unknown option $1" >&2; exit 2 ;;
  esac
done
(($#)) || { echo "usage: desktop-session.sh [options] -- COMMAND..." >&2; exit 2; }
for tool in Xvfb dbus-daemon dbus-send /usr/libexec/at-spi-bus-launcher xwininfo; do
  command -v "$tool" >/dev/null || { echo "FAILED: $tool is missing (scripts/packages)" >&2; exit 1; }
done

session_begin
export DESKTOP_WORK=$session_work
session_home "$user"
session_display "$size"
session_bus
session_accessibility
$window_manager && session_window_manager
[ -n "$tray" ] && session_tray "$tray"
$compositor && session_compositor
if $notifications; then
  session_notifications
  export DESKTOP_NOTIFIED=$session_notified
fi
# shellcheck disable=SC2086 # the simulated Mac's arguments are words
if [ -n "$build" ]; then
  if $register; then session_registered_service "$build" $macsim_args; else session_service "$build" $macsim_args; fi
fi

status=0
"$@" || status=$?
if ((status != 0)); then
  echo "desktop-session: the test ended with $status" >&2
  session_logs >&2
fi
exit "$status"
