#!/usr/bin/env bash
# Performance analytics and trade filters at 10,000 and 100,000 trades (nine in ten
# closed), on SQLite and on PostgreSQL: sequential keep-alive medians of /health, the
# performance figures (whole journal and the last 90 days), every breakdown and a page
# of 50 under several filters; then each call's growth from 10,000 to 100,000 and each
# filtered page against /health of the same run, with the CPU time keldran-server spent
# on each call at 100,000.
#   bench/analytics-speed.sh [SEQUENTIAL_REQUESTS]
# KELDRAN_BUILD names the build folder (default: build). KELDRAN_BENCH_BACKENDS picks
# the databases ("sqlite postgresql" by default). KELDRAN_BENCH_PG_PORT sets the port
# of the private PostgreSQL server (default 25491).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
requests=${1:-200}
build=${KELDRAN_BUILD:-$root/build}
server=$build/bin/keldran-server
seed=$build/bin/keldran-trades-seed
backends=${KELDRAN_BENCH_BACKENDS:-sqlite postgresql}
pg_port=${KELDRAN_BENCH_PG_PORT:-25491}
. "$root/bench/service-common.sh"
require_built "$server" "$seed"
bench_workspace analytics-bench
results=$tmp/results.jsonl


for backend in $backends; do
  if [ "$backend" = postgresql ]; then
    start_postgresql "$pg_port"
  fi
  for size in 10000 100000; do
    echo "== $backend: $size trades" >&2
    db=$(database_url "$backend" "analytics_$size")
    seed_account "$db" "$size"
    start_server "$db" --threads 2
    python3 "$root/bench/analytics_calls.py" "$port" "$pid" "$token" "$requests" "$backend/$size" >>"$results"
    stop_server
  done
  if [ "$backend" = postgresql ]; then
    stop_postgresql
  fi
done

python3 - "$results" "$requests" <<'PY'
import json, os, sys
rows = [json.loads(line) for line in open(sys.argv[1])]
fig = {(r["label"], r["figure"]): r["value"] for r in rows}
cpu = {(r["label"], r["figure"]): r["cpu"] for r in rows}
backends = list(dict.fromkeys(r["label"].split("/")[0] for r in rows))
figures = list(dict.fromkeys(r["figure"] for r in rows))
load = os.getloadavg()
print(f"keldran-server, {os.cpu_count()} cores, load average {load[0]:.1f} at the end; "
      f"sequential medians of {sys.argv[2]} requests (ms); cpu: keldran-server's own CPU time "
      f"per call at 100k (ms; on PostgreSQL the database's work is not in it)")
head = f"{'call':22}"
for b in backends:
    head += f"{b + ' 10k':>17}{b + ' 100k':>17}{'×':>7}{'÷ health':>10}{'cpu':>8}"
print(head)
for f in figures:
    line = f"{f:22}"
    for b in backends:
        small, large = fig.get((f"{b}/10000", f)), fig.get((f"{b}/100000", f))
        health = fig.get((f"{b}/100000", "health"))
        line += f"{small:17.3f}{large:17.3f}{large / small:7.2f}{large / health:10.2f}{cpu[(f'{b}/100000', f)]:8.3f}"
    print(line)
PY
