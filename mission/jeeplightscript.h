#pragma once
// Night lights of a jeep: hidden unless DayNight asks for night (nothing writes it, so they
// stay hidden).

#include "platform/registry.h"

namespace md {

class jeeplightscript : public Component {
 public:
  static void Describe(ClassBuilder<jeeplightscript>& c);

  void OnStart() override;
};

}  // namespace md
