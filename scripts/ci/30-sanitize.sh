#!/usr/bin/env bash
# CI: the sanitizer runs the test command (scripts/test.sh) does not make. That command's build
# (build/asan: clang, AddressSanitizer and UndefinedBehaviorSanitizer, its libraries instrumented
# for libFuzzer) has run every test and scenario under the sanitizers; this stage reuses it for
#   fuzz     every fuzz harness (scripts/fuzz.sh), its regressions once, then 20 s on its corpus;
#   thread   the tests of the code that runs threads of its own (clips decoded in the background,
#            the mixer the audio callback reads, the HTTP client) in a ThreadSanitizer build of
#            their own, which is small.
# Run on its own, the stage configures and builds what it needs of build/asan itself. Any
# sanitizer report fails the stage.
#
#   scripts/ci/30-sanitize.sh                   both
#   scripts/ci/30-sanitize.sh fuzz              one of them
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/setup.sh
kinds=("$@")
[ ${#kinds[@]} -eq 0 ] && kinds=(fuzz thread)
jobs=${MD_JOBS:-$(nproc)}  # MD_JOBS: fewer on a shared machine
for kind in "${kinds[@]}"; do
  case $kind in fuzz | thread) ;; *) echo "sanitize: unknown kind $kind (fuzz or thread)"; exit 64 ;; esac
done

# libFuzzer and clang's sanitizer runtimes.
scripts/install_clang.sh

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

# Reports stop the process at the first fault (the test command's settings, `ctest --preset asan`).
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitize/lsan.supp
want() { [[ " ${kinds[*]} " == *" $1 "* ]]; }
status=0
if want fuzz; then
  start=$(date +%s)
  # The test command's configuration, so after it this builds nothing.
  cmake --preset asan -DMD_WERROR=ON >/dev/null
  cmake --build build/asan --target md_fuzzers -j "$jobs"
  MD_FUZZ_BUILD=build/asan MD_FUZZ_PARALLEL=${MD_FUZZ_PARALLEL:-$(( jobs > 4 ? jobs / 2 : 2 ))} \
    scripts/fuzz.sh 20 || status=1
  echo "sanitize: fuzzing done in $(( $(date +%s) - start )) s"
fi
if want thread; then
  start=$(date +%s)
  build=build/sanitize-thread
  # Light optimisation and line tables only: quicker to build and to run than a debug build, with
  # stack traces that still name the line.
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="-O1 -g1 -fno-omit-frame-pointer" -DCMAKE_C_FLAGS="-O1 -g1" -DMD_WERROR=ON \
    -DMD_PCH=ON -DMD_BUILD_BENCH=OFF -DMD_SANITIZE_THREAD=ON >/dev/null
  cmake --build "$build" --target md_thread_tests -j "$jobs"
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    run_sharded "$build/tests/md_thread_tests" "*" "$build/tests.log" || status=1
  echo "sanitize: thread done in $(( $(date +%s) - start )) s"
fi
exit $status
