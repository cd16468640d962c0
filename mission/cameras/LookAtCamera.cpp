/*
 * Both callbacks go through Face, and lookOnlyOnAwake decides which of them does the work.
 */
#include "mission/cameras/LookAtCamera.h"

#include "mission/object_helpers.h"

namespace md {

void LookAtCamera::Describe(ClassBuilder<LookAtCamera>& c) {
  c.Field("lookAtCamera", &LookAtCamera::lookAtCamera);
  c.Field("lookOnlyOnAwake", &LookAtCamera::lookOnlyOnAwake);
}

void LookAtCamera::Face() {
  // A destroyed camera is replaced by the current main camera, so facing survives a camera change.
  if (!lookAtCamera || lookAtCamera->IsDestroyed()) lookAtCamera = Runtime::Current().FindWithTag("MainCamera");
  if (lookAtCamera) LookAt(game_object(), lookAtCamera->Position());
}

void LookAtCamera::OnStart() {
  if (lookOnlyOnAwake) Face();
}

void LookAtCamera::OnUpdate() {
  if (!lookOnlyOnAwake) Face();
}

MD_COMPONENT(LookAtCamera);

}  // namespace md
