#!/usr/bin/env bash
# Pictures of every level, taken headless (offscreen GL) while the autopilot drives it with the
# vehicle the level table says it suits: docs/screenshots/level<N>_<moment>.png.
# Usage: tools/levels/screenshots.sh [path to missiondrive]   (default: the debug build)
set -euo pipefail
cd "$(dirname "$0")/../.."
game=${1:-build/debug/app/missiondrive}
out=docs/screenshots
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shoot() {  # level, vehicle, steps
  local data="$work/data$1"
  mkdir -p "$data"
  printf '{"int": {"PrivacyPanel": 1, "CurrentLevel": %s, "UnLockLevel": %s, "Vehicle": %s}}' "$1" "$1" "$2" > "$work/seed$1.json"
  printf '{"steps": [%s]}' "$3" > "$work/script$1.json"
  "$game" --headless --data-dir "$data" --seed-prefs "$work/seed$1.json" --scene "Game Play" \
    --script "$work/script$1.json" >/dev/null 2>&1 || echo "level $1: a step failed" >&2
}
shoot 1 1 "{\"wait\": 3}, {\"screenshot\": \"$out/level1_opening.png\"},
  {\"autopilot\": true}, {\"until\": {\"field\": \"levelscript.stationend\", \"equals\": true}, \"timeout\": 30},
  {\"wait\": 14}, {\"screenshot\": \"$out/level1_city.png\"}"
shoot 2 7 "{\"autopilot\": true}, {\"until\": {\"field\": \"firefightertrigger.anim\", \"equals\": \"Player/Crew\"}, \"timeout\": 60},
  {\"wait\": 1}, {\"screenshot\": \"$out/level2_fire.png\"}"
shoot 3 3 "{\"autopilot\": true}, {\"until\": {\"field\": \"levelscript.stationend\", \"equals\": true}, \"timeout\": 30},
  {\"wait\": 9}, {\"screenshot\": \"$out/level3_hill.png\"}"
for n in $(seq 4 20); do
  v=$(python3 -c "import json; print(json.load(open('content/tables/levels.json'))[$n - 1]['vehicle'])")
  shoot "$n" "$v" "{\"autopilot\": true}, {\"until\": {\"field\": \"levelscript.stationend\", \"equals\": true}, \"timeout\": 40},
    {\"wait\": 12}, {\"screenshot\": \"$out/level${n}.png\"}" &
  if (( n % 4 == 3 )); then wait; fi
done
wait
ls -1 "$out"/level*
