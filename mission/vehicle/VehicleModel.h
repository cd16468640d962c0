#pragma once
// Names the generated low-poly model (content/models/<model>.gltf) that draws this object; the
// renderer builds its mesh from it.

#include "platform/registry.h"

#include <string>

namespace md {

class VehicleModel : public Component {
 public:
  static void Describe(ClassBuilder<VehicleModel>& c);
  std::string model;
};

}  // namespace md
