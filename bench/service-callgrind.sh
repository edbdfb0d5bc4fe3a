#!/usr/bin/env bash
# Instructions per request of the journal service's read calls, counted by callgrind:
# a figure that stays steady on a busy machine, where times do not. keldran-server runs
# under valgrind on SQLite with one account holding TRADES trades (default 100,000);
# each call gets warm-up requests, then COUNT keep-alive requests with counting on.
# Counts cover every thread of the server (network, worker, database).
#   bench/service-callgrind.sh [COUNT] [TRADES]
# KELDRAN_BUILD names the build folder (default: build). Keeps the profiles when
# KELDRAN_CALLGRIND_OUT names a folder (for callgrind_annotate).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-50}
trades=${2:-100000}
build=${KELDRAN_BUILD:-$root/build}
seed=$build/bin/keldran-trades-seed
binary=$build/bin/keldran-server
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }
. "$root/bench/service-common.sh"
require_built "$binary" "$seed"
bench_workspace callgrind

db="sqlite:$tmp/journal.db"
server=$binary
start_wait_seconds=120
seed_account "$db" "$trades"

# start_server runs $server with the options; valgrind goes in front through a wrapper.
cat >"$tmp/under-callgrind.sh" <<SH
#!/bin/sh
exec valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file=$tmp/callgrind.out.%p "$binary" "\$@"
SH
chmod +x "$tmp/under-callgrind.sh"
server=$tmp/under-callgrind.sh
start_server "$db" --threads 2
vg_pid=$pid

python3 - "$port" "$token" "$count" "$vg_pid" "$tmp" <<'PY'
import glob, http.client, os, subprocess, sys, time

port, token, count, pid, tmp = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]
conn = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
headers = {"Authorization": "Bearer " + token}

def call(path):
    conn.request("GET", path, headers=headers)
    reply = conn.getresponse()
    reply.read()
    if reply.status != 200:
        sys.exit(f"{path}: {reply.status}")

def control(*args):
    subprocess.run(["callgrind_control", *args, pid], check=True, stdout=subprocess.DEVNULL)

def total(dump):
    for line in open(dump):
        if line.startswith("totals:"):
            return int(line.split()[1])
    raise SystemExit("no totals in " + dump)

import datetime
yesterday = (datetime.date.today() - datetime.timedelta(days=1)).isoformat()
calls = [("GET /health", "/api/v1/health"), ("GET /trades?limit=50", "/api/v1/trades?limit=50"),
         ("GET /trades?limit=1", "/api/v1/trades?limit=1"), ("GET /analytics/summary", "/api/v1/analytics/summary"),
         ("GET /trades?date=yesterday", "/api/v1/trades?date=" + yesterday),
         ("GET planned-vs-actual-rr", "/api/v1/analytics/planned-vs-actual-rr?limit=12")]
print(f"instructions per request (callgrind, {count} requests each)")
for name, path in calls:
    for _ in range(10):
        call(path)
    before = set(glob.glob(tmp + "/callgrind.out.*"))
    control("-z")
    control("-i", "on")
    for _ in range(count):
        call(path)
    control("-i", "off")
    control("-d")
    time.sleep(0.5)
    dumps = sorted(set(glob.glob(tmp + "/callgrind.out.*")) - before, key=os.path.getmtime)
    instructions = sum(total(d) for d in dumps)
    print(f"{name:28} {instructions / count:14,.0f}")
    out = os.environ.get("KELDRAN_CALLGRIND_OUT")
    for d in dumps:
        if out:
            os.makedirs(out, exist_ok=True)
            os.replace(d, os.path.join(out, path.strip("/").replace("/", "_").replace("?", "_") + "." + os.path.basename(d)))
        else:
            os.remove(d)
PY
