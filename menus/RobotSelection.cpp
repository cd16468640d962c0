#include "menus/RobotSelection.h"

namespace md {

void RobotSelection::Describe(ClassBuilder<RobotSelection>& c) {
  c.Op("OnVideoUnlockFunction", &RobotSelection::OnVideoUnlockFunction);
}

void RobotSelection::OnCreate() { BindInstance(instance); }

void RobotSelection::OnVideoUnlockFunction() { ++unlocks; }

MD_COMPONENT(RobotSelection);

}  // namespace md
