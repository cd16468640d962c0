#pragma once
// The audio mixer: every playing sound is a voice in one of two output groups, sound effects
// and music. Each group has a volume in decibels, exposed as a named parameter the settings
// screen sets: "SoundVol" (effects) and "MusicVol" (music); "MasterVol" sets both at once on top.
// -80 dB and below is silence; 0 dB leaves a sound as recorded; values above +20 dB are clamped.
// On top of the groups come the listener's master volume (0..1) and pause.
//
// The mixer renders interleaved stereo floats. The window build's audio device pulls them from
// its own thread (hence the lock); headless runs advance the voices in step with the game's
// frames without producing samples, and tests call Render and measure what comes out.

#include "platform/audio/audio_clip.h"
#include "platform/registry.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace md {

enum class MixerGroup { kSfx, kMusic };
template <>
struct EnumNames<MixerGroup> {
  static constexpr std::string_view kNames[] = {"SFX", "Music"};
};

struct VoiceParams {
  MixerGroup group = MixerGroup::kSfx;
  float volume = 1.0f;  // linear, 0..1
  bool loop = false;
  bool ignore_pause = false;  // keeps playing while the listener is paused (menu clicks)
  float pitch = 1.0f;         // playback speed: 2 plays an octave up in half the time
  bool over_hold = false;     // the sound of what holds the game (a promotion video): plays on
                              // while the mixer is suspended
};

using VoiceId = uint64_t;

float DecibelsToGain(float db);
float GainToDecibels(float gain);

class AudioMixer {
 public:
  static constexpr float kMinPitch = 0.1f;
  static constexpr float kMaxPitch = 4.0f;

  explicit AudioMixer(int sample_rate = 48000);

  int sample_rate() const;
  // The device decides the rate it plays at.
  void SetSampleRate(int rate);

  // Named parameters in decibels. False for an unknown name (nothing changes).
  bool SetFloat(std::string_view name, float db);
  bool GetFloat(std::string_view name, float& db) const;

  void SetMasterVolume(float volume);
  float MasterVolume() const;
  void SetPaused(bool paused);
  bool Paused() const;
  // Held while something outside the game owns the screen and the speakers (a full-screen ad):
  // every voice stands still, those that ignore the pause too, but the cover's own (over_hold).
  // The listener's pause is a separate flag, so whatever the game sets meanwhile is what holds
  // once the hold ends.
  void SetSuspended(bool suspended);
  bool Suspended() const;
  // Held while the application is in the background. A hold of its own, so an ad that closes
  // meanwhile does not bring the sound back, and the pause and the ad's hold are as they were
  // when the application returns.
  void SetInBackground(bool background);
  bool InBackground() const;

  // Starts a voice; 0 when there is nothing to play.
  VoiceId Play(std::shared_ptr<AudioClip> clip, const VoiceParams& params);
  void Stop(VoiceId id);
  void StopAll();
  bool IsPlaying(VoiceId id) const;
  void SetVolume(VoiceId id, float volume);
  void SetLoop(VoiceId id, bool loop);
  void SetPitch(VoiceId id, float pitch);  // clamped to kMinPitch..kMaxPitch
  void SetVoicePaused(VoiceId id, bool paused);
  // Seconds into the clip (0 for a voice that ended).
  double Time(VoiceId id) const;
  size_t VoiceCount() const;
  // What plays now, for scripts and tests: each voice's clip, group, volume and loop.
  struct VoiceInfo {
    VoiceId id = 0;
    std::string clip;
    MixerGroup group = MixerGroup::kSfx;
    float volume = 1.0f;
    bool loop = false;
    bool paused = false;
  };
  std::vector<VoiceInfo> Voices() const;

  // Mixes `frames` frames of interleaved stereo into `out` (overwriting it).
  void Render(float* out, size_t frames);
  // Moves every voice on by `seconds` without making sound (headless runs).
  void Advance(double seconds);

 private:
  struct Voice {
    VoiceId id;
    std::shared_ptr<AudioClip> clip;
    double position = 0.0;  // frames of the clip
    float volume;
    float pitch = 1.0f;
    float applied_gain = -1.0f;  // the gain at the end of the last buffer (ramps avoid clicks)
    MixerGroup group;
    bool loop;
    bool ignore_pause;
    bool over_hold = false;
    bool paused = false;
  };
  float GroupGain(MixerGroup group) const;
  Voice* Find(VoiceId id);
  const Voice* Find(VoiceId id) const;
  bool Runs(const Voice& v) const {
    return (!suspended_ || v.over_hold) && !background_ && !v.paused && (!paused_ || v.ignore_pause);
  }

  mutable std::mutex mutex_;
  int rate_;
  float sound_db_ = 0.0f, music_db_ = 0.0f, master_db_ = 0.0f;
  float master_volume_ = 1.0f;
  bool paused_ = false;
  bool suspended_ = false;
  bool background_ = false;
  std::vector<Voice> voices_;
  VoiceId next_id_ = 1;
};

// The mixer of the running game (the runtime's, released with it), and whether a device pulls
// from it.
class Audio {
 public:
  static AudioMixer& Mixer();
  static void SetDeviceAttached(bool attached);
  static bool DeviceAttached();
  // Without a device, voices advance with the frames of this runtime (called by sound players).
  static void EnsureFrameClock();
};

// The listener: master volume and pause, as game code sees them.
class AudioListener {
 public:
  static float volume() { return Audio::Mixer().MasterVolume(); }
  static void SetVolume(float v) { Audio::Mixer().SetMasterVolume(v); }
  static bool pause() { return Audio::Mixer().Paused(); }
  static void SetPause(bool p) { Audio::Mixer().SetPaused(p); }
};

}  // namespace md
