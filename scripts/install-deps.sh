#!/usr/bin/env bash
# Installs what is missing: the Debian packages listed under scripts/deps/ and the
# interface's npm packages from the committed lock file. Quick when all is present.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

wanted=$(grep -hv '^\s*#' "$root"/scripts/deps/*.txt | awk 'NF' | sort -u)
missing=()
for pkg in $wanted; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$pkg")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing Debian packages: ${missing[*]}"
  sudo_if_needed apt-get update -q
  sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Node.js 20.19 or newer comes with the machine (Debian's own is too old for the build tools).
if ! node -e 'const [a,b]=process.versions.node.split(".").map(Number); process.exit(a>20||(a===20&&b>=19)?0:1)' 2>/dev/null; then
  echo "Node.js 20.19 or newer with npm is required to build the interface (found: $(node --version 2>/dev/null || echo none))." >&2
  exit 1
fi

ui="$root/ui"
stamp="$ui/node_modules/.package-lock.json"
if [ ! -f "$stamp" ] || [ "$ui/package-lock.json" -nt "$stamp" ]; then
  echo "Installing the interface's npm packages"
  (cd "$ui" && npm ci --engine-strict --no-audit --no-fund)
fi
