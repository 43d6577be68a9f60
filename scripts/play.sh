#!/usr/bin/env bash
# Builds hauler (Release) and starts it. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DHAULER_BUILD_TESTS=OFF -DHAULER_BUILD_BENCH=OFF >/dev/null
cmake --build build-release -j"$(nproc)" --target hauler
exec ./build-release/app/hauler "$@"
