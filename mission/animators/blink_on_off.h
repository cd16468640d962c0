#pragma once
// The blink shared by the scene's blinking lights and signs: every 0.3 s of game time the object
// is hidden when `awi` is clear and shown when it is set, and `awi` flips. Keeps going while the
// object is hidden (a repeating call). The classes differ only in their starting phase.

#include "platform/registry.h"

namespace md {

template <typename T>
class BlinkOnOff : public Component {
 public:
  static void Describe(ClassBuilder<T>& c) {
    c.template Field<bool>("awi", &T::awi);
    c.template Op<void>("OnOff", &T::OnOff);
  }

  bool awi;

  void OnStart() override { InvokeRepeating("OnOff", 0.3, 0.3); }

  void OnOff() {
    game_object().SetActive(awi);
    awi = !awi;
  }

 protected:
  explicit BlinkOnOff(bool start_awi) : awi(start_awi) {}
};

}  // namespace md
