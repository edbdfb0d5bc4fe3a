#!/usr/bin/env bash
# Builds the Debian package build/keldran_<version>_<arch>.deb: the desktop program and
# the journal service in /usr/bin, the menu entry, icons, AppStream data, man pages, and
# the service's systemd unit for servers (shipped, not enabled). Builds what is missing
# first. KELDRAN_PACKAGE_NO_BUILD=1 packages build/ as it is.
set -euo pipefail
umask 022
root=$(cd "$(dirname "$0")/.." && pwd)
[ "${KELDRAN_PACKAGE_NO_BUILD:-}" = 1 ] || "$root/scripts/build.sh"

app=app.keldran.TradeJournal
version=$(head -n1 "$root/VERSION")
arch=$(dpkg --print-architecture)
# The release's date: when VERSION last changed, so that rebuilding gives the same files.
date=$(git -C "$root" log -1 --format=%cs -- VERSION 2>/dev/null || true)
[ -n "$date" ] || date=$(date -u +%F)
work="$root/build/package"
stage="$work/keldran_${version}_$arch"
deb="$root/build/keldran_${version}_$arch.deb"
rm -rf "$work"
mkdir -p "$stage/DEBIAN"

put() { # put MODE SOURCE TARGET: copies a file into the package tree
  install -D -m "$1" "$2" "$stage/$3"
}
filled() { # filled FILE: the file with the version and date written in
  sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$date/g" "$1"
}

for program in keldran-desktop keldran-server; do
  put 0755 "$root/build/bin/$program" "usr/bin/$program"
  strip --remove-section=.comment --remove-section=.note --strip-unneeded "$stage/usr/bin/$program"
done
# How this copy was installed: its update check reads the package's entry of the manifest.
mkdir -p "$stage/usr/lib/keldran"
echo deb > "$stage/usr/lib/keldran/package-format"

put 0644 "$root/packaging/$app.desktop" "usr/share/applications/$app.desktop"
filled "$root/packaging/$app.metainfo.xml.in" > "$work/$app.metainfo.xml"
put 0644 "$work/$app.metainfo.xml" "usr/share/metainfo/$app.metainfo.xml"
put 0644 "$root/ui/public/logo.svg" "usr/share/icons/hicolor/scalable/apps/$app.svg"
for size in 16 24 32 48 64 128 256 512; do
  mkdir -p "$stage/usr/share/icons/hicolor/${size}x$size/apps"
  rsvg-convert -w "$size" -h "$size" "$root/ui/public/logo.svg" -o "$stage/usr/share/icons/hicolor/${size}x$size/apps/$app.png"
done
for page in keldran-desktop keldran-server; do
  mkdir -p "$stage/usr/share/man/man1"
  filled "$root/packaging/$page.1" | gzip -9n > "$stage/usr/share/man/man1/$page.1.gz"
done
put 0644 "$root/packaging/keldran-server.service" lib/systemd/system/keldran-server.service
put 0644 "$root/packaging/keldran-server.default" etc/default/keldran-server
echo /etc/default/keldran-server > "$stage/DEBIAN/conffiles"

put 0644 "$root/packaging/copyright" usr/share/doc/keldran/copyright
printf 'keldran (%s) unstable; urgency=medium\n\n  * Release %s.\n\n -- Keldran <packages@keldran.app>  %s\n' \
  "$version" "$version" "$(date -u -d "$date" -R)" | gzip -9n > "$stage/usr/share/doc/keldran/changelog.gz"

# The libraries' packages, as dpkg-shlibdeps finds them (it wants a debian/control beside it).
mkdir -p "$work/shlibs/debian"
printf 'Source: keldran\n\nPackage: keldran\nArchitecture: any\n' > "$work/shlibs/debian/control"
depends=$(cd "$work/shlibs" && dpkg-shlibdeps -O "$stage/usr/bin/keldran-desktop" "$stage/usr/bin/keldran-server" |
  sed -n 's/^shlibs:Depends=//p')

cat > "$stage/DEBIAN/control" <<CONTROL
Package: keldran
Version: $version
Architecture: $arch
Maintainer: Keldran <packages@keldran.app>
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $depends, xdg-utils
Section: misc
Priority: optional
Homepage: https://keldran.app
Description: journal for crypto traders, with its own journal service
 Keldran Trade Journal records spot and futures trades with their entry and
 exit legs, stop-loss and take-profit, leverage, emotion, strategy and notes,
 and shows the results on a dashboard, an equity curve, a P&L calendar,
 analytics, a journal and a weekly review. English and Turkish.
 .
 The desktop program starts its own journal service (keldran-server) and keeps
 the journal in the user's data folder. The same service can run on a server
 as the systemd unit keldran-server.service, on SQLite or PostgreSQL.
CONTROL
(cd "$stage" && find . -type f ! -path './DEBIAN/*' -printf '%P\0' | sort -z | xargs -0 md5sum) > "$stage/DEBIAN/md5sums"
find "$stage" -type d -exec chmod 0755 {} +

dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
