#!/usr/bin/env bash
# Pictures of the game as a player sees it, taken in the real window by the automation runner:
# a new player's road from the privacy gate through the menu, the hub and level selection, and
# the streets of several districts while the autopilot drives, into docs/screenshots/look_*.png.
# Usage: tools/window_screenshots.sh [path to missiondrive]   (default: the debug build)
# Needs a display: DISPLAY as it is, or a virtual one from xvfb-run when none is set.
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/debug/app/missiondrive}
out=docs/screenshots
mkdir -p "$out"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x720x24" "$0" "$@"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run() {  # name, steps, extra flags...
  local name=$1 steps=$2
  shift 2
  mkdir -p "$work/$name"
  printf '{"steps": [%s]}' "$steps" > "$work/$name.json"
  "$game" --data-dir "$work/$name" --width 1280 --height 720 --script "$work/$name.json" "$@" \
    > "$work/$name.report" 2>&1 || { echo "$name: a step failed" >&2; grep -o '"ok": false[^}]*' "$work/$name.report" >&2 || true; }
}
continue_to() {  # the loading screen's button, then the scene
  printf '{"until": {"text": "CONTINUE"}, "timeout": 10}, {"tap": "Loading/LoadButton"},
    {"until": {"scene": "%s"}, "timeout": 10}, {"wait": 1.5}' "$1"
}

# A new player: the welcome beside the menu, the turntable (the copter on its skids), the levels.
run road "{\"ad_fill\": 0}, {\"tap\": \"PrivacyCanvas/Panel/Accept\"}, {\"until\": {\"scene\": \"Menu\"}, \"timeout\": 6},
  {\"wait\": 3}, {\"screenshot\": \"$out/look_menu_first_start.png\"},
  {\"tap\": \"Canvas/Welcome/Card/GotIt\"}, {\"tap\": \"Canvas/Play\"}, $(continue_to "Vehicle Selection"),
  {\"screenshot\": \"$out/look_hub_turntable.png\"},
  $(for _ in 1 2 3 4 5 6 7; do printf '{"tap": "Canvas/Next"}, '; done) {\"wait\": 1.5},
  {\"screenshot\": \"$out/look_hub_copter_on_skids.png\"},
  $(for _ in 1 2 3 4 5 6 7; do printf '{"tap": "Canvas/Previous"}, '; done) {\"wait\": 0.5},
  {\"tap\": \"Canvas/Actions/Play\"}, $(continue_to "Level Selection"),
  {\"screenshot\": \"$out/look_level_selection.png\"}"

# Districts at High quality (every surface textured): level, vehicle, seconds after the
# hand-over, picture name; two at a time.
shoot() {
  printf '{"int": {"PrivacyPanel": 1, "CurrentLevel": %s, "UnLockLevel": %s, "Vehicle": %s, "Vehicle%s": 1, "Quality": 2, "ControlsHintSeen": 1}}' \
    "$1" "$1" "$2" "$2" > "$work/seed$1.json"
  run "level$1" "{\"ad_fill\": 0}, {\"autopilot\": true},
    {\"until\": {\"field\": \"levelscript.stationend\", \"equals\": true}, \"timeout\": 60},
    {\"wait\": $3}, {\"screenshot\": \"$out/look_$4.png\"}" --scene "Game Play" --seed-prefs "$work/seed$1.json"
}
shoot 1 1 10 level1_city_street & shoot 4 1 14 level4_harbour & wait
shoot 6 5 12 level6_desert & shoot 7 4 12 level7_night_city & wait
shoot 9 9 10 level9_hills & shoot 11 6 12 level11_industrial_yard & wait
shoot 13 11 12 level13_airport & shoot 18 9 12 level18_forest & wait
shoot 8 8 12 level8_copter_over_the_city
# The fire crew at work: the drive ends with the view from above, steam over the fire.
printf '{"int": {"PrivacyPanel": 1, "CurrentLevel": 10, "UnLockLevel": 10, "Vehicle": 7, "Quality": 2}}' > "$work/seed10.json"
run level10 "{\"ad_fill\": 0}, {\"autopilot\": true},
  {\"until\": {\"field\": \"firefightertrigger.anim\", \"equals\": \"Player/Crew\"}, \"timeout\": 90},
  {\"wait\": 3.5}, {\"screenshot\": \"$out/look_level10_fire_crew_from_above.png\"}" \
  --scene "Game Play" --seed-prefs "$work/seed10.json"
ls -1 "$out"/look_*
