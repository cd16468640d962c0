#pragma once
// Keeps the object facing a camera (the main camera when none is set): once at start, or every
// frame.

#include "platform/registry.h"

namespace md {

class LookAtCamera : public Component {
 public:
  static void Describe(ClassBuilder<LookAtCamera>& c);

  ObjectRef lookAtCamera;
  bool lookOnlyOnAwake{false};

  void OnStart() override;
  void OnUpdate() override;

 private:
  void Face();
};

}  // namespace md
