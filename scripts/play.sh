#!/usr/bin/env bash
# Set up, build (release) and start the game. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target missiondrive
exec build/release/app/missiondrive "$@"
