"""A small WebDriver client for WebKitWebDriver, on the standard library only."""

import json
import os
import subprocess
import time
import urllib.error
import urllib.request

from desktop_support import INTERFACE_LIVE, free_port, stop_process


class WebDriverError(Exception):
    pass


class Driver:
    """Runs WebKitWebDriver on a free port; retries when the port was taken meanwhile."""

    def __init__(self, env, attempts=3):
        for _ in range(attempts):
            self.port = free_port()
            self.process = subprocess.Popen(
                ["WebKitWebDriver", f"--port={self.port}"],
                env=env,
                stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL,
            )
            if self._wait_ready(timeout=10):
                return
            self.stop()
        raise WebDriverError("WebKitWebDriver did not start")

    def _wait_ready(self, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                return False
            try:
                if self.call("GET", "/status", timeout=2).get("ready"):
                    return True
            except (OSError, WebDriverError):
                pass
            time.sleep(0.1)
        return False

    def call(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(
            f"http://127.0.0.1:{self.port}{path}",
            data=data,
            method=method,
            headers={"Content-Type": "application/json"},
        )
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return json.loads(response.read() or b"{}").get("value")
        except urllib.error.HTTPError as error:
            raise WebDriverError(f"{method} {path}: {error.code} {error.read()[:500]!r}") from None

    def children(self):
        """Process ids of the programs the driver started."""
        found = []
        for name in os.listdir("/proc"):
            try:
                with open(f"/proc/{name}/stat") as stat:
                    if int(stat.read().rsplit(")", 1)[1].split()[1]) == self.process.pid:
                        found.append(int(name))
            except (OSError, ValueError):
                pass
        return found

    def stop(self):
        stop_process(self.process)


class Session:
    def __init__(self, driver, binary, args, timeout=60):
        self.driver = driver
        capabilities = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {"binary": binary, "args": args}}}}
        self.id = driver.call("POST", "/session", capabilities, timeout=timeout)["sessionId"]

    def call(self, method, path, body=None):
        return self.driver.call(method, f"/session/{self.id}{path}", body)

    def script(self, source, *args):
        return self.call("POST", "/execute/sync", {"script": source, "args": list(args)})

    def async_script(self, source, *args):
        return self.call("POST", "/execute/async", {"script": source, "args": list(args)})

    def click(self, css):
        element = self.call("POST", "/element", {"using": "css selector", "value": css})
        self.call("POST", f"/element/{next(iter(element.values()))}/click", {})

    def navigate(self, url):
        self.call("POST", "/url", {"url": url})

    def wait_for(self, source, timeout=20, what="condition"):
        deadline = time.monotonic() + timeout
        last = None
        while time.monotonic() < deadline:
            try:
                last = self.script(source)
                if last:
                    return last
            except WebDriverError as error:
                last = error
            time.sleep(0.1)
        raise AssertionError(f"timed out waiting for {what}: last result {last!r}; {self.describe_page()}")

    def describe_page(self):
        """Where the window is and what it shows, for a failure message."""
        try:
            return "page " + repr(self.script("return [location.href, document.body.innerText.slice(0, 400)];"))
        except WebDriverError as error:
            return f"page unreadable: {error}"

    def close(self):
        self.driver.call("DELETE", f"/session/{self.id}")

    def end(self):
        """Closes the window, one that has already gone included, then stops the driver."""
        try:
            self.close()
        except Exception:
            pass
        self.driver.stop()

    def open_signed_in(self, tokens, path):
        """Opens `path` as a returning trader whose session the window kept: the token pair in storage."""
        self.wait_for(INTERFACE_LIVE, what="the interface to render")
        self.script(
            "localStorage.setItem('keldra_access_token', arguments[0]);"
            "localStorage.setItem('keldra_refresh_token', arguments[1]);",
            tokens["access_token"],
            tokens["refresh_token"],
        )
        self.navigate(f"keldran://localhost{path}")
