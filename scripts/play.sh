#!/usr/bin/env bash
# Set up, build (release) and start the game. Extra arguments go to the game.
# The publisher's catalogue for the promotions comes from the bundled promotion server on
# 127.0.0.1:8781 (content/config/app.json points there), started here and stopped with the game;
# if it cannot start (the port is taken), the game shows its built-in app list.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target missiondrive md_promo_server
build/release/tools/md_promo_server --port 8781 >/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
build/release/app/missiondrive "$@"
