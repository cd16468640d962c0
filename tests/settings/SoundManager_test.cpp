// The sound manager on the shipped scenes, heard through the game's mixer: what comes out of a
// headless mix is measured against the same clip played alone at full level.

#include "settings/SoundManager.h"

#include "platform/audio/audio_source.h"
#include "tests/settings/settings_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace md {
namespace testing {
namespace {

constexpr size_t kFrames = 9600;  // 0.2 s at the mixer's 48 kHz

double Rms(AudioMixer& mixer) {
  std::vector<float> buf(kFrames * 2);
  mixer.Render(buf.data(), kFrames);
  double sum = 0.0;
  for (float v : buf) sum += static_cast<double>(v) * v;
  return std::sqrt(sum / static_cast<double>(buf.size()));
}

// The level of `clip` at `seconds` into it, played alone at full volume.
double ReferenceRms(const std::shared_ptr<AudioClip>& clip, double seconds, bool loop) {
  AudioMixer reference;
  reference.Play(clip, VoiceParams{MixerGroup::kMusic, 1.0f, loop});
  reference.Advance(seconds);
  return Rms(reference);
}

class SoundManagerTest : public SettingsSceneTest {
 protected:
  SoundManager* Start(const std::string& scene) {
    Load(scene);
    Frames(3);  // the players are made 0.02 s after the first frame
    SoundManager* sm = SoundManager::instance;
    EXPECT_NE(sm, nullptr);
    return sm;
  }
  // Measures the music now playing against the clip alone: the gain the mix applies to it.
  double MusicGain(SoundManager& sm) {
    AudioSource* music = sm.MusicAudiosource;
    EXPECT_TRUE(music && music->IsPlaying());
    if (!music || !music->clip) return -1.0;
    music->clip->WaitUntilDecoded();
    // Nothing but the music in the measurement: effects (a mission's engine) silenced, and one
    // short buffer mixed so their fade-out is over before measuring.
    Audio::Mixer().SetFloat("SoundVol", -80.0f);
    std::vector<float> settle(480 * 2);
    Audio::Mixer().Render(settle.data(), 480);
    const double at = music->time();
    const double reference = ReferenceRms(music->clip, at, true);
    EXPECT_GT(reference, 0.01) << "the music clip is silent there";
    return Rms(Audio::Mixer()) / reference;
  }
};

TEST_F(SoundManagerTest, TheMenuLoopsItsMusicAt085UnderTheStoredMusicLevel) {
  store.SetFloat("Sound", -20.0f);
  store.SetFloat("Music", -12.0f);
  SoundManager* sm = Start("Menu");
  ASSERT_NE(sm->MusicAudiosource, nullptr);
  EXPECT_EQ(sm->MusicAudiosource->clip, sm->MenuMusic);
  EXPECT_TRUE(sm->MusicAudiosource->loop);
  EXPECT_EQ(sm->MusicAudiosource->output, MixerGroup::kMusic);
  EXPECT_EQ(sm->SoundsAudiosource->output, MixerGroup::kSfx);
  EXPECT_NEAR(MusicGain(*sm) / (0.85 * DecibelsToGain(-12.0f)), 1.0, 0.02);
}

TEST_F(SoundManagerTest, TheMissionPlaysTrackZeroAt04FifteenDbBelowTheStoredMusic) {
  store.SetInt("CurrentLevel", 1);
  store.SetFloat("Sound", -20.0f);
  store.SetFloat("Music", -20.0f);
  SoundManager* sm = Start("Game Play");
  EXPECT_FLOAT_EQ(MixerDb("MusicVol"), -35.0f);
  ASSERT_FALSE(sm->GamePlayMusicSeason.empty());
  EXPECT_EQ(sm->MusicAudiosource->clip, sm->GamePlayMusicSeason[0]);
  EXPECT_NEAR(MusicGain(*sm) / (0.4 * DecibelsToGain(-35.0f)), 1.0, 0.02);
}

TEST_F(SoundManagerTest, ClicksFollowTheSoundSliderAndOverlap) {
  store.SetFloat("Sound", -20.0f);
  store.SetFloat("Music", -20.0f);
  SoundManager* sm = Start("Menu");
  settingScript::instance->soundSlider->SetValue(-6.0f);  // the player drags the slider
  Audio::Mixer().SetFloat("MusicVol", -80.0f);              // measure the effects alone
  const size_t before = Audio::Mixer().VoiceCount();
  sm->PlayClickSound();
  const double reference = ReferenceRms(sm->ClickSound, 0.0, false);
  ASSERT_GT(reference, 0.001);
  EXPECT_NEAR(Rms(Audio::Mixer()) / reference / DecibelsToGain(-6.0f), 1.0, 0.02);

  sm->PlayClickSound();
  Frames(1);
  sm->PlayClickSound();
  EXPECT_EQ(Audio::Mixer().VoiceCount(), before + 2) << "the second click does not cut the first";
}

TEST_F(SoundManagerTest, NothingPlaysBeforeThePlayersExistAndABadTrackOnlySilencesTheMusic) {
  store.SetInt("CurrentLevel", 1);
  store.SetInt("Particels", 3);  // the mission has one track
  Load("Game Play");
  SoundManager* sm = SoundManager::instance;
  const size_t engine = Audio::Mixer().VoiceCount();  // the vehicle idles from its first frame
  sm->PlayStarsSound();  // the scene's first moments: no player yet
  EXPECT_EQ(Audio::Mixer().VoiceCount(), engine);
  Frames(3);
  ASSERT_NE(sm->SoundsAudiosource, nullptr);
  EXPECT_FALSE(sm->MusicAudiosource->IsPlaying());
  const size_t before = Audio::Mixer().VoiceCount();
  sm->PlayFail();
  EXPECT_EQ(Audio::Mixer().VoiceCount(), before + 1);
}

TEST_F(SoundManagerTest, ASecondManagerInTheSceneRemovesItselfAndTheNextSceneRegistersItsOwn) {
  SoundManager* first = Start("Menu");
  GameObject* extra = rt->CreateObject("Another SoundManager");
  extra->AddComponent<SoundManager>();
  Frames(1);
  EXPECT_EQ(SoundManager::instance, first);
  EXPECT_EQ(rt->Find("Another SoundManager"), nullptr);

  store.SetInt("CurrentLevel", 1);
  Load("Game Play");
  ASSERT_NE(SoundManager::instance, nullptr);
  EXPECT_TRUE(SoundManager::instance->isGamePlay);
}

TEST_F(SoundManagerTest, ThePauseMenuPausesTheMusicButItsButtonsStillClick) {
  store.SetInt("CurrentLevel", 1);
  SoundManager* sm = Start("Game Play");
  Tap("Canvas/HUD/PauseButton");
  EXPECT_TRUE(AudioListener::pause());
  const double music_at = sm->MusicAudiosource->time();
  Frames(30);
  EXPECT_DOUBLE_EQ(sm->MusicAudiosource->time(), music_at);
  Audio::Mixer().SetFloat("MusicVol", -80.0f);
  sm->PlayClickSound();
  EXPECT_GT(Rms(Audio::Mixer()), 0.0005);
  Tap("Canvas/PauseMenu/Dialog/General/Resume");
  EXPECT_FALSE(AudioListener::pause());
  Frames(30);
  EXPECT_GT(sm->MusicAudiosource->time(), music_at);
}

}  // namespace
}  // namespace testing
}  // namespace md
