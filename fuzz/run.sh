#!/usr/bin/env bash
# Builds the fuzz targets (clang, into ./build-fuzz) and runs each for the
# given number of seconds (default 60): all targets, or those named.
#
#   fuzz/run.sh [SECONDS] [TARGET...]      e.g. fuzz/run.sh 600 vcd_reader
#
# New inputs libFuzzer finds go to build-fuzz/corpus/<target>/ (the corpus in
# fuzz/corpus/ is only read); a crash, hang or sanitizer report leaves its
# input in build-fuzz/artifacts/<target>/ and makes the script fail. Keep such
# an input in fuzz/corpus/<target>/ once it is fixed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

seconds=60
if [[ $# -gt 0 && "$1" =~ ^[0-9]+$ ]]; then seconds="$1"; shift; fi

build=build-fuzz
cxx="${CXX_FUZZ:-$(command -v clang++-14 || command -v clang++ || true)}"
if [[ -z "$cxx" ]]; then
  echo "fuzz/run.sh: clang++ not found (apt-get install clang-14 libfuzzer-14-dev)" >&2
  exit 2
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
mkdir -p "$build"
# Several runs may start at once (one per target); one builds at a time.
(
  flock 9
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" \
    "${launcher[@]}" -DTELVARO_FUZZ=ON >/dev/null
  cmake --build "$build" -j"$(nproc)" --target fuzzers >/dev/null
) 9>"$build/.build-lock"

targets=("$@")
if ((${#targets[@]} == 0)); then
  for dir in fuzz/corpus/*/; do
    name="$(basename "$dir")"
    [[ -x "$build/fuzz/fuzz_$name" ]] && targets+=("$name")
  done
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

failed=()
printf '%-16s %8s %12s %8s %s\n' target seconds executions corpus result
for name in "${targets[@]}"; do
  binary="$build/fuzz/fuzz_$name"
  if [[ ! -x "$binary" ]]; then echo "fuzz/run.sh: no target $name" >&2; failed+=("$name"); continue; fi
  work="$build/corpus/$name"
  artifacts="$build/artifacts/$name/"
  log="$build/logs/$name.log"
  mkdir -p "$work" "$artifacts" "$(dirname "$log")"
  # fuzz/<target>.options: more libFuzzer flags for that target, one a line (# comments).
  extra=()
  if [[ -f "fuzz/$name.options" ]]; then
    while read -r flag; do [[ -n "$flag" && "$flag" != \#* ]] && extra+=("$flag"); done <"fuzz/$name.options"
  fi
  status=0
  "$binary" "$work" "fuzz/corpus/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$artifacts" "${extra[@]}" >"$log" 2>&1 || status=$?
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  result=ok
  if ((status != 0)); then result="FAILED (see $log)"; failed+=("$name"); fi
  printf '%-16s %8s %12s %8s %s\n' "$name" "$seconds" "${runs:-?}" "$(ls "$work" | wc -l)" "$result"
done

if ((${#failed[@]})); then
  echo "fuzz/run.sh: findings in: ${failed[*]}" >&2
  for name in "${failed[@]}"; do
    [[ -f "$build/logs/$name.log" ]] && grep -m5 -E "ERROR|SUMMARY|runtime error|Test unit written" "$build/logs/$name.log" >&2 || true
  done
  exit 1
fi
