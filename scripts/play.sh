#!/usr/bin/env bash
# Builds hauler (Release) and starts it; extra arguments go to the game.
# With no display and no arguments there is nothing to look at, so the
# autopilot plays the first city levels and prints how each went.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DHAULER_BUILD_TESTS=OFF -DHAULER_BUILD_BENCH=OFF >/dev/null
cmake --build build-release -j"$(nproc)" --target hauler
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play: no display here; the autopilot plays city levels 0 to 2 (run with a display to play yourself)"
  exec ./build-release/app/hauler --headless --autoplay city:0-2
fi
exec ./build-release/app/hauler "$@"
