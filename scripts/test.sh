#!/usr/bin/env bash
# Sets up, builds and runs every test, then the same suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer (./build-asan), then each
# fuzz target briefly (./build-fuzz). Prints how long each stage took.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

declare -a stage_times=()
stage_start=$SECONDS
stage_done() {
  stage_times+=("$(printf '%-34s %5d s' "$1" $((SECONDS - stage_start)))")
  stage_start=$SECONDS
}
report_times() {
  echo "== stage times"
  printf '%s\n' "${stage_times[@]}"
}

TELVARO_TEST_PACKAGES=1 scripts/setup.sh
stage_done "setup and build"

export QT_QPA_PLATFORM=offscreen
# A PulseAudio null source, so the capture tests record from a real input.
eval "$("$root/scripts/pulse-null-source.sh" start)" || true
trap '"$root/scripts/pulse-null-source.sh" stop || true; report_times' EXIT

(cd build && ctest --output-on-failure -j"$(nproc)")
stage_done "tests"

# The whole suite again under the sanitizers; the first report fails it.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELVARO_SANITIZE=ON "${launcher[@]}" >/dev/null
cmake --build build-asan -j"$(nproc)" >/dev/null
stage_done "sanitizer build"
(cd build-asan && ctest --output-on-failure -j"$(nproc)")
stage_done "tests under the sanitizers"

# Each fuzz target for a short while, from its corpus.
fuzz/run.sh "${TELVARO_FUZZ_SECONDS:-20}"
stage_done "fuzz smoke (build and runs)"
