#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (core instrumented too) and runs each for the given
# seconds (default 60) on its corpus under build/fuzz/corpus and its seeds in tests/fuzz/seeds. Prints executions, speed and
# peak memory; on a failure prints the report and where the crashing input was saved.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=$(nproc)
[ "$jobs" -gt 4 ] && jobs=4

CC=clang CXX=clang++ cmake -S . -B build/fuzz -DQV_HOST=OFF -DQV_FUZZ=ON >/dev/null
cmake --build build/fuzz -j "$jobs" --target fuzz_targets >/dev/null

mkdir -p build/fuzz/artifacts
status=0
for target in build/fuzz/bin/fuzz_*; do
  name=$(basename "$target")
  corpus="build/fuzz/corpus/$name"
  log="build/fuzz/$name.log"
  mkdir -p "$corpus"
  # Hand-made inputs reach the deeper paths at once; new finds go to the build's corpus.
  seeds=()
  [ -d "tests/fuzz/seeds/$name" ] && seeds=("tests/fuzz/seeds/$name")
  echo "$name: ${seconds}s"
  if "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="build/fuzz/artifacts/$name-" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    grep -E '^Done|stat::(number_of_executed_units|average_exec_per_sec|slowest_unit_time_sec|peak_rss_mb)' "$log"
  else
    echo "$name FAILED; the end of $log:"
    tail -n 40 "$log"
    status=1
  fi
done
exit "$status"
