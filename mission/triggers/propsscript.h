#pragma once
// A loose prop on a vehicle: the first time it touches the ground it has fallen off — the phone
// vibrates, the prop comes free of the vehicle and this component switches itself off.

#include "platform/registry.h"

namespace md {

class propsscript : public Component {
 public:
  static void Describe(ClassBuilder<propsscript>& c);

  bool GroundTrigg = false;

  void OnCollisionEnter(GameObject& other) override;
};

}  // namespace md
