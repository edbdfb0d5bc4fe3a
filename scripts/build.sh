#!/usr/bin/env bash
# Installs what is missing, then builds the interface and every executable into build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# KELDRAN_WERROR=ON (set by CI) makes every compiler warning an error.
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE="${KELDRAN_BUILD_TYPE:-RelWithDebInfo}" \
  -DKELDRAN_WERROR="${KELDRAN_WERROR:-OFF}" >/dev/null
cmake --build "$root/build" --parallel "$(nproc)"
