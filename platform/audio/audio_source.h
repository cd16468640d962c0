#pragma once
// A sound player on an object: one clip it plays (looped or not) plus any number of
// overlapping one-shots. Disabling it (or hiding its object) stops everything it plays;
// `volume`, `loop` and `mute` changes apply from the next frame.

#include "platform/audio/mixer.h"
#include "platform/object.h"
#include "platform/registry.h"

#include <memory>
#include <vector>

namespace md {

class AudioSource : public Component {
 public:
  static void Describe(ClassBuilder<AudioSource>& c);

  std::shared_ptr<AudioClip> clip;
  bool loop = false;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool playOnAwake = false;
  bool mute = false;
  MixerGroup output = MixerGroup::kSfx;
  bool ignoreListenerPause = false;

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // Plays `one_shot` once over whatever else plays, at volume × volume_scale.
  void PlayOneShot(std::shared_ptr<AudioClip> one_shot, float volume_scale = 1.0f);
  bool IsPlaying() const;
  double time() const;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void Sync();
  float Level() const { return mute ? 0.0f : volume; }

  VoiceId voice_ = 0;
  struct Shot {
    VoiceId id;
    float scale;
  };
  std::vector<Shot> shots_;
};

}  // namespace md
