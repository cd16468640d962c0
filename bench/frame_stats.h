// What the frame benchmarks report of a run of frame times: mean, median, 99th percentile,
// minimum, and a histogram of where the frames fell, so a spike shows as a count in a bucket
// rather than only as a moved percentile.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

namespace md::bench {

// Bucket edges in milliseconds: [0, 6), [6, 8), ... [20, 33), [33, inf). The middle ones sit
// round the goals of a drawn frame (10 ms mean, 14 ms p99) and a frame of a 60 Hz screen.
inline const std::vector<double>& FrameBuckets() {
  static const std::vector<double> edges = {6, 8, 10, 12, 14, 17, 20, 33};
  return edges;
}

// Sets counters `<prefix>mean`, `p50`, `p99`, `min`, `max` and `hist_<lo>_<hi>` (frames in each
// bucket), all in `unit_per_ms` units per millisecond (1 for ms, 1000 for µs).
inline void ReportFrames(benchmark::State& state, std::vector<double> ms, const std::string& suffix = "_ms",
                         double unit_per_ms = 1.0) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  const double n = static_cast<double>(ms.size());
  auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(n * q))] * unit_per_ms; };
  state.counters["mean" + suffix] = std::accumulate(ms.begin(), ms.end(), 0.0) / n * unit_per_ms;
  state.counters["p50" + suffix] = at(0.5);
  state.counters["p99" + suffix] = at(0.99);
  state.counters["min" + suffix] = ms.front() * unit_per_ms;
  state.counters["max" + suffix] = ms.back() * unit_per_ms;
  if (unit_per_ms != 1.0) return;  // the histogram is for drawn frames
  const auto& edges = FrameBuckets();
  double lo = 0;
  size_t k = 0;
  for (size_t b = 0; b <= edges.size(); ++b) {
    const double hi = b < edges.size() ? edges[b] : 1e9;
    size_t count = 0;
    while (k < ms.size() && ms[k] < hi) ++count, ++k;
    char name[32];
    if (b < edges.size()) std::snprintf(name, sizeof name, "hist_%g_%g", lo, hi);
    else std::snprintf(name, sizeof name, "hist_%g_up", lo);
    state.counters[name] = static_cast<double>(count);
    lo = hi;
  }
}

}  // namespace md::bench
