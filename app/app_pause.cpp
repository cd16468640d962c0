// The application's pause, and the scenario step that plays it in any run:
//   {"app_pause": true}   the application goes to the background (false: it comes back);
//       runs no frames itself.

#include "app/app_pause.h"

#include "app/runner.h"
#include "platform/ads/ad_network.h"
#include "platform/audio/mixer.h"
#include "platform/runtime.h"

namespace md {

void SetApplicationPaused(Runtime& rt, bool paused) {
  if (rt.ApplicationPaused() == paused) return;
  Audio::Mixer().SetInBackground(paused);
  // Every network hears the application's lifecycle, as an SDK does on a phone, whether or not
  // its adapter hands the pause on as well.
  for (int n = 0; n < ads::AdPlatform::kNetworkCount; ++n) ads::AdPlatform::Network(rt, n).SetPaused(paused);
  rt.SetApplicationPaused(paused);
}

namespace {

StepResult StepAppPause(Runner& r, const nlohmann::json& step) {
  if (!step["app_pause"].is_boolean()) return {false, "app_pause takes true or false"};
  const bool paused = step["app_pause"].get<bool>();
  SetApplicationPaused(r.game().runtime(), paused);
  return {true, paused ? "application paused" : "application resumed"};
}

[[maybe_unused]] const bool kRegistered = [] {
  Runner::AddStep("app_pause", StepAppPause);
  return true;
}();

}  // namespace
}  // namespace md
