#include "effects/FadeOut.h"

#include "effects/fade.h"
#include "platform/ui/graphic.h"

namespace md {

void FadeOut::Describe(ClassBuilder<FadeOut>& c) {
  c.Field("splashImage", &FadeOut::splashImage);
  c.Field("time", &FadeOut::time);
  c.Op("FadeInFun", &FadeOut::FadeInFun);
  c.Op("FadeOutFun", &FadeOut::FadeOutFun);
}

void FadeOut::OnStart() { StartRoutine(Vanish()); }

Routine FadeOut::Vanish() {
  if (!splashImage) co_return;
  FadeImage(*splashImage, 0.0f, time, fade_);
  co_await WaitSeconds{time};
  // The image may sit on this very object: hiding it ends this routine, which is fine here.
  splashImage->game_object().SetActive(false);
}

void FadeOut::FadeInFun() {
  if (splashImage) FadeImage(*splashImage, 1.0f, time, fade_);
}

void FadeOut::FadeOutFun() {
  if (splashImage) FadeImage(*splashImage, 0.0f, time, fade_);
}

MD_COMPONENT(FadeOut);

}  // namespace md
