#pragma once
// The sound manager of a scene. (Being built up: for now the one-shots that mission triggers
// ask for; sound output arrives with the audio mixer.)

#include "platform/registry.h"

namespace md {

class SoundManager : public Component {
 public:
  static inline SoundManager* instance = nullptr;
  static void Describe(ClassBuilder<SoundManager>& c);

  void OnCreate() override;
  void PlayStarsSound();
  void PlayFail();

  int stars_played = 0;
  int fails_played = 0;
};

}  // namespace md
