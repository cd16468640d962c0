#pragma once
// Shows or hides the object it sits on, for buttons and animation events: a button that opens a
// panel or a loading overlay binds {"target": "Loading", "call": "ObjectToggle.SetActive",
// "arg": true}. It works while its own object is hidden (that is what it is for); showing the
// object brings its components to life inside the call, so a second binding on the same button
// can call them at once.

#include "platform/registry.h"

namespace md {

class ObjectToggle : public Component {
 public:
  static void Describe(ClassBuilder<ObjectToggle>& c);
  void SetActive(bool active);
};

}  // namespace md
