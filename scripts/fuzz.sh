#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time (seconds, default 60)
# from the committed seeds. A crash leaves its input in build/fuzz/crashes/: keep it as a test
# in tests/fuzz_inputs/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-60}"
./scripts/deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
mkdir -p build/fuzz/crashes
for target in stage_file_fuzz scenario_fuzz scene_file_fuzz catalog_fuzz; do
  work="build/fuzz/corpus/$target"
  mkdir -p "$work"
  cp -n fuzz/seeds/"$target"/* "$work"/ 2>/dev/null || true
  cp -n tests/fuzz_inputs/"$target"/* "$work"/ 2>/dev/null || true
  echo "== $target for ${secs}s"
  ./build/fuzz/fuzz/"$target" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix=build/fuzz/crashes/"$target"- -print_final_stats=1 "$work" 2>&1 | tail -n 12
done
