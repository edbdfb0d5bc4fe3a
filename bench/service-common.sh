# shellcheck shell=bash disable=SC2154  # $root, $server and $seed belong to the sourcing script.
# Shared by the journal service benchmarks (sourced, not run): their scratch folder,
# starting keldran-server, a private PostgreSQL, fresh databases and the seeded benchmark
# account. Needs $root (the checkout), $server (the binary) and, for seed_account, $seed
# (keldran-trades-seed); bench_workspace sets $tmp, start_server $pid and $port.
# $start_wait_seconds bounds the wait for the server to listen (default 10).

# require_built PROGRAM...: stops the benchmark unless every program has been built.
require_built() {
  local program
  for program; do
    [ -x "$program" ] || { echo "$program is not built (KELDRAN_BUILD names the build folder)" >&2; exit 2; }
  done
}

# bench_workspace NAME: the scratch folder $tmp (/tmp/keldran-NAME.XXXXXX), removed with
# the server and the private PostgreSQL when the script ends.
bench_workspace() {
  tmp=$(mktemp -d "/tmp/keldran-$1.XXXXXX")
  # The PostgreSQL server's user enters $tmp/pg.
  chmod 755 "$tmp"
  pg_dir=
  trap bench_cleanup EXIT
}

bench_cleanup() {
  stop_server
  stop_postgresql
  rm -rf "$tmp"
}

# start_postgresql PORT: a private PostgreSQL server in $tmp/pg; sets $pg_admin, its admin URL.
# The benches default to ports below 32768: Linux hands higher ones to outgoing connections.
start_postgresql() {
  pg_dir=$tmp/pg
  pg_admin=$("$root/bench/private-postgresql.sh" start "$pg_dir" "$1")
}

stop_postgresql() {
  if [ -n "${pg_dir:-}" ]; then
    "$root/bench/private-postgresql.sh" stop "$pg_dir"
    pg_dir=
  fi
}

# database_url BACKEND NAME: the URL of a new database: a SQLite file in $tmp, or a
# database made on the private PostgreSQL.
database_url() {
  if [ "$1" = sqlite ]; then
    echo "sqlite:$tmp/$2.db"
  else
    psql -q "$pg_admin" -c "CREATE DATABASE $2" >/dev/null
    echo "${pg_admin%/postgres}/$2"
  fi
}

# start_server DATABASE_URL [OPTION...]: starts keldran-server on a free port.
start_server() {
  : >"$tmp/server.log"
  "$server" --listen 127.0.0.1:0 --database "$1" "${@:2}" 2>"$tmp/server.log" &
  pid=$!
  port=
  for _ in $(seq $((${start_wait_seconds:-10} * 20))); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$tmp/server.log")
    [ -n "$port" ] && return 0
    sleep 0.05
  done
  cat "$tmp/server.log" >&2
  exit 1
}

stop_server() {
  if [ -n "${pid:-}" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
  fi
}

# Registers bench@example.com on the running server, gives it a time zone, a
# starting capital and a monthly goal, and prints its access token.
register_bench_account() {
  local base=http://127.0.0.1:$port/api/v1 token
  token=$(curl -sf -X POST "$base/auth/register" -H 'Content-Type: application/json' \
    -d '{"email":"bench@example.com","password":"benchmark password","display_name":"Bench"}' |
    python3 -c 'import json, sys; print(json.load(sys.stdin)["tokens"]["access_token"])')
  curl -sf -X PATCH "$base/settings" -H "Authorization: Bearer $token" -H 'Content-Type: application/json' \
    -d '{"starting_capital":"10000","monthly_goal_percent":"5","timezone":"Europe/Istanbul"}' >/dev/null
  echo "$token"
}

# seed_account DATABASE_URL COUNT: the benchmark account with COUNT generated trades,
# seeded through the storage layer while the server is stopped; sets $token.
seed_account() {
  start_server "$1" --threads 2
  token=$(register_bench_account)
  stop_server
  "$seed" "$1" bench@example.com "$2" >/dev/null
}
