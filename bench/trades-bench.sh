#!/usr/bin/env bash
# Latency of the trade and analytics calls for one account holding 10,000 and then
# 100,000 trades, on SQLite. For each size: a fresh database, an account registered
# through the API (time zone Europe/Istanbul, a starting capital and a goal), trades
# seeded through the storage layer by keldran-trades-seed, then sequential keep-alive
# requests timed one by one. Prints median and p99 per call and the ratio of the
# 100,000 figures to the 10,000 ones.
#   bench/trades-bench.sh [REQUESTS_PER_CALL]
# KELDRAN_BUILD names the build folder (default: build, else build-trades).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
requests=${1:-400}
build=${KELDRAN_BUILD:-$root/build}
[ -x "$build/bin/keldran-trades-seed" ] || build=$root/build-trades
server=$build/bin/keldran-server
seed=$build/bin/keldran-trades-seed
. "$root/bench/service-common.sh"
require_built "$server" "$seed"
bench_workspace trades-bench


for size in 10000 100000; do
  db=$(database_url sqlite "journal_$size")
  seed_start=$(date +%s.%N)
  seed_account "$db" "$size"
  echo "seeded $size trades in $(python3 -c "print(round($(date +%s.%N) - $seed_start, 1))") s" >&2
  start_server "$db" --threads 2
  python3 "$root/bench/trade_calls.py" "$port" "$token" "$requests" "$size" >>"$tmp/results.jsonl"
  stop_server
done

python3 - "$tmp/results.jsonl" "$requests" <<'PY'
import json, sys
rows = [json.loads(line) for line in open(sys.argv[1])]
by = {(r["size"], r["call"]): r for r in rows}
calls = list(dict.fromkeys(r["call"] for r in rows))
print(f"keldran-server on SQLite, one account, {sys.argv[2]} sequential keep-alive requests per call (ms)")
print(f"{'call':46} {'10k median':>10} {'10k p99':>8} {'100k median':>11} {'100k p99':>9} {'ratio':>6}")
for call in calls:
    a, b = by[("10000", call)], by[("100000", call)]
    print(f"{call:46} {a['median']:10.3f} {a['p99']:8.3f} {b['median']:11.3f} {b['p99']:9.3f} {b['median'] / a['median']:6.2f}")
PY
