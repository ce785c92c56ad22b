#!/bin/bash
# Installs the charge service by hand, for a build meant to be installed that
# way: the service's definition goes into /Library/LaunchDaemons, where launchd
# loads it now and at every start. Run as root: sudo bash install-service.sh
set -euo pipefail
root=${TOVRIN_SYSROOT:-/}
bundle=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd -P)
daemon="$bundle/Contents/MacOS/tovrin-daemon"
if [ ! -x "$daemon" ]; then
  echo "install-service: $daemon is missing" >&2
  exit 1
fi
case "$bundle" in
*[[:cntrl:]]*)
  echo "install-service: the application's folder name holds a control character" >&2
  exit 1
  ;;
esac

# A JSON string of the text.
json() {
  local s=${1//\\/\\\\}
  s=${s//\"/\\\"}
  printf '"%s"' "$s"
}

dir="$root/Library/LaunchDaemons"
mkdir -p "$dir" "$root/Library/Logs/Tovrin"
# Written aside and renamed, so that launchd never reads half a definition.
tmp=$(mktemp "$dir/.com.tovrin.daemon.plist.XXXXXX")
cat >"$tmp" <<DEFINITION
{"Label": "com.tovrin.daemon",
 "Program": $(json "$daemon"),
 "ProgramArguments": ["tovrin-daemon", "--app", $(json "$bundle")],
 "MachServices": {"com.tovrin.daemon.xpc": true},
 "StandardErrorPath": "/Library/Logs/Tovrin/daemon.err.log",
 "UserName": "root",
 "KeepAlive": true,
 "RunAtLoad": true}
DEFINITION
chmod 644 "$tmp"
mv -f "$tmp" "$dir/com.tovrin.daemon.plist"
echo "install-service: installed; launchd starts the charge service now"
