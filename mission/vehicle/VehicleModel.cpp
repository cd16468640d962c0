/*
 * Registers a component whose one described field is the model name.
 */
#include "mission/vehicle/VehicleModel.h"

namespace md {

void VehicleModel::Describe(ClassBuilder<VehicleModel>& c) { c.Field("model", &VehicleModel::model); }

MD_COMPONENT(VehicleModel);

}  // namespace md
