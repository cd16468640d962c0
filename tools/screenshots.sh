#!/usr/bin/env bash
# Renders every screen of the game's road headless (offscreen GL) into docs/screenshots/.
# Usage: tools/screenshots.sh [path to missiondrive]   (default: the debug build)
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/debug/app/missiondrive}
out=docs/screenshots
mkdir -p "$out"
seed=$(mktemp)
trap 'rm -f "$seed"' EXIT
shot() {  # name, seconds, scene or "" for the start-up scene, seed json
  local data
  data=$(mktemp -d)
  printf '%s' "$4" > "$seed"
  local args=(--headless --data-dir "$data" --seed-prefs "$seed" --screenshot "$out/$1.png" --after "$2")
  [ -n "$3" ] && args+=(--scene "$3")
  "$game" "${args[@]}" >/dev/null 2>&1 || echo "screenshot $1 failed" >&2
  rm -rf "$data"
}
returning='{"int": {"PrivacyPanel": 1, "UnLockLevel": 4, "CurrentLevel": 3, "Vehicle": 1, "TotalEarning": 4200, "Vehicle1": 1, "LevelStar0": 2, "LevelStar1": 1, "LevelStar2": 0}}'
shot 01_privacy_gate 1 "" '{}'
shot 02_menu 1.5 "Menu" "$returning"
shot 03_vehicle_selection 2 "Vehicle Selection" "$returning"
shot 04_level_selection 2 "Level Selection" "$returning"
shot 05_mission 6 "Game Play" "$returning"
completed='{"int": {"PrivacyPanel": 1, "UnLockLevel": 3, "CurrentLevel": 3, "Stars": 3, "Earning": 1500, "Time": 55, "TotalEarning": 4200}, "string": {"GameOver": "LevelCompleted"}}'
shot 06_results_completed 5 "Game Over" "$completed"
failed='{"int": {"PrivacyPanel": 1, "UnLockLevel": 3, "CurrentLevel": 3, "Stars": 1, "Earning": 600, "Time": 5, "TotalEarning": 4200}, "string": {"GameOver": "Crash", "HitOver": "NotOver"}}'
shot 07_results_failed 4 "Game Over" "$failed"
ls -1 "$out"
