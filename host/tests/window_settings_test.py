"""The settings page's update card in the real window, against a local distribution host.

Usage: window_settings_test.py DESKTOP_BINARY SERVER_BINARY RELEASE_SCRIPT

The page reads the manifest that the host's own update check reads (KELDRAN_UPDATE_MANIFEST)
from its own origin keldran://localhost, so this covers what only the window decides: the
cross-origin read, the platform key the host hands over, opening the download in the system
browser, and the pointer to the host's menu after a failed check.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.request

from desktop_support import (
    install_fake_browser,
    isolated_env,
    opened_addresses,
    stop_process,
    wait_for_listening_port,
    wait_until,
)
from webdriver import Driver, Session

DESKTOP = ""
SERVER = ""
RELEASE_SCRIPT = ""

TEXT_OF = "return [...document.querySelectorAll(arguments[0])].map(e => e.textContent.trim());"
CLICK_BY_TEXT = (
    "const found = [...document.querySelectorAll(arguments[0])]"
    ".find(e => e.textContent.trim() === arguments[1]);"
    "if (!found) return false; found.setAttribute('data-test-target', ''); return true;"
)


def request_json(url, body=None, token=None):
    headers = {"Content-Type": "application/json"} if body is not None else {}
    if token:
        headers["Authorization"] = f"Bearer {token}"
    data = None if body is None else json.dumps(body).encode()
    with urllib.request.urlopen(urllib.request.Request(url, data=data, headers=headers), timeout=10) as reply:
        return json.load(reply)


class UpdateCardWindowTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="keldran-window-settings-")
        cls.releases = os.path.join(cls.root, "releases")
        os.makedirs(cls.releases)
        log_path = os.path.join(cls.root, "server.log")
        cls.server_log = open(log_path, "w")
        cls.server = subprocess.Popen(
            [
                SERVER,
                "--listen",
                "127.0.0.1:0",
                "--database",
                f"sqlite:{cls.root}/journal.db",
                "--allow-origin",
                "keldran://localhost",
                "--releases",
                cls.releases,
                "--threads",
                "2",
            ],
            stdout=cls.server_log,
            stderr=subprocess.STDOUT,
        )
        cls.port = wait_for_listening_port(log_path)
        cls.origin = f"http://127.0.0.1:{cls.port}"

        def healthy():
            try:
                return request_json(f"{cls.origin}/api/v1/health") is not None
            except OSError:
                return False

        wait_until(healthy, 30, "keldran-server to answer")
        cls.tokens = request_json(
            f"{cls.origin}/api/v1/auth/register",
            {"email": "window@example.com", "password": "window passphrase", "display_name": "Window Trader"},
        )["tokens"]

    @classmethod
    def tearDownClass(cls):
        stop_process(cls.server)
        cls.server_log.close()
        shutil.rmtree(cls.root, ignore_errors=True)

    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="home-", dir=self.root)
        self.env = isolated_env(self.home)
        self.env["KELDRAN_API_URL"] = f"{self.origin}/api/v1"
        self.env["KELDRAN_UPDATE_MANIFEST"] = f"{self.origin}/update/latest.json"
        self.browser_log = os.path.join(self.home, "browser.log")
        install_fake_browser(self.env, self.browser_log)
        self.driver = Driver(self.env)
        self.app = Session(self.driver, DESKTOP, ["--automation"])

    def tearDown(self):
        try:
            self.app.close()
        finally:
            self.driver.stop()

    def publish(self, version):
        archives = tempfile.mkdtemp(prefix="archives-", dir=self.root)
        artifacts = []
        for key in ("linux-amd64", "windows-amd64"):
            path = os.path.join(archives, f"keldran-{version}-{key}.tar.gz")
            with open(path, "w") as out:
                out.write(f"{key} build {version}")
            artifacts.append(f"{key}={path}")
        subprocess.run(
            [
                sys.executable,
                RELEASE_SCRIPT,
                "--releases",
                self.releases,
                "--version",
                version,
                "--base-url",
                self.origin,
                "--notes",
                "Window notes",
                *artifacts,
            ],
            check=True,
            capture_output=True,
        )

    def open_settings_signed_in(self):
        self.app.open_signed_in(self.tokens, "/settings")
        self.app.wait_for(
            "return !!document.evaluate(\"//button[.='Check for updates']\", document, null, 9, null).singleNodeValue;",
            what="the updates card",
        )

    def click_text(self, css, text):
        """A real click on the element that reads `text`, as a trader finds it."""
        wait_until(lambda: self.app.script(CLICK_BY_TEXT, css, text), 20, f"{css} reading {text}")
        self.app.click("[data-test-target]")
        self.app.script("document.querySelector('[data-test-target]')?.removeAttribute('data-test-target');")

    def test_newer_build_is_offered_for_this_system_and_opens_in_the_browser(self):
        self.publish("99.0.0")
        self.open_settings_signed_in()
        self.click_text("button", "Check for updates")
        self.app.wait_for(
            "return [...document.querySelectorAll('a')].some(a => a.textContent === 'Download update');",
            what="the download link",
        )
        self.assertIn("Update available: v99.0.0", self.app.script(TEXT_OF, "p"))
        expected = f"{self.origin}/download/keldran-99.0.0-linux-amd64.tar.gz"
        self.assertEqual(
            self.app.script(
                "return [...document.querySelectorAll('a')].find(a => a.textContent === 'Download update').href;"
            ),
            expected,
        )
        self.click_text("a", "Download update")
        wait_until(lambda: opened_addresses(self.browser_log), 10, "the system browser to be asked")
        self.assertEqual(opened_addresses(self.browser_log), [expected])
        self.assertTrue(self.app.call("GET", "/url").startswith("keldran://localhost/settings"))

    def test_failed_check_points_to_the_host_menu(self):
        manifest = os.path.join(self.releases, "latest.json")
        if os.path.exists(manifest):
            os.remove(manifest)
        self.open_settings_signed_in()
        self.click_text("button", "Check for updates")
        self.app.wait_for("return !!document.querySelector('[role=alert]');", what="the failure callout")
        self.assertEqual(
            self.app.script(TEXT_OF, "[role=alert] p"),
            [
                "Could not check for updates. Check your connection.",
                "Use Keldran menu → Check for Updates to install in place.",
            ],
        )


if __name__ == "__main__":
    DESKTOP, SERVER, RELEASE_SCRIPT = sys.argv[1], sys.argv[2], sys.argv[3]
    unittest.main(argv=sys.argv[:1], verbosity=2)
