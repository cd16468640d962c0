/*
 * Feeds a copter from held on-screen buttons. Each frame it finds the player's copter, swaps the
 * visible button set if that answer has changed, then turns opposite buttons into axes and hands
 * them over as one flight input.
 */
#include "mission/vehicle/MobileCopterControls.h"

#include "mission/vehicle/MobileVehicleControls.h"
#include "platform/physics_copter.h"
#include "platform/runtime.h"

namespace md {

void MobileCopterControls::Describe(ClassBuilder<MobileCopterControls>& c) {
  c.Field("copterControl", &MobileCopterControls::copterControl);
  c.Field("drivingControls", &MobileCopterControls::drivingControls);
  c.Field("climbButton", &MobileCopterControls::climbButton);
  c.Field("descendButton", &MobileCopterControls::descendButton);
  c.Field("forwardButton", &MobileCopterControls::forwardButton);
  c.Field("backButton", &MobileCopterControls::backButton);
  c.Field("turnLeftButton", &MobileCopterControls::turnLeftButton);
  c.Field("turnRightButton", &MobileCopterControls::turnRightButton);
}

// Caches null as well as a copter: while the player is an active car, found_ stays null and no new
// lookup runs.
CopterController* MobileCopterControls::Target() {
  // Looked up again only when the player's vehicle has gone (a wreck hides it).
  if (player_ && !player_->IsDestroyed() && player_->ActiveInHierarchy()) return found_;
  player_ = Runtime::Current().FindWithTag("Player");
  found_ = player_ ? player_->GetComponent<CopterController>() : nullptr;
  return found_;
}

void MobileCopterControls::OnUpdate() {
  CopterController* copter = Target();
  const int flying = copter ? 1 : 0;
  // flying_ starts at -1, so the first frame differs from both 0 and 1 and applies a layout even
  // for a car.
  if (flying != flying_) {
    flying_ = flying;
    if (copterControl) copterControl->SetActive(flying == 1);
    // Which hand's driving group shows is the driving controls' own business: only a copter
    // takes them all away.
    if (flying == 1) {
      for (GameObject* g : drivingControls) {
        if (g) g->SetActive(false);
      }
    }
  }
  if (!copter) return;
  auto axis = [](const GameObject* plus, const GameObject* minus) {
    return (ControlHeld(plus) ? 1.0f : 0.0f) - (ControlHeld(minus) ? 1.0f : 0.0f);
  };
  FlightInput in;
  // Each axis is plus minus minus: climb alone gives 1, descend alone -1, both or neither 0.
  in.collective = axis(climbButton, descendButton);
  in.pitch = axis(forwardButton, backButton);
  in.yaw = axis(turnRightButton, turnLeftButton);
  // Sent every frame, zeros included, so letting go of a button reaches the copter as a centred
  // axis.
  copter->SetInput(in);
}

MD_COMPONENT(MobileCopterControls);

}  // namespace md
