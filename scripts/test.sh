#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake --preset ci >/dev/null
cmake --build --preset ci
ctest --preset ci -j"$(nproc)"
./build/ci/stagescript check
echo "== play --all (the story shown)"
./build/ci/stagescript play --all
echo "== play --all --story 0 (the story not shown)"
./build/ci/stagescript play --all --story 0 | tail -n 1 | sed 's/^/story 0: /'
echo "== the day-code stages on every day code"
# The stages whose map and monsters follow the day code, on every day code.
for day in 0 1 2 3 4 5 6 7 8; do
  for stage in X_6000 X_6001 X_6002; do
    ./build/ci/stagescript play "$stage" --day "$day" | tail -n 1 | sed "s/^/$stage day $day: /"
  done
done
