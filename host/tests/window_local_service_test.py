"""The window's own journal service, with the real window and service under a virtual display:
started beside the page, shared by a second window, taken over when the first is killed,
never left behind, and a clear page with "Try again" when it cannot start.

Usage: window_local_service_test.py DESKTOP_BINARY SERVER_BINARY
"""

import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest
import urllib.request

from desktop_support import INTERFACE_LIVE, isolated_env, stop_process, wait_until
from local_service_support import journal_of, parent_of, processes_running, service_record
from webdriver import Driver, Session

BINARY = ""
SERVER = ""
RUNTIME = "return window.__KELDRAN_RUNTIME__ ?? null;"
SIGN_IN_SHOWN = "return [...document.querySelectorAll('button')].some(b => b.textContent === 'Sign In');"


def health(api):
    try:
        with urllib.request.urlopen(f"{api}/health", timeout=5) as reply:
            return reply.status
    except OSError:
        return None


class LocalServiceWindowTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="keldran-window-local-")
        self.env = isolated_env(self.root)
        self.driver = Driver(self.env)
        self.session = None
        self.plain = None

    def tearDown(self):
        try:
            if self.session is not None:
                self.session.close()
        except Exception:
            pass
        self.driver.stop()
        stop_process(self.plain)
        shutil.rmtree(self.root, ignore_errors=True)

    def services(self, server=None):
        return processes_running(server or SERVER)

    def test_a_second_window_shares_the_service_and_takes_it_over_when_the_first_is_killed(self):
        self.plain = subprocess.Popen([BINARY], env=self.env, stderr=subprocess.DEVNULL)
        first = wait_until(lambda: service_record(self.env), 30, "the first window's service")
        self.assertEqual(first["owner"], self.plain.pid)
        self.assertEqual(parent_of(first["service"]), self.plain.pid)
        api = f"http://127.0.0.1:{first['port']}/api/v1"
        self.assertEqual(health(api), 200)
        journal = journal_of(self.env)
        self.assertEqual(stat.S_IMODE(os.stat(journal).st_mode), 0o600)
        self.assertEqual(stat.S_IMODE(os.stat(os.path.dirname(journal)).st_mode), 0o700)

        self.session = Session(self.driver, BINARY, ["--automation"])
        self.session.wait_for(SIGN_IN_SHOWN, what="the second window's sign-in screen")
        self.assertEqual(self.session.script(RUNTIME)["apiBaseUrl"], api)
        self.assertTrue(self.session.script(RUNTIME)["localService"])
        self.assertEqual(self.services(), [first["service"]])

        self.plain.kill()
        self.plain.wait()
        wait_until(lambda: first["service"] not in self.services(), 15, "the killed window's service to stop")
        second = wait_until(
            lambda: (record := service_record(self.env)) and record["service"] != first["service"] and record,
            30,
            "the second window to take the service over",
        )
        (window,) = self.driver.children()
        self.assertEqual(second["owner"], window)
        self.assertEqual(second["port"], first["port"])
        self.assertEqual(self.services(), [second["service"]])
        self.session.wait_for(INTERFACE_LIVE, what="the interface")
        self.assertEqual(
            self.session.async_script(
                "const done = arguments[arguments.length - 1];"
                "fetch(window.__KELDRAN_RUNTIME__.apiBaseUrl + '/health').then(r => done(r.status), () => done(0));"
            ),
            200,
        )

        self.session.close()
        self.session = None
        wait_until(lambda: not self.services(), 15, "the service to stop with the last window")
        self.assertIsNone(service_record(self.env))

    def test_a_missing_service_shows_why_and_try_again_starts_it(self):
        copy = os.path.join(self.root, "app", "bin", "keldran-desktop")
        os.makedirs(os.path.dirname(copy))
        shutil.copy(BINARY, copy)
        self.session = Session(self.driver, copy, ["--automation"])
        self.session.wait_for(
            "return document.body.innerText.includes('The journal service could not start');", what="the failure page"
        )
        text = self.session.script("return document.body.innerText;")
        self.assertIn(os.path.join(self.root, "app", "bin", "keldran-server"), text)
        self.assertIn(os.path.join(self.root, "app", "lib", "keldran", "keldran-server"), text)
        self.assertIn(os.path.join(self.env["HOME"], ".local", "state", "keldran", "keldran-server.log"), text)

        os.makedirs(os.path.join(self.root, "app", "lib", "keldran"))
        os.symlink(SERVER, os.path.join(self.root, "app", "lib", "keldran", "keldran-server"))
        self.session.click("button")
        self.session.wait_for(SIGN_IN_SHOWN, what="the sign-in screen after trying again")
        self.assertTrue(self.session.script(RUNTIME)["localService"])
        self.session.close()
        self.session = None
        wait_until(lambda: not self.services(), 15, "the service to stop with the window")


if __name__ == "__main__":
    BINARY, SERVER = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
