# shellcheck shell=bash disable=SC2154  # $server and $tmp belong to the sourcing script.
# Shared by the journal service benchmarks (sourced, not run): starting
# keldran-server and making the benchmark account.
# Needs $server (the binary) and $tmp (a scratch folder); start_server sets $pid and $port.
# $start_wait_seconds bounds the wait for the server to listen (default 10).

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
