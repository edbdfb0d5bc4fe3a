#!/usr/bin/env bash
# Installs and builds what is missing, then opens the desktop window, which starts its own
# journal service on SQLite in the user's data folder and stops it when it closes.
# KELDRAN_RUN_PORT=N instead runs the service on port N, started by this script, and
# points the window at it (the service stops when the window closes).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"

# GTK's application set-up needs a D-Bus session bus; give it a private one if there is none.
open_window() {
  local session=()
  [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || session=(dbus-run-session --)
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    "${session[@]}" "$root/build/bin/keldran-desktop"
  else
    echo "No display found: running the window on a virtual display (Xvfb)."
    xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$root/build/bin/keldran-desktop"
  fi
}

port=${KELDRAN_RUN_PORT:-}
if [ -z "$port" ]; then
  open_window
  exit
fi

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }

if listening; then
  echo "Port $port is already in use by another program, so the journal service cannot start there." >&2
  echo "Stop that program, choose another port (KELDRAN_RUN_PORT=8081 $0), or leave KELDRAN_RUN_PORT" >&2
  echo "unset and the window starts its own service on a free port." >&2
  exit 1
fi

"$root/build/bin/keldran-server" --listen "localhost:$port" --reset-delivery direct &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT

# Open the window only once the service answers; a service that could not start is reported instead.
for _ in $(seq 1 100); do
  if ! kill -0 "$server" 2>/dev/null; then
    echo "The journal service did not start (its message is above); no window was opened." >&2
    exit 1
  fi
  listening && break
  sleep 0.1
done
# A service that lost the port to another program a moment ago ends right after trying.
sleep 0.5
if ! listening || ! kill -0 "$server" 2>/dev/null; then
  echo "The journal service is not serving on port $port (is the port taken?); no window was opened." >&2
  exit 1
fi

export KELDRAN_API_URL="http://localhost:$port/api/v1"
open_window
