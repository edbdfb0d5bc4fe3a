"""The Debian package as a trader gets it: extracted into a temporary folder, its
keldran-desktop run in a fresh home under a virtual display. Sign-in screen, register, quit,
start again still signed in, the journal in the user's data folder, no service left behind.

Usage: extracted_package_test.py PACKAGE_FILE
"""

import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "host", "tests"))
from desktop_support import INTERFACE_LIVE, isolated_env, wait_until  # noqa: E402
from local_service_support import journal_of, processes_running  # noqa: E402
from webdriver import Driver, Session  # noqa: E402
from window_auth_test import Window  # noqa: E402

PACKAGE = ""
ENTER = "\ue007"
APP_ID = "app.keldran.TradeJournal"


class ExtractedPackageTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="keldran-package-")
        self.tree = os.path.join(self.root, "package")
        subprocess.run(["dpkg-deb", "-x", PACKAGE, self.tree], check=True)
        self.desktop = os.path.join(self.tree, "usr", "bin", "keldran-desktop")
        self.server = os.path.join(self.tree, "usr", "bin", "keldran-server")
        self.env = isolated_env(os.path.join(self.root, "user"))
        self.driver = Driver(self.env)
        self.session = None

    def tearDown(self):
        try:
            if self.session is not None:
                self.session.close()
        finally:
            self.driver.stop()
            shutil.rmtree(self.root, ignore_errors=True)

    def start(self):
        self.session = Session(self.driver, self.desktop, ["--automation"])
        return Window(self.session)

    def quit(self):
        self.session.close()
        self.session = None
        wait_until(lambda: not processes_running(self.desktop), 15, "the window to end")
        wait_until(lambda: not processes_running(self.server), 15, "its journal service to stop")

    def window_class(self):
        found = subprocess.run(
            ["xdotool", "search", "--name", "Keldran Trade Journal"], env=self.env, capture_output=True, text=True
        ).stdout.split()
        classes = [
            subprocess.run(["xprop", "-id", window, "WM_CLASS"], env=self.env, capture_output=True, text=True).stdout
            for window in found
        ]
        return " ".join(classes)

    def test_register_quit_and_start_again_signed_in_with_the_journal_at_home(self):
        app = self.start()
        app.wait_for_button("Sign In", "the sign-in screen")
        self.assertTrue(self.session.script("return window.__KELDRAN_RUNTIME__.localService;"))
        self.assertEqual(self.session.script("return window.__KELDRAN_RUNTIME__.platformKey;").rsplit("-", 1)[1], "deb")
        self.assertIn(f'"{APP_ID}"', self.window_class())
        # The sign-in screen is drawn before its script runs; a press before then is lost.
        self.session.wait_for(INTERFACE_LIVE, what="the interface")
        app.press("Sign up")
        app.type_into("Display name", "Package Trader")
        app.type_into("Email", "package.trader@example.com")
        app.type_into("Password", "package password" + ENTER)
        app.wait_for_button("Sign out", "the journal after registering")
        self.session.navigate("keldran://localhost/settings")
        self.session.wait_for(
            "return document.body.innerText.includes('Journal service')"
            " && document.body.innerText.includes('This computer');",
            what="the settings naming the service on this computer",
        )
        journal = journal_of(self.env)
        self.assertEqual(stat.S_IMODE(os.stat(journal).st_mode), 0o600)
        self.assertEqual(stat.S_IMODE(os.stat(os.path.dirname(journal)).st_mode), 0o700)
        self.quit()

        app = self.start()
        app.wait_for_button("Sign out", "the journal after starting again")
        self.assertEqual(app.path(), "/dashboard")
        self.assertTrue(self.session.script("return document.body.textContent.includes('package.trader@example.com');"))
        self.quit()


if __name__ == "__main__":
    PACKAGE = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)
