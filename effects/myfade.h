#pragma once
// Empties its image's fill each time its object is shown.

#include "platform/registry.h"

namespace md {
namespace ui { class Image; }

class myfade : public Component {
 public:
  static void Describe(ClassBuilder<myfade>& c);

  ui::Image* img = nullptr;

  void OnEnable() override;
  void movvv() {}
};

}  // namespace md
