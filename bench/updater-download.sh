#!/usr/bin/env bash
# Release download through the update service: throughput and peak memory for files of
# 16 MiB up to the given size (MiB, default 512). Usage: bench/updater-download.sh [BUILD_DIR] [MAX_MIB]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target updater_download_bench --parallel 2 >/dev/null
"$build/bin/updater_download_bench" "${2:-512}"
