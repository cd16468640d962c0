#pragma once
// The star display of one level button: reveals the level's star record one star at a time,
// `delay` seconds apart, once, when the button starts. The record "LevelStar" + `lev` is the
// index of the last star to show (-1 none, 0 one, 2 all three), not a star count.

#include "platform/registry.h"

#include <vector>

namespace md {

class levelstars : public Component {
 public:
  static void Describe(ClassBuilder<levelstars>& c);

  std::vector<GameObject*> starFX;  // the three stars, in order
  int ea = 0;                       // index of the last star to reveal
  int currentEa = 0;
  float delay = 0.3f;  // seconds between stars
  float currentDelay = 0.0f;
  bool isEnd = false;
  int lev = 0;  // number of the star record this display reads

  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace md
