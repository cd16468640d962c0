#!/usr/bin/env bash
# The browser build, played in headless Chromium (scripts/web_test.sh): built as cheaply as it
# can be from scratch (the game's sources in batches, -O1, no link-time optimization), with the
# libraries from Debian's source packages kept in ~/.cache/missiondrive-web between runs (a
# machine without them builds them first, a few minutes more). The mission frame is compared with
# the desktop build's and a promotion video plays from the promotion server, both from the
# test command's sanitized build (build/asan; built here when this stage runs alone).
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/setup.sh
scripts/install_clang.sh
jobs=$(nproc)
cmake --preset asan -DMD_WERROR=ON >/dev/null
cmake --build build/asan -j "$jobs" --target missiondrive md_promo_server
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitize/lsan.supp
t0=$SECONDS
MD_WEB_OPT=-O1 MD_WEB_UNITY=ON MD_WEB_JOBS="$jobs" MD_WEB_BUILD=build/web-ci scripts/web.sh
echo "web: page built in $((SECONDS - t0)) s"
MD_WEB_SKIP_BUILD=1 MD_WEB_BUILD=build/web-ci MD_NATIVE_BUILD=build/asan scripts/web_test.sh
