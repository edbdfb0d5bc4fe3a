#!/usr/bin/env bash
# The journal service's speed table, on SQLite and on PostgreSQL: for one account holding
# 10,000 and then 100,000 trades (seeded by keldran-trades-seed),
#   - sequential keep-alive medians of /health, the page of 50 trades, the summary, one
#     day's trades (?date=yesterday) and the latest planned vs actual R:R with its averages;
#   - requests/s of the page of 50 with 20 connections (wrk on the same cores);
#   - mixed traffic (25 % create, 35 % page of 50, 25 % summary, 15 % patch) from 50
#     connections: p99 and errors;
#   - creations/s with 1 and with 8 connections (each creation committed before its reply).
# PostgreSQL runs as a private server in a temporary folder with its default durability
# (fsync on, synchronous commit), unlike the test server.
#   bench/service-speed.sh [MIXED_SECONDS] [LOAD_SECONDS] [SEQUENTIAL_REQUESTS]
# KELDRAN_BUILD names the build folder (default: build). KELDRAN_BENCH_BACKENDS picks
# the databases ("sqlite postgresql" by default). KELDRAN_BENCH_PG_PORT sets the port
# of the private PostgreSQL server (default 25490).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mixed_seconds=${1:-60}
load_seconds=${2:-10}
requests=${3:-400}
build=${KELDRAN_BUILD:-$root/build}
server=$build/bin/keldran-server
seed=$build/bin/keldran-trades-seed
backends=${KELDRAN_BENCH_BACKENDS:-sqlite postgresql}
pg_port=${KELDRAN_BENCH_PG_PORT:-25490}
. "$root/bench/service-common.sh"
require_built "$server" "$seed"
command -v wrk >/dev/null || { echo "wrk is not installed" >&2; exit 2; }

bench_workspace speed-bench
results=$tmp/results.jsonl


# wrk's own summary as one JSON line: requests/s, p99 in ms and every kind of error.
cat >"$tmp/report.lua" <<'LUA'
done = function(summary, latency, requests)
  local e = summary.errors
  io.write(string.format('WRK {"rps": %.1f, "p99_ms": %.3f, "p50_ms": %.3f, "requests": %d, "errors": %d}\n',
    summary.requests / (summary.duration / 1e6), latency:percentile(99) / 1000, latency:percentile(50) / 1000,
    summary.requests, e.connect + e.read + e.write + e.status + e.timeout))
end
LUA

new_trade='{"market_type":"futures","side":"long","symbol":"BTC/USDT","exchange":"Binance","legs":[{"leg_type":"entry","price":"65000","quantity":"0.1","fees":"5","executed_at":"2026-06-26T10:00:00Z"},{"leg_type":"exit","price":"66500","quantity":"0.1","fees":"5","executed_at":"2026-06-27T10:00:00Z"}]}'

# wrk_json LABEL FIGURE CONNECTIONS SECONDS LUA URL: runs wrk and records its summary.
wrk_json() {
  local label=$1 figure=$2 connections=$3 seconds=$4 script=$5 url=$6 threads=2 line
  [ "$connections" -lt 2 ] && threads=1
  line=$(wrk -t"$threads" -c"$connections" -d"${seconds}s" --timeout 10s -s "$script" "$url" | sed -n 's/^WRK //p')
  python3 -c 'import json, sys; r = json.loads(sys.argv[3]); r.update(label=sys.argv[1], figure=sys.argv[2]); print(json.dumps(r))' \
    "$label" "$figure" "$line" >>"$results"
}

# lua_script NAME TOKEN BODY: a wrk script with the account's token, the report and BODY.
lua_script() {
  { echo "wrk.headers[\"Authorization\"] = \"Bearer $2\""
    echo 'wrk.headers["Content-Type"] = "application/json"'
    cat "$tmp/report.lua"
    echo "$3"; } >"$tmp/$1.lua"
  echo "$tmp/$1.lua"
}

# prepare BACKEND SIZE: a fresh database with the account and SIZE trades; sets $db and $token.
prepare() {
  db=$(database_url "$1" "bench_$2")
  seed_account "$db" "$2"
}

for backend in $backends; do
  if [ "$backend" = postgresql ]; then
    start_postgresql "$pg_port"
  fi
  echo "== $backend: 10,000 trades" >&2
  prepare "$backend" 10000
  start_server "$db"
  python3 "$root/bench/speed_calls.py" "$port" "$token" "$requests" "$backend/10k" health page summary day rr >>"$results"
  stop_server

  echo "== $backend: 100,000 trades" >&2
  prepare "$backend" 100000
  start_server "$db"
  base=http://127.0.0.1:$port
  python3 "$root/bench/speed_calls.py" "$port" "$token" "$requests" "$backend/100k" health page summary day rr >>"$results"
  ids=$(curl -sf "$base/api/v1/trades?limit=100" -H "Authorization: Bearer $token" |
    python3 -c 'import json, sys; print(",".join(json.dumps(t["id"]) for t in json.load(sys.stdin)["data"]))')

  page_lua=$(lua_script page "$token" "")
  wrk_json "$backend/100k" page20 20 "$load_seconds" "$page_lua" "$base/api/v1/trades?limit=50"

  mixed_lua=$(lua_script mixed "$token" "
local ids = {$ids}
local create = '$new_trade'
local patch = '{\"title\":\"Reviewed\"}'
request = function()
  local r = math.random(100)
  if r <= 25 then return wrk.format('POST', '/api/v1/trades', nil, create) end
  if r <= 60 then return wrk.format('GET', '/api/v1/trades?limit=50') end
  if r <= 85 then return wrk.format('GET', '/api/v1/analytics/summary') end
  return wrk.format('PATCH', '/api/v1/trades/' .. ids[math.random(#ids)], nil, patch)
end")
  wrk_json "$backend/100k" mixed50 50 "$mixed_seconds" "$mixed_lua" "$base/"

  create_lua=$(lua_script create "$token" "wrk.method = 'POST'
wrk.body = '$new_trade'")
  wrk_json "$backend/100k" create1 1 "$load_seconds" "$create_lua" "$base/api/v1/trades"
  wrk_json "$backend/100k" create8 8 "$load_seconds" "$create_lua" "$base/api/v1/trades"
  stop_server
  if [ "$backend" = postgresql ]; then
    stop_postgresql
  fi
done

python3 - "$results" "$mixed_seconds" "$load_seconds" "$requests" <<'PY'
import json, os, sys
rows = [json.loads(line) for line in open(sys.argv[1])]
fig = {}
for r in rows:
    fig[(r["label"], r["figure"])] = r
backends = list(dict.fromkeys(r["label"].split("/")[0] for r in rows))

def value(backend, size, figure, key="value"):
    r = fig.get((f"{backend}/{size}", figure))
    return None if r is None else r[key]

def show(v, fmt):
    return "-" if v is None else format(v, fmt)

load = os.getloadavg()
print(f"keldran-server, {os.cpu_count()} cores, load average {load[0]:.1f} at the end; "
      f"sequential medians of {sys.argv[4]} requests, wrk for {sys.argv[3]} s (mixed {sys.argv[2]} s)")
print(f"{'figure':56}" + "".join(f"{b:>14}" for b in backends))
lines = [
    ("/health, sequential median (ms)", lambda b: show(value(b, "100k", "health_ms"), ".3f")),
    ("page of 50 at 100k, sequential median (ms)", lambda b: show(value(b, "100k", "page_ms"), ".3f")),
    ("page of 50 at 100k ÷ /health", lambda b: show(
        value(b, "100k", "page_ms") / value(b, "100k", "health_ms") if value(b, "100k", "page_ms") else None, ".2f")),
    ("page of 50 at 100k, 20 connections (requests/s)", lambda b: show(value(b, "100k", "page20", "rps"), ".0f")),
    ("mixed 25/35/25/15, 50 connections: p99 (ms)", lambda b: show(value(b, "100k", "mixed50", "p99_ms"), ".1f")),
    ("mixed 25/35/25/15, 50 connections: requests/s", lambda b: show(value(b, "100k", "mixed50", "rps"), ".0f")),
    ("mixed 25/35/25/15, 50 connections: errors", lambda b: show(value(b, "100k", "mixed50", "errors"), "d")),
    ("creations/s, 1 connection", lambda b: show(value(b, "100k", "create1", "rps"), ".0f")),
    ("creations/s, 8 connections", lambda b: show(value(b, "100k", "create8", "rps"), ".0f")),
    ("summary at 10k, sequential median (ms)", lambda b: show(value(b, "10k", "summary_ms"), ".3f")),
    ("summary at 100k, sequential median (ms)", lambda b: show(value(b, "100k", "summary_ms"), ".3f")),
    ("page of 50 at 10k, sequential median (ms)", lambda b: show(value(b, "10k", "page_ms"), ".3f")),
    ("one day's trades at 10k, sequential median (ms)", lambda b: show(value(b, "10k", "day_ms"), ".3f")),
    ("one day's trades at 100k, sequential median (ms)", lambda b: show(value(b, "100k", "day_ms"), ".3f")),
    ("planned vs actual R:R at 10k, sequential median (ms)", lambda b: show(value(b, "10k", "rr_ms"), ".3f")),
    ("planned vs actual R:R at 100k, sequential median (ms)", lambda b: show(value(b, "100k", "rr_ms"), ".3f")),
]
for name, get in lines:
    print(f"{name:56}" + "".join(f"{get(b):>14}" for b in backends))
PY
