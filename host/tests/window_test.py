"""Drives the real desktop window through WebKitWebDriver under a virtual display.

Usage: window_test.py BINARY SHELL_PROBE EXPECTED_WINDOW_TITLE
"""

import http.server
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import uuid

from desktop_support import install_fake_browser, isolated_env, opened_addresses, wait_until
from webdriver import Driver, Session

BINARY = ""
PROBE = ""
TITLE = ""
ROOT_RENDERED = "const root = document.getElementById('root'); return !!root && root.childElementCount > 0;"


def window_titles(env):
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True, text=True).stdout
    return tree


class DesktopWindowTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="keldran-window-")
        self.env = isolated_env(self.root)
        self.browser_log = os.path.join(self.root, "browser.log")
        install_fake_browser(self.env, self.browser_log)
        self.driver = None
        self.session = None

    def tearDown(self):
        if self.session is not None:
            try:
                self.session.close()
            except Exception:
                pass
        if self.driver is not None:
            self.driver.stop()
        shutil.rmtree(self.root, ignore_errors=True)

    def start_app(self):
        if self.driver is None:
            self.driver = Driver(self.env)
        self.session = Session(self.driver, BINARY, ["--automation"])
        return self.session

    def quit_app(self):
        self.session.close()
        self.session = None

    def test_serves_interface_from_own_origin_with_versioned_title(self):
        app = self.start_app()
        app.wait_for(ROOT_RENDERED, what="the interface to render")
        self.assertTrue(app.call("GET", "/url").startswith("keldran://localhost/"))
        wait_until(lambda: f'"{TITLE}"' in window_titles(self.env), 10, f"a window titled {TITLE}")
        icon = app.async_script(
            "const done = arguments[arguments.length - 1];"
            "fetch('/favicon.svg?v=2').then(async r => done([r.status, r.headers.get('Content-Type'),"
            " (await r.text()).includes('<svg')]));"
        )
        self.assertEqual(icon, [200, "image/svg+xml", True])

    def test_closing_the_window_ends_the_process_with_status_zero(self):
        status_file = os.path.join(self.root, "status")
        wrapper = os.path.join(self.root, "run-and-record.sh")
        with open(wrapper, "w") as out:
            out.write(f'#!/bin/sh\n"{BINARY}" "$@"\necho $? > "{status_file}"\n')
        os.chmod(wrapper, 0o755)
        self.driver = Driver(self.env)
        self.session = Session(self.driver, wrapper, ["--automation"])
        self.session.wait_for(ROOT_RENDERED, what="the interface to render")
        self.quit_app()
        wait_until(lambda: os.path.exists(status_file) and open(status_file).read().strip(), 15, "the app to exit")
        with open(status_file) as status:
            self.assertEqual(status.read().strip(), "0")

    def test_without_the_argument_the_window_cannot_be_driven(self):
        wrapper = os.path.join(self.root, "run-without-argument.sh")
        with open(wrapper, "w") as out:
            out.write(f'#!/bin/sh\nexec "{BINARY}"\n')
        os.chmod(wrapper, 0o755)
        self.driver = Driver(self.env)
        # With automation allowed a session is ready in about a second.
        with self.assertRaises(OSError):
            Session(self.driver, wrapper, [], timeout=8)
        started = self.driver.children()
        self.assertEqual(len(started), 1)
        os.kill(started[0], signal.SIGTERM)

    def test_deep_path_is_served_index_and_renders(self):
        app = self.start_app()
        # A route open to signed-out users, so the guard does not move the window elsewhere.
        app.navigate("keldran://localhost/reset-password?token=abc")
        app.wait_for(ROOT_RENDERED, what="the interface to render on /reset-password")
        self.assertEqual(app.script("return location.pathname + location.search;"), "/reset-password?token=abc")
        self.assertTrue(app.script("return document.querySelector('script[type=module]') !== null;"))

    def test_local_storage_survives_restart(self):
        value = uuid.uuid4().hex
        app = self.start_app()
        app.wait_for(ROOT_RENDERED, what="the interface to render")
        app.script("localStorage.setItem('keldran_restart_probe', arguments[0]);", value)
        self.quit_app()

        app = self.start_app()
        app.wait_for(ROOT_RENDERED, what="the interface to render after restart")
        self.assertEqual(app.script("return localStorage.getItem('keldran_restart_probe');"), value)
        self.assertTrue(os.path.isdir(os.path.join(self.env["XDG_DATA_HOME"], "keldran", "webview")))

    def test_other_origins_open_in_system_browser(self):
        app = self.start_app()
        app.wait_for(ROOT_RENDERED, what="the interface to render")
        app.script(
            "document.body.insertAdjacentHTML('beforeend',"
            " '<a id=plain href=\"https://example.com/link\">plain</a>'"
            " + '<a id=blank target=_blank href=\"https://example.com/blank\">blank</a>'"
            " + '<button id=popup onclick=\"window.open(\\'https://example.com/popup\\')\">popup</button>'"
            " + '<a id=file href=\"file:///etc/passwd\">file</a>'"
            " + '<a id=mail target=_blank href=\"mailto:someone@example.com\">mail</a>');"
        )
        for element_id in ("blank", "popup", "file", "mail", "plain"):
            app.click(f"#{element_id}")
        expected = ["https://example.com/blank", "https://example.com/link", "https://example.com/popup"]
        wait_until(lambda: len(opened_addresses(self.browser_log)) >= len(expected), 10, "the browser to be asked")
        self.assertEqual(sorted(opened_addresses(self.browser_log)), expected)
        self.assertTrue(app.call("GET", "/url").startswith("keldran://localhost/"))
        self.assertEqual(len(app.call("GET", "/window/handles")), 1)

    def test_page_sees_system_language_and_dark_preference(self):
        settings = os.path.join(self.env["XDG_CONFIG_HOME"], "glib-2.0", "settings")
        os.makedirs(settings)
        with open(os.path.join(settings, "keyfile"), "w") as out:
            out.write("[org/gnome/desktop/interface]\ncolor-scheme='prefer-dark'\n")
        self.env.update(GSETTINGS_BACKEND="keyfile", LANGUAGE="tr_TR:en_US")
        app = self.start_app()
        app.wait_for(ROOT_RENDERED, what="the interface to render")
        self.assertEqual(app.script("return navigator.language;"), "tr-TR")
        self.assertTrue(app.script("return matchMedia('(prefers-color-scheme: dark)').matches;"))

    def test_light_preference_by_default(self):
        app = self.start_app()
        app.wait_for(ROOT_RENDERED, what="the interface to render")
        self.assertTrue(app.script("return matchMedia('(prefers-color-scheme: light)').matches;"))

    def test_downloads_go_to_downloads_folder_without_overwriting(self):
        app = self.start_app()
        app.wait_for(ROOT_RENDERED, what="the interface to render")
        save = (
            "const blob = new Blob([arguments[0]], {type: 'text/csv'});"
            "const a = document.createElement('a'); a.href = URL.createObjectURL(blob);"
            "a.download = arguments[1]; document.body.appendChild(a); a.click(); a.remove();"
        )
        downloads = os.path.join(self.env["HOME"], "Downloads")
        app.script(save, "first", "trades.csv")
        wait_until(lambda: os.path.exists(os.path.join(downloads, "trades.csv")), 15, "the first download")
        app.script(save, "second", "../trades.csv")
        wait_until(lambda: os.path.exists(os.path.join(downloads, "trades (1).csv")), 15, "the second download")

        def read(name):
            with open(os.path.join(downloads, name)) as file:
                return file.read()

        wait_until(lambda: read("trades (1).csv") == "second", 10, "the second file's content")
        self.assertEqual(read("trades.csv"), "first")


class DevServerPage(http.server.BaseHTTPRequestHandler):
    """The front-end development server's stand-in: one page for every path."""

    def do_GET(self):
        body = b"<!doctype html><div id=root><p>served by the development server</p></div>"
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class DevelopmentModeTest(unittest.TestCase):
    def setUp(self):
        try:
            self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 5173), DevServerPage)
        except OSError:
            self.skipTest("port 5173 is taken by another program")
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.root = tempfile.mkdtemp(prefix="keldran-devmode-")
        self.env = isolated_env(self.root)
        self.driver = self.session = None

    def tearDown(self):
        try:
            if self.session is not None:
                self.session.close()
        finally:
            if self.driver is not None:
                self.driver.stop()
            self.server.shutdown()
            self.server.server_close()
            shutil.rmtree(self.root, ignore_errors=True)

    def test_window_opens_on_the_development_server(self):
        for variable, value in (("SHELL_ENV", "dev"), ("KELDRAN_DESKTOP_DEV", "1")):
            with self.subTest(variable=variable):
                env = dict(self.env, **{variable: value})
                self.driver = Driver(env)
                self.session = Session(self.driver, BINARY, ["--automation"])
                self.session.wait_for(ROOT_RENDERED, what="the development server's page")
                self.assertEqual(self.session.call("GET", "/url"), "http://localhost:5173/")
                self.session.close()
                self.session = None
                self.driver.stop()
                self.driver = None


class ShellTest(unittest.TestCase):
    """The window shell on its own, through a probe program whose handler echoes requests."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="keldran-shell-")
        self.env = isolated_env(self.root)
        self.log = os.path.join(self.root, "probe.log")
        self.env["PROBE_LOG"] = self.log
        self.driver = Driver(self.env)
        self.session = Session(self.driver, PROBE, ["--automation"])
        self.session.wait_for("return document.getElementById('root') !== null;", what="the probe page")

    def tearDown(self):
        try:
            self.session.close()
        finally:
            self.driver.stop()
            shutil.rmtree(self.root, ignore_errors=True)

    def test_handler_gets_whole_request_off_the_main_thread(self):
        replies = self.session.async_script(
            "const done = arguments[arguments.length - 1];"
            "const one = i => fetch('/echo/a%20b?x=1&y=' + i, {method: i % 2 ? 'PUT' : 'POST',"
            "  headers: {'X-Probe': 'v' + i}, body: 'payload ' + i})"
            "  .then(async r => [r.status, r.headers.get('X-Handler-Thread'), await r.text()]);"
            "Promise.all(Array.from({length: 16}, (_, i) => one(i))).then(done, e => done(String(e)));"
        )
        self.assertEqual(
            replies,
            [
                [201, "worker", f"{'PUT' if i % 2 else 'POST'}|/echo/a%20b|x=1&y={i}|v{i}|payload {i}"]
                for i in range(16)
            ],
        )

    def menu_clicks(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as log:
            return log.read().splitlines()

    def choose_menu_item(self, downs):
        window = wait_until(
            lambda: subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--name", "^Shell Probe$"],
                env=self.env,
                capture_output=True,
                text=True,
            ).stdout.split(),
            10,
            "the probe window",
        )[0]
        subprocess.run(["xdotool", "mousemove", "--window", window, "20", "10", "click", "1"], env=self.env, check=True)
        time.sleep(0.3)
        subprocess.run(["xdotool", "key", *(["Down"] * downs), "Return"], env=self.env, check=True)

    def test_menu_set_before_the_window_runs_clicks_on_main_thread(self):
        self.choose_menu_item(1)
        wait_until(lambda: self.menu_clicks() == ["First on main"], 10, "the first item's action")
        self.choose_menu_item(2)
        wait_until(lambda: self.menu_clicks() == ["First on main", "Second on main"], 10, "the second item's action")


class StartupFailureTest(unittest.TestCase):
    def test_without_display_exits_with_status_one_and_a_dated_line(self):
        root = tempfile.mkdtemp(prefix="keldran-nodisplay-")
        try:
            env = isolated_env(root)
            env.pop("DISPLAY", None)
            env.pop("WAYLAND_DISPLAY", None)
            result = subprocess.run([BINARY], env=env, capture_output=True, text=True, timeout=30)
        finally:
            shutil.rmtree(root, ignore_errors=True)
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stderr, r"(?m)^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} shell: cannot open the display$")


if __name__ == "__main__":
    BINARY, PROBE, TITLE = sys.argv[1], sys.argv[2], sys.argv[3]
    unittest.main(argv=sys.argv[:1], verbosity=2)
