#!/usr/bin/env bash
# Installs what is missing, builds the command alone (build/release/stagescript) and plays a stage
# through with our host (default X_1015).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target stagescript
./build/release/stagescript play "${1:-X_1015}"
