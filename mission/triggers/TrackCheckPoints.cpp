/*
 * Retires a checkpoint once a matching object passes through it. OnStart points mainCheckPoint at
 * the component's own object, and the trigger handler then disables that object's collider and
 * hides it.
 */
#include "mission/triggers/TrackCheckPoints.h"

#include "platform/physics.h"

namespace md {

void TrackCheckPoints::Describe(ClassBuilder<TrackCheckPoints>& c) {
  c.Field("mainCheckPoint", &TrackCheckPoints::mainCheckPoint);
}

// This replaces any value the field was given earlier.
void TrackCheckPoints::OnStart() { mainCheckPoint = &game_object(); }

void TrackCheckPoints::OnTriggerEnter(GameObject& other) {
  if (!other.CompareTag("player") || !mainCheckPoint) return;
  if (auto* box = mainCheckPoint->GetComponent<BoxCollider>()) box->SetEnabled(false);
  mainCheckPoint->SetActive(false);
}

MD_COMPONENT(TrackCheckPoints);

}  // namespace md
