#!/bin/bash
# Removes a charge service installed by hand: its definition in
# /Library/LaunchDaemons goes, and launchd stops the service, which hands
# charging back as it exits. Without --keep-data its settings, history and
# logs go too. Run as root: sudo bash uninstall-service.sh [--keep-data]
set -euo pipefail
keep=0
for argument in "$@"; do
  case "$argument" in
  --keep-data) keep=1 ;;
  *)
    echo "usage: uninstall-service.sh [--keep-data]" >&2
    exit 2
    ;;
  esac
done
root=${TOVRIN_SYSROOT:-/}
rm -f "$root/Library/LaunchDaemons/com.tovrin.daemon.plist"
if [ "$keep" = 0 ]; then
  rm -rf "$root/Library/Application Support/Tovrin" "$root/Library/Logs/Tovrin"
fi
echo "uninstall-service: removed"
