#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing) and
# builds Telvaro into ./build: the targets named as arguments, or all.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

PACKAGES=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-multimedia-dev qt6-websockets-dev qt6-translations-l10n libgl-dev
  libsndfile1-dev libglib2.0-dev libxcb1-dev libgtest-dev
  libgpiod-dev libftdi1-dev libbenchmark-dev
  fonts-dseg fonts-dejavu-core scdoc
)
if [[ "${TELVARO_PACKAGE_TOOLS:-0}" == 1 ]]; then
  PACKAGES+=(dpkg-dev file lintian desktop-file-utils appstream)
fi
if [[ "${TELVARO_TEST_PACKAGES:-0}" == 1 ]]; then
  PACKAGES+=(xvfb xauth openbox xdotool pulseaudio pulseaudio-utils sox desktop-file-utils appstream chirp libhamlib-utils)
  # The web panel's browser tests: headless Chromium driven through WebDriver.
  PACKAGES+=(chromium chromium-driver python3-selenium)
  # Fuzz targets (fuzz/run.sh): libFuzzer and the sanitizer runtimes come in
  # libclang-rt-14-dev, which clang-14 only recommends.
  PACKAGES+=(clang-14 libfuzzer-14-dev libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[[ "${TELVARO_SETUP_ONLY:-0}" == 1 ]] && exit 0
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build -j"$(nproc)" "${targets[@]}"
