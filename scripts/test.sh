#!/usr/bin/env bash
# Set up, build and run every test. One build serves them all: clang with AddressSanitizer and
# UndefinedBehaviorSanitizer (the `asan` preset, warnings as errors), its libraries instrumented
# for libFuzzer too, so the fuzz harnesses are part of it (scripts/fuzz.sh runs them on this build
# with MD_FUZZ_BUILD=build/asan). A sanitizer report fails the test it shows in.
# MD_JOBS: fewer compile jobs on a shared machine (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/install_clang.sh
jobs=${MD_JOBS:-$(nproc)}
cmake --preset asan -DMD_WERROR=ON >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"
