#!/usr/bin/env bash
# Builds the browser version of the game into build/web/site/ (index.html, game.js, game.wasm,
# game.data): serve that folder and open it on a phone. Only Debian's packages and source
# packages are used: SDL2, Bullet, libogg and libvorbis come from `apt-get source` and are built
# for WebAssembly once per version, then kept in ~/.cache/missiondrive-web/ (MD_WEB_CACHE).
#
#   scripts/web.sh                          build (incremental)
#   MD_WEB_JOBS=2 scripts/web.sh            at most two compiler runs at a time
#   MD_WEB_OPT=-O1 MD_WEB_UNITY=ON scripts/web.sh
#                                           the cheapest build from scratch (CI): the game's
#                                           sources compiled in batches, less optimized, the
#                                           module linked without the optimizer's long passes
#                                           (MD_WEB_LINK_OPT sets the link's level alone)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="${MD_WEB_BUILD:-$root/build/web}"
jobs="${MD_WEB_JOBS:-$(( $(nproc) < 4 ? $(nproc) : 4 ))}"
cache="${MD_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/missiondrive-web}"
opt="${MD_WEB_OPT:--O2}"
link_opt="${MD_WEB_LINK_OPT:-$opt}"
unity="${MD_WEB_UNITY:-OFF}"
deps_opt="-O2"

"$root/scripts/setup.sh" --web
# Debian's emscripten runs its JavaScript tools (acorn) from Debian's Node modules folder.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
mkdir -p "$cache" "$out"

# --- the libraries, built for WebAssembly once per source package version and kept -----------
# Kept in $cache outside the build tree (a fresh clone or CI run finds them there), under a key
# of the source packages' versions, web/deps/CMakeLists.txt, emscripten's version and the flags;
# anything else builds anew. One build at a time per cache.
declare -A dsc
for pkg in libsdl2 bullet libogg libvorbis; do
  dsc[$pkg]=$(apt-get source --print-uris -qq "$pkg" | awk '$2 ~ /\.dsc$/ {print $2; exit}')
  [ -n "${dsc[$pkg]}" ] || { echo "web: no source package $pkg (is the deb-src entry there?)" >&2; exit 1; }
done
key="$( (printf '%s\n' "${dsc[@]}" | sort; cat "$root/web/deps/CMakeLists.txt"; emcc --version | sed -n 1p; echo "$deps_opt") \
  | sha256sum | cut -c1-16)"
deps="$cache/deps-$key"
exec 9>"$cache/lock"
flock 9
if [ ! -e "$deps/prefix/.ok" ]; then
  t0=$SECONDS
  dirs=()
  for pkg in libsdl2 bullet libogg libvorbis; do
    name="${dsc[$pkg]%.dsc}"
    src="$cache/src/$name"
    if [ ! -e "$src/.ok" ]; then
      echo "web: fetching the source package $name"
      rm -rf "$src" && mkdir -p "$src"
      (cd "$src" && apt-get source --download-only -qq "$pkg=${name#*_}" >/dev/null 2>"$src/fetch.log" &&
         dpkg-source -q -x "${dsc[$pkg]}" unpacked >>"$src/fetch.log" 2>&1) ||
        { cat "$src/fetch.log" >&2; exit 1; }
      touch "$src/.ok"
    fi
    dirs+=("$src/unpacked")
  done
  echo "web: building SDL2, Bullet, libogg and libvorbis for WebAssembly"
  rm -rf "$deps" && mkdir -p "$deps"
  emcmake cmake -S "$root/web/deps" -B "$deps/build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="$deps_opt -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="$deps_opt -DNDEBUG" \
    -DMD_SDL_DIR="${dirs[0]}" -DMD_BULLET_DIR="${dirs[1]}" -DMD_OGG_DIR="${dirs[2]}" -DMD_VORBIS_DIR="${dirs[3]}" \
    -DCMAKE_INSTALL_PREFIX="$deps/prefix.new" >"$deps/config.log" 2>&1 || { tail -30 "$deps/config.log"; exit 1; }
  cmake --build "$deps/build" -j"$jobs" >"$deps/build.log" 2>&1 || { tail -30 "$deps/build.log"; exit 1; }
  cmake --install "$deps/build" >/dev/null
  rm -rf "$deps/build"
  mv "$deps/prefix.new" "$deps/prefix"
  touch "$deps/prefix/.ok"
  echo "web: libraries built in $((SECONDS - t0)) s"
fi
flock -u 9

# --- Debian's header-only libraries, without the rest of /usr/include ---------------------------
inc="$out/include"
mkdir -p "$inc"
for h in nlohmann spdlog fmt glm stb CLI tiny_gltf.h; do
  [ -e "$inc/$h" ] || ln -s "/usr/include/$h" "$inc/$h"
done

# --- the game -----------------------------------------------------------------------------------
echo "web: building the game ($opt, linked with $link_opt${unity/ON/, in batches})"
# A compiler cache, where there is one, makes a rebuild of the same sources nearly free.
launcher=()
if [ "${MD_WEB_CCACHE:-1}" != 0 ] && command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
else
  launcher=(-UCMAKE_C_COMPILER_LAUNCHER -UCMAKE_CXX_COMPILER_LAUNCHER)
fi
emcmake cmake -S "$root/web" -B "$out/game" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="$opt -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="$opt -DNDEBUG" \
  -DCMAKE_EXE_LINKER_FLAGS_RELEASE="$link_opt" -DMD_WEB_UNITY="$unity" "${launcher[@]}" \
  -DMD_DEPS_PREFIX="$deps/prefix" -DMD_DEPS_INCLUDE="$inc" \
  -DMD_WERROR="${MD_WERROR:-ON}" >"$out/game-config.log" 2>&1 || { tail -30 "$out/game-config.log"; exit 1; }
cmake --build "$out/game" -j"$jobs"

site="$out/site"
mkdir -p "$site"
cp "$root/web/index.html" "$out/game/game.js" "$out/game/game.wasm" "$out/game/game.data" "$site/"
echo "web: the page is in $site (serve it, e.g. python3 -m http.server -d $site 8080)"
