#!/usr/bin/env bash
# A private PostgreSQL server: its own data folder, loopback only, its own port. For the test
# run it writes without fsync; `durable` keeps PostgreSQL's default durability (fsync and
# synchronous commit on), so that a benchmark's writes cost what they cost in use.
#   pg-test-server.sh start DIR PORT [durable]   prints the admin URL on standard output
#   pg-test-server.sh stop DIR
set -euo pipefail
cmd=$1 dir=$2
bin=$(printf '%s\n' /usr/lib/postgresql/*/bin | sort -V | tail -1)
as_postgres() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }

case "$cmd" in
  start)
    port=$3
    settings="-c fsync=off -c max_connections=200"
    [ "${4:-}" = durable ] && settings="-c max_connections=100"
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
    pwfile="$dir/.pw"
    echo keldran > "$pwfile"
    [ "$(id -u)" -eq 0 ] && chown postgres "$pwfile"
    # A server that cannot be made, or does not come up, says why: its log goes to standard error.
    as_postgres "$bin/initdb" -D "$dir/data" -U keldran --pwfile="$pwfile" -A scram-sha-256 >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; exit 1; }
    as_postgres "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses=127.0.0.1 -p $port -k $dir $settings" start >/dev/null ||
      { cat "$dir/server.log" >&2; exit 1; }
    echo "postgresql://keldran:keldran@127.0.0.1:$port/postgres"
    ;;
  stop)
    as_postgres "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    ;;
  *) echo "usage: $0 start DIR PORT [durable] | stop DIR" >&2; exit 2 ;;
esac
