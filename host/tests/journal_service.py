"""A keldran-server of a window test's own, on a free loopback port with a fresh SQLite file."""

import json
import os
import subprocess
import urllib.error
import urllib.request

from desktop_support import stop_process, wait_for_listening_port, wait_until


class JournalService:
    def __init__(self, server, root, options=("--allow-origin", "keldran://localhost")):
        log_path = os.path.join(root, "server.log")
        self.log = open(log_path, "w")
        self.process = subprocess.Popen(
            [server, "--listen", "127.0.0.1:0", "--database", f"sqlite:{root}/journal.db", "--threads", "2", *options],
            stdout=self.log,
            stderr=self.log,
        )
        self.port = wait_for_listening_port(log_path)
        wait_until(self._healthy, 30, "keldran-server to answer")

    @property
    def api(self):
        return f"http://127.0.0.1:{self.port}/api/v1"

    def _healthy(self):
        try:
            with urllib.request.urlopen(f"{self.api}/health", timeout=2) as reply:
                return reply.status == 200
        except OSError:
            return False

    def call(self, method, path, body=None, token=None):
        headers = {"Content-Type": "application/json"}
        if token:
            headers["Authorization"] = f"Bearer {token}"
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(f"{self.api}{path}", data=data, method=method, headers=headers)
        with urllib.request.urlopen(request, timeout=10) as reply:
            return json.loads(reply.read() or b"null")

    def register(self, email, display_name, **fields):
        """A new account's token pair; `fields` adds to the registration (a time zone, say)."""
        body = {"email": email, "password": "window test password", "display_name": display_name, **fields}
        return self.call("POST", "/auth/register", body)["tokens"]

    def status_of(self, method, path, body=None):
        """The reply's status, a refusal's included."""
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(
            f"{self.api}{path}", data=data, method=method, headers={"Content-Type": "application/json"}
        )
        try:
            with urllib.request.urlopen(request, timeout=10) as reply:
                return reply.status
        except urllib.error.HTTPError as error:
            return error.code

    def stop(self):
        stop_process(self.process)
        self.log.close()
