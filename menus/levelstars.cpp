/*
 * Counts down `delay` again and again, switching on one star at each expiry until the index in
 * `ea` has been shown, then sets isEnd so that later updates return at once.
 */
#include "menus/levelstars.h"

#include "core/keys.h"
#include "platform/runtime.h"

namespace md {

void levelstars::Describe(ClassBuilder<levelstars>& c) {
  c.Field("starFX", &levelstars::starFX);
  c.Field("ea", &levelstars::ea);
  c.Field("currentEa", &levelstars::currentEa);
  c.Field("delay", &levelstars::delay);
  c.Field("currentDelay", &levelstars::currentDelay);
  c.Field("isEnd", &levelstars::isEnd);
  c.Field("lev", &levelstars::lev);
}

void levelstars::OnStart() {
  for (GameObject* star : starFX) {
    if (star) star->SetActive(false);
  }
  currentEa = 0;
  isEnd = false;
  currentDelay = delay;
  ea = keys::kLevelStar.Get(lev);
}

void levelstars::OnUpdate() {
  if (isEnd) return;
  currentDelay -= static_cast<float>(Time::Delta());
  if (currentDelay > 0.0f) return;
  // A record past the last star (a damaged store) ends with every star shown.
  if (currentEa < 0 || currentEa > ea || currentEa >= static_cast<int>(starFX.size())) {
    isEnd = true;
    currentEa = 0;
    currentDelay = delay;
    return;
  }
  currentDelay = delay;
  if (GameObject* star = starFX[currentEa]) star->SetActive(true);
  ++currentEa;
}

MD_COMPONENT(levelstars);

}  // namespace md
