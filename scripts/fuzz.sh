#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, AddressSanitizer and UndefinedBehaviorSanitizer) into
# build/fuzz and runs each for SECONDS (default 60) on a copy of its checked-in corpus, after
# replaying its regression inputs once. Exits non-zero when any harness finds a crash; the input
# is kept under build/fuzz/crashes/ (copy it to tests/fuzz/regressions/<name>/ once fixed).
# MD_FUZZ_PARALLEL harnesses run side by side (default: one per two cores, at least one).
# MD_FUZZ_BUILD names a build folder configured already with MD_FUZZ=ON (such as
# the test command's build/asan) to use instead of build/fuzz. MD_JOBS: fewer compile jobs.
#
#   scripts/fuzz.sh                   every harness, 60 s each
#   scripts/fuzz.sh 3600 image gltf   an hour each for two of them
#
# Harnesses: remote_settings, config, image, gltf, prefs_db, audio (WAV and Ogg clips),
# time_answer (the time service's answer), layout (scenes, templates, levels), script
# (automation scripts against the headless game).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
scripts/setup.sh
# libFuzzer comes with clang's runtime libraries.
scripts/install_clang.sh
build=${MD_FUZZ_BUILD:-build/fuzz}
if [ -z "${MD_FUZZ_BUILD:-}" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMD_FUZZ=ON -DMD_BUILD_TESTS=OFF -DMD_BUILD_BENCH=OFF >/dev/null
fi
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  names=(remote_settings config image gltf prefs_db audio time_answer layout script promo)
fi
# Only the harnesses asked for: `script` alone needs the whole game built.
cmake --build "$build" --target "${names[@]/#/md_fuzz_}" -j "${MD_JOBS:-$(nproc)}"
parallel=${MD_FUZZ_PARALLEL:-$(( $(nproc) / 2 ))}
[ "$parallel" -ge 1 ] || parallel=1
mkdir -p "$build/crashes"

# One harness: its regressions once, then SECONDS on its corpus. Its report goes to a file, so
# harnesses running side by side do not mix their lines.
fuzz_one() {
  local name=$1 fuzzer="$build/tests/fuzz/md_fuzz_$1" regressions=tests/fuzz/regressions/$1
  local corpus="$build/corpus/$1" report="$build/$1.report" timeout=10
  # A script plays the game for up to 300 frames, a level's loading among them: seconds an input
  # under the sanitizers, more on a busy machine.
  [ "$name" = script ] && timeout=120
  : >"$report"
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    "$fuzzer" "$regressions"/* >/dev/null 2>&1 || { echo "fuzz: $name: a regression input fails again" >>"$report"; return 1; }
  fi
  mkdir -p "$corpus"
  cp -n tests/fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true
  if ! "$fuzzer" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout="$timeout" \
      -print_final_stats=1 -artifact_prefix="$build/crashes/$name-" "$corpus" \
      >"$build/$name.log" 2>&1; then
    { echo "fuzz: $name found a fault:"; tail -40 "$build/$name.log"; } >>"$report"
    return 1
  fi
  { grep -E "stat::number_of_executed_units|cov:" "$build/$name.log" || true; } | tail -2 | sed "s/^/fuzz: $name: /" >>"$report"
}

failed=0
for ((i = 0; i < ${#names[@]}; i += parallel)); do
  batch=("${names[@]:i:parallel}")
  echo "fuzz: ${batch[*]} for $seconds s"
  pids=()
  for name in "${batch[@]}"; do
    fuzz_one "$name" &
    pids+=($!)
  done
  for j in "${!batch[@]}"; do
    wait "${pids[$j]}" || failed=1
    cat "$build/${batch[$j]}.report"
  done
done
exit $failed
