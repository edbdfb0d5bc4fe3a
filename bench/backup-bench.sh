#!/usr/bin/env bash
# Backup, restore and export of one account with 10,000 and 100,000 trades, on SQLite
# and PostgreSQL (a private server with its default durability). For each: the time of
# GET /backup, of GET /trades/export (trades/s) and of POST /backup/restore of that
# backup into a fresh account on a fresh database, and the service's memory: its
# resident size before the backup and its peak (VmHWM) after it, and the peak after the
# restore, with the service's CPU seconds for the backup and for the restore.
#   bench/backup-bench.sh [sqlite|postgresql ...]
# KELDRAN_BUILD names the build folder (default: build); KELDRAN_BENCH_PG_PORT the port
# of the private PostgreSQL (default 25599).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
backends=${*:-sqlite postgresql}
build=${KELDRAN_BUILD:-$root/build}
server=$build/bin/keldran-server
seed=$build/bin/keldran-trades-seed
pg_port=${KELDRAN_BENCH_PG_PORT:-25599}
. "$root/bench/service-common.sh"
require_built "$server" "$seed"
bench_workspace backup-bench

# The CPU seconds (user and system) the process has used: on a shared machine the wall
# time of a step says little on its own.
cpu_seconds() { awk -v tick="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15) / tick }' "/proc/$1/stat"; }
memory_kb() { sed -n "s/^$2:[[:space:]]*\([0-9]*\) kB/\1/p" "/proc/$1/status"; }
# timed_curl OUT ARGS...: curl's reply into OUT; prints the seconds of the transfer by curl's
# own clock, so that neither starting curl nor reading the time counts.
timed_curl() {
  local out=$1
  shift
  curl -sf -o "$out" -w '%{time_total}' "$@"
}

printf '%-10s %7s %9s %10s %10s %10s %9s %9s %11s %10s %10s\n' database trades backup_s backup_cpu backup_MB rss_MB \
  peak_MB growth_MB export_tps restore_s restore_cpu
for backend in $backends; do
  if [ "$backend" = postgresql ]; then
    start_postgresql "$pg_port"
  fi
  for size in 10000 100000; do
    db=$(database_url "$backend" "source_$size")
    seed_account "$db" "$size"
    # A journal in use has long been vacuumed and analysed; freshly seeded tables are not,
    # and PostgreSQL's background vacuum of them would otherwise run during the backup.
    [ "$backend" = sqlite ] || psql -q "$db" -c 'VACUUM ANALYZE'

    start_server "$db" --threads 2
    base=http://127.0.0.1:$port/api/v1
    curl -sf "$base/analytics/summary" -H "Authorization: Bearer $token" >/dev/null
    rss=$(memory_kb "$pid" VmRSS)
    cpu_before=$(cpu_seconds "$pid")
    backup_s=$(timed_curl "$tmp/backup.json" "$base/backup" -H "Authorization: Bearer $token")
    backup_cpu=$(python3 -c "print(f'{$(cpu_seconds "$pid") - $cpu_before:.2f}')")
    peak=$(memory_kb "$pid" VmHWM)
    export_s=$(timed_curl "$tmp/export.json" "$base/trades/export" -H "Authorization: Bearer $token")
    exported=$(python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))))' "$tmp/export.json")
    stop_server

    target=$(database_url "$backend" "target_$size")
    start_server "$target" --threads 2
    base=http://127.0.0.1:$port/api/v1
    token=$(register_bench_account)
    cpu_before=$(cpu_seconds "$pid")
    # Without "Expect:" curl waits a second for a "100 Continue" the service never sends.
    restore_s=$(timed_curl "$tmp/reply.json" -X POST "$base/backup/restore" -H "Authorization: Bearer $token" \
      -H 'Expect:' -H 'Content-Type: application/json' --data-binary "@$tmp/backup.json")
    reply=$(cat "$tmp/reply.json")
    restore_cpu=$(python3 -c "print(f'{$(cpu_seconds "$pid") - $cpu_before:.2f}')")
    restore_peak=$(memory_kb "$pid" VmHWM)
    stop_server
    echo "$backend $size: restore $reply, peak after restore $((restore_peak / 1024)) MB" >&2
    [ "$exported" = "$size" ] || echo "$backend $size: the export listed $exported trades" >&2

    printf '%-10s %7s %9.2f %10s %10s %10s %9s %9s %11s %10.2f %10s\n' "$backend" "$size" "$backup_s" "$backup_cpu" \
      "$(($(stat -c %s "$tmp/backup.json") / 1048576))" "$((rss / 1024))" "$((peak / 1024))" \
      "$(((peak - rss) / 1024))" "$(python3 -c "print(int($size / $export_s))")" "$restore_s" "$restore_cpu"
  done
  if [ "$backend" = postgresql ]; then
    stop_postgresql
  fi
done
