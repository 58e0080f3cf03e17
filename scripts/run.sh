#!/usr/bin/env bash
# Sets up, builds and starts Telvaro.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/setup.sh telvaro
exec ./build/src/app/telvaro "$@"
