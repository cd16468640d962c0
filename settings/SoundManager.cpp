/*
 * Plays the scene's music and its one-shot interface sounds through two audio sources. OnCreate
 * settles which manager is in charge, and OnStart sets the mixer volumes and schedules
 * SetAllAudiosources, which creates both sources and starts the music. The Play methods go through
 * PlayOnce, which stays silent until the sources exist.
 */
#include "settings/SoundManager.h"

#include "core/keys.h"
#include "platform/audio/audio_source.h"
#include "platform/log.h"
#include "platform/runtime.h"
#include "settings/settingScript.h"

namespace md {

void SoundManager::Describe(ClassBuilder<SoundManager>& c) {
  c.Field("sounds", &SoundManager::sounds);
  c.Field("music", &SoundManager::music);
  c.Field("TruckSelectionSound", &SoundManager::TruckSelectionSound);
  c.Field("LevelSelectionSound", &SoundManager::LevelSelectionSound);
  c.Field("GameStartSound", &SoundManager::GameStartSound);
  c.Field("ClickSound", &SoundManager::ClickSound);
  c.Field("NextClickSound", &SoundManager::NextClickSound);
  c.Field("PopupSound", &SoundManager::PopupSound);
  c.Field("starsSound", &SoundManager::starsSound);
  c.Field("FailedSound", &SoundManager::FailedSound);
  c.Field("SuccessSound", &SoundManager::SuccessSound);
  c.Field("isMainMenu", &SoundManager::isMainMenu);
  c.Field("GamePlayMusicSeason", &SoundManager::GamePlayMusicSeason);
  c.Field("MenuMusic", &SoundManager::MenuMusic);
  c.Field("isGamePlay", &SoundManager::isGamePlay);
  c.Field("stars_played", &SoundManager::stars_played);
  c.Field("fails_played", &SoundManager::fails_played);

  c.Op("SetAllAudiosources", &SoundManager::SetAllAudiosources);
  c.Op("PlayLevelSelectionSound", &SoundManager::PlayLevelSelectionSound);
  c.Op("PlayStartGame", &SoundManager::PlayStartGame);
  c.Op("PlayTruckSelectionSound", &SoundManager::PlayTruckSelectionSound);
  c.Op("PlayClickSound", &SoundManager::PlayClickSound);
  c.Op("PlayNextClickSound", &SoundManager::PlayNextClickSound);
  c.Op("PlayPopupSound", &SoundManager::PlayPopupSound);
  c.Op("PlaySuccess", &SoundManager::PlaySuccess);
  c.Op("PlayFail", &SoundManager::PlayFail);
  c.Op("PlayStarsSound", &SoundManager::PlayStarsSound);
}

void SoundManager::OnCreate() {
  // The whole game object is destroyed, so other components on a duplicate's object go with it.
  if (instance && instance != this) {
    Destroy(&game_object());  // the manager already in charge stays
    return;
  }
  BindInstance(instance);
}

void SoundManager::OnStart() {
  // Keeps a duplicate that still gets its start call from setting the mixer or scheduling players.
  if (instance != this) return;
  // The string matches the op name registered in Describe, so the two must change together.
  Invoke("SetAllAudiosources", kPlayersDelay);
  AudioMixer& mixer = Audio::Mixer();
  mixer.SetFloat("SoundVol", keys::kSound.Get());
  const float music_db = keys::kMusic.Get();
  // The stored setting stays as the player chose it; the offset for missions is added only to the
  // value sent to the mixer.
  mixer.SetFloat("MusicVol", isGamePlay ? music_db + settingScript::kGamePlayMusicOffset : music_db);
}

void SoundManager::SetAllAudiosources() {
  // The method is also an op and may be called again. Without this check another pair of sources
  // would be added and the music would start twice.
  if (MusicAudiosource || SoundsAudiosource) return;  // made once
  MusicAudiosource = game_object().AddComponent<AudioSource>();
  SoundsAudiosource = game_object().AddComponent<AudioSource>();
  SoundsAudiosource->output = sounds;
  // Set on the effects source only, so that its sounds can still be heard while the listener is
  // paused.
  SoundsAudiosource->ignoreListenerPause = true;
  MusicAudiosource->output = music;

  std::shared_ptr<AudioClip> track;
  float volume = kGamePlayMusicVolume;
  if (isMainMenu) {
    track = MenuMusic;
    volume = kMenuMusicVolume;
  } else {
    const int index = keys::kParticels.Get();
    // The index comes from stored preferences and the list from the scene, so they may disagree.
    // With 3 tracks, 0 to 2 are accepted, while 3 or -1 logs a warning and leaves the mission
    // without music.
    if (index >= 0 && index < static_cast<int>(GamePlayMusicSeason.size())) {
      track = GamePlayMusicSeason[static_cast<size_t>(index)];
    } else {
      Log::Warn("SoundManager: no mission music track {} ({} tracks); playing none", index,
                GamePlayMusicSeason.size());
    }
  }
  // Also reached with an unassigned menu track or an empty list entry. Both sources exist by now,
  // so effects work even without music.
  if (!track) return;
  MusicAudiosource->clip = track;
  MusicAudiosource->loop = true;
  MusicAudiosource->volume = volume;
  MusicAudiosource->Play();
}

void SoundManager::PlayOnce(const std::shared_ptr<AudioClip>& clip) {
  if (!SoundsAudiosource || !clip) return;  // before the players exist, nothing plays
  SoundsAudiosource->PlayOneShot(clip);
}

void SoundManager::PlayLevelSelectionSound() { PlayOnce(LevelSelectionSound); }
void SoundManager::PlayStartGame() { PlayOnce(GameStartSound); }
void SoundManager::PlayTruckSelectionSound() { PlayOnce(TruckSelectionSound); }
void SoundManager::PlayClickSound() { PlayOnce(ClickSound); }
void SoundManager::PlayNextClickSound() { PlayOnce(NextClickSound); }
void SoundManager::PlayPopupSound() { PlayOnce(PopupSound); }
void SoundManager::PlaySuccess() { PlayOnce(SuccessSound); }

void SoundManager::PlayFail() {
  // Counts requests, not sounds heard: it rises even when PlayOnce finds no source or clip. The
  // star counter works the same way.
  ++fails_played;
  PlayOnce(FailedSound);
}

void SoundManager::PlayStarsSound() {
  ++stars_played;
  PlayOnce(starsSound);
}

MD_COMPONENT(SoundManager);

}  // namespace md
