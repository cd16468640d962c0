#include "settings/SoundManager.h"

namespace md {

void SoundManager::Describe(ClassBuilder<SoundManager>& c) {
  c.Op("PlayStarsSound", &SoundManager::PlayStarsSound);
  c.Op("PlayFail", &SoundManager::PlayFail);
  c.Field("stars_played", &SoundManager::stars_played);
  c.Field("fails_played", &SoundManager::fails_played);
}

void SoundManager::OnCreate() { BindInstance(instance); }

void SoundManager::PlayStarsSound() { ++stars_played; }
void SoundManager::PlayFail() { ++fails_played; }

MD_COMPONENT(SoundManager);

}  // namespace md
