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

# measure.py PORT PID TOKEN COUNT LABEL: the medians of every call and the service's CPU
# time per call, one JSON line each.
cat >"$tmp/measure.py" <<'PY'
import datetime, glob, http.client, json, statistics, sys, time

port, pid, token, count, label = int(sys.argv[1]), sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
conn = http.client.HTTPConnection("127.0.0.1", port)
headers = {"Authorization": "Bearer " + token}

def fetch(path):
    conn.request("GET", "/api/v1" + path, headers=headers)
    reply = conn.getresponse()
    data = reply.read()
    if reply.status != 200:
        sys.exit(f"{path}: {reply.status} {data[:200]!r}")
    return data

# The nanoseconds keldran-server's threads have run: a figure that the machine's other
# work moves far less than the time a reply takes.
def service_cpu():
    total = 0
    for stat in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            total += int(open(stat).read().split()[0])
        except OSError:
            pass
    return total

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
    cpu = service_cpu()
    for _ in range(count):
        start = time.perf_counter()
        fetch(path)
        times.append((time.perf_counter() - start) * 1000)
    cpu = (service_cpu() - cpu) / count / 1e6
    print(json.dumps({"label": label, "figure": name, "value": statistics.median(times), "cpu": cpu}))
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
    python3 "$tmp/measure.py" "$port" "$pid" "$token" "$requests" "$backend/$size" >>"$results"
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
