/*
 * Turns collisions into counted hits, choosing the response by the other object's tag. Pedestrians
 * go through KnockDown and traffic cars go straight to CountHit, where both paths meet to inform
 * the HUD, start slow motion and vibrate. Slow motion ends through a delayed call to
 * PanelCareFull, and both ends of it leave the time scale alone while the pause menu is open.
 */
#include "mission/triggers/HitSensor.h"

#include "mission/hud/UIManager.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/runtime.h"

namespace md {

void HitSensor::Describe(ClassBuilder<HitSensor>& c) {
  c.Field("girl", &HitSensor::girl);
  c.Field("girl1", &HitSensor::girl1);
  c.Field("man", &HitSensor::man);
  c.Op("timeScaleget", &HitSensor::timeScaleget);
  c.Op("PanelCareFull", &HitSensor::PanelCareFull);
}

void HitSensor::OnCollisionEnter(GameObject& other) {
  if (other.CompareTag("ItsGirl")) KnockDown(girl, other);
  if (other.CompareTag("ItsGirl1")) KnockDown(girl1, other);
  if (other.CompareTag("ItsMan")) KnockDown(man, other);
  if (other.CompareTag("TrafficCar")) CountHit();
}

void HitSensor::KnockDown(const Template* replacement, GameObject& pedestrian) {
  if (replacement) {
    Runtime::Current().Instantiate(*replacement, pedestrian.Position(), pedestrian.Rotation());
  } else {
    Log::Warn("HitSensor: no knocked-down replacement for \"{}\"", pedestrian.tag());
  }
  // Hiding happens even without a replacement, so the pedestrian cannot go on being hit.
  pedestrian.SetActive(false);
  CountHit();
}

void HitSensor::CountHit() {
  if (UIManager::instance) UIManager::instance->CountHit();
  timeScaleget();
  Device::Get().Vibrate();
}

void HitSensor::timeScaleget() {
  // The pause menu owns the time scale while it is open; Resume sets it back to 1 anyway.
  const bool paused = UIManager::instance && UIManager::instance->PauseMenuOpen();
  if (!paused) Time::SetScale(kSlowMotionScale);
  // The delay runs in game time: 0.5 s at half speed lasts about 1 s on the clock.
  Invoke("PanelCareFull", kSlowMotionSeconds);
}

void HitSensor::PanelCareFull() {
  // Nothing is rescheduled here; returning to full speed is then left to Resume.
  if (UIManager::instance && UIManager::instance->PauseMenuOpen()) return;
  Time::SetScale(1.0);
}

MD_COMPONENT(HitSensor);

}  // namespace md
