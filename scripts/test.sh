#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
TELVARO_TEST_PACKAGES=1 scripts/setup.sh

export QT_QPA_PLATFORM=offscreen
# A PulseAudio null source, so the capture tests record from a real input.
eval "$("$root/scripts/pulse-null-source.sh" start)" || true
trap '"$root/scripts/pulse-null-source.sh" stop || true' EXIT

cd build
ctest --output-on-failure -j"$(nproc)"
