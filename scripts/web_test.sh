#!/usr/bin/env bash
# Builds the browser version (scripts/web.sh) and plays it in headless Chromium on 127.0.0.1
# with a phone's viewport and touch events (web/test/browser_test.js): the privacy notice, the
# menu, a vehicle, level 1 finished by the autopilot, the results and a reload keeping the
# balance. Where the desktop build is there (MD_NATIVE_BUILD, default build/debug), the mission
# frame is also drawn natively and compared with the page's, and a promotion video from its
# promotion server plays in the page. Screenshots and report.json land in build/web/test/.
# Options go to the driver, e.g.
#
#   scripts/web_test.sh --seed 3
#   MD_WEB_SKIP_BUILD=1 scripts/web_test.sh     # play the page already built
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="${MD_WEB_BUILD:-$root/build/web}"
native="${MD_NATIVE_BUILD:-$root/build/debug}"
if [ -z "${MD_WEB_SKIP_BUILD:-}" ]; then
  "$root/scripts/web.sh"
fi
extra=()
[ -x "$native/app/missiondrive" ] && extra+=(--native "$native/app/missiondrive")
[ -x "$native/tools/md_promo_server" ] && extra+=(--promo-server "$native/tools/md_promo_server")
NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}" \
  node "$root/web/test/browser_test.js" --site "$out/site" --out "$out/test" "${extra[@]}" "$@"
