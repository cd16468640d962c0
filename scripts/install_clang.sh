#!/usr/bin/env bash
# clang and its runtime libraries (libFuzzer and the sanitizers), for the fuzz harnesses and the
# sanitizer builds; a no-op once they are installed.
set -euo pipefail
for p in clang libclang-rt-14-dev; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$p" >/dev/null
  fi
done
