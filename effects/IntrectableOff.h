#pragma once
// Switches its button off for good when a saved flag (the int key `prefname`) reads 1 at start.

#include "platform/registry.h"

#include <string>

namespace md {

class IntrectableOff : public Component {
 public:
  static void Describe(ClassBuilder<IntrectableOff>& c);

  std::string prefname;

  void OnStart() override;
};

}  // namespace md
