// The mixer measured: what comes out of Render for known inputs.

#include "platform/audio/audio_source.h"
#include "platform/audio/mixer.h"
#include "platform/runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace md {
namespace {

// A mono sine whose peak is the amplitude. The tests rely on this peak to work out which voices
// are heard.
std::shared_ptr<AudioClip> Sine(float seconds, int rate = 48000, float amplitude = 0.5f, float hz = 440.0f) {
  std::vector<float> s(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i) s[i] = amplitude * std::sin(6.2831853f * hz * static_cast<float>(i) / rate);
  return std::make_shared<AudioClip>("sine", 1, rate, std::move(s));
}

// Renders interleaved stereo, hence two floats per frame, and returns the loudest sample.
// Rendering also moves the playing voices on: 4800 frames at 48 kHz use up 0.1 s of a clip at
// normal pitch.
float Peak(AudioMixer& m, size_t frames) {
  std::vector<float> buf(frames * 2);
  m.Render(buf.data(), frames);
  float peak = 0.0f;
  for (float v : buf) peak = std::max(peak, std::abs(v));
  return peak;
}

// The gain is 10^(dB / 20): -20 dB gives 0.1 and -6.0206 dB gives 0.5. At -80 dB it is 0.0001,
// which passes as silence within the tolerance. The cases with a ratio of 1 check that one group's
// volume leaves the other alone.
TEST(AudioMixer, DecibelParametersScaleAmplitude) {
  auto clip = Sine(1.0f);
  struct Case {
    const char* param;
    float db;
    MixerGroup group;
    float expected_ratio;
  } cases[] = {
      {"SoundVol", -20.0f, MixerGroup::kSfx, 0.1f},   {"SoundVol", -6.0206f, MixerGroup::kSfx, 0.5f},
      {"SoundVol", -80.0f, MixerGroup::kSfx, 0.0f},   {"SoundVol", -20.0f, MixerGroup::kMusic, 1.0f},
      {"MusicVol", -20.0f, MixerGroup::kMusic, 0.1f}, {"MusicVol", -20.0f, MixerGroup::kSfx, 1.0f},
      {"MasterVol", -20.0f, MixerGroup::kMusic, 0.1f},
  };
  for (const Case& c : cases) {
    // A second mixer left at its defaults plays the same stretch of the same clip, so the ratio of
    // the peaks is the gain alone.
    AudioMixer reference, m;
    reference.Play(clip, VoiceParams{c.group});
    const float full = Peak(reference, 4800);
    ASSERT_NEAR(full, 0.5f, 0.01f);
    ASSERT_TRUE(m.SetFloat(c.param, c.db));
    m.Play(clip, VoiceParams{c.group});
    EXPECT_NEAR(Peak(m, 4800) / full, c.expected_ratio, 0.005f) << c.param << " " << c.db;
  }
  AudioMixer m;
  float db = 1.0f;
  // An unknown parameter name is refused by both calls.
  EXPECT_FALSE(m.SetFloat("Volume", -10.0f));
  EXPECT_FALSE(m.GetFloat("Volume", db));
  EXPECT_TRUE(m.SetFloat("MusicVol", -200.0f));
  EXPECT_TRUE(m.GetFloat("MusicVol", db));
  EXPECT_EQ(db, -80.0f) << "clamped to silence";
}

TEST(AudioMixer, OneShotsOverlapAndEndWhileLoopsGoOn) {
  AudioMixer m;
  auto clip = Sine(0.1f, 48000, 0.25f);
  const VoiceId a = m.Play(clip, {});
  m.Play(clip, {});
  // Both voices start before anything is rendered, so they are in phase and their peaks add
  // exactly: 0.25 + 0.25.
  EXPECT_NEAR(Peak(m, 2400), 0.5f, 0.01f) << "two voices of the same clip add up";
  const VoiceId looped = m.Play(clip, VoiceParams{MixerGroup::kMusic, 1.0f, true});
  // Called only to move time on. The one-shots have 2400 frames left and end, while the loop goes
  // round its 4800 frames twice.
  Peak(m, 9600);  // 0.2 s: past the clip's end
  EXPECT_FALSE(m.IsPlaying(a));
  EXPECT_TRUE(m.IsPlaying(looped));
  EXPECT_EQ(m.VoiceCount(), 1u);
  EXPECT_NEAR(Peak(m, 2400), 0.25f, 0.01f);
  m.Stop(looped);
  EXPECT_EQ(Peak(m, 480), 0.0f);
}

TEST(AudioMixer, MasterVolumePauseAndResampling) {
  AudioMixer m;
  auto clip = Sine(1.0f, 24000);  // plays at half the mixer's rate: still one second long
  const VoiceId music = m.Play(clip, VoiceParams{MixerGroup::kMusic});
  // The last flag makes this voice ignore the listener's pause.
  const VoiceId click = m.Play(Sine(1.0f), VoiceParams{MixerGroup::kSfx, 1.0f, false, true});
  m.SetMasterVolume(0.5f);
  // The voices are in phase at 0.5 each, so they sum to 1.0 and the master volume halves that.
  EXPECT_NEAR(Peak(m, 4800), 0.5f, 0.02f) << "two voices at half volume";
  m.SetPaused(true);
  const double t = m.Time(music);
  EXPECT_NEAR(Peak(m, 4800), 0.25f, 0.01f) << "only the voice that ignores pause plays";
  EXPECT_DOUBLE_EQ(m.Time(music), t) << "a paused voice stands still";
  m.SetPaused(false);
  m.Stop(click);
  std::vector<float> buf(48000 * 2);
  // The music has already used 4800 frames, so this stops 100 short of its end, and the next 200
  // cross it.
  m.Render(buf.data(), 48000 - 4800 - 100);  // the paused buffer did not count
  EXPECT_TRUE(m.IsPlaying(music));
  m.Render(buf.data(), 200);
  EXPECT_FALSE(m.IsPlaying(music)) << "a 24 kHz clip of one second ends after one second";
}

TEST(AudioMixer, PitchChangesSpeedAndFrequencyInTheMixAndWhenAdvanced) {
  auto clip = Sine(1.0f, 48000, 0.5f, 100.0f);
  AudioMixer m;
  // The fifth value is the pitch: 2 plays the clip at double speed.
  const VoiceId v = m.Play(clip, VoiceParams{MixerGroup::kSfx, 1.0f, false, false, 2.0f});
  std::vector<float> buf(4800 * 2);
  m.Render(buf.data(), 4800);  // 0.1 s
  int crossings = 0;
  // Compares the signs of neighbouring left samples. A sine crosses zero twice a cycle, and one
  // crossing may fall on the edge of the buffer.
  for (size_t k = 1; k < 4800; ++k) crossings += (buf[k * 2 - 2] < 0.0f) != (buf[k * 2] < 0.0f);
  EXPECT_NEAR(crossings, 40, 1) << "100 Hz at pitch 2: 200 Hz, 40 zero crossings in 0.1 s";
  // Time is the position in the clip, not time elapsed: 0.1 s at pitch 2 gives 0.2. Then 0.2 s at
  // pitch 0.5 adds another 0.1.
  EXPECT_NEAR(m.Time(v), 0.2, 1e-6);
  m.SetPitch(v, 0.5f);
  m.Advance(0.2);
  EXPECT_NEAR(m.Time(v), 0.3, 1e-6);
  m.SetPitch(v, 1e9f);  // clamped
  // With 0.7 s of clip left, the clamped pitch must still be at least 3.5 for the voice to end
  // here.
  m.Advance(0.2);
  EXPECT_FALSE(m.IsPlaying(v)) << "at the highest pitch the rest of the clip is gone in 0.2 s";
}

TEST(AudioMixer, SuspendSilencesEveryVoiceAndLeavesTheListenerPauseAlone) {
  AudioMixer m;
  const VoiceId music = m.Play(Sine(1.0f), VoiceParams{MixerGroup::kMusic});
  const VoiceId click = m.Play(Sine(1.0f), VoiceParams{MixerGroup::kSfx, 1.0f, false, true});
  // Run with the pause off and on, since lifting the hold must bring back whichever state was
  // there before.
  for (bool paused_before : {false, true}) {
    m.SetPaused(paused_before);
    m.SetSuspended(true);
    const double music_at = m.Time(music), click_at = m.Time(click);
    EXPECT_EQ(Peak(m, 4800), 0.0f) << "the voice that ignores the pause is held too";
    EXPECT_DOUBLE_EQ(m.Time(music), music_at);
    EXPECT_DOUBLE_EQ(m.Time(click), click_at);
    EXPECT_EQ(m.Paused(), paused_before);
    m.SetSuspended(false);
    // Unpaused, both voices sum to 1.0; paused, only the click is heard, at 0.5.
    EXPECT_NEAR(Peak(m, 4800), paused_before ? 0.5f : 1.0f, 0.02f) << "paused before: " << paused_before;
  }
  // The game pauses while the hold is on (a pause menu opened under the ad): that pause stays.
  m.SetPaused(false);
  m.SetSuspended(true);
  m.SetPaused(true);
  m.SetSuspended(false);
  EXPECT_TRUE(m.Paused());
  EXPECT_NEAR(Peak(m, 4800), 0.5f, 0.02f) << "only the click plays";
  // The sound of what holds the game (a promotion video) is heard over the hold.
  m.SetPaused(false);
  // With the click gone, the music is the only voice that the hold should silence, and any sound
  // heard must be the cover's.
  m.Stop(click);
  VoiceParams cover{MixerGroup::kSfx};
  cover.over_hold = true;
  const VoiceId video = m.Play(Sine(1.0f), cover);
  m.SetSuspended(true);
  const double music_at = m.Time(music);
  EXPECT_NEAR(Peak(m, 4800), 0.5f, 0.02f) << "only the cover's sound plays";
  EXPECT_DOUBLE_EQ(m.Time(music), music_at);
  EXPECT_GT(m.Time(video), 0.0);
}

TEST(AudioMixer, BackgroundHoldIsIndependentOfTheAdHoldAndThePause) {
  AudioMixer m;
  const VoiceId music = m.Play(Sine(1.0f), VoiceParams{MixerGroup::kMusic});
  m.SetInBackground(true);
  const double at = m.Time(music);
  EXPECT_EQ(Peak(m, 4800), 0.0f);
  EXPECT_DOUBLE_EQ(m.Time(music), at) << "the music stands still in the background";
  // An ad that opened before the app left closes while it is away: still silent.
  m.SetSuspended(true);
  // Releasing the ad hold must not release the background hold; the two are kept apart.
  m.SetSuspended(false);
  EXPECT_EQ(Peak(m, 4800), 0.0f);
  m.SetInBackground(false);
  // Coming back must not leave a pause behind that the game never asked for.
  EXPECT_FALSE(m.Paused());
  EXPECT_NEAR(Peak(m, 4800), 0.5f, 0.02f);
  // Back from the background with the game's own pause on: the pause holds.
  m.SetPaused(true);
  m.SetInBackground(true);
  m.SetInBackground(false);
  EXPECT_TRUE(m.Paused());
  EXPECT_EQ(Peak(m, 4800), 0.0f);
}

TEST(AudioSource, PlaysThroughTheGameMixerAndStopsWhenDisabled) {
  Runtime rt;
  AudioMixer& mixer = Audio::Mixer();
  // The game mixer is reached through Audio rather than made by this test, so any voices left in
  // it would spoil the counts below.
  mixer.StopAll();
  GameObject* o = rt.CreateObject("Sound");
  auto* source = o->AddComponent<AudioSource>();
  source->clip = Sine(0.5f);
  source->Play();
  source->PlayOneShot(Sine(0.2f), 0.1f);
  source->PlayOneShot(Sine(0.2f), 1.0f);
  EXPECT_TRUE(source->IsPlaying());
  // One-shots get voices of their own: they replace neither the source's main clip nor each other.
  EXPECT_EQ(mixer.VoiceCount(), 3u);
  // Without an audio device the voices keep time with the frames.
  for (int i = 0; i < 20; ++i) rt.Frame(1.0 / 60);
  // 20 frames are 0.33 s, past the 0.2 s one-shots but short of the 0.5 s main clip.
  EXPECT_EQ(mixer.VoiceCount(), 1u) << "the one-shots ended after 0.33 s";
  source->SetEnabled(false);
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(mixer.VoiceCount(), 0u);
  source->Play();
  EXPECT_FALSE(source->IsPlaying()) << "a disabled player stays silent";
  source->SetEnabled(true);
  source->loop = true;
  source->Play();
  // One second of frames is twice the clip's length, so only a loop can still be playing.
  for (int i = 0; i < 60; ++i) rt.Frame(1.0 / 60);
  EXPECT_TRUE(source->IsPlaying()) << "looping past its clip";
  Destroy(o);
  // The count is read after one more frame, so the test does not demand that Destroy silence the
  // source at once.
  rt.Frame(1.0 / 60);
  EXPECT_EQ(mixer.VoiceCount(), 0u);
}

}  // namespace
}  // namespace md
