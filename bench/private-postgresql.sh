#!/usr/bin/env bash
# A private PostgreSQL server for benchmarks: its own data folder, loopback only, its own
# port, and the default durability (fsync and synchronous commit on), so that writes cost
# what they cost in use. (The test server runs without fsync.)
#   private-postgresql.sh start DIR PORT   prints the admin URL on standard output
#   private-postgresql.sh stop DIR
set -euo pipefail
cmd=$1 dir=$2
bin=$(printf '%s\n' /usr/lib/postgresql/*/bin | sort -V | tail -1)
as_postgres() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }

case "$cmd" in
  start)
    port=$3
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
    echo keldran >"$dir/.pw"
    [ "$(id -u)" -eq 0 ] && chown postgres "$dir/.pw"
    as_postgres "$bin/initdb" -D "$dir/data" -U keldran --pwfile="$dir/.pw" -A scram-sha-256 >"$dir/initdb.log" 2>&1
    as_postgres "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c max_connections=100" start >/dev/null
    echo "postgresql://keldran:keldran@127.0.0.1:$port/postgres"
    ;;
  stop)
    as_postgres "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    ;;
  *) echo "usage: $0 start DIR PORT | stop DIR" >&2; exit 2 ;;
esac
