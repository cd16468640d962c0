#!/usr/bin/env bash
# CI: one clang build with AddressSanitizer and UndefinedBehaviorSanitizer (build/sanitize; its
# libraries are also instrumented for libFuzzer, so the fuzz harnesses link the same objects as
# the tests) serves three runs:
#   address  the game's tests (md_tests, the engine's among them) and the headless scenarios,
#            played by the sanitized game;
#   fuzz     every fuzz harness (scripts/fuzz.sh), its regressions once, then 20 s on its corpus;
#   thread   the tests of the code that runs threads of its own (clips decoded in the background,
#            the mixer the audio callback reads, the HTTP client) in a ThreadSanitizer build of
#            their own, which is small.
# Any sanitizer report fails the stage.
#
#   scripts/ci/30-sanitize.sh                   all three
#   scripts/ci/30-sanitize.sh address fuzz      some of them
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/setup.sh
kinds=("$@")
[ ${#kinds[@]} -eq 0 ] && kinds=(address fuzz thread)
jobs=${MD_JOBS:-$(nproc)}  # MD_JOBS: fewer on a shared machine
for kind in "${kinds[@]}"; do
  case $kind in address | fuzz | thread) ;; *) echo "sanitize: unknown kind $kind (address, fuzz or thread)"; exit 64 ;; esac
done

# libFuzzer and clang's sanitizer runtimes.
scripts/install_clang.sh

# Light optimisation and line tables only: quicker to build and to run than a debug build, with
# stack traces that still name the line.
configure() {
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1 -fno-omit-frame-pointer" \
    -DCMAKE_C_FLAGS="-O1 -g1" -DMD_WERROR=ON -DMD_PCH=ON -DMD_BUILD_BENCH=OFF "${@:2}" >/dev/null
}

# Runs a test binary in one shard per core; the shards' output is printed when one fails.
run_sharded() {
  local binary=$1 filter=$2 log=$3 pids=() failed=0
  for ((i = 0; i < jobs; i++)); do
    GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$i "$binary" --gtest_brief=1 --gtest_filter="$filter" \
      >"$log.$i" 2>&1 &
    pids+=($!)
  done
  for ((i = 0; i < jobs; i++)); do
    if ! wait "${pids[$i]}"; then
      echo "sanitize: shard $i of $binary failed:"; grep -v '^\[[0-9:.]*\] \[' "$log.$i" | tail -80
      failed=1
    fi
  done
  return $failed
}

# Reports stop the process at the first fault, in the game's child processes too. The one leak
# suppressed is the system's D-Bus library's (tests/sanitize/lsan.supp).
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitize/lsan.supp
# The sweeps run on the release build (scripts/ci/20-release.sh). The one test that opens the
# game's window runs on its own without the leak check: Mesa's software driver is unloaded when
# the window closes, and what it still held shows as leaks with no library name a suppression could
# match (they go when the driver stays loaded). Memory errors are still reported.
window_tests='OneGamePerDataFolder.StartingTheGameAgainBringsTheFirstWindowForward'
tests_filter="-*Sweep.*:Levels/AutopilotRun.*:Roll/TallVehicle.*:$window_tests"
asan_build=build/sanitize
want() { [[ " ${kinds[*]} " == *" $1 "* ]]; }
status=0
if want address || want fuzz; then
  start=$(date +%s)
  CC=clang CXX=clang++ configure "$asan_build" -DMD_FUZZ=ON
  targets=()
  want address && targets+=(md_tests missiondrive)
  want fuzz && targets+=(md_fuzzers)
  cmake --build "$asan_build" --target "${targets[@]}" -j "$jobs"
  echo "sanitize: clang build done in $(( $(date +%s) - start )) s"
fi
if want address; then
  start=$(date +%s)
  run_sharded "$asan_build/tests/md_tests" "$tests_filter" "$asan_build/tests.log" || status=1
  ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 "$asan_build/tests/md_tests" --gtest_brief=1 \
    --gtest_filter="$window_tests" >"$asan_build/window-tests.log" 2>&1 ||
    { echo "sanitize: the window tests failed:"; tail -80 "$asan_build/window-tests.log"; status=1; }
  echo "sanitize: the game's tests done in $(( $(date +%s) - start )) s"
  start=$(date +%s)
  # Every scenario the game plays headless (window_* ones need a display and its libraries).
  ctest --test-dir "$asan_build" -R '^scenario\.' -E '^scenario\.window_' -j "$jobs" \
    --output-on-failure --timeout 600 || status=1
  echo "sanitize: the headless scenarios done in $(( $(date +%s) - start )) s"
fi
if want fuzz; then
  start=$(date +%s)
  MD_FUZZ_BUILD=$asan_build MD_FUZZ_PARALLEL=${MD_FUZZ_PARALLEL:-$(( jobs > 4 ? jobs / 2 : 2 ))} \
    scripts/fuzz.sh 20 || status=1
  echo "sanitize: fuzzing done in $(( $(date +%s) - start )) s"
fi
if want thread; then
  start=$(date +%s)
  build=build/sanitize-thread
  configure "$build" -DMD_SANITIZE_THREAD=ON
  cmake --build "$build" --target md_thread_tests -j "$jobs"
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    run_sharded "$build/tests/md_thread_tests" "*" "$build/tests.log" || status=1
  echo "sanitize: thread done in $(( $(date +%s) - start )) s"
fi
exit $status
