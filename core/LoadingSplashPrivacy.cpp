#include "core/LoadingSplashPrivacy.h"

namespace md {

void LoadingSplashPrivacy::OnStart() { StartRoutine(WaitAndLoad()); }

Routine LoadingSplashPrivacy::WaitAndLoad() {
  co_await WaitSeconds{kWaitSeconds};
  Runtime::Current().LoadScene(kNextScene);  // logs when the build has no such position
}

MD_COMPONENT(LoadingSplashPrivacy);

}  // namespace md
