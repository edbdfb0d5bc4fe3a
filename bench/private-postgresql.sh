#!/usr/bin/env bash
# The benchmarks' private PostgreSQL server: the test run's, with PostgreSQL's default durability.
#   private-postgresql.sh start DIR PORT   prints the admin URL on standard output
#   private-postgresql.sh stop DIR
set -euo pipefail
server=$(cd "$(dirname "$0")/.." && pwd)/scripts/pg-test-server.sh
if [ "${1:-}" = start ]; then
  exec "$server" start "$2" "$3" durable
fi
exec "$server" "$@"
