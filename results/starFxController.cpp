/*
 * Reveals the earned stars on a countdown: OnStart hides every star and reads the stored count,
 * then OnUpdate turns on the next one each time the delay runs out, until isEnd stops it.
 */
#include "results/starFxController.h"

#include "core/keys.h"
#include "platform/runtime.h"

#include <algorithm>

namespace md {

void starFxController::Describe(ClassBuilder<starFxController>& c) {
  c.Field("starFX", &starFxController::starFX);
  c.Field("ea", &starFxController::ea);
  c.Field("currentEa", &starFxController::currentEa);
  c.Field("delay", &starFxController::delay);
  c.Field("currentDelay", &starFxController::currentDelay);
  c.Field("isEnd", &starFxController::isEnd);
}

void starFxController::OnCreate() { BindInstance(myStarFxController); }

void starFxController::OnStart() {
  for (GameObject* s : starFX) {
    if (s) s->SetActive(false);
  }
  currentEa = 0;
  isEnd = false;
  currentDelay = delay;
  // Never more stars than there are to show.
  ea = std::clamp(keys::kStars.Get(), 0, static_cast<int>(starFX.size()));
}

// With a delay of 0.4 and two stars, they appear at about 0.4 and 0.8 seconds, and isEnd follows
// at about 1.2. A frame reveals at most one star, however long it was.
void starFxController::OnUpdate() {
  if (isEnd) return;
  currentDelay -= static_cast<float>(Time::Delta());
  if (currentDelay > 0.0f) return;
  if (currentEa == ea) {
    isEnd = true;
    currentEa = 0;
    currentDelay = delay;
    return;
  }
  // The clamp in OnStart keeps this index inside starFX.
  if (GameObject* s = starFX[static_cast<size_t>(currentEa)]) s->SetActive(true);
  ++currentEa;
  currentDelay = delay;
}

MD_COMPONENT(starFxController);

}  // namespace md
