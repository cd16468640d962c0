/*
 * Runs one image's alpha up and back down. The automatic splash and the two bound calls share one
 * tween handle, so whichever fade starts last replaces the one running.
 */
#include "effects/FadeIn.h"

#include "effects/fade.h"
#include "platform/ui/graphic.h"

namespace md {

void FadeIn::Describe(ClassBuilder<FadeIn>& c) {
  c.Field("splashImage", &FadeIn::splashImage);
  c.Field("time", &FadeIn::time);
  c.Op("FadeInFun", &FadeIn::FadeInFun);
  c.Op("FadeOut", &FadeIn::FadeOut);
}

void FadeIn::OnStart() { StartRoutine(Splash()); }

Routine FadeIn::Splash() {
  if (!splashImage) co_return;
  splashImage->color.a = 0.0f;
  splashImage->game_object().SetActive(true);
  FadeImage(*splashImage, 1.0f, time, fade_);
  co_await WaitSeconds{1.5};  // from the start of the fade-in, not its end
  // With `time` above 1.5 the rise is still running here; this call cancels it and fades down from
  // the alpha reached.
  FadeImage(*splashImage, 0.0f, time, fade_);
}

void FadeIn::FadeInFun() {
  if (splashImage) FadeImage(*splashImage, 1.0f, time, fade_);
}

void FadeIn::FadeOut() {
  if (splashImage) FadeImage(*splashImage, 0.0f, time, fade_);
}

MD_COMPONENT(FadeIn);

}  // namespace md
