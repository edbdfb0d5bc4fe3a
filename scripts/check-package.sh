#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh built: lintian without errors, the
# desktop entry, the AppStream data and the systemd unit by their validators, then the
# extracted package's window in a fresh home under a virtual display.
# Usage: scripts/check-package.sh [build/keldran_<version>_<arch>.deb]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deb=${1:-$root/build/keldran_$(head -n1 "$root/VERSION")_$(dpkg --print-architecture).deb}
tree=$(mktemp -d /tmp/keldran-package-check.XXXXXX)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"

echo "== lintian"
lintian --fail-on error "$deb"
echo "== hardening of the programs"
# Relocations read-only before start (RELRO with BIND_NOW), and the C library's checked
# calls in place of the plain ones (fortified).
# Each listing is read whole before it is searched: `grep -q` stops at its first match, and
# under pipefail the writer it leaves behind dies of SIGPIPE and fails the check.
for program in "$tree"/usr/bin/*; do
  headers=$(readelf -lW "$program")
  grep -q GNU_RELRO <<<"$headers" || { echo "$program: no RELRO segment" >&2; exit 1; }
  dynamic=$(readelf -dW "$program")
  grep -Eq 'BIND_NOW|FLAGS.*NOW' <<<"$dynamic" || { echo "$program: not bound now" >&2; exit 1; }
done
# Both are built with _FORTIFY_SOURCE; only the service has calls whose sizes the compiler
# knows (the window's memcpy, memset and read all take sizes known at run time), so only
# the service can show checked calls.
symbols=$(nm -D "$tree/usr/bin/keldran-server")
grep -q '__[a-z_]*_chk@' <<<"$symbols" ||
  { echo "$tree/usr/bin/keldran-server: no fortified calls" >&2; exit 1; }
echo "== desktop-file-validate"
desktop-file-validate "$tree"/usr/share/applications/*.desktop
echo "== appstreamcli validate"
appstreamcli validate --no-net "$tree"/usr/share/metainfo/*.metainfo.xml
echo "== systemd-analyze verify"
# Against this machine's own units (the targets the unit names) and the package's program
# and man page; a warning, such as an unknown setting, fails the check too.
system="$tree/verify"
mkdir -p "$system/lib/systemd" "$system/usr/bin" "$system/usr/share"
cp -a /lib/systemd/system "$system/lib/systemd/"
cp "$tree/lib/systemd/system/keldran-server.service" "$system/lib/systemd/system/"
cp "$tree/usr/bin/keldran-server" "$system/usr/bin/"
cp -a "$tree/usr/share/man" "$system/usr/share/"
warnings=$(MANPATH="$system/usr/share/man" systemd-analyze verify --root="$system" \
  "$system/lib/systemd/system/keldran-server.service" 2>&1) || { echo "$warnings" >&2; exit 1; }
if [ -n "$warnings" ]; then echo "$warnings" >&2; exit 1; fi
echo "== the extracted package's window"
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  python3 "$root/packaging/tests/extracted_package_test.py" "$deb"
