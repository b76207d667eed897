#!/usr/bin/env bash
# Builds the Debian package from a build folder, installs the build into a temporary root and checks that the
# files are where they belong and that the desktop entry and the AppStream metainfo validate.
# Usage: scripts/check-package.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
version=$(sed -n 's/^project(Slantvis VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

(cd "$build" && cpack -G DEB >/dev/null)
package="$build/slantvis_${version}_amd64.deb"
test -f "$package" || { echo "Paketet $package saknas"; exit 1; }
# Only Debian's own packages as dependencies.
depends=$(dpkg-deb -f "$package" Depends)
echo "Beroenden: $depends"
# The charts' library is linked by the program, so the package must bring it.
echo "$depends" | grep -q 'libqt6charts6' || { echo "Beroendet libqt6charts6 saknas"; exit 1; }
for dependency in $(echo "$depends" | tr ',' '\n' | sed 's/(.*//; s/|.*//' | tr -d ' '); do
    apt-cache show "$dependency" >/dev/null 2>&1 || { echo "Beroendet $dependency finns inte i Debian"; exit 1; }
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
for file in usr/bin/slantvis usr/bin/slantvis-cli usr/share/slantvis/Db/slantvis.db usr/share/slantvis/Db/data.ini \
    usr/share/applications/se.grenlunda.Slantvis.desktop \
    usr/share/icons/hicolor/scalable/apps/se.grenlunda.Slantvis.svg \
    usr/share/metainfo/se.grenlunda.Slantvis.metainfo.xml usr/share/man/man1/slantvis.1 \
    usr/share/man/man1/slantvis-cli.1; do
    test -e "$root/$file" || { echo "Installerad fil saknas: /$file"; exit 1; }
done
# The package holds the same files.
dpkg-deb -c "$package" | grep -q './usr/share/slantvis/Db/slantvis.db' || { echo "Mallen saknas i paketet"; exit 1; }
desktop-file-validate "$root/usr/share/applications/se.grenlunda.Slantvis.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/se.grenlunda.Slantvis.metainfo.xml" >/dev/null
# The installed command line finds its template and works from the user's data folder.
home=$(mktemp -d)
HOME="$home" XDG_DATA_HOME="$home/data" "$root/usr/bin/slantvis-cli" accounts >/dev/null 2>"$home/err" ||
    { cat "$home/err"; rm -rf "$home"; echo "Det installerade slantvis-cli startar inte"; exit 1; }
grep -q "$home/data/Slantvis/Db" "$home/err" || { cat "$home/err"; rm -rf "$home"; exit 1; }
rm -rf "$home"
echo "Paket: $package, installerat och kontrollerat"
