#pragma once
// One entry of the app list: the app's picture, its name and the button that opens its page.

#include "platform/object.h"
#include "platform/registry.h"
#include "platform/render/sprite.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

#include <memory>

namespace md {

class ItemView : public Component {
 public:
  static void Describe(ClassBuilder<ItemView>& c);

  ui::Image* icon = nullptr;
  ui::Text* appName = nullptr;
  ui::Button* btn = nullptr;

  std::shared_ptr<Sprite> sprite_owned;  // a downloaded picture lives as long as its entry
};

}  // namespace md
