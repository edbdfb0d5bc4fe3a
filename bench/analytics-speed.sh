#!/usr/bin/env bash
# Performance analytics and trade filters at 10,000 and 100,000 trades (nine in ten
# closed), on SQLite and on PostgreSQL: sequential keep-alive medians of /health, the
# performance figures (whole journal and the last 90 days), every breakdown and a page
# of 50 under several filters; then each call's growth from 10,000 to 100,000 and each
# filtered page against /health of the same run.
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

# measure.py PORT TOKEN COUNT LABEL: the medians of every call, one JSON line each.
cat >"$tmp/measure.py" <<'PY'
import datetime, http.client, json, statistics, sys, time

port, token, count, label = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), sys.argv[4]
conn = http.client.HTTPConnection("127.0.0.1", port)
headers = {"Authorization": "Bearer " + token}

def fetch(path):
    conn.request("GET", "/api/v1" + path, headers=headers)
    reply = conn.getresponse()
    data = reply.read()
    if reply.status != 200:
        sys.exit(f"{path}: {reply.status} {data[:200]!r}")
    return data

def get(path):
    return json.loads(fetch(path))

tag = get("/tags")[-1]["id"]
strategy = get("/strategies")[0]["id"]
today = datetime.date.today()
last90 = f"from={(today - datetime.timedelta(days=89)).isoformat()}&to={today.isoformat()}"
paths = {"health": "/health", "performance": "/analytics/performance",
         "performance_90d": "/analytics/performance?" + last90}
for key in ["symbol", "strategy", "tag", "emotion", "side", "market_type", "exchange", "weekday", "hour", "hold_time"]:
    paths["breakdown_" + key] = "/analytics/breakdown?by=" + key
paths.update({
    "page_plain": "/trades?limit=50",
    "page_symbol_closed": "/trades?limit=50&symbol=ETH/USDT&status=closed",
    "page_short_tag": f"/trades?limit=50&side=short&tag_id={tag}",
    "page_strategy_90d": f"/trades?limit=50&strategy_id={strategy}&" + last90,
    "page_text": "/trades?limit=50&q=sol",
})
for name, path in paths.items():
    for _ in range(20):
        get(path)
    # Timed until the reply's last byte: decoding it is the client's work, and a page's
    # JSON takes the client far longer to decode than /health's.
    times = []
    for _ in range(count):
        start = time.perf_counter()
        fetch(path)
        times.append((time.perf_counter() - start) * 1000)
    print(json.dumps({"label": label, "figure": name, "value": statistics.median(times)}))
PY

for backend in $backends; do
  if [ "$backend" = postgresql ]; then
    start_postgresql "$pg_port"
  fi
  for size in 10000 100000; do
    echo "== $backend: $size trades" >&2
    db=$(database_url "$backend" "analytics_$size")
    seed_account "$db" "$size"
    start_server "$db" --threads 2
    python3 "$tmp/measure.py" "$port" "$token" "$requests" "$backend/$size" >>"$results"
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
backends = list(dict.fromkeys(r["label"].split("/")[0] for r in rows))
figures = list(dict.fromkeys(r["figure"] for r in rows))
load = os.getloadavg()
print(f"keldran-server, {os.cpu_count()} cores, load average {load[0]:.1f} at the end; "
      f"sequential medians of {sys.argv[2]} requests (ms)")
head = f"{'call':22}"
for b in backends:
    head += f"{b + ' 10k':>14}{b + ' 100k':>14}{'×':>7}{'÷ health':>10}"
print(head)
for f in figures:
    line = f"{f:22}"
    for b in backends:
        small, large = fig.get((f"{b}/10000", f)), fig.get((f"{b}/100000", f))
        health = fig.get((f"{b}/100000", "health"))
        line += f"{small:14.3f}{large:14.3f}{large / small:7.2f}{large / health:10.2f}"
    print(line)
PY
