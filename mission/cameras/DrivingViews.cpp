#include "mission/cameras/DrivingViews.h"

#include "mission/cameras/SmoothFollowCamera.h"
#include "platform/physics_camera.h"

namespace md {

void DrivingViews::Describe(ClassBuilder<DrivingViews>& c) { c.Op("NextView", &DrivingViews::NextView); }

void DrivingViews::NextView() {
  auto* chase = game_object().GetComponent<VehicleCamera>();
  auto* follow = game_object().GetComponent<SmoothFollowCamera>();
  if (!chase) return;
  if (follow && follow->enabled()) {
    follow->SetEnabled(false);
    chase->ChaseMode();
    chase->SetEnabled(true);
  } else if (!chase->enabled()) {
    return;  // a wreck or a finish has taken the camera over
  } else if (!chase->topDown) {
    chase->TopDownMode();
  } else if (follow) {
    chase->ChaseMode();
    chase->SetEnabled(false);
    follow->SetEnabled(true);
  } else {
    chase->ChaseMode();
  }
}

void DrivingViews::OnUpdate() {
  // A finish that asks for the view from above gets it, whatever view the player had.
  auto* chase = game_object().GetComponent<VehicleCamera>();
  auto* follow = game_object().GetComponent<SmoothFollowCamera>();
  if (chase && follow && follow->enabled() && chase->topDown) {
    follow->SetEnabled(false);
    chase->SetEnabled(true);
  }
}

MD_COMPONENT(DrivingViews);

}  // namespace md
