"""Signing in through the real desktop window, driven by WebKitWebDriver under a virtual
display, against a journal service of the test's own that KELDRAN_API_URL points at.

Usage: window_auth_test.py DESKTOP_BINARY SERVER_BINARY
"""

import json
import os
import platform
import shutil
import sys
import tempfile
import unittest

from desktop_support import INTERFACE_LIVE, close_window_as_a_person, isolated_env, visible_windows, wait_until
from journal_service import JournalService
from webdriver import Driver, Session, WebDriverError

BINARY = ""
SERVER = ""
ENTER = "\ue007"
RUNTIME = "return window.__KELDRAN_RUNTIME__ === undefined ? null : window.__KELDRAN_RUNTIME__;"
ARCHITECTURES = {"x86_64": "amd64", "amd64": "amd64", "aarch64": "arm64", "arm64": "arm64"}


def platform_key():
    return f"{platform.system().lower()}-{ARCHITECTURES[platform.machine()]}"


class Window:
    """The app's window as a trader uses it: fields by their labels, buttons by their names."""

    def __init__(self, session):
        self.session = session

    def _element(self, finder, name):
        """The element `finder` picks by `name`, once the interface runs it. The sign-in screen is
        drawn before the script takes it over, and a press there is carried out only then: what
        the press shows is not there yet, so each step waits for its element to be live."""
        live = (
            f"const name = {json.dumps(name)}; const element = {finder};"
            " return element && Object.keys(element).some((key) => key.startsWith('__reactProps'))"
            " ? element : null;"
        )
        element = self.session.wait_for(live, timeout=30, what=f"{name!r} on the live page")
        return next(iter(element.values()))

    def type_into(self, label, text):
        element = self._element(
            "[...document.querySelectorAll('label')].find(l => l.textContent === name)?.control ?? null", label
        )
        self.session.call("POST", f"/element/{element}/value", {"text": text})

    def press(self, name):
        element = self._element(
            "[...document.querySelectorAll('button')].find(b => b.textContent === name) ?? null", name
        )
        self.session.call("POST", f"/element/{element}/click", {})

    def wait_for_button(self, name, what):
        self.session.wait_for(
            f"return [...document.querySelectorAll('button')].some(b => b.textContent === {json.dumps(name)});",
            timeout=30,
            what=what,
        )

    def path(self):
        return self.session.script("return location.pathname;")

    def stored_token(self):
        return self.session.script("return localStorage.getItem('keldra_access_token');")


class SignInWindowTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="keldran-window-auth-")
        self.env = isolated_env(self.root)
        self.service = JournalService(SERVER, self.root, ("--reset-delivery", "direct"))
        self.driver = None
        self.session = None

    def tearDown(self):
        try:
            if self.session is not None:
                self.session.close()
        finally:
            if self.driver is not None:
                self.driver.stop()
            self.service.stop()
            shutil.rmtree(self.root, ignore_errors=True)

    def start_app(self, binary=None):
        if self.driver is None:
            self.driver = Driver(self.env)
        self.session = Session(self.driver, binary or BINARY, ["--automation"])
        return Window(self.session)

    def quit_app(self):
        self.session.close()
        self.session = None

    def test_register_restart_and_sign_out_against_the_configured_service(self):
        self.env["KELDRAN_API_URL"] = self.service.api + "/"
        app = self.start_app()
        app.wait_for_button("Sign In", "the sign-in screen")
        self.assertEqual(app.path(), "/login")

        app.press("Sign up")
        app.type_into("Display name", "Window Trader")
        app.type_into("Email", "Window.Trader@Example.com")
        app.type_into("Password", "window password" + ENTER)
        app.wait_for_button("Sign out", "the frame after registering")
        self.assertEqual(app.path(), "/dashboard")
        self.assertTrue(self.session.script("return document.body.textContent.includes('window.trader@example.com');"))
        self.assertEqual(
            self.service.status_of(
                "POST", "/auth/login", {"email": "window.trader@example.com", "password": "window password"}
            ),
            200,
        )

        self.quit_app()
        app = self.start_app()
        app.wait_for_button("Sign out", "the frame after starting again")
        self.assertEqual(app.path(), "/dashboard")

        app.press("Sign out")
        app.wait_for_button("Sign In", "the sign-in screen after signing out")
        self.assertEqual(app.path(), "/login")
        self.assertIsNone(app.stored_token())

        self.quit_app()
        app = self.start_app()
        app.wait_for_button("Sign In", "the sign-in screen after starting signed out")

    def close_at_once(self, stored_token_is_set):
        """Closes the window as a person does the moment the session change is stored (well
        within a second of it), and waits for the program to end."""
        self.session.wait_for(
            "return (localStorage.getItem('keldra_access_token') !== null) === %s;"
            % ("true" if stored_token_is_set else "false"),
            timeout=30,
            what="the stored change",
        )
        for window in visible_windows("^Keldran Trade Journal", self.env):
            close_window_as_a_person(window)
        wait_until(lambda: not self.driver.children(), 30, "the program to end after its window closed")
        try:
            self.session.close()
        except (OSError, WebDriverError):
            pass  # the session ended with its program
        self.session = None

    def test_a_window_closed_right_after_signing_in_or_out_starts_as_left(self):
        self.env["KELDRAN_API_URL"] = self.service.api
        self.service.call(
            "POST",
            "/auth/register",
            {"email": "quick@example.com", "password": "quick password", "display_name": "Quick"},
        )
        app = self.start_app()
        app.wait_for_button("Sign In", "the sign-in screen")
        self.session.wait_for(INTERFACE_LIVE, what="the interface")
        app.type_into("Email", "quick@example.com")
        app.type_into("Password", "quick password" + ENTER)
        self.close_at_once(stored_token_is_set=True)

        app = self.start_app()
        app.wait_for_button("Sign out", "the frame at the start after signing in")
        self.assertEqual(app.path(), "/dashboard")

        app.press("Sign out")
        self.close_at_once(stored_token_is_set=False)

        app = self.start_app()
        app.wait_for_button("Sign In", "the sign-in screen at the start after signing out")
        self.assertIsNone(app.stored_token())

    def test_the_page_gets_the_service_address_manifest_and_platform_before_its_scripts(self):
        manifest = f"http://127.0.0.1:{self.service.port}/update/latest.json"
        self.env.update(KELDRAN_API_URL=self.service.api, KELDRAN_UPDATE_MANIFEST=manifest)
        app = self.start_app()
        app.wait_for_button("Sign In", "the sign-in screen")
        self.assertEqual(
            self.session.script(RUNTIME),
            {"apiBaseUrl": self.service.api, "updateManifestUrl": manifest, "platformKey": platform_key()},
        )
        self.assertTrue(self.session.script("return Object.isFrozen(window.__KELDRAN_RUNTIME__);"))
        # The interface reaches the service at that address: a refused sign-in shows its message.
        # A sign-in pressed on the drawn screen before the script has taken it over is held back,
        # so the road waits for the live form as a trader waits for it to answer.
        self.session.wait_for(INTERFACE_LIVE, what="the interface")
        app.type_into("Email", "nobody@example.com")
        app.type_into("Password", "wrong password" + ENTER)
        self.session.wait_for(
            "return document.body.textContent.includes('Invalid email or password');", what="the service's message"
        )

    def test_an_unusable_service_address_is_logged_and_left_out(self):
        log = os.path.join(self.root, "app.log")
        wrapper = os.path.join(self.root, "run-logged.sh")
        with open(wrapper, "w") as out:
            out.write(f'#!/bin/sh\nexec "{BINARY}" "$@" 2>>"{log}"\n')
        os.chmod(wrapper, 0o755)
        self.env["KELDRAN_API_URL"] = "127.0.0.1:9/api/v1"
        app = self.start_app(wrapper)
        app.wait_for_button("Sign In", "the sign-in screen")
        runtime = self.session.script(RUNTIME)
        self.assertNotIn("apiBaseUrl", runtime)
        self.assertEqual(runtime["platformKey"], platform_key())
        with open(log) as logged:
            self.assertIn(
                'KELDRAN_API_URL: "127.0.0.1:9/api/v1" is not an absolute http or https address; '
                "using the service address built into the interface",
                logged.read(),
            )


if __name__ == "__main__":
    BINARY, SERVER = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
