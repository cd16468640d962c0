#!/usr/bin/env bash
# The drawn mission frame of every level: builds the release benchmarks and prints one table row
# per level (mean, p50, p99, max and the frame-time histogram), measured as the frame goals are
# stated: two cores, two renderer threads, 1280 x 720, medium quality, shadows off.
#   bench/levels.sh            every level
#   bench/levels.sh 4 7 12     some levels
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target md_bench >/dev/null
levels=("$@")
[ ${#levels[@]} -eq 0 ] && levels=($(seq 1 20))
cores=${MD_BENCH_CORES:-0,1}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
echo "cores $cores of $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg), $(date -u +%F\ %H:%M) UTC"
printf '| level | mean ms | p50 ms | p99 ms | max ms | frames <10 / 10-14 / 14-20 / >=20 |\n|---|---|---|---|---|---|\n'
for l in "${levels[@]}"; do
  LP_NUM_THREADS=2 taskset -c "$cores" build/release/bench/md_bench \
    --benchmark_filter="BM_RenderLevelFrame/level:$l/quality:1/" --benchmark_format=json >"$out" 2>/dev/null
  python3 - "$out" "$l" <<'PY'
import json, sys
b = json.load(open(sys.argv[1]))["benchmarks"]
if not b:
    print(f"| {sys.argv[2]} | (no run) | | | | |"); sys.exit()
c = b[0]
if c.get("error_occurred"):
    print(f"| {sys.argv[2]} | {c.get('error_message')} | | | | |"); sys.exit()
h = lambda *names: int(sum(c.get(n, 0) for n in names))
under10 = h("hist_0_6", "hist_6_8", "hist_8_10")
mid = h("hist_10_12", "hist_12_14")
high = h("hist_14_17", "hist_17_20")
over = h("hist_20_33", "hist_33_up")
print(f"| {sys.argv[2]} | {c['mean_ms']:.1f} | {c['p50_ms']:.1f} | {c['p99_ms']:.1f} | {c['max_ms']:.1f} | {under10} / {mid} / {high} / {over} |")
PY
done
