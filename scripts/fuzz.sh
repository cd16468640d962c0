#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, AddressSanitizer and UndefinedBehaviorSanitizer) into
# build/fuzz and runs each for SECONDS (default 60) on a copy of its checked-in corpus, after
# replaying its regression inputs once. Exits non-zero when any harness finds a crash; the input
# is kept under build/fuzz/crashes/ (copy it to tests/fuzz/regressions/<name>/ once fixed).
#
#   scripts/fuzz.sh                   every harness, 60 s each
#   scripts/fuzz.sh 3600 image gltf   an hour each for two of them
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
scripts/setup.sh
# libFuzzer comes with clang's runtime libraries.
for p in clang libclang-rt-14-dev; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$p" >/dev/null
  fi
done
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMD_FUZZ=ON -DMD_BUILD_TESTS=OFF -DMD_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target md_fuzzers -j "$(nproc)"
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  names=(remote_settings config image gltf prefs_db promo)
fi
mkdir -p "$build/crashes"
failed=0
for name in "${names[@]}"; do
  fuzzer="$build/tests/fuzz/md_fuzz_$name"
  regressions=tests/fuzz/regressions/$name
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    "$fuzzer" "$regressions"/* >/dev/null 2>&1 || { echo "fuzz: $name: a regression input fails again"; failed=1; }
  fi
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  cp -n tests/fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true
  echo "fuzz: $name for $seconds s"
  if ! "$fuzzer" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$build/crashes/$name-" "$corpus" \
      > "$build/$name.log" 2>&1; then
    echo "fuzz: $name found a fault:"; tail -40 "$build/$name.log"; failed=1
  else
    grep -E "stat::number_of_executed_units|cov:" "$build/$name.log" | tail -2
  fi
done
exit $failed
