/*
 * Starts an alpha tween from the image's current opacity, after cancelling the caller's earlier
 * one so the two don't both write it.
 */
#include "effects/fade.h"

#include "platform/ui/graphic.h"

namespace md {

void FadeImage(ui::Image& image, float target, double seconds, TweenHandle& previous) {
  Tween::Cancel(previous);
  ui::Image* img = &image;
  previous = Tween::Value(image.game_object(), image.color.a, target, seconds,
                          [img](float a) { img->color.a = a; });
}

}  // namespace md
