#!/usr/bin/env python3
"""Cold start and resident memory of the desktop app next to a bare WebKitGTK window.

For each program and run: a fresh home folder (so the app starts signed out and, with no
service address given, starts its own journal service beside its page: the service's start
is part of the app's figures), start through WebKitWebDriver, wait until the sign-in screen
(or the bare page) is shown, read when the page's document had arrived and its first
contentful paint (both relative to the process's start), then sum RSS and PSS of the
program and every process below it (UI, WebKitNetworkProcess, WebKitWebProcess and, for the
app, keldran-server). Prints medians and the app/bare ratios against the
goal (first paint at most 1.2 times the bare window's), and the gzipped size of what the
sign-in screen loads from the embedded interface.

Usage: bench/host-startup.py [--runs N] [--binary build/bin/keldran-desktop]
Runs itself under xvfb-run and a private D-Bus session.
"""

import argparse
import gzip
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "host", "tests"))
from desktop_support import isolated_env  # noqa: E402
from webdriver import Driver, Session  # noqa: E402

FIRST_PAINT = """
const paint = performance.getEntriesByName('first-contentful-paint')[0]
    || performance.getEntriesByName('first-paint')[0];
const navigation = performance.getEntriesByType('navigation')[0];
return paint ? [performance.timeOrigin + navigation.responseEnd, performance.timeOrigin + paint.startTime] : null;
"""


# What each program shows first: the app's sign-in form, the bare window's static page.
SIGN_IN_SHOWN = "return !!document.querySelector('form input[type=email]');"
BARE_SHOWN = "return !!document.getElementById('root');"
PAINT_GOAL = 1.2
SIZE_GOAL_KB = 150


def build_bare(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    binary = os.path.join(out_dir, "bare-webview")
    flags = subprocess.run(
        ["pkg-config", "--cflags", "--libs", "webkit2gtk-4.1"], capture_output=True, text=True, check=True
    ).stdout.split()
    subprocess.run(["gcc", "-O2", "-o", binary, os.path.join(ROOT, "bench", "bare_webview.c"), *flags], check=True)
    return binary


def process_start_epoch(pid):
    """Wall-clock time at which `pid` started, from its start in clock ticks since boot."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    started_ticks = int(fields[19])
    with open("/proc/uptime") as uptime:
        now_since_boot = float(uptime.read().split()[0])
    now = time.time()
    return now - (now_since_boot - started_ticks / os.sysconf("SC_CLK_TCK"))


def parent_of(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return int(stat.read().rsplit(")", 1)[1].split()[1])
    except OSError:
        return None


def tree_of(root_pid):
    pids = [int(name) for name in os.listdir("/proc") if name.isdigit()]
    members = {root_pid}
    changed = True
    while changed:
        changed = False
        for pid in pids:
            if pid not in members and parent_of(pid) in members:
                members.add(pid)
                changed = True
    return members


def find_program_pid(driver_pid, binary):
    for pid in tree_of(driver_pid) - {driver_pid}:
        try:
            if os.path.realpath(f"/proc/{pid}/exe") == os.path.realpath(binary):
                return pid
        except OSError:
            pass
    return None


def memory_kib(pids):
    totals = {"Rss": 0, "Pss": 0}
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as rollup:
                for line in rollup:
                    key, _, rest = line.partition(":")
                    if key in totals:
                        totals[key] += int(rest.split()[0])
        except OSError:
            pass
    return totals


def sign_in_bytes(frontend):
    """Gzipped sizes (bytes) of the script and style sheet that index.html loads, and of the
    Latin Inter fonts the sign-in screen draws with."""
    with open(os.path.join(frontend, "index.html")) as page:
        html = page.read()
    # The style sheet's link, and the start script the inline script loads.
    loaded = re.findall(r'"(/assets/[^"]+\.(?:js|css))"', html)

    def gzipped(name):
        with open(os.path.join(frontend, name.lstrip("/")), "rb") as asset:
            return len(gzip.compress(asset.read(), 9))

    assets = os.listdir(os.path.join(frontend, "assets"))
    fonts = [f"/assets/{name}" for name in assets if re.match(r"inter-latin-[4-7]00-normal-.*\.woff2$", name)]
    return sum(gzipped(name) for name in loaded), sum(gzipped(name) for name in fonts), loaded


def measure(binary, args, shown):
    root = tempfile.mkdtemp(prefix="keldran-bench-")
    env = isolated_env(root)
    driver = Driver(env)
    try:
        session = Session(driver, binary, args)
        pid = find_program_pid(driver.process.pid, binary)
        started = process_start_epoch(pid)
        session.wait_for(shown, timeout=30, what="the first screen")
        deadline = time.monotonic() + 30
        painted = None
        while painted is None and time.monotonic() < deadline:
            painted = session.script(FIRST_PAINT)
            if painted is None:
                time.sleep(0.05)
        time.sleep(1.5)  # let the page settle before reading memory
        members = tree_of(pid)
        memory = memory_kib(members)
        names = sorted(open(f"/proc/{p}/comm").read().strip() for p in members if os.path.exists(f"/proc/{p}/comm"))
        session.close()
        document, paint = (moment / 1000.0 - started for moment in painted)
        return paint * 1000.0, memory["Rss"] / 1024, memory["Pss"] / 1024, document * 1000.0, names
    finally:
        driver.stop()
        shutil.rmtree(root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "bin", "keldran-desktop"))
    parser.add_argument(
        "--frontend", default=os.path.join(ROOT, "frontend"), help="the built interface the binary embeds"
    )
    options = parser.parse_args()
    if not os.environ.get("KELDRAN_BENCH_INNER"):
        env = dict(os.environ, KELDRAN_BENCH_INNER="1")
        command = [
            "xvfb-run",
            "-a",
            "-s",
            "-screen 0 1920x1080x24",
            "dbus-run-session",
            "--",
            sys.executable,
            os.path.abspath(__file__),
            *sys.argv[1:],
        ]
        sys.exit(subprocess.run(command, env=env, stderr=subprocess.DEVNULL).returncode)

    bare = build_bare(os.path.join(ROOT, "bench", "out"))
    programs = (("keldran-desktop", options.binary, SIGN_IN_SHOWN), ("bare webview", bare, BARE_SHOWN))
    # The programs take turns, so a change in the machine's load falls on both alike.
    results = {label: [] for label, _, _ in programs}
    for _ in range(options.runs):
        for label, binary, shown in programs:
            results[label].append(measure(binary, ["--automation"], shown))
    for label, runs in results.items():
        print(f"{label}: processes {', '.join(runs[0][4])}")
        for index, (paint, rss, pss, document, _) in enumerate(runs, 1):
            print(
                f"  run {index}: document {document:6.0f} ms   first paint {paint:6.0f} ms"
                f"   RSS {rss:6.1f} MiB   PSS {pss:6.1f} MiB"
            )

    print(f"\nmedians over {options.runs} runs")
    print(f"{'':18}{'document (ms)':>15}{'first paint (ms)':>18}{'RSS (MiB)':>12}{'PSS (MiB)':>12}")
    medians = {}
    for label, runs in results.items():
        medians[label] = [statistics.median(run[i] for run in runs) for i in range(4)]
        paint, rss, pss, document = medians[label]
        print(f"{label:18}{document:15.0f}{paint:18.0f}{rss:12.1f}{pss:12.1f}")
    app, bare_figures = medians["keldran-desktop"], medians["bare webview"]
    paint, rss, pss, document = [a / b for a, b in zip(app, bare_figures, strict=True)]
    print(f"{'ratio app/bare':18}{document:15.2f}{paint:18.2f}{rss:12.2f}{pss:12.2f}")
    verdict = "met" if paint <= PAINT_GOAL else "missed"
    print(f"goal: first paint at most {PAINT_GOAL:.1f}x the bare window's: {verdict} ({paint:.2f}x)")

    code, fonts, loaded = sign_in_bytes(options.frontend)
    verdict = "met" if code / 1000 <= SIZE_GOAL_KB else "missed"
    print(
        f"\nsign-in screen, gzipped: script and style sheet {code / 1000:.1f} kB ({', '.join(loaded)}),"
        f" Latin Inter fonts {fonts / 1000:.1f} kB"
    )
    print(f"goal: script and style sheet at most {SIZE_GOAL_KB} kB: {verdict}")


if __name__ == "__main__":
    main()
