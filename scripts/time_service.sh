#!/usr/bin/env bash
# The web time service for the daily-reward calendar, on 127.0.0.1 (see README "Daily rewards").
#
#   scripts/time_service.sh [--port N] [--time ISO] [--fail N] [--delay S] [--answer MODE]
#       builds md_time_service (release) if needed and serves until Ctrl+C
#   scripts/time_service.sh --play [game flags]
#       serves on a free port and plays the game against it; the service ends with the game
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target md_time_service >/dev/null
service=build/release/tools/md_time_service

if [[ "${1:-}" != "--play" ]]; then
  exec "$service" "$@"
fi
shift
cmake --build --preset release --target missiondrive >/dev/null
url_file=$(mktemp)
"$service" --url-file "$url_file" &
service_pid=$!
trap 'kill "$service_pid" 2>/dev/null || true; rm -f "$url_file"' EXIT
for _ in $(seq 100); do
  [[ -s "$url_file" ]] && break
  sleep 0.05
done
[[ -s "$url_file" ]] || { echo "the time service did not start" >&2; exit 1; }
build/release/app/missiondrive --config "time_service.url=$(cat "$url_file")" "$@"
