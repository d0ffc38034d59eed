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

# Plays with the given arguments, prints the last line under a label, and stops the test unless
# the exit status and that line are the expected ones.
expect_play() {
  local status="$1" fragment="$2" label="$3"
  shift 3
  local out rc=0
  out=$(./build/ci/stagescript play "$@") || rc=$?
  local last="${out##*$'\n'}"
  echo "$label: $last"
  if [ "$rc" != "$status" ] || [[ "$last" != *"$fragment"* ]]; then
    echo "expected exit status $status and a line holding '$fragment', got exit status $rc" >&2
    exit 1
  fi
}

echo "== the day-code stages on every day code, and on codes that match no monster set or map"
for day in 0 1 2 3 4 5 6 7 8; do
  for stage in X_6000 X_6001 X_6002; do
    expect_play 0 "result: reached its end" "$stage day $day" "$stage" --day "$day"
  done
done
# X_6002 stands on a fixed map and never reads the day code.
expect_play 0 "result: reached its end" "X_6002 day 9" X_6002 --day 9
for stage in X_6000 X_6001; do
  expect_play 1 "day code 9 matches no monster set of $stage" "$stage day 9" "$stage" --day 9
  expect_play 1 "day code -1 matches no monster set of $stage" "$stage day -1" "$stage" --day -1
  expect_play 1 "day code 2.5 matches no map and no monster set of $stage" "$stage day 2.5" "$stage" --day 2.5
done
echo "== the missions played to the end of their time-out"
expect_play 0 "17 stages played, 17 reached their end" "time-out" X_3500 X_3501 X_3502 X_3503 X_3504 X_3505 X_3506 \
  X_3507 X_3508 X_3509 X_3510 X_3511 X_3512 X_3513 X_3514 X_3515 X_700 --time-out
echo "== the PvP stages on every day code and on codes past the table"
for day in 0 1 2 3 4 5 6 7 8; do
  expect_play 0 "3 stages played, 3 reached their end" "PvP day $day" X_21000 X_21001 X_21004 --day "$day"
done
for day in 9 -1 2.5; do
  for stage in X_21000 X_21001 X_21004; do
    expect_play 1 "day code $day matches no map of $stage" "$stage day $day" "$stage" --day "$day"
  done
done
echo "== the random-map stages on every answer of Script.GetRand(4) and on answers past their maps"
for stage in X_20000 X_21003; do
  for rand in 0 1 2 3; do
    expect_play 0 "result: reached its end" "$stage rand $rand" "$stage" --rand "$rand"
  done
  for rand in 4 -1; do
    expect_play 1 "Script.GetRand(4) answer $rand matches no map of $stage" "$stage rand $rand" "$stage" --rand "$rand"
  done
done
