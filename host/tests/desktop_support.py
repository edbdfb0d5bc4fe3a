"""What the desktop tests share: ports, waiting, a private home and a stand-in browser."""

import ctypes
import ctypes.util
import json
import os
import re
import signal
import socket
import subprocess
import time


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_until(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = predicate()
        if result:
            return result
        time.sleep(0.1)
    raise AssertionError(f"timed out waiting for {what}")


def isolated_env(root):
    """The caller's environment with home, data, cache, config, runtime and temporary
    folders under `root`, and none of the app's own settings or the desktop's XDG ones."""
    env = {key: value for key, value in os.environ.items() if not key.startswith(("KELDRAN_", "SHELL_ENV", "XDG_"))}
    for name, folder in (
        ("HOME", "home"),
        ("XDG_DATA_HOME", "data"),
        ("XDG_CACHE_HOME", "cache"),
        ("XDG_CONFIG_HOME", "config"),
        ("XDG_RUNTIME_DIR", "runtime"),
    ):
        path = os.path.join(root, folder)
        os.makedirs(path, mode=0o700, exist_ok=True)
        env[name] = path
    env.update(GSETTINGS_BACKEND="memory", TMPDIR=root)
    return env


def install_fake_browser(env, log_path):
    """Makes a script the default handler of http(s) links, recording each address."""
    applications = os.path.join(env["XDG_DATA_HOME"], "applications")
    os.makedirs(applications, exist_ok=True)
    script = os.path.join(env["HOME"], "fake-browser.sh")
    with open(script, "w") as out:
        out.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{log_path}"\n')
    os.chmod(script, 0o755)
    with open(os.path.join(applications, "fake-browser.desktop"), "w") as out:
        out.write(
            "[Desktop Entry]\nType=Application\nName=Fake Browser\n"
            f"Exec={script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n"
        )
    with open(os.path.join(env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as out:
        out.write(
            "[Default Applications]\nx-scheme-handler/http=fake-browser.desktop\n"
            "x-scheme-handler/https=fake-browser.desktop\n"
        )


def opened_addresses(log_path):
    """The addresses the stand-in browser was asked to open, in order."""
    if not os.path.exists(log_path):
        return []
    with open(log_path) as log:
        return log.read().split()


def stop_process(process):
    """Ends a program the test started: politely first, then for sure."""
    if process is None or process.poll() is not None:
        return
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


# True once the interface's script has taken the page over. The sign-in screen arrives drawn
# in the page itself, so drawn elements alone do not mean the script runs yet; a road that
# stores a session and moves on must wait for this.
INTERFACE_LIVE = (
    "const root = document.getElementById('root');"
    " return !!root && root.childElementCount > 0 && document.readyState === 'complete'"
    " && Object.keys(root).some((key) => key.startsWith('__reactContainer'));"
)


# A toast stays for seconds, and on a busy machine one look at the page can take longer
# than that. Once RECORD_SHOWN has run, the page keeps the visible text of everything put
# into it, so that a road can tell a text was shown even after it has gone again.
RECORD_SHOWN = (
    "if (!window.keldranShown) { const shown = window.keldranShown = [];"
    " new MutationObserver((changes) => { for (const change of changes) {"
    " const nodes = change.type === 'characterData' ? [change.target] : [...change.addedNodes];"
    " for (const node of nodes) { const element = node instanceof Element ? node : node.parentElement;"
    " if (element) shown.push(element.innerText); } } })"
    ".observe(document.body, { childList: true, subtree: true, characterData: true }); }"
)


def shown(text):
    """A script that is true once `text` is on the page, or was put there since RECORD_SHOWN ran
    or since the last text found this way (what was kept until then is forgotten)."""
    return (
        f"const text = {json.dumps(text)}; const shown = window.keldranShown ?? [];"
        " const found = document.body.innerText.includes(text) || shown.some((seen) => seen.includes(text));"
        " if (found) shown.length = 0; return found;"
    )


def wait_for_listening_port(log_path, timeout=30):
    """The port a keldran-server started with `--listen 127.0.0.1:0` names in its log. A port
    probed free beforehand could be taken by another test's server before the service binds it."""
    found = []

    def listening():
        with open(log_path) as log:
            match = re.search(r"listening on 127\.0\.0\.1:(\d+)", log.read())
        if match:
            found.append(int(match.group(1)))
        return bool(found)

    wait_until(listening, timeout, "keldran-server to listen")
    return found[0]


class _ClientMessage(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class _XEvent(ctypes.Union):
    _fields_ = [("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


def close_window_as_a_person(window_id):
    """Asks the window to close as its close button does through a window manager: the
    WM_DELETE_WINDOW message of the window's own protocol, never a signal or a kill."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise AssertionError("cannot open the X display")
    try:
        event = _XEvent()
        event.client.type = 33  # ClientMessage
        event.client.window = window_id
        event.client.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", False)
        event.client.format = 32
        event.client.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", False)
        x11.XSendEvent(display, window_id, False, 0, ctypes.byref(event))
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


def visible_windows(title_pattern, env):
    """The ids of the visible windows whose title matches the pattern."""
    found = subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", title_pattern], env=env, capture_output=True, text=True
    ).stdout.split()
    return [int(window) for window in found]
