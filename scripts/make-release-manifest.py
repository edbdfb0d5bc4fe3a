#!/usr/bin/env python3
"""Publishes built release archives as the update manifest of a releases folder.

Copies each archive into the folder that `keldran-server --releases DIR` serves and
writes DIR/latest.json, the manifest that desktop programs check:

    scripts/make-release-manifest.py --releases DIR --version 0.6.0 \\
        --base-url https://downloads.keldran.app \\
        linux-amd64=build/keldran-0.6.0-linux-amd64.tar.gz \\
        linux-amd64-deb=build/keldran_0.6.0_amd64.deb

Each platform entry names the file under BASE/download/, with its SHA-256 digest and
size. A Debian package goes under its own key, PLATFORM-ARCH-deb, which the update
check of an installed package reads. --download-page KEY also copies that platform's
archive to the download page file (keldra-desktop.exe) that the desktop program opens
in the browser.
"""

import argparse
import datetime
import hashlib
import json
import os
import re
import shutil
import sys
import tempfile

DOWNLOAD_PAGE_FILE = "keldra-desktop.exe"

# The version form the desktop program accepts; anything else would never be offered.
_NUMBER = r"(?:0|[1-9][0-9]*)"
_IDENTIFIER = r"[0-9A-Za-z-]+"
_PRERELEASE_ID = rf"(?:{_NUMBER}|[0-9]*[A-Za-z-][0-9A-Za-z-]*)"
VERSION = re.compile(
    rf"^[vV]?(?:{_NUMBER}(?:\.{_NUMBER})?"
    rf"|{_NUMBER}\.{_NUMBER}\.{_NUMBER}(?:-{_PRERELEASE_ID}(?:\.{_PRERELEASE_ID})*)?"
    rf"(?:\+{_IDENTIFIER}(?:\.{_IDENTIFIER})*)?)$"
)
# PLATFORM-ARCH, and for a package the format it installs from: linux-amd64-deb.
PLATFORM_KEY = re.compile(r"^[a-z0-9]+-[a-z0-9]+(?:-[a-z0-9]+)?$")


class ReleaseError(Exception):
    pass


def parse_artifact(text):
    key, separator, path = text.partition("=")
    if not separator or not PLATFORM_KEY.match(key):
        raise ReleaseError(f"artifact {text!r}: expected PLATFORM-ARCH=FILE, as in linux-amd64=keldran.tar.gz")
    name = os.path.basename(path)
    # the server serves plain file names only
    if not name or name in (".", "..") or "\\" in name or name == DOWNLOAD_PAGE_FILE:
        raise ReleaseError(f"artifact {text!r}: unusable file name {name!r}")
    if not os.path.isfile(path):
        raise ReleaseError(f"artifact {text!r}: no such file")
    return key, path, name


def sha256_of(path):
    digest = hashlib.sha256()
    with open(path, "rb") as source:
        for block in iter(lambda: source.read(1024 * 1024), b""):
            digest.update(block)
    return digest.hexdigest()


def replace_atomically(path, fill):
    """Writes a file beside `path` with fill(file) and moves it into place."""
    handle, temporary = tempfile.mkstemp(dir=os.path.dirname(path) or ".", prefix=".publish-")
    try:
        with os.fdopen(handle, "wb") as out:
            fill(out)
            out.flush()
            os.fsync(out.fileno())
        os.chmod(temporary, 0o644)
        os.replace(temporary, path)
    except BaseException:
        if os.path.exists(temporary):
            os.unlink(temporary)
        raise


def copy_into(folder, source, name):
    def fill(out):
        with open(source, "rb") as data:
            shutil.copyfileobj(data, out, 1024 * 1024)

    replace_atomically(os.path.join(folder, name), fill)


def build_manifest(args, artifacts):
    platforms = {}
    for key, path, name in artifacts:
        platforms[key] = {
            "url": f"{args.base_url.rstrip('/')}/download/{name}",
            "sha256": sha256_of(path),
            "size": os.path.getsize(path),
        }
    manifest = {"version": args.version, "release_date": args.date, "notes": args.notes, "platforms": platforms}
    if args.mandatory:
        manifest["mandatory"] = True
    return manifest


def publish(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--releases", required=True, help="the folder keldran-server --releases serves")
    parser.add_argument("--version", required=True, help="the release's version, as in 0.6.0")
    parser.add_argument("--base-url", required=True, help="the distribution host's address")
    parser.add_argument(
        "--date",
        default=datetime.datetime.now(datetime.timezone.utc).date().isoformat(),
        help="publication date YYYY-MM-DD (default: today, UTC)",
    )
    notes = parser.add_mutually_exclusive_group()
    notes.add_argument("--notes", default="", help="release notes")
    notes.add_argument("--notes-file", help="a UTF-8 file holding the release notes")
    parser.add_argument("--mandatory", action="store_true", help="mark the release as mandatory")
    parser.add_argument("--download-page", metavar="KEY", help=f"also publish KEY's archive as {DOWNLOAD_PAGE_FILE}")
    parser.add_argument("artifacts", nargs="+", metavar="PLATFORM-ARCH=FILE")
    args = parser.parse_args(argv)

    if not VERSION.match(args.version):
        raise ReleaseError(f"version {args.version!r} is not a semantic version such as 0.6.0 or 0.6.0-rc.1")
    try:
        datetime.date.fromisoformat(args.date)
    except ValueError:
        raise ReleaseError(f"date {args.date!r} is not YYYY-MM-DD") from None
    if not re.match(r"^\d{4}-\d{2}-\d{2}$", args.date):
        raise ReleaseError(f"date {args.date!r} is not YYYY-MM-DD")
    if not re.match(r"^https?://[^/\s]+", args.base_url):
        raise ReleaseError(f"base URL {args.base_url!r} is not an http(s) address")
    if args.notes_file:
        with open(args.notes_file, encoding="utf-8") as notes_file:
            args.notes = notes_file.read().strip()
    artifacts = [parse_artifact(text) for text in args.artifacts]
    keys = [key for key, _, _ in artifacts]
    if len(set(keys)) != len(keys):
        raise ReleaseError("each platform may be given once")
    if args.download_page and args.download_page not in keys:
        raise ReleaseError(f"--download-page {args.download_page}: no artifact for that platform")
    if not os.path.isdir(args.releases):
        raise ReleaseError(f"releases folder {args.releases!r} does not exist")

    manifest = build_manifest(args, artifacts)
    for key, path, name in artifacts:
        copy_into(args.releases, path, name)
        if key == args.download_page:
            copy_into(args.releases, path, DOWNLOAD_PAGE_FILE)
    # the manifest goes last, so it never names a file that is not there yet
    text = (json.dumps(manifest, indent=2, ensure_ascii=False) + "\n").encode("utf-8")
    replace_atomically(os.path.join(args.releases, "latest.json"), lambda out: out.write(text))
    return manifest


def main():
    try:
        manifest = publish(sys.argv[1:])
    except (ReleaseError, OSError) as error:
        print(f"make-release-manifest: {error}", file=sys.stderr)
        return 1
    json.dump(manifest, sys.stdout, indent=2, ensure_ascii=False)
    print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
