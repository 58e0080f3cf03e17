#!/usr/bin/env bash
# Builds the Debian package: build-deb/telvaro_<version>_<arch>.deb, with
# Debian's hardening build flags, checks its menu entry and metadata, and runs
# lintian over it (any warning or error fails the build).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
TELVARO_PACKAGE_TOOLS=1 TELVARO_SETUP_ONLY=1 scripts/setup.sh

eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CXXFLAGS="$CXXFLAGS $CPPFLAGS"
out=build-deb
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DTELVARO_TESTS=OFF \
      -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$out" -j"$(nproc)"
rm -f "$out"/telvaro_*.deb
(cd "$out" && cpack -G DEB >/dev/null)
deb="$(ls "$out"/telvaro_*.deb)"

desktop-file-validate packaging/io.github.telvaro.Telvaro.desktop
appstreamcli validate --no-net "$out/packaging/io.github.telvaro.Telvaro.metainfo.xml"
echo "== lintian"
lintian --info --display-info --pedantic --fail-on error,warning "$deb"
echo "Built $deb"
