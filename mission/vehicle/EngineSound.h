#pragma once
// The vehicle's engine: a looping idle sound whose pitch follows the revs — rising through each of
// `gears` gears with the road speed, dropping at every change up — and which grows louder on the
// throttle. Silent while the engine is off. Sits beside the VehicleController.

#include "platform/audio/audio_clip.h"
#include "platform/registry.h"

#include <memory>

namespace md {

class AudioSource;
class VehicleController;

class EngineSound : public Component {
 public:
  static void Describe(ClassBuilder<EngineSound>& c);

  std::shared_ptr<AudioClip> clip;
  float volume = 0.45f;      // at idle; full throttle adds half again
  float idlePitch = 0.8f;
  float maxPitch = 2.4f;     // at the top of a gear
  int gears = 4;
  float revResponse = 6.0f;  // how quickly the revs follow (1/s)

  // Revs 0 (idle) .. 1 (top of a gear) as heard now.
  float revs() const { return revs_; }
  AudioSource* source() const { return source_; }

  void OnCreate() override;
  void OnUpdate() override;

  // The revs the engine settles at for a speed (fraction of top speed) and a throttle (0..1).
  static float TargetRevs(float speed_fraction, float throttle, int gears);

 private:
  VehicleController* vehicle_ = nullptr;
  AudioSource* source_ = nullptr;
  float revs_ = 0.0f;
};

}  // namespace md
