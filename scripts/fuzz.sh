#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given seconds (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DQV_HOST=OFF -DQV_FUZZ=ON >/dev/null
cmake --build build/fuzz -j "$(nproc)" --target fuzz_targets
for target in build/fuzz/bin/fuzz_*; do
  corpus="build/fuzz/corpus/$(basename "$target")"
  mkdir -p "$corpus"
  echo "$(basename "$target"): ${seconds}s"
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 "$corpus" 2>&1 \
    | grep -E 'stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb|ERROR|Done' || true
  test "${PIPESTATUS[0]}" -eq 0
done
