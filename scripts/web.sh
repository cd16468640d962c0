#!/usr/bin/env bash
# Builds the browser version of the game into build/web/site/ (index.html, game.js, game.wasm,
# game.data): serve that folder and open it on a phone. Only Debian's packages and source
# packages are used: SDL2, Bullet, libogg and libvorbis come from `apt-get source` and are built
# for WebAssembly once, then kept in build/web/deps/ (delete it to rebuild them).
#
#   scripts/web.sh            build (incremental)
#   MD_WEB_JOBS=2 scripts/web.sh
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="${MD_WEB_BUILD:-$root/build/web}"
jobs="${MD_WEB_JOBS:-$(( $(nproc) < 4 ? $(nproc) : 4 ))}"
deps="${MD_WEB_DEPS:-$out/deps}"
src="$deps/src"

"$root/scripts/setup.sh" --web
# Debian's emscripten runs its JavaScript tools (acorn) from Debian's Node modules folder.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

# --- Debian's source packages -------------------------------------------------------------------
mkdir -p "$src"
for pkg in libsdl2 bullet libogg libvorbis; do
  if ! compgen -G "$src/$pkg.ok" >/dev/null; then
    echo "web: fetching the source package $pkg"
    (cd "$src" && apt-get source --download-only -qq "$pkg" >/dev/null 2>"$src/$pkg.log")
    dsc=$(ls -t "$src"/"${pkg}"_*.dsc | head -1)
    (cd "$src" && dpkg-source -q -x "$(basename "$dsc")" >>"$src/$pkg.log" 2>&1)
    touch "$src/$pkg.ok"
  fi
done
first_dir() { find "$src" -maxdepth 1 -mindepth 1 -type d -name "$1" | head -1; }
sdl_src="$(first_dir 'libsdl2-*')"

# --- Debian's header-only libraries, without the rest of /usr/include ---------------------------
inc="$deps/include"
mkdir -p "$inc"
for h in nlohmann spdlog fmt glm stb CLI tiny_gltf.h; do
  [ -e "$inc/$h" ] || ln -s "/usr/include/$h" "$inc/$h"
done

# --- the libraries, built for WebAssembly once and kept -----------------------------------------
# The prefix is rebuilt when web/deps/CMakeLists.txt or a source package changes; a CI cache
# can keep build/web/deps (or MD_WEB_DEPS) between runs.
stamp_want="$( (cat "$root/web/deps/CMakeLists.txt"; ls "$src"/*.dsc; emcc --version | sed -n 1p) | sha256sum | cut -c1-16)"
if [ "$(cat "$deps/prefix/.stamp" 2>/dev/null)" != "$stamp_want" ]; then
  echo "web: building SDL2, Bullet, libogg and libvorbis for WebAssembly"
  t0=$SECONDS
  rm -rf "$deps/build" "$deps/prefix"
  emcmake cmake -S "$root/web/deps" -B "$deps/build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DMD_DEPS_SRC="$src" -DCMAKE_INSTALL_PREFIX="$deps/prefix" \
    >"$deps/config.log" 2>&1 || { tail -30 "$deps/config.log"; exit 1; }
  cmake --build "$deps/build" -j"$jobs" >"$deps/build.log" 2>&1 || { tail -30 "$deps/build.log"; exit 1; }
  cmake --install "$deps/build" >/dev/null
  echo "$stamp_want" >"$deps/prefix/.stamp"
  echo "web: libraries built in $((SECONDS - t0)) s"
fi

# --- the game -----------------------------------------------------------------------------------
echo "web: building the game"
emcmake cmake -S "$root/web" -B "$out/game" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DMD_DEPS_PREFIX="$deps/prefix" -DMD_DEPS_INCLUDE="$inc" \
  -DMD_WERROR="${MD_WERROR:-ON}" >"$out/game-config.log" 2>&1 || { tail -30 "$out/game-config.log"; exit 1; }
cmake --build "$out/game" -j"$jobs"

site="$out/site"
mkdir -p "$site"
cp "$root/web/index.html" "$out/game/game.js" "$out/game/game.wasm" "$out/game/game.data" "$site/"
echo "web: the page is in $site (serve it, e.g. python3 -m http.server -d $site 8080)"
