#pragma once
// A plain scene change for buttons and animation events: loads the named scene directly (at the
// end of the frame), without a loading screen.

#include "platform/registry.h"

#include <string>

namespace md {

class SceneSwitch : public Component {
 public:
  static void Describe(ClassBuilder<SceneSwitch>& c);
  void Load(std::string scene);
};

}  // namespace md
