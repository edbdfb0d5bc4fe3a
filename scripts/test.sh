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

echo "== Interface lint (ESLint: the language, the rules of hooks, the folders' layers)"
(cd "$root/ui" && npm run lint)

echo "== clang-tidy on the C++ files the change touches"
"$root/scripts/check-tidy.sh"

echo "== API description"
(cd "$root/ui" && npm run api:lint)
# The interface's API types are generated from the description (npm run api:types, part of its
# build); the committed file must be what the description gives.
(cd "$root/ui" && npm run api:types) >/dev/null
git -C "$root" diff --exit-code -- ui/api/schema.generated.ts ||
  { echo "ui/api/schema.generated.ts is not current: commit what npm run api:types wrote" >&2; exit 1; }
# Prism's validating proxy in front of a real keldran-server, driven by the description's examples.
(cd "$root/ui" && npm run api:proxy-check)

echo "== Interface tests"
(cd "$root/ui" && npm test)

echo "== Browser tests"
(cd "$root/ui" && npm run e2e)

tmp=$(mktemp -d /tmp/keldran-test.XXXXXX)
chmod 755 "$tmp"
# Below Linux's range of ports handed to outgoing connections (32768-60999): a port in it
# can be held for a moment by any connection the earlier steps made, and the server then
# cannot listen.
pg_port=${KELDRAN_TEST_PG_PORT:-25432}
cleanup() { "$root/scripts/pg-test-server.sh" stop "$tmp/pg"; rm -rf "$tmp"; }
trap cleanup EXIT
KELDRAN_TEST_PG_URL=$("$root/scripts/pg-test-server.sh" start "$tmp/pg" "$pg_port")
export KELDRAN_TEST_PG_URL

echo "== C++ tests"
(cd "$root/build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600)

echo "== Debian package"
KELDRAN_PACKAGE_NO_BUILD=1 "$root/scripts/package.sh"
"$root/scripts/check-package.sh"
