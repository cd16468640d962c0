/*
 * Stores frame times in a ring and derives the rate, the worst frame and the caption from it.
 */
#include "platform/render/perf_overlay.h"

#include "platform/runtime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace md {

void FrameTimes::Record(double seconds) {
  if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
  times_[next_] = seconds;
  next_ = (next_ + 1) % kHistory;
  count_ = std::min(count_ + 1, kHistory);
}

double FrameTimes::Rate() const {
  double spent = 0.0;
  std::size_t frames = 0;
  // Walks back from the newest frame and counts the one that crosses the window. Frames of 0.2 s
  // stop after three, 0.6 s in total, giving 3 / 0.6 = 5 per second.
  for (std::size_t i = count_; i > 0 && spent < kRateWindow; --i, ++frames) spent += At(i - 1);
  return spent > 0.0 ? static_cast<double>(frames) / spent : 0.0;
}

double FrameTimes::Worst() const {
  double worst = 0.0;
  for (std::size_t i = 0; i < count_; ++i) worst = std::max(worst, At(i));
  return worst;
}

PerfOverlay& PerfOverlay::Of(Runtime& rt) { return rt.ModuleState<PerfOverlay>(); }

std::string PerfOverlay::Caption() const {
  char line[64];
  std::snprintf(line, sizeof line, "%.0f FPS  %.1f ms  max %.0f ms", frames.Rate(), frames.Newest() * 1000.0,
                frames.Worst() * 1000.0);
  return line;
}

}  // namespace md
