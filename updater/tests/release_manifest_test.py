#!/usr/bin/env python3
"""The release publishing script: the manifest it writes and the inputs it refuses.

Usage: release_manifest_test.py MAKE_RELEASE_MANIFEST_SCRIPT
"""

import datetime
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = sys.argv.pop(1)


class ReleaseManifest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="keldran-release-test-")
        self.releases = os.path.join(self.root, "releases")
        os.makedirs(self.releases)
        self.linux = self.archive("keldran-0.6.0-linux-amd64.tar.gz", os.urandom(70000))
        self.mac = self.archive("keldran-0.6.0-darwin-arm64.zip", os.urandom(1000))
        self.deb = self.archive("keldran_0.6.0_amd64.deb", os.urandom(5000))

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def archive(self, name, data):
        path = os.path.join(self.root, name)
        with open(path, "wb") as out:
            out.write(data)
        return path

    def run_script(self, *args):
        return subprocess.run(
            [sys.executable, SCRIPT, "--releases", self.releases, *args], capture_output=True, text=True
        )

    def read(self, name, mode="rb"):
        with open(os.path.join(self.releases, name), mode) as source:
            return source.read()

    def test_publishes_every_platform_with_digest_size_and_address(self):
        result = self.run_script(
            "--version",
            "v0.6.0",
            "--base-url",
            "https://dist.example/",
            "--notes",
            "Faster",
            "--date",
            "2026-12-01",
            "--mandatory",
            "--download-page",
            "linux-amd64",
            f"linux-amd64={self.linux}",
            f"darwin-arm64={self.mac}",
            f"linux-amd64-deb={self.deb}",
        )
        self.assertEqual(result.returncode, 0, result.stderr)
        manifest = json.loads(self.read("latest.json", "r"))
        self.assertEqual(json.loads(result.stdout), manifest)
        self.assertEqual(
            {key: manifest[key] for key in ("version", "release_date", "notes", "mandatory")},
            {"version": "v0.6.0", "release_date": "2026-12-01", "notes": "Faster", "mandatory": True},
        )
        for key, path in (("linux-amd64", self.linux), ("darwin-arm64", self.mac), ("linux-amd64-deb", self.deb)):
            with open(path, "rb") as source:
                data = source.read()
            name = os.path.basename(path)
            self.assertEqual(
                manifest["platforms"][key],
                {
                    "url": f"https://dist.example/download/{name}",
                    "sha256": hashlib.sha256(data).hexdigest(),
                    "size": len(data),
                },
            )
            self.assertEqual(self.read(name), data)
        self.assertEqual(self.read("keldra-desktop.exe"), self.read(os.path.basename(self.linux)))
        self.assertEqual(
            sorted(os.listdir(self.releases)),
            sorted(
                [
                    "latest.json",
                    "keldra-desktop.exe",
                    os.path.basename(self.linux),
                    os.path.basename(self.mac),
                    os.path.basename(self.deb),
                ]
            ),
        )

    def test_defaults_to_todays_date_without_notes_or_mandatory_flag(self):
        result = self.run_script(
            "--version", "1.0.0", "--base-url", "http://127.0.0.1:8080", f"linux-amd64={self.linux}"
        )
        self.assertEqual(result.returncode, 0, result.stderr)
        manifest = json.loads(self.read("latest.json", "r"))
        self.assertEqual(manifest["release_date"], datetime.datetime.now(datetime.timezone.utc).date().isoformat())
        self.assertEqual(manifest["notes"], "")
        self.assertNotIn("mandatory", manifest)
        self.assertFalse(os.path.exists(os.path.join(self.releases, "keldra-desktop.exe")))

    def test_refuses_bad_input_and_leaves_the_published_release_alone(self):
        good = ["--version", "0.6.0", "--base-url", "https://dist.example"]
        self.assertEqual(self.run_script(*good, f"linux-amd64={self.linux}").returncode, 0)
        published = sorted(os.listdir(self.releases))
        manifest = self.read("latest.json")
        cases = [
            (["--version", "0.06.0", "--base-url", "https://d", f"linux-amd64={self.linux}"], "version"),
            (["--version", " 0.6.0", "--base-url", "https://d", f"linux-amd64={self.linux}"], "version"),
            (["--version", "0.7-rc.1", "--base-url", "https://d", f"linux-amd64={self.linux}"], "version"),
            (["--version", "", "--base-url", "https://d", f"linux-amd64={self.linux}"], "version"),
            ([*good, f"linux_amd64={self.linux}"], "PLATFORM-ARCH=FILE"),
            ([*good, self.linux], "PLATFORM-ARCH=FILE"),
            ([*good, f"linux-amd64-deb-x={self.deb}"], "PLATFORM-ARCH=FILE"),
            ([*good, f"linux-amd64={self.root}/missing.tgz"], "no such file"),
            ([*good, f"linux-amd64={self.root}/"], "unusable file name"),
            ([*good, f"linux-amd64={self.linux}", f"linux-amd64={self.mac}"], "once"),
            ([*good, "--date", "2026-2-1", f"linux-amd64={self.linux}"], "date"),
            ([*good, "--date", "2026-02-30", f"linux-amd64={self.linux}"], "date"),
            ([*good, "--download-page", "windows-amd64", f"linux-amd64={self.linux}"], "download-page"),
            (["--version", "0.7.0", "--base-url", "file:///etc", f"linux-amd64={self.linux}"], "base URL"),
        ]
        for args, message in cases:
            result = self.run_script(*args)
            self.assertEqual(result.returncode, 1, args)
            self.assertIn(message, result.stderr, args)
            self.assertEqual(sorted(os.listdir(self.releases)), published, args)
            self.assertEqual(self.read("latest.json"), manifest, args)


if __name__ == "__main__":
    unittest.main()
