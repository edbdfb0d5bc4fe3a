#!/usr/bin/env bash
# Installs what is missing, builds, starts the journal service on SQLite in the user's
# data folder and opens the desktop window; the service stops when the window closes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"

"$root/build/bin/keldran-server" --reset-delivery direct &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT

# GTK's application set-up needs a D-Bus session bus; give it a private one if there is none.
session=()
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || session=(dbus-run-session --)

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "${session[@]}" "$root/build/bin/keldran-desktop"
else
  echo "No display found: running the window on a virtual display (Xvfb)."
  xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$root/build/bin/keldran-desktop"
fi
