"""What the service benchmarks share: one keep-alive connection to keldran-server whose
calls stop the bench on a failure, calls timed one by one until the reply's last byte,
and the CPU time the service's threads have run."""

import glob
import http.client
import json
import sys
import time


class Service:
    def __init__(self, port, token):
        self.conn = http.client.HTTPConnection("127.0.0.1", port)
        self.headers = {
            "Authorization": "Bearer " + token,
            "Content-Type": "application/json",
        }

    def call(self, method, path, body=None):
        """The reply's body to a call of /api/v1`path`; a failure ends the bench."""
        self.conn.request(method, "/api/v1" + path, body=body, headers=self.headers)
        reply = self.conn.getresponse()
        data = reply.read()
        if reply.status >= 300:
            sys.exit(f"{method} {path}: {reply.status} {data[:200]!r}")
        return data

    def get(self, path):
        return self.call("GET", path)

    def get_json(self, path):
        return json.loads(self.get(path))


def timed(run, count, warmup=20):
    """The milliseconds of `count` runs of `run`, after `warmup` untimed ones. Each is timed
    until the reply's last byte: decoding it is the client's work, and a large reply takes
    the client far longer to decode than a small one."""
    for i in range(warmup):
        run(i)
    times = []
    for i in range(count):
        start = time.perf_counter()
        run(i)
        times.append((time.perf_counter() - start) * 1000)
    return times


def service_cpu(pid):
    """The nanoseconds the threads of process `pid` have run: a figure that the machine's
    other work moves far less than the time a reply takes."""
    total = 0
    for stat in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(stat) as lines:
                total += int(lines.read().split()[0])
        except OSError:
            pass
    return total
