// Scenario step on the global clock: {"time_scale": 0} passes when the game's time scale is that
// value now (0 behind the privacy notice, 0.001 in a mission's pause menu, 1 in play).

#include <cmath>

#include "app/runner.h"

namespace md {
namespace {

StepResult StepTimeScale(Runner& r, const Runner::Json& step) {
  const auto& want = step["time_scale"];
  if (!want.is_number() || want.get<double>() < 0) {
    return {false, "time_scale needs a non-negative number"};
  }
  const double actual = r.game().runtime().time().time_scale;
  const double expected = want.get<double>();
  if (std::abs(actual - expected) > 1e-9) {
    return {false, "time scale is " + std::to_string(actual) + ", expected " + want.dump()};
  }
  return {true, "time scale is " + want.dump()};
}

[[maybe_unused]] const bool kRegistered = (Runner::AddStep("time_scale", StepTimeScale), true);

}  // namespace
}  // namespace md
