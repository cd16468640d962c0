#pragma once
// Shows one of the level's prop sets, the next one in turn across missions and runs ("Props"
// counts on). With `attachToPlayer` the shown set rides on the player's vehicle, placed in the
// vehicle's frame as it is laid out relative to this object.

#include "platform/registry.h"

#include <vector>

namespace md {

class randomprops : public Component {
 public:
  static void Describe(ClassBuilder<randomprops>& c);

  std::vector<GameObject*> props;
  bool attachToPlayer = false;

  void OnStart() override;
};

}  // namespace md
