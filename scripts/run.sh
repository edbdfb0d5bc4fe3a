#!/usr/bin/env bash
# Installs what is missing, builds, starts the journal service on SQLite in the user's
# data folder and opens the desktop window on it; the service stops when the window closes.
# KELDRAN_RUN_PORT chooses the service's port (default 8080).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=${KELDRAN_RUN_PORT:-8080}
"$root/scripts/build.sh"

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }

if listening; then
  echo "Port $port is already in use by another program, so the journal service cannot start there." >&2
  echo "Stop that program, or choose another port: KELDRAN_RUN_PORT=8081 $0" >&2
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

# GTK's application set-up needs a D-Bus session bus; give it a private one if there is none.
session=()
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || session=(dbus-run-session --)

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "${session[@]}" "$root/build/bin/keldran-desktop"
else
  echo "No display found: running the window on a virtual display (Xvfb)."
  xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$root/build/bin/keldran-desktop"
fi
