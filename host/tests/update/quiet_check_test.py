#!/usr/bin/env python3
"""The real desktop program, started under a virtual display against a local
distribution host that offers a newer release, logs the quiet check's line about
twelve seconds after start.

Usage: quiet_check_test.py KELDRAN_DESKTOP
"""

import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from desktop_support import isolated_env, stop_process

BINARY = sys.argv.pop(1)
HINT = "use Keldran → Check for Updates… to install safely"
FIRST_CHECK_SECONDS = 12


def serve(folder):
    def handler(*args):
        return http.server.SimpleHTTPRequestHandler(*args, directory=folder)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.log_message = lambda *args: None
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def update_lines(text):
    return [line for line in text.splitlines() if re.search(r"\bmsg=update\b", line)]


class QuietCheck(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="keldran-quiet-check-")
        site = os.path.join(self.root, "site")
        os.makedirs(os.path.join(site, "update"))
        self.server = serve(site)
        base = f"http://127.0.0.1:{self.server.server_address[1]}"
        manifest = {
            "version": "v9.9.9",
            "release_date": "2026-12-01",
            "notes": "test release",
            "platforms": {
                "linux-amd64": {"url": f"{base}/download/keldran.tar.gz", "sha256": "00" * 32},
                "darwin-arm64": {"url": f"{base}/download/keldran.zip", "sha256": "00" * 32},
            },
        }
        with open(os.path.join(site, "update", "latest.json"), "w") as out:
            json.dump(manifest, out)
        self.env = isolated_env(self.root)
        self.env["KELDRAN_UPDATE_MANIFEST"] = f"{base}/update/latest.json"
        self.stderr_path = os.path.join(self.root, "stderr.log")
        self.app = None

    def tearDown(self):
        stop_process(self.app)
        self.server.shutdown()
        shutil.rmtree(self.root, ignore_errors=True)

    def read_log(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as log:
            return log.read()

    def test_first_quiet_check_logs_the_available_release_with_the_hint(self):
        with open(self.stderr_path, "w") as stderr:
            started = time.monotonic()
            self.app = subprocess.Popen([BINARY], env=self.env, stdout=subprocess.DEVNULL, stderr=stderr)
        deadline = started + FIRST_CHECK_SECONDS + 45
        while time.monotonic() < deadline and not update_lines(self.read_log()):
            self.assertIsNone(self.app.poll(), "the program ended early:\n" + self.read_log())
            time.sleep(0.2)
        seen_after = time.monotonic() - started
        lines = update_lines(self.read_log())
        self.assertEqual(len(lines), 1, self.read_log())
        line = lines[0]
        self.assertIn("level=INFO", line)
        self.assertIn("status=available", line)
        self.assertIn("version=9.9.9", line)
        self.assertIn(f'hint="{HINT}"', line)
        # the first check waits for its delay; it is never run at start-up
        self.assertGreaterEqual(seen_after, FIRST_CHECK_SECONDS - 1)
        # a quiet check downloads nothing and stages nothing
        self.assertEqual([name for name in os.listdir(self.root) if name.startswith("keldran-update-")], [])


if __name__ == "__main__":
    unittest.main()
