#!/usr/bin/env bash
# CI: the release build (warnings as errors) with its tests, which serves three checks at once:
# - the sweeps the default run leaves out (every vehicle on every level, the unit binary as one
#   shuffled process), quicker here than on the debug build;
# - its Debian package, installed on a clean Debian 12 (a fresh minimal root made by debootstrap,
#   where apt brings only the declared dependencies), playing the headless smoke scenario from its
#   installed files;
# - the desktop file and metainfo validated.
# The fresh root is fetched in the background while the build compiles.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/setup.sh

need=(appstream desktop-file-utils debootstrap)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

work=$(mktemp -d /tmp/md-package.XXXXXX)
root=$work/root
boot=
cleanup() {
  if [ -n "$boot" ]; then kill "$boot" 2>/dev/null; wait "$boot" 2>/dev/null; fi
  for m in proc sys dev/pts; do
    if mountpoint -q "$root/$m" 2>/dev/null; then umount -l "$root/$m"; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

# A clean Debian 12, fetched while the build runs: only what the package declares comes in later.
debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >"$work/debootstrap.log" 2>&1 &
boot=$!

jobs=${MD_JOBS:-$(nproc)}
build=build/package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMD_WERROR=ON \
  -DMD_BUILD_TESTS=ON -DMD_BUILD_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j "$jobs"

# The sweeps, on the release build.
ctest --test-dir "$build" -L sweep -j "$jobs" --output-on-failure
rm -f "$build"/missiondrive_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/missiondrive_*.deb)
echo "package: $deb ($(du -h "$deb" | cut -f1))"
dpkg-deb --info "$deb" | sed -n '/Depends/p'

# The files as installed: every desktop file valid, the icon and licences where they belong.
dpkg-deb -x "$deb" "$work/files"
appstreamcli validate --no-net --pedantic "$work/files/usr/share/metainfo/com.missiondrive.game.metainfo.xml"
desktop-file-validate "$work/files/usr/share/applications/com.missiondrive.game.desktop"
for f in usr/bin/missiondrive usr/share/missiondrive/content/scenes/build.json \
         usr/share/icons/hicolor/256x256/apps/com.missiondrive.game.png \
         usr/share/doc/missiondrive/copyright usr/share/doc/missiondrive/LICENSE; do
  [ -e "$work/files/$f" ] || { echo "package: $f is missing"; exit 1; }
done

rc=0
wait "$boot" || rc=$?
boot=
[ "$rc" -eq 0 ] || { tail -20 "$work/debootstrap.log"; exit 1; }
mount -t proc proc "$root/proc"
cp "$deb" "$root/tmp/missiondrive.deb"
cp tests/scenarios/menus_road.json "$root/tmp/smoke.json"
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  /tmp/missiondrive.deb >"$work/apt.log" 2>&1 || { tail -30 "$work/apt.log"; exit 1; }
chroot "$root" missiondrive --version
chroot "$root" env HOME=/root missiondrive --headless --script /tmp/smoke.json --data-dir /tmp/md \
  --config=mission.seed=1 >"$work/report.json" ||
  { cat "$work/report.json"; echo "package: the smoke scenario failed in the clean system"; exit 1; }
# A picture through the declared GL drivers (EGL without a display).
chroot "$root" env HOME=/root missiondrive --headless --screenshot /tmp/shot.png --after 0.5 --data-dir /tmp/md2
[ -s "$root/tmp/shot.png" ] || { echo "package: no picture from the installed game"; exit 1; }
# No display: a clear line and the exit code for a game that cannot start.
set +e
chroot "$root" env -u DISPLAY -u WAYLAND_DISPLAY HOME=/root missiondrive --data-dir /tmp/md3 2>"$work/nodisplay.txt"
rc=$?
set -e
[ "$rc" -eq 2 ] && grep -q "no display" "$work/nodisplay.txt" ||
  { cat "$work/nodisplay.txt"; echo "package: without a display the game exited $rc"; exit 1; }
# From the menu entry: the desktop file's command opens its window on a virtual display, runs its
# first scene and keeps running. The display server comes in only now, after the checks above, so it
# cannot bring in a library the package forgot to declare.
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  xvfb xauth >"$work/apt-xvfb.log" 2>&1 || { tail -30 "$work/apt-xvfb.log"; exit 1; }
entry=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/com.missiondrive.game.desktop" | sed 's/ %[A-Za-z]//g')
set +e
chroot "$root" env HOME=/root timeout 20 xvfb-run -a -s "-screen 0 1280x720x24" sh -c "$entry" \
  >"$work/entry.txt" 2>&1
rc=$?
set -e
log=$root/root/.local/share/com.missiondrive.game/logs/missiondrive.log
if [ "$rc" -ne 124 ] || ! grep -q 'scene "Start" is running' "$log" || ! grep -q 'Window: 1280x720' "$log"; then
  cat "$work/entry.txt"; [ -e "$log" ] && tail -40 "$log"
  echo "package: the menu entry's command ($entry) did not keep a window running (exit $rc)"; exit 1
fi
echo "package: installs on a clean Debian 12, plays the smoke scenario and opens its window from the menu entry"
