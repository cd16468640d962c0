/*
 * Ends a drive in two stages. Entering the trigger changes the camera's mode, shuts the vehicle
 * down and shows the effect, then Dely is scheduled to swap the camera components. Both stages
 * look up their components on the same VehicleCamera object, and missing pieces are skipped.
 */
#include "mission/triggers/CutSceneFinishPoint.h"

#include "mission/cameras/MenuCamRotate.h"
#include "mission/object_helpers.h"
#include "platform/physics_camera.h"
#include "platform/physics_vehicle.h"

namespace md {

void CutSceneFinishPoint::Describe(ClassBuilder<CutSceneFinishPoint>& c) {
  c.Field("vehicleController", &CutSceneFinishPoint::vehicleController);
  c.Field("partical", &CutSceneFinishPoint::partical);
  c.Field("VehicleCamera", &CutSceneFinishPoint::VehicleCamera);
  c.Op("Dely", &CutSceneFinishPoint::Dely);
}

void CutSceneFinishPoint::OnTriggerEnter(GameObject& other) {
  if (!other.CompareTag("Player")) return;
  if (VehicleCamera) {
    // The md:: qualifier is needed because the field VehicleCamera hides the class of the same
    // name inside this class.
    if (auto* cam = VehicleCamera->GetComponent<md::VehicleCamera>()) cam->TopDownMode();
  }
  // The collider that entered may sit below the object holding the controller, so the search
  // covers its parents.
  vehicleController = GetComponentInParents<VehicleController>(other);
  if (vehicleController) {
    vehicleController->StopEngine();
    vehicleController->DisableControl();
  }
  if (partical) partical->SetActive(true);
  Invoke("Dely", 2.0);
}

void CutSceneFinishPoint::Dely() {
  if (!VehicleCamera) return;
  if (auto* cam = VehicleCamera->GetComponent<md::VehicleCamera>()) cam->SetEnabled(false);
  if (auto* orbit = VehicleCamera->GetComponent<MenuCamRotate>()) orbit->SetEnabled(true);
}

MD_COMPONENT(CutSceneFinishPoint);

}  // namespace md
