#pragma once
// Fading an image's opacity on game time. A new fade of the same image takes over from the
// one running, as a cross-fade does.

#include "platform/tween.h"

namespace md {
namespace ui { class Image; }

// Fades `image`'s colour alpha to `target` over `seconds`; `previous` is the handle of the fade
// this one replaces (cancelled), and is set to the new one.
void FadeImage(ui::Image& image, float target, double seconds, TweenHandle& previous);

}  // namespace md
