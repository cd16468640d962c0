/*
 * Mixes the playing voices into stereo float output and finds the mixer that belongs to the
 * running game. Game code starts and adjusts voices by id, while either Render, pulled by a
 * device, or Advance, called from the frame clock, moves them forward and removes those that have
 * ended. One mutex guards the voices and the settings, so these calls may come from different
 * threads. Positions are fractional frames of the clip, not of the output.
 */
#include "platform/audio/mixer.h"

#include "platform/runtime.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace md {

// -80 dB and below is full silence. 0 dB gives 1, -20 dB gives 0.1, and the cap at +20 dB gives
// 10.
float DecibelsToGain(float db) {
  if (!(db > -80.0f)) return 0.0f;  // also NaN
  return std::pow(10.0f, std::min(db, 20.0f) / 20.0f);
}

float GainToDecibels(float gain) {
  // 0.0001 is exactly -80 dB, the floor DecibelsToGain treats as silence; the test also keeps
  // zero, negatives and NaN away from the logarithm.
  if (!(gain > 0.0001f)) return -80.0f;
  return std::max(-80.0f, 20.0f * std::log10(gain));
}

AudioMixer::AudioMixer(int sample_rate) : rate_(std::max(sample_rate, 1)) {}

int AudioMixer::sample_rate() const {
  std::lock_guard lock(mutex_);
  return rate_;
}

void AudioMixer::SetSampleRate(int rate) {
  std::lock_guard lock(mutex_);
  rate_ = std::max(rate, 1);
}

// Returns false for an unknown name and changes nothing. NaN is replaced first because std::clamp
// would pass it on.
bool AudioMixer::SetFloat(std::string_view name, float db) {
  if (!(db == db)) db = -80.0f;
  db = std::clamp(db, -80.0f, 20.0f);
  std::lock_guard lock(mutex_);
  if (name == "SoundVol") sound_db_ = db;
  else if (name == "MusicVol") music_db_ = db;
  else if (name == "MasterVol") master_db_ = db;
  else return false;
  return true;
}

bool AudioMixer::GetFloat(std::string_view name, float& db) const {
  std::lock_guard lock(mutex_);
  if (name == "SoundVol") db = sound_db_;
  else if (name == "MusicVol") db = music_db_;
  else if (name == "MasterVol") db = master_db_;
  else return false;
  return true;
}

void AudioMixer::SetMasterVolume(float volume) {
  std::lock_guard lock(mutex_);
  master_volume_ = volume == volume ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

float AudioMixer::MasterVolume() const {
  std::lock_guard lock(mutex_);
  return master_volume_;
}

void AudioMixer::SetPaused(bool paused) {
  std::lock_guard lock(mutex_);
  paused_ = paused;
}

bool AudioMixer::Paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}

void AudioMixer::SetSuspended(bool suspended) {
  std::lock_guard lock(mutex_);
  suspended_ = suspended;
}

bool AudioMixer::Suspended() const {
  std::lock_guard lock(mutex_);
  return suspended_;
}

void AudioMixer::SetInBackground(bool background) {
  std::lock_guard lock(mutex_);
  background_ = background;
}

bool AudioMixer::InBackground() const {
  std::lock_guard lock(mutex_);
  return background_;
}

// Call with mutex_ held. The pointer is good only until the lock is released, as Play and Stop can
// move the voices.
AudioMixer::Voice* AudioMixer::Find(VoiceId id) {
  for (Voice& v : voices_) {
    if (v.id == id) return &v;
  }
  return nullptr;
}

const AudioMixer::Voice* AudioMixer::Find(VoiceId id) const {
  for (const Voice& v : voices_) {
    if (v.id == id) return &v;
  }
  return nullptr;
}

namespace {
float ClampPitch(float pitch) {
  return pitch == pitch ? std::clamp(pitch, AudioMixer::kMinPitch, AudioMixer::kMaxPitch) : 1.0f;
}
}  // namespace

// Returns 0, meaning no voice, for a missing or empty clip. Ids are counted up, so a stale id does
// not pick up the voice started next.
VoiceId AudioMixer::Play(std::shared_ptr<AudioClip> clip, const VoiceParams& params) {
  if (!clip || clip->frames() == 0) return 0;
  std::lock_guard lock(mutex_);
  Voice v{next_id_++, std::move(clip)};
  v.volume = params.volume == params.volume ? std::clamp(params.volume, 0.0f, 1.0f) : 0.0f;
  v.group = params.group;
  v.loop = params.loop;
  v.ignore_pause = params.ignore_pause;
  v.over_hold = params.over_hold;
  v.pitch = ClampPitch(params.pitch);
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void AudioMixer::Stop(VoiceId id) {
  std::lock_guard lock(mutex_);
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; }),
                voices_.end());
}

void AudioMixer::StopAll() {
  std::lock_guard lock(mutex_);
  voices_.clear();
}

// Paused voices count too; a voice stops counting when it is stopped or removed at its end.
bool AudioMixer::IsPlaying(VoiceId id) const {
  std::lock_guard lock(mutex_);
  return Find(id) != nullptr;
}

void AudioMixer::SetVolume(VoiceId id, float volume) {
  std::lock_guard lock(mutex_);
  if (Voice* v = Find(id)) v->volume = volume == volume ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

void AudioMixer::SetLoop(VoiceId id, bool loop) {
  std::lock_guard lock(mutex_);
  if (Voice* v = Find(id)) v->loop = loop;
}

void AudioMixer::SetPitch(VoiceId id, float pitch) {
  std::lock_guard lock(mutex_);
  if (Voice* v = Find(id)) v->pitch = ClampPitch(pitch);
}

void AudioMixer::SetVoicePaused(VoiceId id, bool paused) {
  std::lock_guard lock(mutex_);
  if (Voice* v = Find(id)) v->paused = paused;
}

double AudioMixer::Time(VoiceId id) const {
  std::lock_guard lock(mutex_);
  const Voice* v = Find(id);
  // Seconds into the clip itself, whatever the pitch: position 66150 at 44100 Hz is 1.5.
  return v ? v->position / v->clip->frequency() : 0.0;
}

size_t AudioMixer::VoiceCount() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

std::vector<AudioMixer::VoiceInfo> AudioMixer::Voices() const {
  std::lock_guard lock(mutex_);
  std::vector<VoiceInfo> out;
  for (const Voice& v : voices_) {
    out.push_back(VoiceInfo{v.id, v.clip ? v.clip->name() : std::string(), v.group, v.volume, v.loop, v.paused});
  }
  return out;
}

// Adding decibels multiplies gains: a group at -6 and the master at -6 make -12 dB, about 0.25.
// Call with mutex_ held.
float AudioMixer::GroupGain(MixerGroup group) const {
  return DecibelsToGain((group == MixerGroup::kMusic ? music_db_ : sound_db_) + master_db_);
}

// Adds every running voice into `out`, which must hold frames * 2 floats. The lock is held for the
// whole mix, so other calls wait and no voice disappears midway.
void AudioMixer::Render(float* out, size_t frames) {
  std::fill(out, out + frames * 2, 0.0f);
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    if (!Runs(v)) continue;
    const AudioClip& clip = *v.clip;
    const auto& s = clip.samples();
    const size_t length = clip.frames();
    const size_t ready = clip.ready_frames();
    // Clip frames per output frame, which does the resampling: a 22050 Hz clip at pitch 1 into
    // 44100 Hz output moves 0.5 each time.
    const double step = static_cast<double>(clip.frequency()) * v.pitch / rate_;
    const float target = v.volume * GroupGain(v.group) * master_volume_;
    // A new voice starts at its gain; a change of gain ramps over this buffer.
    const float start = v.applied_gain < 0.0f ? target : v.applied_gain;
    // Spreading the change avoids a click: from 0.2 to 1.0 over 400 frames is 0.002 per frame.
    const float ramp = frames > 0 ? (target - start) / static_cast<float>(frames) : 0.0f;
    const bool stereo = clip.channels() == 2;
    double pos = v.position;
    size_t k = 0;
    for (; k < frames; ++k) {
      if (pos >= static_cast<double>(length)) {
        if (!v.loop) break;
        // Keeps the overshoot so the loop stays in time: 1000.5 in a clip of 1000 frames goes on
        // at 0.5.
        pos = std::fmod(pos, static_cast<double>(length));
      }
      // Blending reads the next frame as well, so that one must be decoded too.
      if (ready < length && pos + 1.0 >= static_cast<double>(ready)) break;  // still decoding: wait here
      const auto i = static_cast<size_t>(pos);
      const auto frac = static_cast<float>(pos - static_cast<double>(i));
      size_t j = i + 1;
      // At the last frame a loop blends into its first frame, while a clip that ends holds its
      // last.
      if (j >= length) j = v.loop ? 0 : i;
      const float g = start + ramp * static_cast<float>(k);
      float l, r;
      if (stereo) {
        // Linear blend between neighbouring frames: a quarter of the way from 0.4 to 0.8 is 0.5.
        l = s[i * 2] + (s[j * 2] - s[i * 2]) * frac;
        r = s[i * 2 + 1] + (s[j * 2 + 1] - s[i * 2 + 1]) * frac;
      } else {
        l = r = s[i] + (s[j] - s[i]) * frac;
      }
      out[k * 2] += l * g;
      out[k * 2 + 1] += r * g;
      pos += step;
    }
    v.position = pos;
    v.applied_gain = target;
    // Leaving the loop early with everything decoded means a non-looping clip ran out; the
    // position is pushed past the end so the removal below takes it. A voice waiting for the
    // decoder keeps its place.
    if (k < frames && ready == length) v.position = static_cast<double>(length) + 1.0;  // ended
  }
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [](const Voice& v) { return !v.loop && v.position >= static_cast<double>(v.clip->frames()); }),
                voices_.end());
  // Clamped after the sum, because several voices together can exceed full scale.
  for (size_t k = 0; k < frames * 2; ++k) out[k] = std::clamp(out[k], -1.0f, 1.0f);
}

// Moves the voices on by time without producing sound, so that they end or loop as they would when
// heard. Zero, negative and NaN times do nothing.
void AudioMixer::Advance(double seconds) {
  if (!(seconds > 0.0)) return;
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    if (!Runs(v)) continue;
    v.position += seconds * v.clip->frequency() * v.pitch;
    const auto length = static_cast<double>(v.clip->frames());
    const auto ready = static_cast<double>(v.clip->ready_frames());
    // Holds at the last decoded frame, as Render waits there: with 48000 frames ready, position
    // 50000 goes back to 47999.
    if (ready < length && v.position >= ready) v.position = std::max(0.0, ready - 1.0);
    if (v.loop && v.position >= length) v.position = std::fmod(v.position, length);
    // Keeps the gain current, so a device that attaches later does not ramp from an outdated one.
    v.applied_gain = v.volume * GroupGain(v.group) * master_volume_;
  }
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [](const Voice& v) { return !v.loop && v.position >= static_cast<double>(v.clip->frames()); }),
                voices_.end());
}

namespace {

// The running game's mixer, and whether a device pulls from it.
struct AudioState {
  AudioMixer mixer;
  std::atomic<bool> device{false};
};

// One per runtime: advances the voices with that runtime's frames while no device pulls.
struct FrameClock {
  FrameClock() {
    // The device is checked every frame, so the voices are not advanced twice once one attaches.
    // Unscaled time keeps sounds at their own speed when game time is slowed or stopped.
    Runtime::Current().AddUpdateHook([] {
      if (!Audio::DeviceAttached()) Audio::Mixer().Advance(Time::UnscaledDelta());
    });
  }
};
}  // namespace

AudioMixer& Audio::Mixer() {
  if (AudioState* state = Runtime::CurrentModuleState<AudioState>()) return state->mixer;
  // Code running outside any game still gets a mixer, one that no device plays.
  static AudioMixer unheard;
  return unheard;
}

void Audio::SetDeviceAttached(bool attached) {
  if (AudioState* state = Runtime::CurrentModuleState<AudioState>()) state->device = attached;
}

bool Audio::DeviceAttached() {
  const AudioState* state = Runtime::CurrentModuleState<AudioState>();
  return state && state->device;
}

// Creating the module state registers the hook, so many sources can call this and still share one
// clock. Without a runtime it does nothing.
void Audio::EnsureFrameClock() {
  if (Runtime* rt = Runtime::CurrentOrNull()) rt->ModuleState<FrameClock>();
}

}  // namespace md
