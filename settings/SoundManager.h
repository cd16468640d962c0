#pragma once
// The sound manager of a scene: its background music (menu music, or a mission track 15 dB lower
// through the mixer) and the one-shots the screens and the mission ask for. It owns the two
// routes of the game's audio, the mixer's sound-effects group and music group, whose decibel
// levels ("SoundVol", "MusicVol") the player sets on the settings screen.
//
// Its two sound players are made kPlayersDelay seconds after its first frame; a sound asked for
// before then is not played. One-shots mix over whatever else plays, and keep playing while the
// listener is paused, so the buttons of the mission's pause menu still click.

#include "platform/audio/audio_clip.h"
#include "platform/audio/mixer.h"
#include "platform/registry.h"

#include <memory>
#include <vector>

namespace md {

class AudioSource;

class SoundManager : public Component {
 public:
  static inline SoundManager* instance = nullptr;
  static void Describe(ClassBuilder<SoundManager>& c);

  static constexpr double kPlayersDelay = 0.02;
  static constexpr float kMenuMusicVolume = 0.85f;
  static constexpr float kGamePlayMusicVolume = 0.4f;

  // --- layout fields, in the game's declaration order ----------------------------------------
  MixerGroup sounds = MixerGroup::kSfx;  // route of every effect
  MixerGroup music = MixerGroup::kMusic;
  std::shared_ptr<AudioClip> TruckSelectionSound;
  std::shared_ptr<AudioClip> LevelSelectionSound;
  std::shared_ptr<AudioClip> GameStartSound;
  std::shared_ptr<AudioClip> ClickSound;
  std::shared_ptr<AudioClip> NextClickSound;
  std::shared_ptr<AudioClip> PopupSound;
  std::shared_ptr<AudioClip> starsSound;
  std::shared_ptr<AudioClip> FailedSound;
  std::shared_ptr<AudioClip> SuccessSound;
  bool isMainMenu = false;
  std::vector<std::shared_ptr<AudioClip>> GamePlayMusicSeason;
  std::shared_ptr<AudioClip> MenuMusic;
  // Made at run time.
  AudioSource* MusicAudiosource = nullptr;
  AudioSource* SoundsAudiosource = nullptr;
  bool isGamePlay = false;

  void OnCreate() override;
  void OnStart() override;

  void SetAllAudiosources();
  void PlayLevelSelectionSound();
  void PlayStartGame();
  void PlayTruckSelectionSound();
  void PlayClickSound();
  void PlayNextClickSound();
  void PlayPopupSound();
  void PlaySuccess();
  void PlayFail();
  void PlayStarsSound();

  // The mission's star and fail sounds asked for so far (played or not), for tests.
  int stars_played = 0;
  int fails_played = 0;

 private:
  void PlayOnce(const std::shared_ptr<AudioClip>& clip);
};

}  // namespace md
