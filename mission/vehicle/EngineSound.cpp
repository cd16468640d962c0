/*
 * Drives one looping engine clip from the vehicle's speed and throttle. OnCreate adds and starts
 * the audio source; each OnUpdate then asks TargetRevs for a rev level between 0 and 1, eases
 * revs_ towards it and maps the result to pitch. Without a vehicle controller the clip simply
 * stays at idle pitch and base volume.
 */
#include "mission/vehicle/EngineSound.h"

#include "platform/audio/audio_source.h"
#include "platform/physics_vehicle.h"
#include "platform/runtime.h"

#include <algorithm>
#include <cmath>

namespace md {

void EngineSound::Describe(ClassBuilder<EngineSound>& c) {
  c.Field("clip", &EngineSound::clip);
  c.Field("volume", &EngineSound::volume);
  c.Field("idlePitch", &EngineSound::idlePitch);
  c.Field("maxPitch", &EngineSound::maxPitch);
  c.Field("gears", &EngineSound::gears);
  c.Field("revResponse", &EngineSound::revResponse);
}

// Splits the speed range into equal gears. With 4 gears, a fraction of 0.6 gives through = 2.4, so
// gear 2 at 0.4 of its span and a base of 0.35 + 0.26 = 0.61.
float EngineSound::TargetRevs(float speed_fraction, float throttle, int gears) {
  const float speed = std::clamp(std::abs(speed_fraction), 0.0f, 1.0f);
  const int n = std::max(1, gears);
  const float through = speed * static_cast<float>(n);
  // At full speed `through` equals n, so the cap keeps the top gear and in_gear becomes 1.
  const int gear = std::min(static_cast<int>(through), n - 1);
  // Each gear starts a little above idle (the clutch is in) and ends at the top of the rev range.
  const float in_gear = std::clamp(through - static_cast<float>(gear), 0.0f, 1.0f);
  const float base = gear == 0 ? in_gear : 0.35f + 0.65f * in_gear;
  // Standing on the throttle with the car still (or spinning wheels) revs it part-way.
  return std::clamp(std::max(base, 0.45f * std::clamp(throttle, 0.0f, 1.0f)), 0.0f, 1.0f);
}

void EngineSound::OnCreate() {
  vehicle_ = game_object().GetComponent<VehicleController>();
  source_ = game_object().AddComponent<AudioSource>();
  source_->clip = clip;
  source_->loop = true;
  source_->volume = volume;
  source_->pitch = idlePitch;
  source_->playOnAwake = true;
  source_->Play();
}

void EngineSound::OnUpdate() {
  if (!source_) return;
  const bool running = !vehicle_ || vehicle_->engineRunning;
  // Muting leaves the loop playing, so no restart is needed when the engine runs again.
  source_->mute = !running;
  if (!vehicle_) return;
  // The floor of 1 avoids dividing by a zero maxSpeed.
  const float top = std::max(1.0f, vehicle_->maxSpeed);
  const float target = TargetRevs(vehicle_->SpeedKmh() / top, vehicle_->input().throttle, gears);
  // Exponential easing makes the response independent of frame rate: with revResponse 5 and a 0.02
  // s frame, k is about 0.095. A zero time step leaves the revs unchanged.
  const float k = 1.0f - std::exp(-revResponse * static_cast<float>(Time::Delta()));
  revs_ += (target - revs_) * k;
  source_->pitch = idlePitch + (maxPitch - idlePitch) * revs_;
  // Full throttle raises the volume to 1.5 times the base.
  source_->volume = volume * (1.0f + 0.5f * std::clamp(vehicle_->input().throttle, 0.0f, 1.0f));
}

MD_COMPONENT(EngineSound);

}  // namespace md
