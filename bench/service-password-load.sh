#!/usr/bin/env bash
# Password hashing under load: 60 concurrent sign-ins (unknown emails, each from
# its own forwarded address so that no limit stops them before the password
# check) while GET /api/v1/health is timed, then forgot-password for a known and an
# unknown email. Prints health latency percentiles during the storm and the
# median forgot-password time of each kind.
#   bench/service-password-load.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
server=${1:-$root/build}/bin/keldran-server
tmp=$(mktemp -d /tmp/keldran-password-bench.XXXXXX)
source "$root/bench/service-common.sh"
trap 'stop_server; rm -rf "$tmp"' EXIT

start_server "sqlite:$tmp/journal.db" --threads 4 --trusted-proxy 127.0.0.1
token=$(register_bench_account)
python3 - "$port" "$token" <<'PY'
import concurrent.futures, http.client, json, statistics, sys, threading, time

port, token = int(sys.argv[1]), sys.argv[2]

def call(method, path, body=None, auth=None, client=None):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=600)
    headers = {"Content-Type": "application/json"} if body is not None else {}
    if client:
        headers["X-Forwarded-For"] = client
    if auth:
        headers["Authorization"] = "Bearer " + auth
    started = time.perf_counter()
    connection.request(method, "/api/v1" + path, json.dumps(body) if body is not None else None, headers)
    connection.getresponse().read()
    connection.close()
    return (time.perf_counter() - started) * 1000

stop = threading.Event()
health = []
def probe():
    while not stop.is_set():
        health.append(call("GET", "/health"))
        time.sleep(0.02)

prober = threading.Thread(target=probe)
prober.start()
with concurrent.futures.ThreadPoolExecutor(60) as pool:
    storm = list(pool.map(lambda i: call("POST", "/auth/login",
                                         {"email": "nobody%d@example.com" % i, "password": "wrong password"},
                                         client="198.51.100.%d" % (i % 250)), range(60)))
stop.set()
prober.join()
health.sort()
print("60 sign-ins: median %.0f ms, slowest %.0f ms" % (statistics.median(storm), max(storm)))
print("health during 60 password checks: %d probes, p50 %.1f ms, p99 %.1f ms, max %.1f ms"
      % (len(health), health[len(health) // 2], health[int(len(health) * 0.99)], health[-1]))

def forgot(email):
    return statistics.median(call("POST", "/auth/forgot-password", {"email": email}) for _ in range(9))
# The address limit allows 30 a minute: 18 calls stay within it.
print("forgot-password median: known email %.1f ms, unknown email %.1f ms"
      % (forgot("bench@example.com"), forgot("nobody@example.com")))
PY
