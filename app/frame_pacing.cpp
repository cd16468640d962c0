#include "app/frame_pacing.h"

#include <algorithm>

namespace md {

double FramePacing::WaitAfter(double spent) const {
  double target = cap > 0 ? 1.0 / cap : 0.0;
  // A swap that waits takes most of a refresh period; one far quicker did not wait.
  if (vsync && refresh_hz > 0) target = std::max(target, 0.9 / refresh_hz);
  return std::max(0.0, target - spent);
}

}  // namespace md
