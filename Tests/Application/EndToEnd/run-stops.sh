#!/usr/bin/env bash
# scripts/run stops alike on Ctrl-C (SIGINT) and on SIGTERM: the service hands
# charging back, its last line is shown, and nothing it started stays behind.
# Usage: run-stops.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1 build=$2
[ "$(id -u)" -eq 0 ] || { echo "skipped: the charge service needs root"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/../Desktop/session-parts.sh"
# What a failure shows: the run's own output.
session_logs() { cat "$out"; }

for signal in TERM INT; do
  root=$work/$signal out=$work/$signal.out
  # A script started in the background ignores SIGINT unless told otherwise.
  (unset DISPLAY WAYLAND_DISPLAY TOVRIN_XVFB
    TOVRIN_SYSROOT=$root TOVRIN_BUILD_DIR=$build exec env --default-signal=INT \
      "$source_dir/scripts/run" --speed 60 >"$out" 2>&1) &
  run=$!
  live() { grep -q 'service: allow' "$out"; }
  session_until 60 "the live view shows the service" live
  kill -s "$signal" "$run"
  ended() { ! kill -0 "$run" 2>/dev/null; }
  session_until 20 "SIG$signal ends the run" ended
  grep -q "^run: the service's last line: .*charging, adapter and LED restored" "$out" ||
    { echo "FAILED: SIG$signal: no hand-back" >&2; cat "$out" >&2; exit 1; }
  grep -q '^run: stopped' "$out" || { echo "FAILED: SIG$signal: not stopped" >&2; exit 1; }
  left=$(grep -lzx "TOVRIN_SYSROOT=$root" /proc/[0-9]*/environ 2>/dev/null || true)
  [ -z "$left" ] || { echo "FAILED: SIG$signal left processes behind: $left" >&2; exit 1; }
  echo "SIG$signal: stopped with the hand-back"
done
