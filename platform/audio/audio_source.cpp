/*
 * Plays sounds for one object by holding mixer voice ids: one main voice and a list of one-shots.
 * The mixer owns the playback, so each update Sync forgets the ids that have ended and pushes the
 * current settings to the rest. An id that has ended in between does no harm, because the mixer
 * ignores ids it does not know.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>

namespace md {

void AudioSource::Describe(ClassBuilder<AudioSource>& c) {
  c.Field("clip", &AudioSource::clip);
  c.Field("loop", &AudioSource::loop);
  c.Field("volume", &AudioSource::volume);
  c.Field("pitch", &AudioSource::pitch);
  c.Field("playOnAwake", &AudioSource::playOnAwake);
  c.Field("mute", &AudioSource::mute);
  c.Field("output", &AudioSource::output);
  c.Field("ignoreListenerPause", &AudioSource::ignoreListenerPause);
  c.Op("Play", &AudioSource::Play);
  c.Op("Stop", &AudioSource::Stop);
  c.Op("Pause", &AudioSource::Pause);
  c.Op("UnPause", &AudioSource::UnPause);
}
MD_COMPONENT(AudioSource);

// Without the frame clock the voices would not move on while no audio device pulls from the mixer.
void AudioSource::OnCreate() { Audio::EnsureFrameClock(); }

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  Stop();
  for (const Shot& s : shots_) Audio::Mixer().Stop(s.id);
  shots_.clear();
}

// Harmless after an earlier OnDisable: the voice id is 0 and the list empty by then.
void AudioSource::OnDestroy() { OnDisable(); }

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) return;  // a disabled player stays silent
  AudioMixer& mixer = Audio::Mixer();
  // Playing again restarts the clip instead of layering it. With no clip set, the mixer returns 0
  // and the source is simply silent.
  mixer.Stop(voice_);
  voice_ = mixer.Play(clip, VoiceParams{output, Level(), loop, ignoreListenerPause, pitch});
}

void AudioSource::Stop() {
  Audio::Mixer().Stop(voice_);
  voice_ = 0;
}

void AudioSource::Pause() { Audio::Mixer().SetVoicePaused(voice_, true); }
void AudioSource::UnPause() { Audio::Mixer().SetVoicePaused(voice_, false); }

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> one_shot, float volume_scale) {
  if (!IsActiveAndEnabled()) return;
  const float scale = std::clamp(volume_scale == volume_scale ? volume_scale : 0.0f, 0.0f, 1.0f);
  const VoiceId id = Audio::Mixer().Play(std::move(one_shot), VoiceParams{output, Level() * scale, false, ignoreListenerPause});
  // The scale is kept so that Sync can follow later volume changes: a shot at 0.4 plays at 0.2
  // under volume 0.5 and at 0.4 once the volume is 1.
  if (id) shots_.push_back({id, scale});
}

// A paused voice still counts as playing, since the mixer keeps it.
bool AudioSource::IsPlaying() const { return voice_ && Audio::Mixer().IsPlaying(voice_); }
double AudioSource::time() const { return voice_ ? Audio::Mixer().Time(voice_) : 0.0; }

void AudioSource::OnUpdate() { Sync(); }

void AudioSource::Sync() {
  AudioMixer& mixer = Audio::Mixer();
  if (voice_) {
    if (!mixer.IsPlaying(voice_)) {
      voice_ = 0;
    } else {
      mixer.SetVolume(voice_, Level());
      mixer.SetLoop(voice_, loop);
      mixer.SetPitch(voice_, pitch);
    }
  }
  shots_.erase(std::remove_if(shots_.begin(), shots_.end(), [&](const Shot& s) { return !mixer.IsPlaying(s.id); }),
               shots_.end());
  for (const Shot& s : shots_) mixer.SetVolume(s.id, Level() * s.scale);
}

}  // namespace md
