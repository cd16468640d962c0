#include "core/Splash.h"

#include "platform/log.h"

namespace md {

void Splash::OnStart() { StartRoutine(WaitAndLoad()); }

Routine Splash::WaitAndLoad() {
  co_await WaitSeconds{kWaitSeconds};
  auto op = Runtime::Current().LoadSceneAsync(kScene);
  op->allow_scene_activation = true;
  // A failed load never completes: stop waiting for it instead of polling forever. (A frame
  // loop rather than WaitUntil: g++ 12 mishandles a capturing temporary awaited here.)
  while (!op->IsDone() && !op->Failed()) co_await NextFrame{};
  if (op->Failed()) Log::Error("Splash: \"{}\" could not be loaded; staying here", kScene);
}

MD_COMPONENT(Splash);

}  // namespace md
