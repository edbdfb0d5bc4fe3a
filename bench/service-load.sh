#!/usr/bin/env bash
# Authenticated keep-alive load on the journal service: starts keldran-server on a
# SQLite file in a temporary folder, registers a user, then drives
# GET /api/v1/settings and GET /api/v1/emotions with wrk and prints requests/s and
# latency percentiles.
#   bench/service-load.sh [DURATION_SECONDS] [CONNECTIONS]
# KELDRAN_SERVER names the binary (default: build/bin/keldran-server, else build-service/bin).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
duration=${1:-10}
connections=${2:-32}
server=${KELDRAN_SERVER:-$root/build/bin/keldran-server}
[ -x "$server" ] || server=$root/build-service/bin/keldran-server
[ -x "$server" ] || { echo "keldran-server not built (run scripts/build.sh)" >&2; exit 2; }

tmp=$(mktemp -d /tmp/keldran-bench.XXXXXX)
. "$root/bench/service-common.sh"
cleanup() { stop_server; rm -rf "$tmp"; }
trap cleanup EXIT

start_server "sqlite:$tmp/journal.db"
base=http://127.0.0.1:$port/api/v1
token=$(register_bench_account)

cat >"$tmp/bearer.lua" <<LUA
wrk.headers["Authorization"] = "Bearer $token"
LUA

echo "keldran-server on SQLite, $(nproc) cores, $connections keep-alive connections, ${duration}s per endpoint"
for path in /settings /emotions; do
  echo
  echo "== GET /api/v1$path"
  wrk -t2 -c"$connections" -d"${duration}s" --latency -s "$tmp/bearer.lua" "$base$path" |
    grep -E 'Requests/sec|Transfer/sec|^ +(50|75|90|99)%|Non-2xx|Socket errors|requests in'
done
