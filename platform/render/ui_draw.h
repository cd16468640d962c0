#pragma once
// Draws the retained UI model (platform/ui) into a UiBatch: texts with the shipped font, images
// and sprites with tint and the fill modes, raw images, group alpha, clipping to scroll views,
// then the immediate labels and the keyboard focus ring.
//
// Look: a plain Image (no sprite) that carries a Button draws with rounded corners, so buttons
// read as buttons on every screen without each layout asking; the sprite names "Rounded" and
// "Circle" give the same shapes to any image (see platform/render/sprites.h), and the toast's
// plate is rounded too. Pressed and
// disabled buttons show through their Selectable tints; a pressed button also sinks a little.

#include "platform/render/ui_batch.h"

namespace md {
class Runtime;

struct UiDrawStats {
  int items = 0;
  int texts = 0;
  int glyphs = 0;
};

// `width` x `height` is the window in pixels (the UI's Screen size).
UiDrawStats DrawUi(Runtime& rt, UiBatch& batch, int width, int height);

}  // namespace md
