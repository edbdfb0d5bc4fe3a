#!/usr/bin/env python3
"""A release published with scripts/make-release-manifest.py into the releases folder of
a real keldran-server is found, downloaded, verified and staged by the real desktop
program when the user chooses Keldran → Check for Updates…, and the download page opens
in the browser.

Usage: manual_update_test.py KELDRAN_DESKTOP KELDRAN_SERVER MAKE_RELEASE_MANIFEST_SCRIPT
"""

import glob
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time
import unittest
import urllib.request

from desktop_support import free_port, install_fake_browser, isolated_env, opened_addresses, stop_process, wait_until

DESKTOP, SERVER, PUBLISH = sys.argv[1:4]
del sys.argv[1:4]
TITLE = "Keldran Trade Journal v"


class ManualUpdate(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="keldran-manual-update-")
        self.env = isolated_env(self.root)
        self.browser_log = os.path.join(self.root, "browser.log")
        install_fake_browser(self.env, self.browser_log)
        self.server = self.desktop = None
        self.port = free_port()
        self.base = f"http://127.0.0.1:{self.port}"

    def tearDown(self):
        stop_process(self.desktop)
        stop_process(self.server)
        shutil.rmtree(self.root, ignore_errors=True)

    def build_release(self):
        package = os.path.join(self.root, "package", "keldran-9.9.9")
        os.makedirs(package)
        self.program = b"#!/bin/sh\necho keldran 9.9.9\n" + os.urandom(50000)
        with open(os.path.join(package, "keldran-desktop"), "wb") as out:
            out.write(self.program)
        archive = os.path.join(self.root, "keldran-9.9.9-linux-amd64.tar.gz")
        with tarfile.open(archive, "w:gz") as tar:
            tar.add(package, arcname="keldran-9.9.9")
        releases = os.path.join(self.root, "releases")
        os.makedirs(releases)
        subprocess.run(
            [
                sys.executable,
                PUBLISH,
                "--releases",
                releases,
                "--version",
                "9.9.9",
                "--base-url",
                self.base,
                "--notes",
                "Test release",
                "--download-page",
                "linux-amd64",
                f"linux-amd64={archive}",
            ],
            check=True,
            capture_output=True,
        )
        return releases

    def start_server(self, releases):
        self.server = subprocess.Popen(
            [
                SERVER,
                "--listen",
                f"127.0.0.1:{self.port}",
                "--releases",
                releases,
                "--database",
                "sqlite:" + os.path.join(self.root, "journal.db"),
            ],
            env=self.env,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )

        def manifest_served():
            try:
                with urllib.request.urlopen(f"{self.base}/update/latest.json", timeout=2) as reply:
                    return reply.status == 200
            except OSError:
                return False

        wait_until(manifest_served, 30, "keldran-server to serve the manifest")

    def log(self):
        with open(os.path.join(self.root, "desktop.log"), encoding="utf-8", errors="replace") as log:
            return log.read()

    def choose_check_for_updates(self):
        window = wait_until(
            lambda: subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(TITLE)],
                env=self.env,
                capture_output=True,
                text=True,
            ).stdout.split(),
            30,
            "the main window",
        )[0]
        time.sleep(1)
        subprocess.run(["xdotool", "mousemove", "--window", window, "20", "10", "click", "1"], env=self.env, check=True)
        time.sleep(0.5)
        subprocess.run(["xdotool", "key", "Down", "Return"], env=self.env, check=True)

    def test_check_for_updates_stages_the_published_release_and_opens_the_download_page(self):
        self.start_server(self.build_release())
        self.env["KELDRAN_UPDATE_MANIFEST"] = f"{self.base}/update/latest.json"
        with open(os.path.join(self.root, "desktop.log"), "w") as log:
            self.desktop = subprocess.Popen([DESKTOP], env=self.env, stdout=subprocess.DEVNULL, stderr=log)
        self.choose_check_for_updates()

        opened = wait_until(lambda: opened_addresses(self.browser_log), 60, "the browser to open")
        self.assertEqual(len(opened), 1)
        self.assertTrue(opened[0].startswith("https://") and opened[0].endswith("/download/keldra-desktop.exe"), opened)
        manual = [line for line in self.log().splitlines() if "msg=update" in line and "hint=" not in line]
        self.assertEqual(len(manual), 1, self.log())
        self.assertRegex(manual[0], r"level=INFO msg=update status=available version=9\.9\.9$")
        staged = glob.glob(os.path.join(self.root, "keldran-update-*", "*"))
        self.assertEqual([os.path.basename(path) for path in staged], ["keldran-9.9.9"])
        with open(os.path.join(staged[0], "keldran-desktop"), "rb") as program:
            self.assertEqual(program.read(), self.program)


if __name__ == "__main__":
    unittest.main()
