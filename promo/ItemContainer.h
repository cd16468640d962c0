#pragma once
// One entry handed to a promotion list: the app's picture, its name and what a tap does.

#include "platform/render/sprite.h"

#include <functional>
#include <memory>
#include <string>

namespace md {

struct ItemContainer {
  std::string sprite;                   // a sprite name (a built-in picture or a downloaded one)
  std::shared_ptr<Sprite> sprite_owned;  // keeps a downloaded picture alive with the entry
  std::string appName;
  std::function<void()> btnAction;
};

}  // namespace md
