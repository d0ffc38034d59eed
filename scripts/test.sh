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
echo "== the missions played to the end of their time-out"
./build/ci/stagescript play X_3500 X_3501 X_3502 X_3503 X_3504 X_3505 X_3506 X_3507 X_3508 X_3509 X_3510 X_3511 \
  X_3512 X_3513 X_3514 X_3515 X_700 --time-out | tail -n 1 | sed 's/^/time-out: /'
echo "== the PvP stages on every day code and on codes past the table"
for day in 0 1 2 3 4 5 6 7 8 9 -1 2.5; do
  ./build/ci/stagescript play X_21000 X_21001 X_21004 --day "$day" | tail -n 1 | sed "s/^/PvP day $day: /"
done
