#!/usr/bin/env bash
# CI: the engine's tests (tests/platform) built with AddressSanitizer and UndefinedBehaviorSanitizer,
# and the tests of the code that runs threads of its own (clips decoded in the background, the
# mixer the audio callback reads, the HTTP client) built with ThreadSanitizer. Any report fails
# the stage. The game's own tests stay out: building the whole game a second and third time does
# not fit CI's time on two cores (the fuzz stage runs the game's parsers under ASan and UBSan).
#
#   scripts/ci/30-sanitize.sh            both
#   scripts/ci/30-sanitize.sh address    one of them (address or thread)
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/setup.sh
kinds=("$@")
[ ${#kinds[@]} -eq 0 ] && kinds=(address thread)
jobs=${MD_JOBS:-$(nproc)}  # MD_JOBS: fewer on a shared machine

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

# Two engine tests load the shipped scenes, which need the game's components: the default suite
# runs them.
platform_filter='-GlTest.StartupSceneShowsItsLayout:LoaderValidation.ShippedContentIsSound'
status=0
for kind in "${kinds[@]}"; do
  start=$(date +%s)
  case $kind in
    address)
      build=build/sanitize-address
      configure "$build" -DMD_SANITIZE=ON
      cmake --build "$build" --target md_platform_tests -j "$jobs"
      ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:check_initialization_order=1 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        run_sharded "$build/tests/md_platform_tests" "$platform_filter" "$build/tests.log" || status=1
      ;;
    thread)
      build=build/sanitize-thread
      configure "$build" -DMD_SANITIZE_THREAD=ON
      cmake --build "$build" --target md_thread_tests -j "$jobs"
      TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
        run_sharded "$build/tests/md_thread_tests" "*" "$build/tests.log" || status=1
      ;;
    *) echo "sanitize: unknown kind $kind (address or thread)"; exit 64 ;;
  esac
  echo "sanitize: $kind done in $(( $(date +%s) - start )) s"
done
exit $status
