#!/usr/bin/env bash
# Installs what is missing, builds everything, checks the formatting and runs every test: the interface's unit
# tests, its browser tests (Debian's Chromium against a real keldran-server), then every
# C++ suite through CTest (unit, functional on SQLite and PostgreSQL, and the real
# desktop window under Xvfb), and last the Debian package's checks.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"

echo "== Formatting"
"$root/scripts/check-format.sh"

echo "== Interface tests"
(cd "$root/ui" && npm test)

echo "== Browser tests"
(cd "$root/ui" && npm run e2e)

tmp=$(mktemp -d /tmp/keldran-test.XXXXXX)
chmod 755 "$tmp"
pg_port=${KELDRAN_TEST_PG_PORT:-55432}
cleanup() { "$root/scripts/pg-test-server.sh" stop "$tmp/pg"; rm -rf "$tmp"; }
trap cleanup EXIT
KELDRAN_TEST_PG_URL=$("$root/scripts/pg-test-server.sh" start "$tmp/pg" "$pg_port")
export KELDRAN_TEST_PG_URL

echo "== C++ tests"
(cd "$root/build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600)

echo "== Debian package"
KELDRAN_PACKAGE_NO_BUILD=1 "$root/scripts/package.sh"
"$root/scripts/check-package.sh"
