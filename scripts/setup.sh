#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those missing; silent when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libcurl4-openssl-dev nlohmann-json3-dev libspdlog-dev libcli11-dev libglm-dev libbullet-dev
  libsdl2-dev libepoxy-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libstb-dev
  libvorbis-dev libtinygltf-dev fonts-dejavu-core xvfb xauth x11-utils appstream desktop-file-utils
  python3
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
)

# `--web`: the browser build (scripts/web.sh) adds emscripten, Chromium and Node's WebSocket
# library (for driving the page), the source packages' tools, and a deb-src entry for
# `apt-get source`.
if [ "${1:-}" = "--web" ]; then
  packages+=(emscripten chromium node-ws dpkg-dev xz-utils)
  command -v node >/dev/null 2>&1 || packages+=(nodejs)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ "${1:-}" = "--web" ] && ! apt-get source --print-uris -qq libsdl2 >/dev/null 2>&1; then
  echo "setup: adding Debian's source packages (deb-src) to apt"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  . /etc/os-release
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$VERSION_CODENAME" "$VERSION_CODENAME" | "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/missiondrive-src.sources >/dev/null
  "${sudo_cmd[@]}" apt-get update -qq
fi
