#include "mission/cameras/WreckView.h"

#include "mission/cameras/CameraShake.h"
#include "mission/cameras/GamPlayCamRotate.h"
#include "mission/setup/GamePlayManager.h"
#include "mission/cameras/SmoothFollowCamera.h"
#include "mission/cameras/newcamrotate.h"
#include "platform/physics_camera.h"

namespace md {

void WreckView::Describe(ClassBuilder<WreckView>& c) { (void)c; }

void WreckView::OnStart() {
  if (!GamePlayManager::instance) return;
  rig_ = GamePlayManager::instance->vehicleCamera;
  GameObject* rig = rig_;
  if (!rig || !rig->ActiveInHierarchy()) return;  // a cutscene has the screen
  if (auto* c = rig->GetComponent<VehicleCamera>()) c->SetEnabled(false);
  if (auto* c = rig->GetComponent<SmoothFollowCamera>()) c->SetEnabled(false);
  if (auto* c = rig->GetComponent<GamPlayCamRotate>()) c->SetEnabled(true);
  if (auto* c = rig->GetComponent<newcamrotate>()) c->SetEnabled(true);
  if (auto* c = rig->GetComponent<CameraShake>()) c->SetEnabled(true);
}

void WreckView::OnUpdate() {
  // The orbit looks for the vehicle tagged "Player" when it starts, and that one is hidden now:
  // it turns about the wreck instead.
  GameObject* rig = rig_;
  if (!rig) return;
  if (auto* orbit = rig->GetComponent<GamPlayCamRotate>(); orbit && orbit->enabled()) {
    if (orbit->vehicleRoot.get() != &game_object()) orbit->vehicleRoot = &game_object();
  }
}

MD_COMPONENT(WreckView);

}  // namespace md
