#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
TELVARO_TEST_PACKAGES=1 scripts/setup.sh

export QT_QPA_PLATFORM=offscreen
cleanup() { :; }
if [[ -x scripts/pulse-null-source.sh ]]; then
  # A null audio source so the capture tests record from a real input.
  eval "$(scripts/pulse-null-source.sh start)" || true
  cleanup() { scripts/pulse-null-source.sh stop || true; }
fi
trap cleanup EXIT

cd build
ctest --output-on-failure -j"$(nproc)"
